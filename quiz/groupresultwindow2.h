#pragma once

#include "cloud/teaminfo.h"
#include "foundation/basewindow.h"

#include <QList>

class ILabel;
class RocketHistogramWidget;

// The team scores that the teacher's phone sends, as a rocket chart under the title
// "分组教学小组得分". The hub creates it on the first team-score command, feeds it whole lists and
// single teams, and fades it out (which deletes it) when the phone hides it.
class GroupResultWindow2 : public BaseWindow
{
    Q_OBJECT
public:
    // The size at a scale of 1 (1920 pixels wide); the window is laid out at the screen's scale.
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 560;

    explicit GroupResultWindow2(QWidget *parent = nullptr);

    // Teams all known already: each goes to the chart with the type as mode, and the window's
    // records stay as they were. Otherwise the window keeps copies of these (the caller frees its
    // records) and rebuilds the chart.
    void setTeamInfos(const QList<TeamInfo *> &teams, const QString &type);
    // The first team with the id takes the values; the chart is told in any case.
    void setTeamResult(int teamId, int rank, int totalScore, int currentScore, bool hasCompleted,
                       const QString &type);
    // A new phone question: no team has current points or has completed.
    void resetScores();
    // Fades in, but only once there are teams to show.
    void showAnimation() override;

    const QList<TeamInfo> &teams() const { return mTeams; }
    RocketHistogramWidget *chart() const { return mChart; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rescale();

    QList<TeamInfo> mTeams;
    ILabel *mBackground = nullptr;
    ILabel *mTitle = nullptr;
    RocketHistogramWidget *mChart = nullptr;
};
