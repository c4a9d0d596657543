#pragma once

#include "platform/audioinputbackend.h"

#include <QObject>

// The plugin's root object: the PC's audio inputs as Qt Multimedia sees them.
class QtAudioInputBackend : public QObject, public AudioInputBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID AudioInputBackend_iid)
    Q_INTERFACES(AudioInputBackend)
public:
    explicit QtAudioInputBackend(QObject *parent = nullptr);

    AudioInputDevice defaultInputDevice() override;
    QList<AudioInputDevice> inputDevices() override;
    bool isFormatSupported(const AudioInputDevice &device, const AudioCaptureFormat &format) override;
    AudioCaptureFormat nearestFormat(const AudioInputDevice &device,
                                     const AudioCaptureFormat &format) override;
    AudioCapture *createCapture(const AudioInputDevice &device, const AudioCaptureFormat &format) override;
};
