#pragma once

#include "platform/audiocaptureformat.h"
#include "platform/audioinputdevice.h"

#include <QList>
#include <QtPlugin>

class AudioCapture;

// The PC's audio inputs: what the capture plugin offers. The program reaches it only through
// `AudioInputSource`, which loads the plugin when the first window listens; tests hand it a
// backend of their own.
class AudioInputBackend
{
public:
    virtual ~AudioInputBackend() = default;

    // The system's default input device, null when there is none.
    virtual AudioInputDevice defaultInputDevice() = 0;
    // Every available input device, in the order the system lists them.
    virtual QList<AudioInputDevice> inputDevices() = 0;
    virtual bool isFormatSupported(const AudioInputDevice &device, const AudioCaptureFormat &format) = 0;
    virtual AudioCaptureFormat nearestFormat(const AudioInputDevice &device,
                                             const AudioCaptureFormat &format) = 0;
    // A capture on `device` in `format`, not started yet; owned by the caller.
    virtual AudioCapture *createCapture(const AudioInputDevice &device, const AudioCaptureFormat &format) = 0;
};

#define AudioInputBackend_iid "Answer.AudioInputBackend/1.0"
Q_DECLARE_INTERFACE(AudioInputBackend, AudioInputBackend_iid)
