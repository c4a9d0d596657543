#include "shell/pcclass.h"

#include "common/peertext.h"
#include "foundation/services.h"
#include "foundation/settings.h"

#include <QDebug>

PcClass *PcClass::instance()
{
    return Services::instanceOf<PcClass>([] { return new PcClass(*Settings::instance()); });
}

PcClass::PcClass(Settings &settings, QObject *parent) : QObject(parent), mSettings(settings)
{
    // Heard across threads (the discovery server's).
    qRegisterMetaType<PcClass::Source>();
}

QString PcClass::name() const
{
    return mSettings.className();
}

QString PcClass::groupId() const
{
    return mSettings.groupId();
}

void PcClass::set(const QString &name, const QString &groupId, Source source)
{
    // A phone's words: escaped, so they stay on their line.
    qInfo().noquote() << QStringLiteral("class of this PC: ") + peerText(groupId) +
                             (source == FromPhone ? QStringLiteral(" (phone)") : QString());
    mSettings.setClassInfo(name, groupId);
    Q_EMIT changed(name, groupId, source);
}

void PcClass::clear(Source source)
{
    qInfo() << "class of this PC cleared";
    mSettings.clearClassInfo();
    Q_EMIT changed(QString(), QString(), source);
}
