#pragma once

#include <QUrl>

// One sound as the sound engine plays it. Made by SoundEngine::createPlayer and owned by the
// SoundEffect that asked for it; GUI thread only.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;

    virtual void setSource(const QUrl &source) = 0;
    // From the beginning; a sound still playing starts over.
    virtual void play() = 0;
    virtual void stop() = 0;
};
