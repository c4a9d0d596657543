#include "station/stationcommandbuilder.h"

namespace {
const char kCommandStart = char(0xFE);
}

QString StationCommandBuilder::qaStartText(int qid, int type)
{
    return QStringLiteral("action:qa_start;data:qid=%1&type=%2").arg(qid).arg(type);
}

QByteArray StationCommandBuilder::questionStart(int qid, int type)
{
    return frame(qaStartText(qid, type));
}

QByteArray StationCommandBuilder::qaEnd() const
{
    return frame(QStringLiteral("action:qa_end"));
}

QByteArray StationCommandBuilder::attenceStart() const
{
    return frame(QStringLiteral("action:attence_start"));
}

QByteArray StationCommandBuilder::lockCard(int autoUnlockDelay) const
{
    return frame(QStringLiteral("action:lock_card;data:auto_unlock_delay=%1").arg(autoUnlockDelay));
}

QByteArray StationCommandBuilder::unlockCard() const
{
    return frame(QStringLiteral("action:unlock_card"));
}

QByteArray StationCommandBuilder::shakeStart() const
{
    return frame(QStringLiteral("action:shake_start"));
}

QByteArray StationCommandBuilder::shakeEnd() const
{
    return frame(QStringLiteral("action:shake_end"));
}

QByteArray StationCommandBuilder::terminalInfoReq() const
{
    return frame(QStringLiteral("action:terminal_info_req"));
}

QByteArray StationCommandBuilder::frame(const QString &text)
{
    return kCommandStart + text.toUtf8();
}
