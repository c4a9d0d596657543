#pragma once

#include <QString>

// Short clips made with ffmpeg for the tests that play or probe media: a test pattern with a
// tone, H.264 and AAC in MP4, or the tone alone.
namespace TestClips {
// Writes dir/name and returns its path, empty when ffmpeg failed. rotate: the clockwise
// "rotate" metadata written on the video stream (0 for none), which the muxer stores as the
// stream's display matrix.
QString make(const QString &dir, const QString &name, double seconds, int rotate = 0);
// A tone without a picture (AAC in M4A, or MP3 for a name ending .mp3): a sound file.
QString makeAudio(const QString &dir, const QString &name, double seconds);
} // namespace TestClips
