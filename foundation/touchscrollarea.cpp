#include "foundation/touchscrollarea.h"

#include <QMouseEvent>
#include <QScrollBar>

namespace {

constexpr int kThinBarWidth = 6;

} // namespace

TouchScrollArea::TouchScrollArea(QWidget *parent) : QScrollArea(parent) {}

int TouchScrollArea::showThinScrollBar(const QColor &handle)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setStyleSheet(
        QStringLiteral(
            "QScrollBar:vertical { width: %1px; margin: 0; background: transparent; }"
            "QScrollBar::handle:vertical { background: %2; border-radius: %3px; min-height: 30px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(kThinBarWidth)
            .arg(handle.name(QColor::HexArgb))
            .arg(kThinBarWidth / 2));
    return kThinBarWidth;
}

void TouchScrollArea::mousePressEvent(QMouseEvent *event)
{
    mLastPos = event->pos();
    mDragging = false;
}

void TouchScrollArea::mouseReleaseEvent(QMouseEvent *) {}

void TouchScrollArea::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint delta = event->pos() - mLastPos;
    if (!mDragging && qAbs(delta.x()) <= 5 && qAbs(delta.y()) <= 5)
        return;
    mDragging = true;
    mLastPos = event->pos();
    verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
}
