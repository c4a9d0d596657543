/*
 * Shows a team's members as cards that all start checked, lets the teacher uncheck some, and
 * reports the chosen student ids before closing. A card's position is its index in both mItems and
 * mMembers, and mSelected holds such positions in the order they were chosen. A tap on a card goes
 * through onMemberMapped() and the checkbox through onSelectAllClicked(); both bring the cards,
 * mSelected and the button's text into step, and onBadgeIssue() turns the choice into ids.
 */
#include "roster/teammemberselector.h"

#include "foundation/menualiasmap.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/student.h"
#include "foundation/studentdata.h"
#include "foundation/touchscrollarea.h"
#include "roster/studentitem.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QPushButton>

TeamMemberSelector::TeamMemberSelector(const StudentData &roster, const Team &team, QWidget *parent)
    : MaskWidget(parent), mTeam(team)
{
    setAttribute(Qt::WA_DeleteOnClose);
    qInfo().noquote() << "member count: " + QString::number(team.members.size());

    mContent->setObjectName(QStringLiteral("memberPanel"));
    mContent->setFixedSize(scaledInt(630), scaledInt(410));

    auto *title = new RoundTitleBar(mContent);
    title->setObjectName(QStringLiteral("title_bar"));
    title->setTitle(team.name);
    title->setGeometry(scaledRect(QRect(0, 0, 630, 50)));
    connect(title, &RoundTitleBar::close_clicked, this, &QWidget::close);

    auto *area = new TouchScrollArea(mContent);
    area->setObjectName(QStringLiteral("memberArea"));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("border: none;"));
    area->setWidgetResizable(true);
    area->setGeometry(scaledRect(QRect(10, 50, 610, 290)));
    // Needs no parent: setWidget() hands it to the scroll area.
    auto *cards = new QWidget;
    cards->setObjectName(QStringLiteral("memberContent"));
    auto *grid = new QGridLayout(cards);
    grid->setAlignment(Qt::AlignTop);
    grid->setSpacing(scaledInt(30));
    area->setWidget(cards);

    auto *separator = new QWidget(mContent);
    separator->setStyleSheet(QStringLiteral("background-color:#cccccc;"));
    separator->setGeometry(0, scaledInt(340), scaledInt(630), 1);

    auto *all = new QCheckBox(QStringLiteral("全选"), mContent);
    all->setObjectName(QStringLiteral("btnSelectAll"));
    all->setFocusPolicy(Qt::TabFocus);
    all->setGeometry(scaledRect(QRect(30, 355, 100, 40)));
    all->setStyleSheet(
        QStringLiteral("QCheckBox { color: #333333; font-family: \"Microsoft YaHei\"; font-size: %1px; "
                       "spacing: 5px; background: transparent; }"
                       "QCheckBox::indicator { width: %2px; height: %2px; }"
                       "QCheckBox::indicator:unchecked { image: url(:/timages/ic_all_unchecked.png); }"
                       "QCheckBox::indicator:checked { image: url(:/timages/ic_checked.png); }")
            .arg(scaledFontPixelSize(18))
            .arg(scaledInt(24)));
    // Connected to clicked, not toggled: onMemberMapped() sets the box from code, and with
    // toggled, unchecking one card of a full selection would clear them all.
    connect(all, &QCheckBox::clicked, this, &TeamMemberSelector::onSelectAllClicked);

    auto *issue = new QPushButton(mContent);
    issue->setObjectName(QStringLiteral("btnBadgeIssue"));
    issue->setFocusPolicy(Qt::TabFocus);
    issue->setGeometry(scaledRect(QRect(220, 355, 190, 40)));
    issue->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: white; background-color: #00BA7C; border: none; border-radius: %1px; "
            "font-family: \"Microsoft YaHei\"; font-size: %2px; }"
            "QPushButton:pressed { background-color: #00FF7C; }"
            "QPushButton:disabled { background-color: #cccccc; }")
            .arg(scaledInt(20))
            .arg(scaledFontPixelSize(18)));
    connect(issue, &QPushButton::clicked, this, &TeamMemberSelector::onBadgeIssue);

    for (const TeamMember &member : qAsConst(mTeam.members)) {
        Student student;
        // Members who left the roster have no card and are never reported.
        if (!roster.findBySid(member.sid, student))
            continue;
        // Taken from the cards made so far, not from the member's place in the team, so skipped
        // members leave no gap: if the second of three is missing from the roster, the third gets
        // 1.
        const int n = mItems.size();
        mMembers.append(member);
        auto *card = new StudentItem(student, false, nullptr);
        card->setMultiSelectMode(true);
        card->setChecked(true);
        connect(card, &StudentItem::clicked, this, [this, n] { onMemberMapped(n); });
        // Five cards to a row: card 7 goes to row 1, column 2. Adding it also gives the card its
        // parent.
        grid->addWidget(card, n / 5, n % 5, Qt::AlignCenter);
        mItems.append(card);
        mSelected.append(n);
    }

    all->setChecked(true);
    updateIssueButton(mSelected.size());
    resize(mContent->width() + 20, mContent->height() + 20);
}

void TeamMemberSelector::updateIssueButton(int count)
{
    auto *issue = mContent->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"));
    const QString word = MenuAliasMap::instance()->alias(QStringLiteral("小红花"));
    // With everyone chosen the text speaks of the whole team instead of a number. A team without
    // cards gets that text too, as 0 is not below 0, but its button is disabled.
    if (count < mItems.size())
        issue->setText(QStringLiteral("多人颁发%1(%2)").arg(word).arg(count));
    else
        issue->setText(QStringLiteral("给小组颁发%1").arg(word));
    issue->setEnabled(count > 0);
}

void TeamMemberSelector::onMemberMapped(int index)
{
    if (index < 0 || index >= mItems.size())
        return;
    StudentItem *card = mItems.at(index);
    card->setChecked(!card->isChecked());
    // Unchecking a card and checking it again moves it to the end of mSelected, and so to the end
    // of the ids reported for a partial choice.
    if (card->isChecked())
        mSelected.append(index);
    else
        mSelected.removeAll(index);
    updateIssueButton(mSelected.size());
    mContent->findChild<QCheckBox *>(QStringLiteral("btnSelectAll"))
        ->setChecked(mSelected.size() >= mItems.size());
}

void TeamMemberSelector::onSelectAllClicked(bool checked)
{
    // Starting from an empty list keeps positions already selected from being entered twice.
    mSelected.clear();
    for (int i = 0; i < mItems.size(); ++i) {
        mItems.at(i)->setChecked(checked);
        if (checked)
            mSelected.append(i);
    }
    updateIssueButton(mSelected.size());
}

void TeamMemberSelector::onBadgeIssue()
{
    const bool all = mContent->findChild<QCheckBox *>(QStringLiteral("btnSelectAll"))->isChecked();
    QList<int> ids;
    // With the box ticked the ids follow the team's order, otherwise the order of selection.
    // Members without a card are in neither, though mTeam is sent along with its full list.
    if (all) {
        for (const TeamMember &member : qAsConst(mMembers))
            ids.append(member.sid);
    } else {
        for (int p : qAsConst(mSelected)) {
            if (p >= 0 && p < mMembers.size())
                ids.append(mMembers.at(p).sid);
        }
    }
    emit students_selected(mTeam, ids, all);
    close();
}
