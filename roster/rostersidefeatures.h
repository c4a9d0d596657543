#pragma once

#include <QObject>
#include <QPointer>

class RosterViews;
class StudentMainWindow;

// The roster's side features (mode 0), opened from its bars: the leaderboard beside the roster,
// roll call and shake pick (their picks go to the badge picker), the score help, the badge quota,
// the award history in the roster's place, and the seat-chart wizard for a change of the chart.
class RosterSideFeatures : public QObject
{
    Q_OBJECT
public:
    RosterSideFeatures(StudentMainWindow &roster, const RosterViews &views);

    // The open leaderboard, if any.
    QWidget *topList() const { return mTopList; }

public Q_SLOTS:
    void showTopList(int type);
    void onTopListClosed();
    void onRandom(int type);
    void onShakeClicked();
    void onHelpClicked();
    void onViewLimitClicked();
    void onBadgeDetailClicked();
    void onBadgeDetailBack(bool modified);
    void onModifySeatClicked();

private:
    StudentMainWindow &mRoster;
    const RosterViews &mViews;
    QPointer<QWidget> mTopList;
};
