#include "quiz/groupresultwindow2.h"

#include "foundation/compositorshape.h"
#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "quiz/rockethistogramwidget.h"

#include <QPropertyAnimation>

#include <algorithm>

namespace {
constexpr int kFadeInMs = 1000;
}

GroupResultWindow2::GroupResultWindow2(QWidget *parent) : BaseWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);

    mBackground = new ILabel(this);
    mBackground->setObjectName(QStringLiteral("bg"));
    mBackground->setBaseGeometry(0, 0, scaledInt(560), scaledInt(560));
    mBackground->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:5px"));
    CompositorShape::keepCutToPanel(this, mBackground, 5);

    mChart = new RocketHistogramWidget(this);
    mChart->setBaseGeometry(scaledInt(5), scaledInt(5), scaledInt(550), scaledInt(510));

    mTitle = new ILabel(this);
    mTitle->setObjectName(QStringLiteral("title"));
    mTitle->setBaseGeometry(0, scaledInt(520), scaledInt(560), scaledInt(30));
    mTitle->setAlignment(Qt::AlignCenter);
    mTitle->setText(QStringLiteral("分组教学小组得分"));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(scaledFontPointSize(14));
    mTitle->setBaseFont(font);
    mTitle->setStyleSheet(QStringLiteral("color: rgb(51, 255, 204);"));

    resize(scaledInt(560), scaledInt(560));
}

void GroupResultWindow2::setTeamInfos(const QList<TeamInfo *> &teams, const QString &type)
{
    bool allKnown = true;
    for (const TeamInfo *team : teams) {
        if (!team)
            continue;
        const bool known = std::any_of(mTeams.cbegin(), mTeams.cend(),
                                       [team](const TeamInfo &own) { return own.teamId == team->teamId; });
        if (!known) {
            allKnown = false;
            break;
        }
    }
    if (allKnown) {
        for (const TeamInfo *team : teams) {
            if (team)
                mChart->updateTeam(team->teamId, team->totalScore, team->currentScore, team->hasCompleted,
                                   type);
        }
        return;
    }
    mTeams.clear();
    for (const TeamInfo *team : teams) {
        if (team)
            mTeams.append(*team);
    }
    // The chart lays its items out at its design size and scales them from there; laid out at a
    // zoomed size they would be scaled twice.
    const QRect base = mChart->baseGeometry();
    mChart->setGeometry(base);
    mChart->setTeams(teams);
    rescale();
}

void GroupResultWindow2::setTeamResult(int teamId, int rank, int totalScore, int currentScore,
                                       bool hasCompleted, const QString &type)
{
    for (TeamInfo &team : mTeams) {
        if (team.teamId == teamId) {
            team.rank = rank;
            team.totalScore = totalScore;
            team.currentScore = currentScore;
            team.hasCompleted = hasCompleted;
            break;
        }
    }
    mChart->updateTeam(teamId, totalScore, currentScore, hasCompleted, type);
}

void GroupResultWindow2::resetScores()
{
    for (TeamInfo &team : mTeams) {
        team.currentScore = 0;
        team.hasCompleted = false;
    }
    for (const TeamInfo &team : qAsConst(mTeams))
        mChart->updateTeam(team.teamId, team.totalScore, 0, false, QStringLiteral("reset"));
}

void GroupResultWindow2::showAnimation()
{
    if (mTeams.isEmpty())
        return;
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(kFadeInMs);
    fade->setKeyValueAt(0, 0.0);
    fade->setKeyValueAt(1, 1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    show();
}

void GroupResultWindow2::resizeEvent(QResizeEvent *)
{
    rescale();
}

void GroupResultWindow2::rescale()
{
    const float sx = float(width()) / float(scaledInt(560));
    const float sy = float(height()) / float(scaledInt(560));
    mBackground->scale(sx, sy);
    mTitle->scale(sx, sy);
    mChart->scale(sx, sy);
}
