#pragma once

// An audio input backend a test plays the PC's side of: the devices it lists, which formats a
// device takes, whether a capture starts; the test pushes samples into a running capture and
// fires its once-a-second notify by hand. Also builds buffers of given sample values.
#include "platform/audiocapture.h"
#include "platform/audioinputbackend.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <deque>

struct FakeAudioCapture : public AudioCapture
{
    AudioInputDevice device;
    AudioCaptureFormat format;
    bool startResult = true;
    bool running = false;
    double volume = -1;
    int notifyInterval = -1;
    std::function<void()> handler;
    QPointer<QIODevice> sink;
    bool *deleted = nullptr;

    ~FakeAudioCapture() override
    {
        if (deleted)
            *deleted = true;
    }
    void setVolume(double v) override { volume = v; }
    void setNotifyInterval(int ms) override { notifyInterval = ms; }
    void setNotifyHandler(std::function<void()> h) override { handler = std::move(h); }
    bool start(QIODevice *s) override
    {
        sink = s;
        running = startResult;
        return startResult;
    }
    void stop() override { running = false; }

    // One second of sound: the bytes, then the notify.
    void hear(const QByteArray &bytes)
    {
        if (running && sink)
            sink->write(bytes);
        if (running && handler)
            handler();
    }
};

class FakeAudioBackend : public AudioInputBackend
{
public:
    AudioInputDevice defaultDevice;
    QList<AudioInputDevice> devices;
    // Device ids that take no format but their nearest; the nearest one given.
    QSet<QString> picky;
    AudioCaptureFormat nearest;
    // Device ids whose capture does not start.
    QSet<QString> broken;
    QList<FakeAudioCapture *> captures; // every capture made, newest last (owned by the window)
    std::deque<bool> captureDeleted;    // stable addresses for the captures to write to
    // The format each capture was made with, newest last (kept when the window deletes a capture).
    QList<AudioCaptureFormat> captureFormats;

    AudioInputDevice defaultInputDevice() override { return defaultDevice; }
    QList<AudioInputDevice> inputDevices() override { return devices; }
    bool isFormatSupported(const AudioInputDevice &device, const AudioCaptureFormat &) override
    {
        return !picky.contains(device.id);
    }
    AudioCaptureFormat nearestFormat(const AudioInputDevice &, const AudioCaptureFormat &) override
    {
        return nearest;
    }
    AudioCapture *createCapture(const AudioInputDevice &device, const AudioCaptureFormat &format) override
    {
        auto *capture = new FakeAudioCapture;
        capture->device = device;
        capture->format = format;
        captureFormats.append(format);
        capture->startResult = !broken.contains(device.id);
        captures.append(capture);
        captureDeleted.push_back(false);
        capture->deleted = &captureDeleted.back();
        return capture;
    }
    // The newest capture, if it is still alive.
    FakeAudioCapture *current() const
    {
        return captures.isEmpty() || captureDeleted.back() ? nullptr : captures.last();
    }
};

inline AudioInputDevice fakeMicrophone(const QString &name)
{
    return {QStringLiteral("dev:") + name, name};
}

// Samples as fractions of full scale (-1..1; beyond for floats), frame after frame, channel
// after channel, in the format's size, type and byte order.
inline QByteArray audioSamples(const AudioCaptureFormat &f, const QList<double> &values)
{
    QByteArray out;
    const int bytes = f.sampleSize / 8;
    for (double v : values) {
        uchar buf[4] = {0, 0, 0, 0};
        quint32 bits = 0;
        if (f.sampleType == AudioCaptureFormat::Float) {
            const float x = float(v);
            std::memcpy(&bits, &x, 4);
        } else {
            const double half = std::pow(2.0, f.sampleSize - 1);
            double raw = std::round(v * (half - 1));
            if (v <= -1.0)
                raw = -half; // the most negative sample
            if (f.sampleType == AudioCaptureFormat::UnSignedInt)
                raw += half;
            bits = quint32(qint64(raw));
        }
        if (bytes == 1)
            buf[0] = uchar(bits);
        else if (bytes == 2)
            f.byteOrder == AudioCaptureFormat::LittleEndian ? qToLittleEndian<quint16>(quint16(bits), buf)
                                                            : qToBigEndian<quint16>(quint16(bits), buf);
        else
            f.byteOrder == AudioCaptureFormat::LittleEndian ? qToLittleEndian<quint32>(bits, buf)
                                                            : qToBigEndian<quint32>(bits, buf);
        out.append(reinterpret_cast<const char *>(buf), bytes);
    }
    return out;
}

// `count` copies of one value.
inline QList<double> repeatedSample(int count, double value)
{
    QList<double> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(value);
    return out;
}

inline AudioCaptureFormat audioFormat(int size, AudioCaptureFormat::SampleType type, int channels = 1,
                                      AudioCaptureFormat::Endian order = AudioCaptureFormat::LittleEndian)
{
    AudioCaptureFormat f;
    f.sampleSize = size;
    f.sampleType = type;
    f.channelCount = channels;
    f.byteOrder = order;
    return f;
}
