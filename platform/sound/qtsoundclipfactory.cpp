/*
 * Makes a new QtSoundClip for each request and leaves its ownership to the caller.
 */
#include "platform/sound/qtsoundclipfactory.h"

#include "platform/sound/qtsoundclip.h"

QtSoundClipFactory::QtSoundClipFactory(QObject *parent) : QObject(parent) {}

SoundClip *QtSoundClipFactory::createClip(const QString &source, QObject *parent)
{
    return new QtSoundClip(source, parent);
}
