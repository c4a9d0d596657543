#pragma once

#include "platform/soundclipfactory.h"

#include <QObject>

// The plugin's root object: clips played by Qt Multimedia.
class QtSoundClipFactory : public QObject, public SoundClipFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SoundClipFactory_iid)
    Q_INTERFACES(SoundClipFactory)
public:
    explicit QtSoundClipFactory(QObject *parent = nullptr);

    SoundClip *createClip(const QString &source, QObject *parent) override;
};
