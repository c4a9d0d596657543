#pragma once

#include <QList>
#include <QWidget>

struct SeatDesk;
struct SeatGroup;

// The seat block of the member page: the desks of the team being filled with the seated
// students' names, the leader and the seats left empty, and the podium below them. A team larger
// than the block can be panned; tapping a desk opens the seat menu on it.
class TeamMemberDisplayWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TeamMemberDisplayWidget(QWidget *parent = nullptr);

    // The team is not owned; desks are the team's, in seat order. The drawing height leaves
    // room for the podium under the desks.
    void setTeam(SeatGroup *team, const QList<SeatDesk *> &desks, int teamWidth, int drawingHeight);
    void setOffsetY(int y) { mOffsetY = y; }

    SeatGroup *team() const { return mTeam; }
    const QList<SeatDesk *> &desks() const { return mDesks; }
    SeatDesk *targetDesk() const { return mTargetDesk; }
    int teamWidth() const { return mTeamWidth; }
    int drawingHeight() const { return mDrawingHeight; }
    int offsetX() const { return mOffsetX; }
    int offsetY() const { return mOffsetY; }
    // Where team coordinates start in the widget, panning included.
    QPoint drawingOrigin() const;

Q_SIGNALS:
    // A seated student was taken off a desk through the seat menu.
    void uncheck(int sid);

public Q_SLOTS:
    void onSetAsTeamLeader();
    void onSetAsSpace();
    void onDeleteStudent();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint centring() const;
    void emptyTarget(bool markSpace);
    void dropTarget();

    SeatGroup *mTeam = nullptr;
    QList<SeatDesk *> mDesks;
    SeatDesk *mTargetDesk = nullptr;
    int mTeamWidth = 0;
    int mDrawingHeight = 0;
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mDragX = 0;
    int mDragY = 0;
    bool mMoved = false;
    int mPressX = 0;
    int mPressY = 0;
};
