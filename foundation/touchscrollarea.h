#pragma once

#include <QColor>
#include <QPoint>
#include <QScrollArea>

// A scroll area that the finger drags. The drag starts once the pointer has left the square of
// 5 px around the press point; the first step then carries the whole travel since the press.
class TouchScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit TouchScrollArea(QWidget *parent = nullptr);

    // A thin rounded vertical bar of this colour, shown only while the content is taller than
    // the area: the rows out of sight are not forgotten. Returns the bar's width.
    int showThinScrollBar(const QColor &handle);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint mLastPos;
    bool mDragging = false;
};
