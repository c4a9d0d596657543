#pragma once

#include "foundation/soundplayer.h"

#include <QtPlugin>

// What the sound plugin offers: players of short sounds. The plugin holds Qt Multimedia, so that
// the program maps it and the audio server's client only once a sound is first played.
class SoundEngine
{
public:
    virtual ~SoundEngine() = default;

    // A new player, owned by the caller.
    virtual SoundPlayer *createPlayer() = 0;
};

#define SoundEngine_iid "answer.SoundEngine/1.0"
Q_DECLARE_INTERFACE(SoundEngine, SoundEngine_iid)
