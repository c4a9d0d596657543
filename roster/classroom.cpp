/*
 * Paints a class's blocks of desks and turns pointer gestures into changes of its own copies.
 * Painting and pointer input share one transform, derived from the stored bounds, so
 * updateBounds() has to follow each change of a block's position. A press picks a desk or a name
 * strip, moves only record offsets and the drop target, and the release carries out the exchange,
 * the block move or the opening of the name editor. The pressed, target and edited pointers refer
 * into mGroups and own nothing, so they are reset before the blocks are freed.
 */
#include "roster/classroom.h"

#include "cloud/seatlayout.h"
#include "foundation/scale.h"
#include "roster/chartfit.h"

#include <QDebug>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

const char kNameEditorName[] = "lineEdit";

// A desk's position is relative to its block. Drag offsets are left out, so this is the desk's
// resting place even while it is being dragged.
QRect classRoomDeskRect(const SeatGroup *g, const SeatDesk *d)
{
    return QRect(g->x + d->x, g->y + d->y, d->width, d->height);
}

QRect classRoomStripRect(const SeatGroup *g)
{
    const int strip = scaledInt(50);
    return QRect(g->x, g->y + g->height - strip, g->width, strip);
}

} // namespace

ClassRoom::ClassRoom(const StudentData &roster, QWidget *parent) : QWidget(parent), mRoster(roster) {}

ClassRoom::~ClassRoom()
{
    for (SeatGroup *g : qAsConst(mGroups))
        freeSeatGroup(g);
}

void ClassRoom::setTeamSeatList(const QList<SeatGroup *> &groups, bool keepPositions)
{
    qDebug().nospace() << "setTeamSeatList : " << groups.size();
    // A gesture or an editor of the old chart must not reach into blocks about to be freed.
    dropNameEditor();
    mPressedGroup = nullptr;
    mPressedDesk = nullptr;
    mDropTarget = nullptr;
    for (SeatGroup *g : qAsConst(mGroups))
        freeSeatGroup(g);
    mGroups.clear();

    const int gap = scaledInt(20);
    const int rowWidth = scaledInt(1360);
    int x = 0;
    int y = 0;
    for (const SeatGroup *source : groups) {
        SeatGroup *copy = copySeatGroup(source, mRoster);
        if (!copy)
            continue;
        growSeatGroup(copy);
        // The wrap is tested after placing a block, so a row's last block may reach past rowWidth.
        // With blocks 400 wide, a gap of 20 and a row of 1360, blocks start at 0, 420, 840 and
        // 1260; the next x, 1680, starts a new row.
        if (!keepPositions) {
            copy->x = x;
            copy->y = y;
            x += gap + copy->width;
            // All blocks share one size, so the row's last block tells how far down the next starts.
            if (x > rowWidth) {
                y += gap + copy->height;
                x = 0;
            }
        }
        mGroups.append(copy);
    }
    // The back pointers must lead to the map's own copies: findDropTarget() takes the dragged
    // desk's block from them, and the release compares them to tell an exchange within a block
    // from one across blocks.
    for (SeatGroup *g : qAsConst(mGroups)) {
        for (SeatDesk *d : qAsConst(g->desks))
            d->group = g;
    }
    updateBounds();
    qDebug() << "setTeamSeatList end";
    update();
}

void ClassRoom::updateBounds()
{
    QList<QPoint> corners;
    for (const SeatGroup *g : qAsConst(mGroups))
        corners.append(QPoint(g->x, g->y));
    // All blocks share one size.
    const QSize extent = mGroups.isEmpty() ? QSize() : QSize(mGroups.first()->width, mGroups.first()->height);
    const ChartFit::Bounds b = ChartFit::bounds(corners, extent);
    mMinX = b.minX;
    mMaxX = b.maxX;
    mMinY = b.minY;
    mMaxY = b.maxY;
    mContentWidth = b.width;
    mContentHeight = b.height;
}

QList<SeatGroup *> ClassRoom::seatGroups() const
{
    QList<SeatGroup *> result;
    for (const SeatGroup *g : mGroups) {
        SeatGroup *copy = copySeatGroup(g, mRoster);
        shrinkSeatGroup(copy);
        copy->x -= mMinX;
        copy->y -= mMinY;
        result.append(copy);
    }
    return result;
}

// Computed afresh at each call, so a resize needs no handling of its own. mScale is a by-product:
// scale() tells the factor of the last call, not necessarily that of the current size.
QTransform ClassRoom::contentTransform() const
{
    return ChartFit::transform(size(), QPoint(mMinX, mMinY), QSize(mContentWidth, mContentHeight), &mScale);
}

QPoint ClassRoom::mapToContent(const QPoint &p) const
{
    return contentTransform().inverted().map(p);
}

QPoint ClassRoom::mapFromContent(const QPoint &p) const
{
    return contentTransform().map(p);
}

void ClassRoom::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    painter.setTransform(contentTransform());
    for (const SeatGroup *g : qAsConst(mGroups))
        g->paint(&painter);
    painter.restore();
}

// Blocks are tried in list order, and one that contains p without a desk there does not end the
// search, so a desk of a later, overlapping block can still be found.
SeatDesk *ClassRoom::deskAt(const QPoint &p) const
{
    for (SeatGroup *g : mGroups) {
        if (!QRect(g->x, g->y, g->width, g->height).contains(p))
            continue;
        for (SeatDesk *d : qAsConst(g->desks)) {
            if (classRoomDeskRect(g, d).contains(p))
                return d;
        }
    }
    return nullptr;
}

// Tests the dragged desk's shifted rectangle, not the pointer, against the resting places. The
// desk's own place counts too, so after a short drag it can be its own target; the exchange then
// swaps it with itself and its student stays.
SeatDesk *ClassRoom::findDropTarget() const
{
    const SeatDesk *dragged = mPressedDesk;
    const SeatGroup *owner = dragged ? dragged->group : nullptr;
    if (!owner)
        return nullptr;
    const QRect moved(owner->x + dragged->dragOffsetX + dragged->x,
                      owner->y + dragged->dragOffsetY + dragged->y, dragged->width, dragged->height);
    for (SeatGroup *g : mGroups) {
        if (!QRect(g->x, g->y, g->width, g->height).intersects(moved))
            continue;
        // Only the first block the desk overlaps is searched.
        for (SeatDesk *d : qAsConst(g->desks)) {
            if (classRoomDeskRect(g, d).intersects(moved))
                return d;
        }
        return nullptr;
    }
    return nullptr;
}

void ClassRoom::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = mapToContent(event->pos());
    mPressX = p.x();
    mPressY = p.y();
    mPressedDesk = deskAt(p);
    mPressedGroup = nullptr;
    // A desk wins over a name strip where both lie under the pointer.
    if (mPressedDesk) {
        mPressedDesk->pressed = true;
    } else {
        for (SeatGroup *g : qAsConst(mGroups)) {
            if (classRoomStripRect(g).contains(p)) {
                mPressedGroup = g;
                break;
            }
        }
    }
    update();
}

void ClassRoom::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint d = mapToContent(event->pos()) - QPoint(mPressX, mPressY);
    const int threshold = scaledInt(8);
    if (mDropTarget) {
        // The dragged desk may be its own target; it stays marked as being dragged.
        if (mDropTarget != mPressedDesk)
            mDropTarget->highlighted = false;
        mDropTarget = nullptr;
    }
    if (mPressedDesk) {
        // The highlight doubles as the mark that the drag has begun: once past the threshold, the
        // desk follows the pointer even back to where it started. The distance is |dx| + |dy| in
        // content units, so with a threshold of 8 a move by (5, 4) starts a drag.
        if (mPressedDesk->highlighted || d.manhattanLength() > threshold) {
            mPressedDesk->highlighted = true;
            mPressedDesk->dragOffsetX = d.x();
            mPressedDesk->dragOffsetY = d.y();
            mDropTarget = findDropTarget();
            if (mDropTarget)
                mDropTarget->highlighted = true;
        }
    } else if (mPressedGroup) {
        if (mPressedGroup->dragging || d.manhattanLength() > threshold) {
            mPressedGroup->dragging = true;
            mPressedGroup->dragOffsetX = d.x();
            mPressedGroup->dragOffsetY = d.y();
        }
    }
    update();
}

void ClassRoom::mouseReleaseEvent(QMouseEvent *)
{
    if (mPressedDesk) {
        SeatDesk *desk = mPressedDesk;
        if (desk->highlighted && mDropTarget) {
            SeatDesk *target = mDropTarget;
            qDebug() << "exchangeDesk";
            // Example: a student with role 1 dropped on an empty desk of the same block takes the
            // role along. Dropped on an empty desk of another block, the student gets that desk's
            // role, and the desk left empty falls to 0.
            std::swap(desk->student, target->student);
            // Within a block the roles follow the students; across blocks each desk keeps its
            // own, so a block keeps its leader's desk.
            if (desk->group == target->group)
                std::swap(desk->role, target->role);
            if (!desk->student)
                desk->role = 0;
            if (!target->student)
                target->role = 0;
            target->dragOffsetX = target->dragOffsetY = 0;
            target->highlighted = false;
            mDropTarget = nullptr;
        }
        // Whatever happened, the desk goes back to its own place.
        desk->dragOffsetX = desk->dragOffsetY = 0;
        desk->pressed = false;
        desk->highlighted = false;
        mPressedDesk = nullptr;
    } else if (mPressedGroup) {
        SeatGroup *g = mPressedGroup;
        if (g->dragging) {
            // The bounds are renewed only now. Changing them during the drag would shift the
            // transform under the pointer and make the press position and the later positions
            // incomparable.
            g->x += g->dragOffsetX;
            g->y += g->dragOffsetY;
            g->dragOffsetX = g->dragOffsetY = 0;
            updateBounds();
        } else {
            // The old editor has to be committed first, since openNameEditor() overwrites
            // mNameEditor and mEditedGroup.
            commitNameEdit();
            openNameEditor(g);
        }
        g->pressed = false;
        g->dragging = false;
        mPressedGroup = nullptr;
    } else {
        commitNameEdit();
    }
    update();
}

void ClassRoom::openNameEditor(SeatGroup *group)
{
    auto *editor = new QLineEdit(this);
    editor->setObjectName(QLatin1String(kNameEditorName));
    editor->setAlignment(Qt::AlignCenter);
    editor->setStyleSheet(
        QStringLiteral("font: %1px Microsoft Yahei; color: #00BA7C;").arg(scaledFontPixelSize(20)));
    const int strip = scaledInt(50);
    const QRect inset(group->x + 2, group->y + group->height - strip + 2, group->width - 4, strip - 4);
    // The strip is in content units but the editor is a child widget, so its rectangle is mapped
    // with the transform of this moment.
    editor->setGeometry(contentTransform().mapRect(inset));
    mNameEditor = editor;
    mEditedGroup = group;
    editor->setText(group->name);
    editor->show();
    editor->setFocus();
}

void ClassRoom::commitNameEdit()
{
    if (!mNameEditor)
        return;
    // contains() compares pointers without following them, so the name is written only to a block
    // still in the chart.
    if (mGroups.contains(mEditedGroup))
        mEditedGroup->name = mNameEditor->text();
    dropNameEditor();
}

void ClassRoom::dropNameEditor()
{
    QLineEdit *editor = mNameEditor;
    if (!editor)
        return;
    // Cleared by hand because the QPointer turns null only when the editor is really deleted,
    // which deleteLater() postpones. From here on editedGroup() gives null and a repeated call
    // returns at once.
    mNameEditor = nullptr;
    mEditedGroup = nullptr;
    // Deleted once back in the event loop; renamed and hidden now so that it is neither found
    // nor committed a second time before then.
    editor->setObjectName(QString());
    editor->hide();
    editor->deleteLater();
}
