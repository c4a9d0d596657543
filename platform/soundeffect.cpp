/*
 * Reports each play and stop to the observer and the SoundMonitor, then passes it to a clip that
 * the sound plugin supplies. The observer, the plugin folder and the loaded factory are shared by
 * the whole process, while each SoundEffect keeps its own clip. The folder has to be set before
 * the first sound plays, since later changes no longer affect the load.
 */
#include "platform/soundeffect.h"

#include "platform/installationchange.h"
#include "platform/soundmonitor.h"

#include "platform/soundclip.h"
#include "platform/soundclipfactory.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPluginLoader>

namespace {

SoundEffect::Observer &soundObserver()
{
    static SoundEffect::Observer observer;
    return observer;
}

QString &soundPluginDirectory()
{
    static QString dir;
    return dir;
}

// Loaded once and kept for the rest of the run; a failed load is not retried.
SoundClipFactory *soundClipFactory()
{
    static bool tried = false;
    static SoundClipFactory *factory = nullptr;
    if (tried)
        return factory;
    // Set before the attempt, so each early return below leaves a null factory that later calls
    // get without another log line.
    tried = true;
    // A plugin of another release would be mapped into this one.
    if (InstallationChange::refuses("the sound plugin"))
        return nullptr;
    // Destroying the loader on return does not unload the plugin, so the factory stays valid.
    QPluginLoader loader(SoundEffect::pluginDirectory() + QStringLiteral("/answer_sound"));
    QObject *root = loader.instance();
    if (!root) {
        qWarning().noquote() << "sound: cannot load the sound plugin" << loader.fileName() << ":"
                             << loader.errorString();
        return nullptr;
    }
    factory = qobject_cast<SoundClipFactory *>(root);
    if (!factory)
        qWarning().noquote() << "sound: the plugin" << loader.fileName() << "plays no sound";
    return factory;
}

} // namespace

SoundEffect::SoundEffect(const QString &source, QObject *parent) : QObject(parent), mSource(source) {}

// Defined here because deleting mClip needs the complete SoundClip type, which the header only
// declares.
SoundEffect::~SoundEffect() = default;

void SoundEffect::setObserver(Observer observer)
{
    soundObserver() = std::move(observer);
}

QString SoundEffect::pluginDirectory()
{
    const QString &dir = soundPluginDirectory();
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/plugins") : dir;
}

void SoundEffect::setPluginDirectory(const QString &dir)
{
    soundPluginDirectory() = dir;
}

void SoundEffect::play()
{
    if (soundObserver())
        soundObserver()(mSource, true);
    Q_EMIT SoundMonitor::instance()->started(mSource);
    if (!mTriedClip) {
        mTriedClip = true;
        // Members are destroyed before the QObject base deletes its children, so a clip can delete
        // an effect parented to this object without a second deletion.
        if (SoundClipFactory *factory = soundClipFactory())
            mClip.reset(factory->createClip(mSource, this));
    }
    if (mClip)
        mClip->play();
}

void SoundEffect::stop()
{
    if (soundObserver())
        soundObserver()(mSource, false);
    Q_EMIT SoundMonitor::instance()->stopped(mSource);
    if (mClip)
        mClip->stop();
}
