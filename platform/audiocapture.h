#pragma once

#include <functional>

class QIODevice;

// One running capture from an input device, pushing what it hears into a sink. Made by an
// `AudioInputBackend`; deleting it stops the capture.
class AudioCapture
{
public:
    virtual ~AudioCapture() = default;

    virtual void setVolume(double volume) = 0;
    // How often the notify handler runs while the capture runs, in milliseconds.
    virtual void setNotifyInterval(int ms) = 0;
    virtual void setNotifyHandler(std::function<void()> handler) = 0;
    // Starts pushing into `sink` (open for writing); false when the device refused to start.
    virtual bool start(QIODevice *sink) = 0;
    virtual void stop() = 0;
};
