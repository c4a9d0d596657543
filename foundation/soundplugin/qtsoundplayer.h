#pragma once

#include "foundation/soundplayer.h"

#include <QSoundEffect>

// One sound through QSoundEffect. Without an audio device the effect simply stays silent.
class QtSoundPlayer : public SoundPlayer
{
public:
    void setSource(const QUrl &source) override;
    void play() override;
    void stop() override;

private:
    QSoundEffect mEffect;
};
