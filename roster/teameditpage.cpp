/*
 * Wraps a ClassRoom in a scroll area of the page's size and passes the calls for groups and name
 * editing straight on to it.
 */
#include "roster/teameditpage.h"

#include "roster/classroom.h"

#include <QScrollArea>

TeamEditPage::TeamEditPage(const StudentData &roster, int width, int height, QWidget *parent)
    : QWidget(parent)
{
    resize(width, height);
    auto *area = new QScrollArea(this);
    area->setGeometry(0, 0, width, height);
    // Without a frame the map fills the viewport exactly, so no scroll bar ever appears.
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget() below makes the scroll area its owner; the map
    // is thus deleted with the page.
    mClassRoom = new ClassRoom(roster);
    mClassRoom->setMinimumSize(width, height);
    mClassRoom->setFixedSize(width, height);
    area->setWidget(mClassRoom);
}

void TeamEditPage::setSeatGroups(const QList<SeatGroup *> &groups, bool keepPositions)
{
    mClassRoom->setTeamSeatList(groups, keepPositions);
}

QList<SeatGroup *> TeamEditPage::seatGroups() const
{
    return mClassRoom->seatGroups();
}

void TeamEditPage::commitNameEdit()
{
    mClassRoom->commitNameEdit();
}
