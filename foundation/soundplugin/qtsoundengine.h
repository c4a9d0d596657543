#pragma once

#include "foundation/soundengine.h"

#include <QObject>

// The sound engine over Qt Multimedia, built as the plugin "answer_sound".
class QtSoundEngine : public QObject, public SoundEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SoundEngine_iid)
    Q_INTERFACES(SoundEngine)
public:
    SoundPlayer *createPlayer() override;
};
