/*
 * Builds a team's card from absolutely placed child labels and switches its check picture. The
 * constructor does the whole layout from the team record and the roster, and fixes the card's size
 * once the number of member rows is known. After that, labels are reached by object name:
 * setChecked looks up the check mark, GroupSelector the check mark and the points. Renaming one of
 * these makes the look-up find nothing, and the update is then skipped silently.
 */
#include "roster/groupitem.h"

#include "cloud/team.h"
#include "foundation/elidedlabel.h"
#include "foundation/scale.h"
#include "foundation/student.h"
#include "foundation/studentdata.h"

#include <QLabel>

namespace {

QString groupItemTextStyle(int px, const QString &colour)
{
    return QStringLiteral("color: %1; font-family: \"Microsoft YaHei\"; font-size: %2px; border: none; "
                          "background: transparent;")
        .arg(colour)
        .arg(scaledFontPixelSize(px));
}

} // namespace

GroupItem::GroupItem(const StudentData &roster, const Team &team, int score, QWidget *parent)
    : IWidget(parent)
{
    setObjectName(QStringLiteral("groupItem"));
    // Selected by name, so that the card's border does not reach its labels.
    setStyleSheet(QStringLiteral("#groupItem { background-color: white; border: 2px solid #00BA7C; "
                                 "border-radius: 10px; }"));

    auto *name = new ElidedLabel(team.name, this);
    name->setObjectName(QStringLiteral("teamName"));
    name->setGeometry(scaledRect(QRect(10, 10, 100, 30)));
    name->setStyleSheet(groupItemTextStyle(20, QStringLiteral("black")));

    auto *check = new QLabel(this);
    check->setObjectName(QStringLiteral("teamCheckBox"));
    check->setGeometry(scaledRect(QRect(121, 5, 22, 22)));
    check->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    check->setScaledContents(true);
    check->setPixmap(QPixmap(QStringLiteral(":/timages/ic_unchecked.png")));
    check->hide();

    // Every member of the record counts, also those the roster no longer has.
    auto *count = new QLabel(QStringLiteral("%1人").arg(team.members.size()), this);
    count->setObjectName(QStringLiteral("teamCount"));
    count->setGeometry(scaledRect(QRect(10, 40, 100, 30)));
    count->setStyleSheet(groupItemTextStyle(20, QStringLiteral("black")));

    auto *points = new QLabel(scoreText(score), this);
    points->setObjectName(QStringLiteral("teamScore"));
    // Shares the row with the count label: at scale 1 that one spans x 10 to 110 and this one 48
    // to 148. Right alignment and transparent backgrounds let both texts show.
    points->setGeometry(scaledRect(QRect(48, 40, 100, 30)));
    points->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label reaches the card's border: a small inset keeps the mark clear of it.
    points->setStyleSheet(groupItemTextStyle(20, QStringLiteral("black")) +
                          QStringLiteral(" padding-right: 4px;"));

    auto *rule = new QWidget(this);
    rule->setObjectName(QStringLiteral("teamRule"));
    rule->setGeometry(scaledInt(0), scaledInt(70), scaledInt(150), 2);
    rule->setStyleSheet(QStringLiteral("background-color: #00BA7C"));

    // Counts the labels made, not the members seen, so a member missing from the roster leaves no
    // gap in the column.
    int labels = 0;
    for (const TeamMember &member : team.members) {
        Student student;
        if (!roster.findBySid(member.sid, student))
            continue;
        // The look-up merely decides whether there is a label; the text is the name in the team
        // record.
        auto *label = new ElidedLabel(member.studentName, this);
        label->setObjectName(QStringLiteral("teamMember"));
        label->setGeometry(scaledInt(26), scaledInt(89) + labels * scaledInt(40), scaledInt(100),
                           scaledInt(40));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(
            QStringLiteral("color: #333333; font-family: \"Microsoft YaHei\"; font-size: %1px; "
                           "border-radius: 4px; border: 1px dash #00BA7C; "
                           "background: transparent;")
                .arg(scaledFontPixelSize(18)));
        ++labels;
    }
    setFixedSize(scaledInt(150), cardHeight(labels));
}

// Changes the picture and the flag without any signal; a caller that keeps a selection has to
// update it itself.
void GroupItem::setChecked(bool checked)
{
    if (auto *check = findChild<QLabel *>(QStringLiteral("teamCheckBox")))
        check->setPixmap(QPixmap(checked ? QStringLiteral(":/timages/ic_checked.png")
                                         : QStringLiteral(":/timages/ic_unchecked.png")));
    mChecked = checked;
}

// Must use the same offsets as the member labels in the constructor, with the row height scaled
// before it is multiplied, so that rounding agrees. At scale 1 three labels give 89 + 3 * 40 + 2 =
// 211.
int GroupItem::cardHeight(int memberLabels)
{
    return scaledInt(89) + memberLabels * scaledInt(40) + 2;
}

QString GroupItem::scoreText(int score)
{
    return QStringLiteral("%1\u2019").arg(score);
}
