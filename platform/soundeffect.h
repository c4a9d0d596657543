#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class SoundClip;

// A short sound of the program's resources (":/sound/badge.wav"), played and stopped by the
// window that owns it. Qt Multimedia lives in a plugin that is loaded when the first sound
// plays, so start-up does not map the media libraries; without the plugin sounds stay silent
// (logged once) and everything else goes on.
class SoundEffect : public QObject
{
    Q_OBJECT
public:
    explicit SoundEffect(const QString &source, QObject *parent = nullptr);
    ~SoundEffect() override;

    QString source() const { return mSource; }

    // Sees every play and stop of every sound in the process, with the sound's source, whether
    // or not a plugin plays it: tests hear the program through it. Empty to stop watching.
    using Observer = std::function<void(const QString &source, bool playing)>;
    static void setObserver(Observer observer);

    // The folder the plugin is loaded from: "plugins" beside the program unless set.
    static QString pluginDirectory();
    static void setPluginDirectory(const QString &dir);

public Q_SLOTS:
    void play();
    void stop();

private:
    QString mSource;
    std::unique_ptr<SoundClip> mClip;
    bool mTriedClip = false;
};
