#include "platform/audioinputsource.h"

#include "platform/audioinputbackend.h"
#include "platform/installationchange.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPluginLoader>

namespace {

AudioInputBackend *&audioBackendOverride()
{
    static AudioInputBackend *backend = nullptr;
    return backend;
}

QString &audioPluginDirectory()
{
    static QString dir;
    return dir;
}

// Loaded once and kept for the rest of the run; a failed load is not retried.
AudioInputBackend *audioPluginBackend()
{
    static bool tried = false;
    static AudioInputBackend *backend = nullptr;
    if (tried)
        return backend;
    tried = true;
    // A plugin of another release would be mapped into this one.
    if (InstallationChange::refuses("the capture plugin"))
        return nullptr;
    QPluginLoader loader(AudioInputSource::pluginDirectory() + QStringLiteral("/answer_audioin"));
    QObject *root = loader.instance();
    if (!root) {
        qWarning().noquote() << "audio input: cannot load the capture plugin" << loader.fileName() << ":"
                             << loader.errorString();
        return nullptr;
    }
    backend = qobject_cast<AudioInputBackend *>(root);
    if (!backend)
        qWarning().noquote() << "audio input: the plugin" << loader.fileName() << "captures nothing";
    return backend;
}

} // namespace

AudioInputBackend *AudioInputSource::backend()
{
    if (AudioInputBackend *backend = audioBackendOverride())
        return backend;
    return audioPluginBackend();
}

void AudioInputSource::setBackend(AudioInputBackend *backend)
{
    audioBackendOverride() = backend;
}

QString AudioInputSource::pluginDirectory()
{
    const QString &dir = audioPluginDirectory();
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/plugins") : dir;
}

void AudioInputSource::setPluginDirectory(const QString &dir)
{
    audioPluginDirectory() = dir;
}
