#pragma once

#include <QObject>
#include <QPointer>

class CelebrationWidget;

// The celebration of a praise award: a square animation in the middle of the usable screen, in a
// window of its own made on first use and shown again for each award. It hides once its last
// frame has played, unless it is held up (the pet page's level-up overlay holds it) until let go.
class RosterCelebration : public QObject
{
    Q_OBJECT
public:
    explicit RosterCelebration(QObject *parent);
    // The window has no parent of its own: it is closed with this.
    ~RosterCelebration() override;

    // The window, once one has been shown.
    CelebrationWidget *widget() const;
    // Shows the celebration from its first frame.
    void play();
    // Each frame the animation shows: at its last the celebration ends.
    void onFrameChanged(int frameNumber);
    // Holds the window up after its last frame (true), or lets it go (false).
    void holdUp(bool hold);

Q_SIGNALS:
    // The animation begins, and has ended.
    void started();
    void ended();

private:
    // Deletes itself when closed.
    QPointer<CelebrationWidget> mWidget;
    bool mHeld = false;
};
