/*
 * Lays cells out row by row on a content widget inside a scroll area and lets a drag scroll them.
 * addItem() advances mColumn and mRow, the place of the next cell, and clear() sets them back to
 * the start. Drags handled here move the vertical scroll bar, using mLastY from the previous mouse
 * event.
 */
#include "quiz/gridwidget.h"

#include "foundation/scale.h"
#include "foundation/touchscrollarea.h"

#include <QDebug>
#include <QMouseEvent>
#include <QScrollBar>

GridWidget::GridWidget(QWidget *parent) : IWidget(parent)
{
    mScrollArea = new TouchScrollArea(this);
    mScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mScrollArea->setFrameShape(QFrame::NoFrame);
    // The grid's dark style sheet reaches the scroll bar too and leaves it a bare outline; a
    // thin light handle reads as a finger-scrolled list.
    mScrollArea->verticalScrollBar()->setStyleSheet(
        QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }"
            "QScrollBar::handle:vertical { background: rgba(240, 240, 240, 110); border-radius: %2px;"
            " min-height: %3px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(scaledInt(8))
            .arg(scaledInt(4))
            .arg(scaledInt(40)));
    mContent = new IWidget;
    mContent->setObjectName(QStringLiteral("gridContent"));
    mScrollArea->setWidget(mContent);
}

// Places the item at the current cell, then moves on. With 3 columns and cells of 127 by 189, the
// fifth item lands in column 1, row 1, at (127, 189).
void GridWidget::addItem(IWidget *item, int cellWidth, int cellHeight)
{
    item->setParent(mContent);
    item->setBaseGeometry(mColumn * cellWidth, mRow * cellHeight, cellWidth, cellHeight);
    if (++mColumn >= mColumnCount) {
        mColumn = 0;
        ++mRow;
    }
    mContentHeight = item->height() * (mRow + 1);
    // Room for the vertical scroll bar beside the cells.
    mContent->setBaseGeometry(0, 0, width() - scaledInt(20), mContentHeight);
    // setParent() hides a widget, so it must be shown again.
    item->show();
    mItems.append(item);
}

// Deletes the items themselves, so callers must drop their pointers to them. The column count
// stays.
void GridWidget::clear()
{
    qDeleteAll(mItems);
    mItems.clear();
    mRow = 0;
    mColumn = 0;
    mContentHeight = 0;
    // An emptied list has nothing left to scroll to.
    mContent->setBaseGeometry(0, 0, mContent->width(), 0);
}

// Cells already placed do not move, so set this before adding items. Zero and negative counts are
// ignored.
void GridWidget::setColumnCount(int n)
{
    if (n > 0)
        mColumnCount = n;
}

// The scroll area is not scaled here: resizeEvent() fits it to the widget when the size changes.
void GridWidget::scale(float sx, float sy)
{
    IWidget::scale(sx, sy);
    mContent->scale(sx, sy);
    for (IWidget *item : qAsConst(mItems))
        item->scale(sx, sy);
}

void GridWidget::mousePressEvent(QMouseEvent *event)
{
    mLastY = event->pos().y();
}

void GridWidget::mouseReleaseEvent(QMouseEvent *) {}

void GridWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int y = event->pos().y();
    // Measured from the last event, not from the press: going from 200 to 185 scrolls 15 down. The
    // scroll bar keeps the value within its range.
    const int offset = mLastY - y;
    qDebug().nospace() << "offset: " << offset;
    mLastY = y;
    // Dragging up brings the lower rows in.
    QScrollBar *bar = mScrollArea->verticalScrollBar();
    bar->setValue(bar->value() + offset);
}

void GridWidget::resizeEvent(QResizeEvent *event)
{
    IWidget::resizeEvent(event);
    mScrollArea->setGeometry(rect());
}
