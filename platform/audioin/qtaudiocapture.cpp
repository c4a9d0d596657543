#include "platform/audioin/qtaudiocapture.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QDebug>

QtAudioCapture::QtAudioCapture(const QAudioDeviceInfo &device, const QAudioFormat &format)
    : mInput(std::make_unique<QAudioInput>(device, format))
{
    QObject::connect(mInput.get(), &QAudioInput::notify, mInput.get(), [this] {
        if (mHandler)
            mHandler();
    });
}

QtAudioCapture::~QtAudioCapture()
{
    mInput->stop();
}

void QtAudioCapture::setVolume(double volume)
{
    mInput->setVolume(volume);
}

void QtAudioCapture::setNotifyInterval(int ms)
{
    mInput->setNotifyInterval(ms);
}

void QtAudioCapture::setNotifyHandler(std::function<void()> handler)
{
    mHandler = std::move(handler);
}

bool QtAudioCapture::start(QIODevice *sink)
{
    mInput->start(sink);
    if (mInput->error() != QAudio::NoError || mInput->state() == QAudio::StoppedState) {
        qWarning().noquote() << "audio input: the capture did not start, error" << mInput->error();
        return false;
    }
    return true;
}

void QtAudioCapture::stop()
{
    mInput->stop();
}
