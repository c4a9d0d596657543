#pragma once

#include <QList>
#include <QWidget>

class ClassRoom;
class StudentData;
struct SeatGroup;

// The seat-chart wizard's last step: the whole class's seat map at the page's size, where the
// teacher exchanges students, moves blocks and renames teams. A chart larger than the page is
// shrunk by the map itself, never scrolled.
class TeamEditPage : public QWidget
{
    Q_OBJECT
public:
    // The map names the students after the roster, which outlives the page.
    TeamEditPage(const StudentData &roster, int width, int height, QWidget *parent = nullptr);

    // The map copies the groups; the caller keeps its list.
    void setSeatGroups(const QList<SeatGroup *> &groups, bool keepPositions);
    // New bare blocks that the caller owns.
    QList<SeatGroup *> seatGroups() const;
    void commitNameEdit();

    ClassRoom *classRoom() const { return mClassRoom; }

private:
    ClassRoom *mClassRoom = nullptr;
};
