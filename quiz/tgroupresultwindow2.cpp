#include "quiz/tgroupresultwindow2.h"

#include "foundation/ambientwindow.h"
#include "foundation/ilabel.h"
#include "foundation/labelfit.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "quiz/rockethistogramwidget.h"
#include "shell/rightedgeplacement.h"

#include <QDebug>
#include <QPropertyAnimation>
#include <QPushButton>

namespace {
constexpr int kPanelSlideMs = 1000;
const char *const kArrowRight = ":/timages/t_arrow_right.png";
const char *const kArrowLeft = ":/timages/t_arrow_left.png";
const char *const kTitle = "分组教学小组得分";
} // namespace

TGroupResultWindow2::TGroupResultWindow2(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // A drawer: folded, it lies off the screen but for its arrow strip, and places itself.
    ScreenPlacement::keepOwnPlacement(this);
    // It stays at the screen's edge beside the teacher's work, also when the screen changes.
    AmbientWindow::mark(this);
    connect(ScreenPlacement::instance(), &ScreenPlacement::changed, this, &TGroupResultWindow2::placeOnScreen);
    setAttribute(Qt::WA_TranslucentBackground);

    mArrow = new QPushButton(this);
    mArrow->setObjectName(QStringLiteral("arrow"));
    mArrow->setGeometry(0, scaledInt(150), scaledInt(40), scaledInt(40));
    mArrow->setStyleSheet(
        QStringLiteral("QPushButton{border-top-left-radius:%1px;border-bottom-left-radius:%2px;"
                       "background-color: rgba(0,0,0,178); }")
            .arg(scaledInt(20))
            .arg(scaledInt(20)));
    mArrow->setIcon(QIcon(QString::fromLatin1(kArrowRight))); // own picture
    mArrow->setIconSize(QSize(20, 20));
    connect(mArrow, &QPushButton::clicked, this, &TGroupResultWindow2::hideWin);

    mBackground = new ILabel(this);
    mBackground->setObjectName(QStringLiteral("bg"));
    mBackground->setBaseGeometry(scaledInt(53), 0, scaledInt(507), scaledInt(560));
    mBackground->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:5px"));

    mChart = new RocketHistogramWidget(this);
    mChart->setBaseGeometry(scaledInt(58), scaledInt(5), scaledInt(497), scaledInt(510));

    mTitle = new ILabel(this);
    mTitle->setObjectName(QStringLiteral("title"));
    mTitle->setBaseGeometry(scaledInt(53), scaledInt(520), scaledInt(507), scaledInt(30));
    mTitle->setAlignment(Qt::AlignCenter);
    mTitle->setText(QString::fromUtf8(kTitle));
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(scaledFontPointSize(14));
    mTitle->setBaseFont(font);
    mTitle->setStyleSheet(QStringLiteral("color: rgb(51, 255, 204);"));

    resize(scaledInt(613), scaledInt(560));
}

QPropertyAnimation *TGroupResultWindow2::slideAnimation() const
{
    return mSlide;
}

void TGroupResultWindow2::hideWin()
{
    if (mExpanded)
        collapse();
    else
        expand();
}

void TGroupResultWindow2::collapse()
{
    mExpanded = false;
    mArrow->setIcon(QIcon(QString::fromLatin1(kArrowLeft))); // own picture
    slideTo(restingPos());
}

void TGroupResultWindow2::expand()
{
    mExpanded = true;
    mArrow->setIcon(QIcon(QString::fromLatin1(kArrowRight))); // own picture
    slideTo(restingPos());
}

QPoint TGroupResultWindow2::restingPos() const
{
    if (mExpanded)
        return expandedPos();
    // The arrow strip stays on screen so the teacher can pull the panel back out.
    const QRect area = ScreenPlacement::usableArea();
    return QPoint(area.x() + area.width() + scaledInt(10) - scaledInt(53), y());
}

void TGroupResultWindow2::placeOnScreen()
{
    if (mSlide)
        mSlide->setCurrentTime(mSlide->totalDuration());
    if (isVisible())
        move(restingPos());
}

QPoint TGroupResultWindow2::expandedPos() const
{
    return RightEdgePlacement::teamPanel(size(), ScreenPlacement::usableArea());
}

void TGroupResultWindow2::slideTo(const QPoint &target)
{
    if (mSlide)
        mSlide->stop();
    auto *animation = new QPropertyAnimation(this, "pos", this);
    animation->setDuration(kPanelSlideMs);
    animation->setEasingCurve(QEasingCurve::Linear);
    animation->setStartValue(pos());
    animation->setEndValue(target);
    mSlide = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TGroupResultWindow2::copyTeams(const QList<TeamInfo *> &teams)
{
    mTeams.clear();
    for (const TeamInfo *team : teams) {
        if (team)
            mTeams.append(*team);
    }
}

void TGroupResultWindow2::setTeams(const QList<TeamInfo *> &teams)
{
    copyTeams(teams);
    // Laid out at its design size, then scaled with the rest of the panel.
    const QRect base(scaledInt(58), scaledInt(5), scaledInt(497), scaledInt(510));
    mChart->setBaseGeometry(base.x(), base.y(), base.width(), base.height());
    mChart->setTeams(teams);
    rescale();
}

void TGroupResultWindow2::updateTeams(const QList<TeamInfo *> &teams, const QString &mode)
{
    if (mTeams.isEmpty()) {
        setTeams(teams);
        return;
    }
    copyTeams(teams);
    for (const TeamInfo *team : teams) {
        if (team)
            mChart->updateTeam(team->teamId, team->totalScore, team->currentScore, team->hasCompleted, mode);
    }
}

void TGroupResultWindow2::clearCurrentScores()
{
    mPending = true;
    for (TeamInfo &team : mTeams)
        team.currentScore = 0;
}

void TGroupResultWindow2::commitScores(const QString &mode)
{
    if (!mPending)
        return;
    mPending = false;
    for (const TeamInfo &team : qAsConst(mTeams))
        mChart->updateTeam(team.teamId, team.totalScore, team.currentScore, team.hasCompleted, mode);
}

void TGroupResultWindow2::addScore(int teamId, int delta)
{
    for (TeamInfo &team : mTeams) {
        if (team.teamId == teamId) {
            team.totalScore += delta;
            team.currentScore += delta;
            return;
        }
    }
}

void TGroupResultWindow2::clearTeams()
{
    mTeams.clear();
}

void TGroupResultWindow2::resizeEvent(QResizeEvent *)
{
    qInfo() << "TGroupResultWindow2::resizeEvent";
    rescale();
}

void TGroupResultWindow2::rescale()
{
    const float sx = float(width()) / float(scaledInt(560));
    const float sy = float(height()) / float(scaledInt(560));
    mBackground->scale(sx, sy);
    mTitle->scale(sx, sy);
    LabelFit::fitToLabel(mTitle, QString::fromUtf8(kTitle), QStringLiteral("color: rgb(51, 255, 204);"));
    mChart->scale(sx, sy);
}
