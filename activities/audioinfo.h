#pragma once

#include "platform/audiocaptureformat.h"

#include <QByteArray>
#include <QIODevice>

// Receives the captured audio (a write-only sink) and, once a second, measures how loud the
// last second was: the loudest sample as a fraction of the format's full scale.
class AudioInfo : public QIODevice
{
    Q_OBJECT
public:
    // One second's measurement. `peak` and the values summed in `sum` are sample magnitudes
    // (unsigned samples from their midpoint, floats scaled to 32-bit integers), clipped to the
    // full scale. `hasDb` is false when the second held no whole frame or only silence: there is
    // no logarithm to take then.
    struct Measurement
    {
        quint32 peak = 0;
        quint64 sum = 0;
        qint64 frames = 0;
        double level = 0.0;
        bool hasDb = false;
        int db = 0;
    };

    AudioInfo(const AudioCaptureFormat &format, QObject *parent);

    // The largest sample magnitude of the format, 0 for a format that cannot be measured.
    static quint32 fullScaleOf(const AudioCaptureFormat &format);
    // Measures `bytes` captured in `format`; a partial frame at the end is ignored.
    static Measurement measure(const AudioCaptureFormat &format, const QByteArray &bytes);

    AudioCaptureFormat captureFormat() const { return mCaptureFormat; }
    quint32 fullScale() const { return mFullScale; }
    double level() const { return mLevel; }
    qint64 pendingBytes() const { return mPending.size(); }

Q_SIGNALS:
    void update();

public Q_SLOTS:
    void onCheck();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    AudioCaptureFormat mCaptureFormat;
    quint32 mFullScale = 0;
    double mLevel = 0.0;
    QByteArray mPending;
};
