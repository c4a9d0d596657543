#pragma once

#include <QWidget>

class GroupEditor;
struct SeatGroup;

// The wizard's desk step: the desk arrangement of one team, from which every new team takes
// its shape, with a hint that single desks can be dragged.
class TeamSeatEditPage : public QWidget
{
    Q_OBJECT
public:
    TeamSeatEditPage(int width, int height, QWidget *parent = nullptr);

    // A new bare team (id 0, no name) with copies of the desks from the origin; the caller owns
    // it. Null when there are no desks.
    SeatGroup *createSeatGroup();
    // deskStyle 0 stands for rows × columns, anything else for a round desk of memberCount.
    void setDeskLayout(int deskStyle, int rows, int columns, int memberCount);
    // The desks of that team become the arrangement; null is ignored.
    void setTemplateGroup(SeatGroup *group);

    GroupEditor *groupEditor() const { return mEditor; }

private:
    GroupEditor *mEditor = nullptr;
};
