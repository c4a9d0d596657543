/*
 * Words the station's refusals for the teacher and keeps no state. shown() turns the result of a
 * start into a box and a yes or no, so a caller can give up on true; lostWhileRunning() only
 * reports.
 */
#include "shell/stationrefusal.h"

#include "foundation/autotimeoutmessagebox.h"

void StationRefusal::lostWhileRunning(QWidget *parent, const QString &round, int students, const QString &taken)
{
    AutoTimeoutMessageBox::warning(parent, QStringLiteral("提示"),
                                   QStringLiteral("数据基站连接已断开，%1已收到%2人的%3").arg(round).arg(students).arg(taken),
                                   QMessageBox::Ok);
}

bool StationRefusal::shown(QWidget *parent, StationRound::Start start)
{
    switch (start) {
    case StationRound::Start::Started:
        return false;
    case StationRound::Start::Connecting:
        AutoTimeoutMessageBox::information(parent, QStringLiteral("提示"),
                                           QStringLiteral("数据基站连接中，请稍候"));
        return true;
    case StationRound::Start::Disconnected:
        // Goes on to the box below; without a default label the compiler can warn when Start gains
        // a value.
        break;
    }
    AutoTimeoutMessageBox::information(parent, QStringLiteral("提示"),
                                       QStringLiteral("数据基站连接已断开，正在重试，请稍候"));
    return true;
}
