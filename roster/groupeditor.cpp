/*
 * Lets the user arrange one team's desks by dragging, starting from a grid, a circle or an
 * existing group. The desks in mDesks belong to the editor; a drag moves a separate floating copy,
 * and the release adds its offset to the real desk. Painting and pointer input use the same offset
 * from the stored bounds, so updateBounds() follows each change of the desks. templateGroup()
 * hands the result out as a new group.
 */
#include "roster/groupeditor.h"

#include "cloud/seatgroup.h"
#include "foundation/scale.h"
#include "roster/chartfit.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

GroupEditor::GroupEditor(QWidget *parent) : QWidget(parent) {}

GroupEditor::~GroupEditor()
{
    clearDesks();
}

// mFloatingDesk is owned apart from mDesks and needs its own delete, while mPressedDesk only
// points into mDesks.
void GroupEditor::clearDesks()
{
    // A gesture in progress refers to the desks about to go.
    delete mFloatingDesk;
    mFloatingDesk = nullptr;
    mPressedDesk = nullptr;
    qDeleteAll(mDesks);
    mDesks.clear();
}

// Rebuilds the whole arrangement, so desks moved by hand lose their places.
void GroupEditor::setDeskCount(int n)
{
    if (n <= 0)
        return;
    mDeskCount = n;
    arrangeDesks();
}

void GroupEditor::setArrangement(bool grid, int columns)
{
    // arrangeDesks() takes a remainder by the column count, so zero must not get through. The
    // circle does not use the count.
    if (grid && columns < 1) {
        qWarning() << "GroupEditor: a grid needs at least one column, got" << columns;
        return;
    }
    mGrid = grid;
    mColumns = columns;
    arrangeDesks();
}

void GroupEditor::arrangeDesks()
{
    clearDesks();
    const int deskWidth = scaledInt(130);
    const int deskHeight = scaledInt(45);
    if (mGrid) {
        int x = 0;
        int y = 0;
        // With 3 columns and unscaled sizes, desks 1 to 3 stand at x 0, 140 and 280 with y 0, and
        // desk 4 at (0, -55). Negative y is normal here; templateGroup() shifts it away.
        for (int i = 1; i <= mDeskCount; ++i) {
            auto *d = new SeatDesk;
            d->x = x;
            d->y = y;
            d->width = deskWidth;
            d->height = deskHeight;
            d->number = i;
            mDesks.append(d);
            // Desk 1 stands at the bottom left; each new row goes above the last.
            if (i % mColumns != 0) {
                x += scaledInt(140);
            } else {
                x = 0;
                y -= scaledInt(55);
            }
        }
    } else {
        const int radius = scaledInt(130);
        const int centre = scaledInt(130);
        const double step = 6.2831852 / mDeskCount;
        for (int i = 0; i < mDeskCount; ++i) {
            // The added quarter turn puts desk 1 at the bottom, since y grows downwards, and
            // growing angles run clockwise on the screen. With 4 desks the order is bottom, left,
            // top, right.
            const double a = i * step + 1.5707963;
            const int cx = static_cast<int>(std::cos(a) * radius + centre);
            const int cy = static_cast<int>(std::sin(a) * radius + centre);
            auto *d = new SeatDesk;
            // From the desk's centre to its top-left corner: half of 130, and half of 45 rounded
            // down.
            d->x = cx - scaledInt(65);
            d->y = cy - scaledInt(22);
            d->width = deskWidth;
            d->height = deskHeight;
            d->number = i + 1;
            mDesks.append(d);
        }
    }
    updateBounds();
    update();
}

void GroupEditor::updateBounds()
{
    QList<QPoint> corners;
    for (const SeatDesk *d : qAsConst(mDesks))
        corners.append(QPoint(d->x, d->y));
    // One desk plus the row gap, whatever size the desks really have.
    const ChartFit::Bounds b = ChartFit::bounds(corners, QSize(scaledInt(130), scaledInt(55)));
    mMinX = b.minX;
    mMaxX = b.maxX;
    mMinY = b.minY;
    mMaxY = b.maxY;
    mContentWidth = b.width;
    mContentHeight = b.height;
}

// Copies only places and sizes, and numbers the desks by list order. A null group leaves the
// editor as it is. The count is stored too, so a later setArrangement() lays out as many desks.
void GroupEditor::loadGroup(const SeatGroup *group)
{
    if (!group)
        return;
    clearDesks();
    mDeskCount = group->desks.size();
    int number = 1;
    for (const SeatDesk *source : group->desks) {
        auto *d = new SeatDesk;
        d->x = source->x;
        d->y = source->y;
        d->width = source->width;
        d->height = source->height;
        d->number = number++;
        mDesks.append(d);
    }
    updateBounds();
    update();
}

// Moves the editor's own desks so that the smallest x and y become 0. Nothing shifts on the
// screen, because painting subtracts the minimum anyway. The new group belongs to the caller;
// without desks the result is null.
SeatGroup *GroupEditor::templateGroup()
{
    if (mDesks.isEmpty())
        return nullptr;
    if (mMinX != 0 || mMinY != 0) {
        for (SeatDesk *d : qAsConst(mDesks)) {
            d->x -= mMinX;
            d->y -= mMinY;
        }
        mMaxX -= mMinX;
        mMaxY -= mMinY;
        mMinX = 0;
        mMinY = 0;
        update();
    }
    auto *g = new SeatGroup;
    // The size comes from the bounds, row gap included: a single desk gives 131 x 56 with unscaled
    // sizes.
    g->width = mContentWidth;
    g->height = mContentHeight;
    for (const SeatDesk *source : qAsConst(mDesks)) {
        auto *d = new SeatDesk;
        d->x = source->x;
        d->y = source->y;
        d->width = source->width;
        d->height = source->height;
        g->desks.append(d);
    }
    return g;
}

// The exact inverse of the translation in paintEvent(), down to the integer halving; change both
// together or presses miss the desks. Nothing is scaled here.
QPoint GroupEditor::mapToContent(const QPoint &p) const
{
    return QPoint(p.x() + mMinX - (width() - mContentWidth) / 2,
                  p.y() + mMinY - (height() - mContentHeight) / 2);
}

void GroupEditor::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = mapToContent(event->pos());
    mPressX = p.x();
    mPressY = p.y();
    for (SeatDesk *d : qAsConst(mDesks)) {
        if (!QRect(d->x, d->y, d->width, d->height).contains(p))
            continue;
        delete mFloatingDesk;
        mPressedDesk = d;
        d->pressed = true;
        // The real desk stays in place, marked as pressed, while this copy follows the pointer.
        mFloatingDesk = new SeatDesk;
        mFloatingDesk->x = d->x;
        mFloatingDesk->y = d->y;
        mFloatingDesk->width = d->width;
        mFloatingDesk->height = d->height;
        mFloatingDesk->number = d->number;
        update();
        return;
    }
}

void GroupEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (!mFloatingDesk)
        return;
    const QPoint p = mapToContent(event->pos());
    mFloatingDesk->dragOffsetX = p.x() - mPressX;
    mFloatingDesk->dragOffsetY = p.y() - mPressY;
    update();
}

void GroupEditor::mouseReleaseEvent(QMouseEvent *)
{
    if (mPressedDesk && mFloatingDesk) {
        // The bounds, and with them the centring, change only at the release, so pointer positions
        // stay comparable during the drag.
        mPressedDesk->x += mFloatingDesk->dragOffsetX;
        mPressedDesk->y += mFloatingDesk->dragOffsetY;
        mPressedDesk->pressed = false;
        mPressedDesk = nullptr;
        updateBounds();
    }
    delete mFloatingDesk;
    mFloatingDesk = nullptr;
    update();
}

void GroupEditor::paintEvent(QPaintEvent *)
{
    if (mDesks.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    painter.save();
    painter.translate((width() - mContentWidth) / 2 - mMinX, (height() - mContentHeight) / 2 - mMinY);

    const int margin = scaledInt(50);
    QPen outline(QColor(0xA0, 0xA0, 0xA4), 2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    // Drawn from the stored bounds, so the frame keeps its size while a desk is dragged beyond it
    // and adapts at the release.
    const QPolygon box({QPoint(mMinX - margin, mMinY - margin), QPoint(mMaxX + margin, mMinY - margin),
                        QPoint(mMaxX + margin, mMaxY + margin), QPoint(mMinX - margin, mMaxY + margin)});
    painter.drawPolygon(box);

    const QPixmap icon(QStringLiteral(":/timages/seat_icon.png"));
    for (const SeatDesk *d : qAsConst(mDesks))
        d->paintNumbered(&painter, QString::number(d->number), &icon);
    // Painted last so that the dragged copy lies above all the desks.
    if (mFloatingDesk)
        mFloatingDesk->paintNumbered(&painter, QString::number(mFloatingDesk->number), &icon);
    painter.restore();
}
