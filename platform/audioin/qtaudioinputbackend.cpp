#include "platform/audioin/qtaudioinputbackend.h"

#include "platform/audioin/qtaudiocapture.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>

namespace {

AudioInputDevice toInputDevice(const QAudioDeviceInfo &info)
{
    if (info.isNull())
        return {};
    return {info.deviceName(), info.deviceName()};
}

// The devices are found again by name: Qt names each input device once.
QAudioDeviceInfo toDeviceInfo(const AudioInputDevice &device)
{
    if (device.isNull())
        return QAudioDeviceInfo();
    const QAudioDeviceInfo def = QAudioDeviceInfo::defaultInputDevice();
    if (!def.isNull() && def.deviceName() == device.id)
        return def;
    const QList<QAudioDeviceInfo> all = QAudioDeviceInfo::availableDevices(QAudio::AudioInput);
    for (const QAudioDeviceInfo &info : all) {
        if (info.deviceName() == device.id)
            return info;
    }
    return QAudioDeviceInfo();
}

QAudioFormat toQtFormat(const AudioCaptureFormat &f)
{
    QAudioFormat q;
    q.setSampleRate(f.sampleRate);
    q.setChannelCount(f.channelCount);
    q.setSampleSize(f.sampleSize);
    q.setCodec(f.codec);
    q.setByteOrder(f.byteOrder == AudioCaptureFormat::BigEndian ? QAudioFormat::BigEndian
                                                                : QAudioFormat::LittleEndian);
    switch (f.sampleType) {
    case AudioCaptureFormat::SignedInt:
        q.setSampleType(QAudioFormat::SignedInt);
        break;
    case AudioCaptureFormat::UnSignedInt:
        q.setSampleType(QAudioFormat::UnSignedInt);
        break;
    case AudioCaptureFormat::Float:
        q.setSampleType(QAudioFormat::Float);
        break;
    case AudioCaptureFormat::Unknown:
        q.setSampleType(QAudioFormat::Unknown);
        break;
    }
    return q;
}

AudioCaptureFormat fromQtFormat(const QAudioFormat &q)
{
    AudioCaptureFormat f;
    f.sampleRate = q.sampleRate();
    f.channelCount = q.channelCount();
    f.sampleSize = q.sampleSize();
    f.codec = q.codec();
    f.byteOrder = q.byteOrder() == QAudioFormat::BigEndian ? AudioCaptureFormat::BigEndian
                                                           : AudioCaptureFormat::LittleEndian;
    switch (q.sampleType()) {
    case QAudioFormat::SignedInt:
        f.sampleType = AudioCaptureFormat::SignedInt;
        break;
    case QAudioFormat::UnSignedInt:
        f.sampleType = AudioCaptureFormat::UnSignedInt;
        break;
    case QAudioFormat::Float:
        f.sampleType = AudioCaptureFormat::Float;
        break;
    default:
        f.sampleType = AudioCaptureFormat::Unknown;
        break;
    }
    return f;
}

} // namespace

QtAudioInputBackend::QtAudioInputBackend(QObject *parent) : QObject(parent) {}

AudioInputDevice QtAudioInputBackend::defaultInputDevice()
{
    return toInputDevice(QAudioDeviceInfo::defaultInputDevice());
}

QList<AudioInputDevice> QtAudioInputBackend::inputDevices()
{
    QList<AudioInputDevice> out;
    const QList<QAudioDeviceInfo> all = QAudioDeviceInfo::availableDevices(QAudio::AudioInput);
    for (const QAudioDeviceInfo &info : all)
        out.append(toInputDevice(info));
    return out;
}

bool QtAudioInputBackend::isFormatSupported(const AudioInputDevice &device, const AudioCaptureFormat &format)
{
    const QAudioDeviceInfo info = toDeviceInfo(device);
    return !info.isNull() && info.isFormatSupported(toQtFormat(format));
}

AudioCaptureFormat QtAudioInputBackend::nearestFormat(const AudioInputDevice &device,
                                                      const AudioCaptureFormat &format)
{
    const QAudioDeviceInfo info = toDeviceInfo(device);
    if (info.isNull())
        return format;
    return fromQtFormat(info.nearestFormat(toQtFormat(format)));
}

AudioCapture *QtAudioInputBackend::createCapture(const AudioInputDevice &device,
                                                 const AudioCaptureFormat &format)
{
    return new QtAudioCapture(toDeviceInfo(device), toQtFormat(format));
}
