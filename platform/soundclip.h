#pragma once

// One short sound of the program's resources, as the sound plugin plays it.
class SoundClip
{
public:
    virtual ~SoundClip() = default;
    virtual void play() = 0;
    virtual void stop() = 0;
};
