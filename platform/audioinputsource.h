#pragma once

#include <QString>

class AudioInputBackend;

// Where the program finds the PC's audio inputs. Qt Multimedia lives in a plugin that is loaded
// the first time a window asks (the noise meter), so start-up maps no media library; without the
// plugin there are no input devices (logged once) and the window goes on.
class AudioInputSource
{
public:
    // The backend in use: the one set for tests, else the plugin's; null when it cannot load.
    static AudioInputBackend *backend();
    // Replaces the plugin (tests); null goes back to the plugin. The caller keeps ownership.
    static void setBackend(AudioInputBackend *backend);

    // The folder the plugin is loaded from: "plugins" beside the program unless set.
    static QString pluginDirectory();
    static void setPluginDirectory(const QString &dir);
};
