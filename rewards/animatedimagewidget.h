#pragma once

#include <QWidget>

class QColor;
class QPropertyAnimation;
class QTimer;
class QVBoxLayout;

// A picture area whose content bobs gently up and down over a still background (a colour or an
// image). Each start waits a random moment below three seconds first, so that a grid of them
// never moves in step. The pet cards use it for their picture.
class AnimatedImageWidget : public QWidget
{
    Q_OBJECT
    // The content's vertical offset; the animation drives it.
    Q_PROPERTY(int yOffset READ yOffset WRITE setYOffset)
public:
    explicit AnimatedImageWidget(QWidget *parent = nullptr);

    // Each replaces the other.
    void setBackgroundColor(const QColor &color);
    void setBackgroundImage(const QString &path);

    // Takes content over; whatever content was there before is closed and deleted.
    void setContentWidget(QWidget *content);
    // The content now shown, or null.
    QWidget *contentWidget() const;

    // (Re)starts the bobbing after a random delay below 3 s.
    void startAnimation();
    // The content stays where it is.
    void stopAnimation();

    int yOffset() const { return mYOffset; }
    void setYOffset(int offset);

public Q_SLOTS:
    // Runs the finished half of the movement back the other way, for ever.
    void revertDirection();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *mBackgroundLayer = nullptr;
    QWidget *mContentLayer = nullptr;
    QVBoxLayout *mContentLayout = nullptr;
    QPropertyAnimation *mAnimation = nullptr;
    QTimer *mDelayTimer = nullptr;
    int mYOffset = 0;
};
