#pragma once

#include <QWidget>

// The noise meter's gauge: a grey 220-degree track open at the bottom, filled clockwise from
// the left by a coloured arc as far as `progress` (0..1) goes. A stub of colour always shows.
class RenderArea : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double progress READ getProgress WRITE setProgress)
public:
    // Start angles and spans in sixteenths of a degree, as the painter takes them (0 at three
    // o'clock, counter-clockwise positive).
    struct Arcs
    {
        int trackStart = 0;
        int trackSpan = 0;
        int arcStart = 0;
        int arcSpan = 0;
    };

    explicit RenderArea(QWidget *parent = nullptr);

    static Arcs arcsFor(double progress);
    double getProgress() const { return progress; }

public Q_SLOTS:
    void setProgress(double progress);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double progress = 0.0;
};
