#pragma once

#include "foundation/iwidget.h"

struct Team;

// The card of one team in the roster's team view: the team's name, its number of members, the
// points it earned in the current lesson and one label per member who is in the roster. The
// card keeps no copy of the team: its owner refers to it by position and refreshes the points
// through the "teamScore" label.
class StudentData;

class GroupItem : public IWidget
{
    Q_OBJECT
public:
    // Members missing from `roster` get no label.
    GroupItem(const StudentData &roster, const Team &team, int score, QWidget *parent = nullptr);

    // Draws the check mark's state; the mark's visibility is left to the owner.
    void setChecked(bool checked);
    bool isChecked() const { return mChecked; }

    // The card's height for n member labels, in pixels.
    static int cardHeight(int memberLabels);
    // The points as the card shows them: the number and U+2019.
    static QString scoreText(int score);

private:
    bool mChecked = false;
};
