#pragma once

#include "platform/soundclip.h"

#include <QString>

class QObject;
class QSoundEffect;

// A clip played by Qt Multimedia's sound effect.
class QtSoundClip : public SoundClip
{
public:
    QtSoundClip(const QString &source, QObject *parent);
    ~QtSoundClip() override;

    void play() override;
    void stop() override;

private:
    QSoundEffect *mEffect;
};
