#include "activities/audioinfo.h"

#include <QDebug>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

template <typename T> T audioSampleAt(const uchar *p, AudioCaptureFormat::Endian order)
{
    return order == AudioCaptureFormat::LittleEndian ? qFromLittleEndian<T>(p) : qFromBigEndian<T>(p);
}

// The magnitude of the sample at `p`, clipped to `fullScale`.
quint32 audioMagnitude(const uchar *p, const AudioCaptureFormat &f, quint32 fullScale)
{
    quint64 value = 0;
    switch (f.sampleType) {
    case AudioCaptureFormat::SignedInt: {
        qint64 v = 0;
        if (f.sampleSize == 8)
            v = static_cast<qint8>(*p);
        else if (f.sampleSize == 16)
            v = audioSampleAt<qint16>(p, f.byteOrder);
        else
            v = audioSampleAt<qint32>(p, f.byteOrder);
        value = static_cast<quint64>(v < 0 ? -v : v);
        break;
    }
    case AudioCaptureFormat::UnSignedInt: {
        // Silence sits at the midpoint of an unsigned format, not at 0.
        qint64 raw = 0;
        if (f.sampleSize == 8)
            raw = *p;
        else if (f.sampleSize == 16)
            raw = audioSampleAt<quint16>(p, f.byteOrder);
        else
            raw = audioSampleAt<quint32>(p, f.byteOrder);
        const qint64 v = raw - (qint64(1) << (f.sampleSize - 1));
        value = static_cast<quint64>(v < 0 ? -v : v);
        break;
    }
    case AudioCaptureFormat::Float: {
        const quint32 bits = audioSampleAt<quint32>(p, f.byteOrder);
        float sample = 0.0f;
        std::memcpy(&sample, &bits, sizeof sample);
        const double v = std::fabs(double(sample)) * 2147483648.0;
        // NaN counts as silence, anything past full scale (infinity too) as full scale.
        if (!(v >= 0.0))
            return 0;
        return v >= double(fullScale) ? fullScale : static_cast<quint32>(v);
    }
    case AudioCaptureFormat::Unknown:
        return 0;
    }
    return value > fullScale ? fullScale : static_cast<quint32>(value);
}

} // namespace

AudioInfo::AudioInfo(const AudioCaptureFormat &format, QObject *parent)
    : QIODevice(parent), mCaptureFormat(format), mFullScale(fullScaleOf(format))
{
}

quint32 AudioInfo::fullScaleOf(const AudioCaptureFormat &format)
{
    // Unsigned samples are measured from their midpoint, so their largest magnitude is that of
    // the signed samples of the same size.
    switch (format.sampleSize) {
    case 8:
        return format.sampleType == AudioCaptureFormat::SignedInt ||
                       format.sampleType == AudioCaptureFormat::UnSignedInt
                   ? 127
                   : 0;
    case 16:
        return format.sampleType == AudioCaptureFormat::SignedInt ||
                       format.sampleType == AudioCaptureFormat::UnSignedInt
                   ? 32767
                   : 0;
    case 32:
        return format.sampleType == AudioCaptureFormat::Unknown ? 0 : 2147483647u;
    default:
        return 0;
    }
}

AudioInfo::Measurement AudioInfo::measure(const AudioCaptureFormat &format, const QByteArray &bytes)
{
    Measurement m;
    const quint32 fullScale = fullScaleOf(format);
    if (fullScale == 0 || format.channelCount <= 0)
        return m;
    const int sampleBytes = format.sampleSize / 8;
    const int frameBytes = sampleBytes * format.channelCount;
    m.frames = bytes.size() / frameBytes;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    for (qint64 i = 0; i < m.frames; ++i) {
        for (int c = 0; c < format.channelCount; ++c) {
            const quint32 v = audioMagnitude(p, format, fullScale);
            m.peak = qMax(m.peak, v);
            m.sum += v;
            p += sampleBytes;
        }
    }
    m.level = double(m.peak) / double(fullScale);
    // The mean in whole sample units, as the log line has always shown it; a second without a
    // whole frame or of pure silence has no decibel figure.
    const quint64 mean = m.frames > 0 ? m.sum / quint64(m.frames) / quint64(format.channelCount) : 0;
    m.hasDb = mean > 0;
    if (m.hasDb)
        m.db = int(20.0 * std::log10(double(mean)));
    return m;
}

void AudioInfo::onCheck()
{
    if (mFullScale == 0) {
        // Nothing to measure, but the capture goes on: keep no more than this second.
        mPending.clear();
        Q_EMIT update();
        return;
    }
    const Measurement m = measure(mCaptureFormat, mPending);
    mLevel = m.level;
    qDebug() << "level" << mLevel << "full scale" << mFullScale << "peak" << m.peak;
    if (m.hasDb)
        qDebug().noquote() << QStringLiteral("db: ") + QString::number(m.db);
    mPending.clear();
    Q_EMIT update();
}

qint64 AudioInfo::readData(char *data, qint64 maxSize)
{
    Q_UNUSED(data)
    Q_UNUSED(maxSize)
    return 0;
}

qint64 AudioInfo::writeData(const char *data, qint64 maxSize)
{
    mPending.append(data, int(maxSize));
    return maxSize;
}
