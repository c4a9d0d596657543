#pragma once

#include <QString>

struct mpv_stream_cb_info;

// A local file as a player confined to local files has libmpv read it. mpv's own file reader takes
// a file that is larger at its end than when it was opened for one still being written to, and
// from then on waits two seconds at every read at the end, for bytes that never come: a file that
// grew while the player opened it (copied or downloaded meanwhile) played on for many seconds
// after its last frame, or never started. Read here, the end of the file is its end: the player
// plays the bytes that are there when it gets to them and ends.
//
// Only a regular file opens (a pipe or a device would never end or would block); nothing else of
// mpv's address forms is understood.
class LocalFileStream
{
public:
    // The scheme mpv is told to read through open().
    static const char kScheme[];

    // What mpv is given for a local path: the scheme and the absolute path, as it is.
    static QString address(const QString &path);
    // mpv's open callback for addresses of kScheme (on mpv's threads): 0 and `info` filled, or
    // mpv's error.
    static int open(void *userData, char *uri, mpv_stream_cb_info *info);
};
