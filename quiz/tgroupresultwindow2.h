#pragma once

#include "cloud/teaminfo.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class ILabel;
class QPropertyAnimation;
class QPushButton;
class RocketHistogramWidget;

// The team-score side panel at the right screen edge: the class's team scores as a rocket chart
// under "分组教学小组得分". The arrow button slides it open or draws it in until only the arrow
// strip is on screen. TGroupWindowMgr owns the one panel; the rest of the program goes through it.
class TGroupResultWindow2 : public QWidget
{
    Q_OBJECT
public:
    explicit TGroupResultWindow2(QWidget *parent = nullptr);

    void collapse();
    void expand();
    // Where the open panel stands: clear of the edge handle and of the group competition's window.
    QPoint expandedPos() const;
    // Keeps copies of the teams and rebuilds the chart for them.
    void setTeams(const QList<TeamInfo *> &teams);
    // Without teams yet as setTeams; otherwise keeps copies of the given teams and passes each to
    // the chart, which ignores a team it does not show.
    void updateTeams(const QList<TeamInfo *> &teams, const QString &mode);
    // Starts a new round of points: every team's current points become 0; the chart learns of it
    // at the next commitScores.
    void clearCurrentScores();
    // After a clearCurrentScores, and only once: every team goes to the chart with the mode.
    void commitScores(const QString &mode);
    // The team gains delta in total and current points, if it is on the panel. The chart is told
    // at commitScores.
    void addScore(int teamId, int delta);
    void clearTeams();

    bool isExpanded() const { return mExpanded; }
    bool isPending() const { return mPending; }
    const QList<TeamInfo> &teams() const { return mTeams; }
    RocketHistogramWidget *chart() const { return mChart; }
    QPushButton *arrowButton() const { return mArrow; }
    // The slide under way, if any.
    QPropertyAnimation *slideAnimation() const;

public Q_SLOTS:
    void hideWin();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void slideTo(const QPoint &target);
    // Where its state puts it at the edge of the usable area: open, or only its arrow strip.
    QPoint restingPos() const;
    // The screen changed under it: a slide under way ends, and it stands at the new edge.
    void placeOnScreen();
    void rescale();
    void copyTeams(const QList<TeamInfo *> &teams);

    QList<TeamInfo> mTeams;
    QPushButton *mArrow = nullptr;
    ILabel *mBackground = nullptr;
    ILabel *mTitle = nullptr;
    RocketHistogramWidget *mChart = nullptr;
    QPointer<QPropertyAnimation> mSlide;
    bool mExpanded = true;
    bool mPending = false;
};
