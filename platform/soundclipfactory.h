#pragma once

#include <QString>
#include <QtPlugin>

class QObject;
class SoundClip;

// What the sound plugin offers: clips of a resource sound. The program reaches it only through
// `SoundEffect`, which loads the plugin the first time a sound plays.
class SoundClipFactory
{
public:
    virtual ~SoundClipFactory() = default;

    // A clip of `source` (a resource path such as ":/sound/badge.wav"), owned by the caller.
    virtual SoundClip *createClip(const QString &source, QObject *parent) = 0;
};

#define SoundClipFactory_iid "Answer.SoundClipFactory/1.0"
Q_DECLARE_INTERFACE(SoundClipFactory, SoundClipFactory_iid)
