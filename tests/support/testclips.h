#pragma once

#include <QByteArray>
#include <QString>

// Short clips made with ffmpeg for the tests that play or probe media: a test pattern with a
// tone, H.264 and AAC in MP4, or the tone alone.
namespace TestClips {
// Writes dir/name and returns its path, empty when ffmpeg failed. rotate: the clockwise
// "rotate" metadata written on the video stream (0 for none), which the muxer stores as the
// stream's display matrix.
QString make(const QString &dir, const QString &name, double seconds, int rotate = 0);
// A picture of noise with a tone (H.264 and AAC, container by the name's suffix): about 6 Mbit/s,
// more than a player reads ahead in its first second.
QString makeNoisy(const QString &dir, const QString &name, double seconds);
// A tone without a picture (AAC in M4A, or MP3 for a name ending .mp3): a sound file.
QString makeAudio(const QString &dir, const QString &name, double seconds);

// A copy of a clip that is still being written: made with the first half of the clip, it grows to the
// whole clip at appendRest() and then stops growing.
class GrowingCopy
{
public:
    GrowingCopy(const QString &clip, const QString &path);
    bool isValid() const { return mValid; }
    QString path() const { return mPath; }
    bool appendRest();

private:
    QString mPath;
    QByteArray mRest;
    bool mValid = false;
};
} // namespace TestClips
