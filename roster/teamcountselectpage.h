#pragma once

#include <QWidget>

class QLabel;

// The seat-chart wizard's first step: how many teams the class gets, 2 to 12 by the minus and
// plus buttons (held down, they repeat).
class TeamCountSelectPage : public QWidget
{
    Q_OBJECT
public:
    TeamCountSelectPage(int width, int height, QWidget *parent = nullptr);

    // Shows the count of the teams a chart is imported from, with a tip that it may stay; the
    // count is taken as it is, even outside the buttons' range.
    void setCurrentTeamCount(int n);

    // Read by the wizard.
    int teamCount = 4;

public Q_SLOTS:
    void onSubClicked();
    void onAddClicked();

private:
    void showCount();

    QLabel *mCountLabel = nullptr;
    int mMaximum = 12;
    int mMinimum = 2;
};
