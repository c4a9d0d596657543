#pragma once

#include <QObject>
#include <QUrl>

#include <memory>

class SoundPlayer;

// A short sound of the program (a fanfare, a warning tone), played through Qt Multimedia.
//
// Qt Multimedia sits in a plugin that is loaded when the first sound of the process plays, not
// at start-up: it pulls in the audio server's client for sounds that many lessons never hear.
// Without the plugin, or with ANSWER_SOUND=none in the environment (test runs, machines without
// sound), sounds stay silent. Every start and stop is reported to SoundMonitor either way.
//
// Compiled-in sounds are given as "qrc:" URLs ("qrc:/sound/upgrade.wav"): Qt Multimedia loads
// its samples through the network access manager, which opens the resources under that scheme.
class SoundEffect : public QObject
{
    Q_OBJECT
public:
    explicit SoundEffect(QObject *parent = nullptr);
    ~SoundEffect() override;

    void setSource(const QUrl &source);
    QUrl source() const { return mSource; }

    // Whether the process found a sound engine to play through; loads it on the first call.
    static bool engineAvailable();

public Q_SLOTS:
    // From the beginning; a sound still playing starts over.
    void play();
    void stop();

private:
    QUrl mSource;
    // Made on the first play when there is an engine.
    std::unique_ptr<SoundPlayer> mPlayer;
};
