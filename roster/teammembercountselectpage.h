#pragma once

#include <QWidget>

class QSpinBox;

// The seat-chart wizard's step that sets how one team's desks stand: in rows and columns
// ("行列式") or around a round table ("围坐式"), and how many. Rows × columns never fall below
// the smallest team the class needs: lowering one raises the other.
class TeamMemberCountSelectPage : public QWidget
{
    Q_OBJECT
public:
    TeamMemberCountSelectPage(int width, int height, QWidget *parent = nullptr);

    // The smallest number of desks a team must have: the round table's count starts there and
    // cannot go below it, and the grid becomes ⌈n/2⌉ rows of 2.
    void setMinimumMemberCount(int n);
    // Sets the round table's count and a grid of ⌈n/2⌉ rows of 2; the minimum stays.
    void setMemberCount(int n);

    int memberCount() const;
    int rowCount() const;
    int columnCount() const;
    // 0 rows and columns, 1 round table.
    int deskStyle() const { return mDeskStyle; }

public Q_SLOTS:
    void onRowColumnStyleToggled(bool on);
    void onRoundDeskStyleToggled(bool on);
    void onRowValueChanged(int value);
    void onColumnValueChanged(int value);

private:
    QSpinBox *spinBox(const char *name) const;

    int mDeskStyle = 0;
    int mMinimumCount = 1;
};
