#include "foundation/soundplugin/qtsoundengine.h"

#include "foundation/soundplugin/qtsoundplayer.h"

SoundPlayer *QtSoundEngine::createPlayer()
{
    return new QtSoundPlayer;
}
