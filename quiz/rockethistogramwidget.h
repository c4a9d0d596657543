#pragma once

#include "cloud/teaminfo.h"
#include "foundation/iwidget.h"

#include <QList>

class BasketWidget;
class ILabel;
class QAbstractAnimation;
class RocketWidget;

// Team scores as rockets: one column per team whose height follows the team's total, a ball
// above it with the total and the current points, and the name written downwards beneath it.
// When a total changes the column grows (in "manual" mode with a rocket flight) and the ball
// drops onto it with the difference floating beneath.
class RocketHistogramWidget : public IWidget
{
    Q_OBJECT
public:
    explicit RocketHistogramWidget(QWidget *parent = nullptr);

    // Rebuilds the chart for these teams (copied) at the widget's current width.
    void setTeams(const QList<TeamInfo *> &teams);
    // One team's new values. "manual" lets the rocket fly, "reset" brings the ball back up, any
    // other mode sets the column at once and drops the ball. An unknown team is ignored.
    void updateTeam(int teamId, int totalScore, int currentScore, bool hasCompleted, const QString &mode);
    void scale(float sx, float sy) override;

    const QList<TeamInfo> &teams() const { return mTeams; }
    QList<RocketWidget *> rockets() const { return mRockets; }
    QList<BasketWidget *> baskets() const { return mBaskets; }
    QList<ILabel *> nameLabels() const { return mNames; }
    int maxTotal() const { return mMaxTotal; }

public Q_SLOTS:
    // The ball's drop and pause are over: it goes back up unless its team has completed.
    void onBallAnimationFinished(QAbstractAnimation *group);
    // The difference label has faded in: it goes.
    void onOpacityAnimationFinished(QAbstractAnimation *animation);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void animateBall(BasketWidget *basket, int targetY, int delta);
    void setRanges();

    QList<TeamInfo> mTeams;
    QList<RocketWidget *> mRockets;
    QList<BasketWidget *> mBaskets;
    QList<ILabel *> mNames;
    ILabel *mLine = nullptr;
    int mMaxTotal = 0;
};
