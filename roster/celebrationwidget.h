#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QPointF>
#include <QTimer>
#include <QVector>
#include <QWidget>

// The celebration of an award: confetti and flowers burst from the middle, float down and fade,
// drawn by the program at the screen's frame rate in a frameless see-through window. It runs for
// kFrameCount steps of kFrameMs (about 6.4 s) and reports each step, so the owner hides it at the
// last one or keeps it up longer.
class CelebrationWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFrameCount = 91;
    static constexpr int kFrameMs = 70;

    explicit CelebrationWidget(QWidget *parent = nullptr);

    // From the first step; again from the first while it runs.
    void start();
    void stop();
    bool isRunning() const { return mTick.isActive(); }
    // The step shown, 0 to kFrameCount - 1.
    int frame() const { return mFrame; }
    // How often the picture is redrawn while it runs.
    int paintIntervalMs() const { return mTick.interval(); }

    // Draws the pieces where they are `ms` after the start, without running: a picture of one
    // moment.
    void showMoment(int ms);

Q_SIGNALS:
    void frameChanged(int frame);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Piece
    {
        QPointF velocity; // share of the side per second
        double spin;      // turns per second
        double size;      // share of the side
        QColor colour;
        int kind;     // 0 confetti strip, 1 round dot, 2 flower, 3 star
        double delay; // seconds after the start
        double sway;  // side-to-side amplitude, share of the side
    };

    void onTick();
    // Without a compositing manager the see-through window would show black round the pieces: it
    // is drawn step by step (kFrameMs) instead of at the screen's rate, and cut at each step to
    // where the pieces are.
    void cutForStep(int step);
    void paintPiece(QPainter &painter, const Piece &piece, double t) const;

    QVector<Piece> mPieces;
    // Cut to the pieces (no compositor at the start); the step the cut holds for, or -1.
    bool mCut = false;
    int mCutStep = -1;
    QTimer mTick;
    QElapsedTimer mClock;
    int mFrame = 0;
    int mMomentMs = 0;
};
