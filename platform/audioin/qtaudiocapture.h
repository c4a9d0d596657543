#pragma once

#include "platform/audiocapture.h"

#include <memory>

class QAudioDeviceInfo;
class QAudioFormat;
class QAudioInput;

// A capture by Qt Multimedia's audio input in push mode.
class QtAudioCapture : public AudioCapture
{
public:
    QtAudioCapture(const QAudioDeviceInfo &device, const QAudioFormat &format);
    ~QtAudioCapture() override;

    void setVolume(double volume) override;
    void setNotifyInterval(int ms) override;
    void setNotifyHandler(std::function<void()> handler) override;
    bool start(QIODevice *sink) override;
    void stop() override;

private:
    std::unique_ptr<QAudioInput> mInput;
    std::function<void()> mHandler;
};
