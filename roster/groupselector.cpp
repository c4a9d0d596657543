/*
 * Lays out a horizontal row of team cards, keeps track of which are selected, and turns positions
 * back into teams when they are needed. The constructor builds the cards in the order of the
 * current team list, so mItems, mSelection and that list share one index. Taps go through
 * onTeamMapped, which either toggles a card or opens the member picker. New results enter through
 * showTeamPoints, which updates the labels and hands records to the score panel. The badge
 * animation reads the selection, so the selection has to be set before it starts.
 */
#include "roster/groupselector.h"

#include "cloud/badge.h"
#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/teamcompeteresult.h"
#include "cloud/teaminfo.h"
#include "foundation/maskwidget.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "foundation/touchscrollarea.h"
#include "roster/badgeflight.h"
#include "roster/groupitem.h"
#include "roster/teammemberselector.h"
#include "shell/featureregistry.h"
#include "shell/teamscoreboard.h"

#include <QDebug>
#include <QLabel>

#include <algorithm>

GroupSelector::GroupSelector(const FeatureServices &services, QWidget *parent)
    : QWidget(parent), mServices(services)
{
    mScrollArea = new TouchScrollArea(this);
    mScrollArea->setObjectName(QStringLiteral("touchScrollArea"));
    mScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mScrollArea->setFrameShape(QFrame::NoFrame);
    mScrollArea->setWidgetResizable(true);
    mContent = new QWidget;
    mContent->setObjectName(QStringLiteral("content"));
    mScrollArea->setWidget(mContent);
    mScrollArea->setGeometry(rect());

    ClassDataApi *classDataApi = mServices.platform.classes();
    const QList<Team> teams = classDataApi->current_team_data();
    const QList<TeamCompeteResult> results = classDataApi->team_compete_results();
    if (teams.isEmpty()) {
        auto *empty = new QLabel(mContent);
        empty->setObjectName(QStringLiteral("noTeamLabel"));
        empty->setGeometry(scaledRect(QRect(30, 30, 800, 200)));
        empty->setStyleSheet(
            QStringLiteral("color: #cccccc; font: %1px Microsoft Yahei;").arg(scaledFontPixelSize(30)));
        empty->setText(
            QStringLiteral("当前未配置小组信息。\n请班主任到“ZerbinVelmora”App的以下路径来配置小组信息：\n"
                           "【学生管理】-【小组管理】-【创建公共小组】"));
        mContent->setFixedSize(scaledInt(30) + empty->width() + scaledInt(30),
                               scaledInt(60) + empty->height());
    } else {
        // Cards are 150 wide and start 180 apart, leaving gaps of 30. At scale 1 two teams stand
        // at 30 and 210, x ends at 390 and the content is 420 wide.
        int x = scaledInt(30);
        int tallest = 0;
        for (int i = 0; i < teams.size(); ++i) {
            const Team &team = teams.at(i);
            auto *card =
                new GroupItem(mServices.studentData, team, teamBonusPoint(results, team.id), mContent);
            mItems.append(card);
            // Registers the card with the selection in the same step as mItems, so that a position
            // means the same card in both.
            mSelection.addCard();
            card->move(x, scaledInt(30));
            x += scaledInt(180);
            tallest = qMax(tallest, card->height());
            connect(card, &GroupItem::clicked, this, [this, i] { onTeamMapped(i); });
        }
        mContent->setFixedSize(x + scaledInt(30), scaledInt(60) + tallest);
    }
}

// No layout manages the scroll area, so it has to follow the widget's size here.
void GroupSelector::resizeEvent(QResizeEvent *)
{
    mScrollArea->setGeometry(rect());
}

// Emits nothing. The selection is emptied on entering the mode too, which drops the position left
// by an earlier single tap.
void GroupSelector::setMultiSelectMode(bool on)
{
    mMultiSelect = on;
    for (GroupItem *card : qAsConst(mItems)) {
        if (auto *check = card->findChild<QLabel *>(QStringLiteral("teamCheckBox")))
            check->setVisible(on);
        if (!on && card->isChecked())
            card->setChecked(false);
    }
    mSelection.clear();
}

void GroupSelector::selectAll(bool on)
{
    // Every card is on show: all or nothing, in the cards' order.
    mSelection.clear();
    // The positions returned are those whose cards take the new state, so the check marks follow
    // the selection. all_selected is not emitted on this path.
    for (int p : mSelection.setShownChecked(on))
        mItems.at(p)->setChecked(on);
    emit select_count_changed(mSelection.selected().size());
}

void GroupSelector::emitSelectedTeams()
{
    const QList<Team> teams = mServices.platform.classes()->current_team_data();
    QList<Team> chosen;
    const QList<int> selected = mSelection.selected();
    for (int p : selected) {
        // The team list may have shrunk since the cards were built.
        if (p >= 0 && p < teams.size())
            chosen.append(teams.at(p));
    }
    emit teams_selected(chosen);
}

// The outer loop runs over the current teams, so positions come out ascending whatever the order
// of the argument: with current ids 7, 8, 9 and teams 9, 7 the selection becomes 0, 2. Ids the
// class no longer has are dropped.
void GroupSelector::onWillBadgeToTeams(const QList<Team> &teams)
{
    const QList<Team> current = mServices.platform.classes()->current_team_data();
    QList<int> positions;
    for (int c = 0; c < current.size(); ++c) {
        for (const Team &team : teams) {
            if (team.id == current.at(c).id)
                positions.append(c);
        }
    }
    mSelection.setSelected(positions);
}

void GroupSelector::onTeamMapped(int index)
{
    if (index < 0 || index >= mItems.size())
        return;
    if (mMultiSelect) {
        GroupItem *card = mItems.at(index);
        // The card is toggled first, because the selection then copies its state and the
        // all-selected test asks the cards themselves.
        card->setChecked(!card->isChecked());
        mSelection.setChecked(index, card->isChecked());
        emit select_count_changed(mSelection.selected().size());
        emit all_selected(mSelection.allSelected([this](int p) { return mItems.at(p)->isChecked(); }));
        return;
    }

    // A single tap is recorded as the selection too, so that playBadgeIssueAnimation can find this
    // card.
    mSelection.setSelected({index});
    const QList<Team> teams = mServices.platform.classes()->current_team_data();
    if (index >= teams.size())
        return;
    // The picker covers the roster's whole content, not just the team row.
    QWidget *host = parentWidget() ? parentWidget() : this;
    auto *picker = new TeamMemberSelector(mServices.studentData, teams.at(index), host);
    picker->setGeometry(0, 0, host->width(), host->height());
    connect(picker, &TeamMemberSelector::students_selected, this, &GroupSelector::students_selected);
    picker->showAnimation();
}

int GroupSelector::teamBonusPoint(const QList<TeamCompeteResult> &results, int teamId)
{
    if (results.isEmpty())
        return 0;
    for (const TeamBonus &bonus : results.first().teams) {
        if (bonus.id == teamId)
            return bonus.bonusPoint;
    }
    return 0;
}

// With results, the records follow the first result: names and points come from there, and a
// current team without an entry gets no record. Teams 1, 2, 3 with entries 3, 9, 1 give records
// for 3 and 1. Without results there is one record per team, in team order.
QList<TeamInfo *> GroupSelector::buildTeamInfos(const QList<Team> &teams,
                                                const QList<TeamCompeteResult> &results)
{
    QList<TeamInfo *> infos;
    if (teams.isEmpty())
        return infos;
    if (!results.isEmpty()) {
        // The results' order, and only teams the class still has.
        for (const TeamBonus &bonus : results.first().teams) {
            const bool current = std::any_of(teams.cbegin(), teams.cend(),
                                             [&bonus](const Team &t) { return t.id == bonus.id; });
            if (!current)
                continue;
            auto *info = new TeamInfo;
            info->teamName = bonus.name;
            info->teamId = bonus.id;
            info->totalScore = bonus.bonusPoint;
            infos.append(info);
        }
    } else {
        for (const Team &team : teams) {
            auto *info = new TeamInfo;
            info->teamName = team.name;
            info->teamId = team.id;
            infos.append(info);
        }
    }
    return infos;
}

void GroupSelector::showTeamPoints(const QList<TeamCompeteResult> &results)
{
    const QList<Team> teams = mServices.platform.classes()->current_team_data();
    // The team list may have changed length since the cards were built, so the loop stops at the
    // shorter of the two.
    for (int c = 0; c < teams.size() && c < mItems.size(); ++c) {
        if (auto *score = mItems.at(c)->findChild<QLabel *>(QStringLiteral("teamScore")))
            score->setText(GroupItem::scoreText(teamBonusPoint(results, teams.at(c).id)));
    }
    // Without teams the score panel is not touched.
    if (teams.isEmpty())
        return;

    const QList<TeamInfo *> infos = buildTeamInfos(teams, results);
    for (const TeamInfo *info : infos)
        qInfo().noquote() << QStringLiteral(" info.totalScore %1  %2 %3")
                                 .arg(info->totalScore)
                                 .arg(info->teamId)
                                 .arg(info->teamName);
    // The records are deleted right after this call, so setData must take what it needs before it
    // returns.
    mServices.teamScores.setData(infos);
    qDeleteAll(infos);
}

void GroupSelector::playBadgeIssueAnimation(const Badge &badge, QPoint globalFrom)
{
    const QList<GroupItem *> targets = BadgeFlight::landingCards(mItems, mSelection.selected());
    const QPoint from = mapFromGlobal(globalFrom);
    const QString picture = BadgeFlight::picturePath(badge);
    for (GroupItem *card : targets) {
        // 40 px square, centred across the card, 80 px above its bottom.
        QRect end((card->width() - 40) / 2, card->height() - 80, 40, 40);
        // Converts from card to widget coordinates, which takes in the scroll offset. At scale 1 a
        // card with three member labels is 150 by 211, so the square starts at 55, 131 within it.
        end.moveTopLeft(card->mapTo(this, end.topLeft()));
        BadgeFlight::launch(this, picture, from, end, 800);
    }
}
