#pragma once

#include "foundation/iwidget.h"

#include <QPixmap>

class QTimeLine;

// One team's column of the rocket chart: a green bar with a round top whose height follows the
// value within the range. fly() lets the rocket sprite rise from the bottom to the new top
// while the bar grows, over 500 ms.
class RocketWidget : public IWidget
{
    Q_OBJECT
public:
    explicit RocketWidget(QWidget *parent = nullptr);

    void loadPixmap(const QString &path);
    void setRange(int min, int max);
    // Sets the column at once, without a flight.
    void setValue(int value);
    // Height of the column in pixels: the value's share of the range times the widget height.
    int barHeight() const;

    int value() const { return mValue; }
    int minimum() const { return mMin; }
    int maximum() const { return mMax; }
    double fraction() const { return mFraction; }
    bool isFlying() const { return mFlying; }
    int frame() const { return mFrame; }
    const QPixmap &pixmap() const { return mPixmap; }

public Q_SLOTS:
    void fly(int value);
    void onFrameChanged(int frame);
    void onFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap mPixmap;
    int mMin = 0;
    int mMax = 100;
    int mValue = 0;
    double mFraction = 0.0;
    bool mFlying = false;
    int mFrame = 0;
    double mStartFraction = 0.0;
    double mDeltaFraction = 0.0;
    QTimeLine *mTimeLine = nullptr;
};
