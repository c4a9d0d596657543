/*
 * Draws a team's desks in team coordinates, moved into the widget by drawingOrigin(), which adds
 * the centring, the settled pan and the drag in progress. A press picks the target desk, a move
 * pans, and a release settles the pan and, after a tap on a desk, opens the menu whose signals act
 * on that target. The desks are changed in place through the pointers given to setTeam(), so they
 * must live until the next setTeam() has let go of the old target.
 */
#include "roster/teammemberdisplaywidget.h"

#include "cloud/seatgroup.h"
#include "foundation/scale.h"
#include "roster/seatmenu.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TeamMemberDisplayWidget::TeamMemberDisplayWidget(QWidget *parent) : QWidget(parent) {}

void TeamMemberDisplayWidget::setTeam(SeatGroup *team, const QList<SeatDesk *> &desks, int teamWidth,
                                      int drawingHeight)
{
    // The menu's target belongs to the team shown before.
    dropTarget();
    // The offsets are left alone, so a pan and the value of setOffsetY() carry over to the next
    // team.
    mTeam = team;
    mDesks = desks;
    mTeamWidth = teamWidth;
    mDrawingHeight = drawingHeight;
    mDragX = 0;
    mDragY = 0;
}

QPoint TeamMemberDisplayWidget::centring() const
{
    // Negative for a team larger than the widget, which then overhangs equally on both sides: 800
    // in a width of 600 starts at -100.
    return QPoint((width() - mTeamWidth) / 2, (height() - mDrawingHeight) / 2);
}

QPoint TeamMemberDisplayWidget::drawingOrigin() const
{
    return centring() + QPoint(mDragX + mOffsetX, mDragY + mOffsetY);
}

void TeamMemberDisplayWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    painter.translate(drawingOrigin());
    const QColor deskColour(179, 210, 202);
    painter.setFont(QFont(QStringLiteral("Microsoft Yahei"), scaledFontPointSize(20)));
    int number = 1;
    for (const SeatDesk *desk : qAsConst(mDesks)) {
        QColor fill = deskColour;
        // The order decides: a desk marked as space stays grey even when selected, and selection
        // covers the leader's fill, while the leader's pen still shows.
        if (desk->space)
            fill = QColor(223, 223, 223);
        else if (desk->selected)
            fill = QColor(0x00, 0xBA, 0x7C);
        else if (desk->role == 1)
            fill = QColor(238, 235, 223);
        painter.setPen(desk->role == 1 ? QPen(QColor(255, 187, 69), 3) : QPen(deskColour));
        painter.setBrush(fill);
        const QRect box(desk->x, desk->y, desk->width, desk->height);
        painter.drawRoundedRect(box, 5, 5);
        painter.setPen(QColor(51, 51, 51));
        painter.drawText(box, Qt::AlignCenter, desk->student ? desk->student->name : QString::number(number));
        // Counts occupied desks too, so a free desk shows its place in seat order.
        ++number;
    }

    const QRect podium(mTeamWidth / 2 - scaledInt(100), mDrawingHeight - scaledInt(62), scaledInt(200),
                       scaledInt(60));
    const int inset = podium.width() / 10;
    QPainterPath path;
    path.moveTo(podium.left() + inset, podium.top());
    path.lineTo(podium.left() + podium.width() - inset, podium.top());
    path.lineTo(podium.left() + podium.width(), podium.top() + podium.height());
    path.lineTo(podium.left(), podium.top() + podium.height());
    path.closeSubpath();
    const QColor brown(197, 127, 75);
    painter.setPen(QPen(brown, 2));
    painter.setBrush(brown);
    painter.drawPath(path);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Microsoft Yahei"), scaledFontPointSize(30)));
    painter.drawText(podium, Qt::AlignCenter, QStringLiteral("讲台"));
}

void TeamMemberDisplayWidget::mousePressEvent(QMouseEvent *event)
{
    if (mTargetDesk)
        mTargetDesk->selected = false;
    mTargetDesk = nullptr;
    mMoved = false;
    // Takes the centring and the settled pan off again, which gives team coordinates that can be
    // compared with the desks' rectangles.
    const QPoint p = event->pos() - centring() - QPoint(mOffsetX, mOffsetY);
    mPressX = p.x();
    mPressY = p.y();
    for (SeatDesk *desk : qAsConst(mDesks)) {
        if (QRect(desk->x, desk->y, desk->width, desk->height).contains(p)) {
            mTargetDesk = desk;
            desk->pressed = true;
            break;
        }
    }
    update();
}

void TeamMemberDisplayWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint drag = event->pos() - centring() - QPoint(mPressX, mPressY) - QPoint(mOffsetX, mOffsetY);
    // Once set, this lasts until the next press, so dragging back to the start does not turn into
    // a tap; a movement of up to 8 scaled units still counts as one.
    if (drag.manhattanLength() > scaledInt(8))
        mMoved = true;
    // Half the excess either way: the team's edge never comes further in than the block's edge.
    const auto held = [](int dragValue, int offset, int content, int room) {
        if (content <= room)
            return 0;
        // For 800 in a room of 600, half is 100; with an offset of 60 the drag is held between
        // -160 and 40, which keeps offset and drag together within ±100.
        const int half = (content - room) / 2;
        return qMax(-half - offset, qMin(half - offset, dragValue));
    };
    mDragX = held(drag.x(), mOffsetX, mTeamWidth, width());
    mDragY = held(drag.y(), mOffsetY, mDrawingHeight, height());
    update();
}

void TeamMemberDisplayWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Moving the drag into the offset before zeroing it leaves drawingOrigin() unchanged, so the
    // team does not jump.
    mOffsetX += mDragX;
    mOffsetY += mDragY;
    mDragX = 0;
    mDragY = 0;
    if (mTargetDesk) {
        mTargetDesk->pressed = false;
        if (!mMoved) {
            // The target stays set after the release, because the menu's slots work on it.
            mTargetDesk->selected = true;
            auto *menu = new SeatMenu(this);
            connect(menu, &SeatMenu::set_as_team_leader, this, &TeamMemberDisplayWidget::onSetAsTeamLeader);
            connect(menu, &SeatMenu::set_as_space, this, &TeamMemberDisplayWidget::onSetAsSpace);
            connect(menu, &SeatMenu::delete_student, this, &TeamMemberDisplayWidget::onDeleteStudent);
            menu->move(mapToGlobal(event->pos()));
            menu->show();
        }
    }
    update();
}

void TeamMemberDisplayWidget::dropTarget()
{
    if (mTargetDesk)
        mTargetDesk->selected = false;
    mTargetDesk = nullptr;
    update();
}

void TeamMemberDisplayWidget::onSetAsTeamLeader()
{
    if (!mTargetDesk)
        return;
    // Only a seated student can lead, so a team never has more than one leader and a leader's
    // desk is never free.
    if (mTargetDesk->student) {
        for (SeatDesk *desk : qAsConst(mDesks))
            desk->role = 0;
        mTargetDesk->role = 1;
    }
    dropTarget();
}

void TeamMemberDisplayWidget::emptyTarget(bool markSpace)
{
    // Held apart from the target, which a receiver of uncheck may clear by showing a team.
    SeatDesk *desk = mTargetDesk;
    if (!desk)
        return;
    if (desk->student) {
        // The sid is saved before the delete, and the pointer cleared before the signal, so a
        // receiver finds the desk already free.
        const int sid = desk->student->sid;
        delete desk->student;
        desk->student = nullptr;
        emit uncheck(sid);
    }
    desk->role = 0;
    desk->space = markSpace;
    dropTarget();
}

void TeamMemberDisplayWidget::onSetAsSpace()
{
    emptyTarget(true);
}

// Also turns a desk marked as space back into an ordinary free one, since markSpace is false.
void TeamMemberDisplayWidget::onDeleteStudent()
{
    emptyTarget(false);
}
