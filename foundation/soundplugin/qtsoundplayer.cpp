#include "foundation/soundplugin/qtsoundplayer.h"

void QtSoundPlayer::setSource(const QUrl &source)
{
    mEffect.setSource(source);
}

void QtSoundPlayer::play()
{
    // QSoundEffect ignores play() while it plays; an effect asked again starts over.
    mEffect.stop();
    mEffect.play();
}

void QtSoundPlayer::stop()
{
    mEffect.stop();
}
