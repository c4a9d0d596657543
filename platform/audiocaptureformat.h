#pragma once

#include <QString>

// The shape of captured audio as the noise meter measures it: what the capture plugin asks the
// device for and what it hands back when the device can only offer its nearest format. The
// program itself never links the media library that fills it.
struct AudioCaptureFormat
{
    enum SampleType { Unknown, SignedInt, UnSignedInt, Float };
    enum Endian { BigEndian, LittleEndian };

    int sampleRate = 16000;
    int channelCount = 1;
    int sampleSize = 16; // bits
    SampleType sampleType = SignedInt;
    Endian byteOrder = LittleEndian;
    QString codec = QStringLiteral("audio/pcm");

    bool operator==(const AudioCaptureFormat &o) const
    {
        return sampleRate == o.sampleRate && channelCount == o.channelCount && sampleSize == o.sampleSize &&
               sampleType == o.sampleType && byteOrder == o.byteOrder && codec == o.codec;
    }
    bool operator!=(const AudioCaptureFormat &o) const { return !(*this == o); }
};
