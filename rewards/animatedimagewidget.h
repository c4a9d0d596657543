#pragma once

#include <QWidget>

class QColor;
class QTimer;
class QVBoxLayout;

// A picture area whose content bobs gently up and down over a still background (a colour or an
// image): down 7 units in two seconds, eased in and out, then up again, for ever. Each start
// waits a random moment below three seconds first, so that a grid of them never moves in step.
// The pet cards use it for their picture.
//
// All bobbing pictures of the application share one frame timer, and a picture moves only when
// its whole-unit offset changes. The clock ticks five times a second: the cards that moved repaint
// together in one pass, so that a page full of cards costs a few passes a second rather than
// thirty.
class AnimatedImageWidget : public QWidget
{
    Q_OBJECT
    // The content's vertical offset.
    Q_PROPERTY(int yOffset READ yOffset WRITE setYOffset NOTIFY yOffsetChanged)
public:
    // One run from top to bottom or back.
    static constexpr int kRunMs = 2000;
    // The shared timer's frame interval. At the fastest point of a run a whole unit takes about
    // 180 ms, so a tick moves the content by one unit, now and then two.
    static constexpr int kFrameMs = 200;

    explicit AnimatedImageWidget(QWidget *parent = nullptr);
    ~AnimatedImageWidget() override;

    // Each replaces the other.
    void setBackgroundColor(const QColor &color);
    void setBackgroundImage(const QString &path);

    // Takes content over; whatever content was there before is closed and deleted.
    void setContentWidget(QWidget *content);
    // The content now shown, or null.
    QWidget *contentWidget() const;

    // (Re)starts the bobbing after a random delay below 3 s.
    void startAnimation();
    // Bobs on at once, from where the content stands; nothing if it bobs or waits to already.
    void resumeAnimation();
    // The content stays where it is.
    void stopAnimation();
    // Whether the content bobs or waits to start bobbing.
    bool isAnimating() const;

    // The full depth of the movement.
    int amplitude() const;
    int yOffset() const { return mYOffset; }
    void setYOffset(int offset);

Q_SIGNALS:
    void yOffsetChanged(int offset);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class AnimatedImageClock;
    // Joins the shared timer, placing the current run so that it goes on from the present offset.
    void begin();
    // One frame at the shared timer's time now (ms).
    void step(qint64 now);

    QWidget *mBackgroundLayer = nullptr;
    QWidget *mContentLayer = nullptr;
    QVBoxLayout *mContentLayout = nullptr;
    QTimer *mDelayTimer = nullptr;
    int mYOffset = 0;
    bool mRunning = false;
    bool mDownward = true;
    qint64 mRunStart = 0;
};
