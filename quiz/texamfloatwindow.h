#pragma once

#include "foundation/tappable.h"

#include <QWidget>

class QLabel;

// The pink pill that stands for a minimised class test: the seconds left and the number of
// students who have not answered. It can be dragged anywhere; a tap restores the test windows.
class TExamFloatWindow : public QWidget, public Tappable
{
    Q_OBJECT
    Q_INTERFACES(Tappable)
public:
    void tap() override { Q_EMIT clicked(); }
    explicit TExamFloatWindow(QWidget *parent = nullptr);

    QLabel *timeLabel() const { return mTimeLabel; }
    QLabel *countLabel() const { return mCountLabel; }

Q_SIGNALS:
    void clicked();

public Q_SLOTS:
    // Negative values (the tick that ends a countdown) leave the label as it is.
    void setLeftTime(int time);
    void setUnAnswerCount(int count);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *mTimeLabel = nullptr;
    QLabel *mCountLabel = nullptr;
    // Window position minus the pointer's global position at the press.
    int mOffsetX = 0;
    int mOffsetY = 0;
    bool mMoved = false;
    bool mPressed = false;
};
