#pragma once

#include <QWidget>

class TeamMemberDisplayWidget;

// The popup on a desk of the member page's seat block: make the seated student the leader, leave
// the seat empty, or reset the desk. It deletes itself when a choice or a click outside closes it.
class SeatMenu : public QWidget
{
    Q_OBJECT
public:
    explicit SeatMenu(TeamMemberDisplayWidget *parent);

Q_SIGNALS:
    void set_as_team_leader();
    void set_as_space();
    void delete_student();
};
