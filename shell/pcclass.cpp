/*
 * Keeps no copy of the class: reads and writes go straight through the settings. Both writers
 * follow one order: store, emit `changed`, and then, if storing failed, log and emit the failure
 * with the file's path. Listeners thus hold the new class before they hear that it was not saved.
 */
#include "shell/pcclass.h"

#include "common/peertext.h"
#include "foundation/settings.h"

#include <QDebug>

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

PcClass::Value PcClass::value() const
{
    Value value;
    // One call fills both fields; calling name() and groupId() in turn would bring back the mixed
    // pair.
    mSettings.classInfo(value.name, value.groupId);
    return value;
}

bool PcClass::set(const QString &name, const QString &groupId, Source source)
{
    // A phone's words: escaped, so they stay on their line.
    qInfo().noquote() << QStringLiteral("class of this PC: ") + peerText(groupId) +
                             (source == FromPhone ? QStringLiteral(" (phone)") : QString());
    const bool stored = mSettings.setClassInfo(name, groupId);
    // Emitted whatever `stored` says, so a listener must not take it as proof of a save.
    Q_EMIT changed(name, groupId, source);
    if (!stored)
        tellNotStored();
    return stored;
}

bool PcClass::clear(Source source)
{
    qInfo() << "class of this PC cleared";
    const bool stored = mSettings.clearClassInfo();
    Q_EMIT changed(QString(), QString(), source);
    if (!stored)
        tellNotStored();
    return stored;
}

void PcClass::tellNotStored()
{
    qWarning().noquote() << "class of this PC not stored in" << mSettings.installInfoFile();
    Q_EMIT not_stored(mSettings.installInfoFile());
}
