/*
 * Lets the teacher step a number up or down and keeps it in the public teamCount, from which the
 * label is rewritten after each change. The two buttons stop at the header's limits, while
 * setCurrentTeamCount() writes the number unchecked and brings up a tip that is hidden until then.
 * The tip and its text are found again by object name, so the names given in the constructor and
 * those looked up later must stay the same.
 */
#include "roster/teamcountselectpage.h"

#include "foundation/scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

const char kTeamCountLabelStyle[] =
    "QLabel { color: #333333; font-family: Microsoft YaHei; font-size: %1px;}";

// The button belongs to parent. The geometry is expected already scaled; only the icon size is
// scaled here.
QPushButton *teamCountButton(QWidget *parent, const QString &icon, const QRect &geometry)
{
    auto *button = new QPushButton(parent);
    button->setGeometry(geometry);
    button->setIcon(QIcon(icon)); // own picture
    button->setIconSize(QSize(scaledInt(42), scaledInt(42)));
    button->setStyleSheet(QStringLiteral("border: none;"));
    button->setFocusPolicy(Qt::TabFocus);
    // Holding a button keeps counting, after a pause long enough for a single tap.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(800);
    return button;
}

} // namespace

TeamCountSelectPage::TeamCountSelectPage(int width, int height, QWidget *parent) : QWidget(parent)
{
    resize(width, height);

    auto *title = new QLabel(QStringLiteral("请选择小组数量"), this);
    title->setGeometry(0, scaledInt(130), width, scaledInt(30));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QString::fromLatin1(kTeamCountLabelStyle).arg(scaledFontPixelSize(24)));

    // Minus, number and plus stand side by side, 42 + 145 + 42 = 229 units wide, which the 230
    // here centres in the page.
    const int x0 = (width - scaledInt(230)) / 2;
    QPushButton *sub = teamCountButton(this, QStringLiteral(":/timages/ic_sub.png"),
                                       QRect(x0, scaledInt(210), scaledInt(42), scaledInt(42)));
    mCountLabel = new QLabel(this);
    mCountLabel->setGeometry(x0 + scaledInt(42), scaledInt(190), scaledInt(145), scaledInt(82));
    mCountLabel->setAlignment(Qt::AlignCenter);
    mCountLabel->setStyleSheet(QString::fromLatin1(kTeamCountLabelStyle).arg(scaledFontPixelSize(72)));
    QPushButton *add = teamCountButton(
        this, QStringLiteral(":/timages/ic_add.png"),
        QRect(x0 + scaledInt(42) + scaledInt(145), scaledInt(210), scaledInt(42), scaledInt(42)));
    // An auto-repeating button emits clicked on each repeat, so these slots serve a single tap and
    // holding down alike.
    connect(sub, &QPushButton::clicked, this, &TeamCountSelectPage::onSubClicked);
    connect(add, &QPushButton::clicked, this, &TeamCountSelectPage::onAddClicked);

    auto *tip = new QWidget(this);
    tip->setObjectName(QStringLiteral("tipContainer"));
    tip->setGeometry(width / 2 - scaledInt(300), height - scaledInt(260), scaledInt(600), scaledInt(50));
    auto *row = new QHBoxLayout(tip);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    auto *icon = new QLabel(tip);
    icon->setPixmap(QPixmap(QStringLiteral(":/timages/ic_note.png")));
    row->addWidget(icon);
    auto *help = new QLabel(tip);
    help->setObjectName(QStringLiteral("labelHelp"));
    help->setStyleSheet(
        QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: #999999;}").arg(scaledFontPixelSize(20)));
    row->addWidget(help);
    row->addStretch();
    tip->hide();

    showCount();
}

void TeamCountSelectPage::showCount()
{
    mCountLabel->setText(QStringLiteral("%1").arg(teamCount));
}

void TeamCountSelectPage::onSubClicked()
{
    if (teamCount > mMinimum) {
        --teamCount;
        showCount();
    }
}

void TeamCountSelectPage::onAddClicked()
{
    if (teamCount < mMaximum) {
        ++teamCount;
        showCount();
    }
}

// A count outside the limits can only move back towards them: at 15 plus does nothing and minus
// goes to 14; at 1 minus does nothing and plus goes to 2.
void TeamCountSelectPage::setCurrentTeamCount(int n)
{
    teamCount = n;
    showCount();
    findChild<QLabel *>(QStringLiteral("labelHelp"))
        ->setText(QStringLiteral("当前小组数为:%1个，如不需要修改，请直接点击“下一步”").arg(n));
    findChild<QWidget *>(QStringLiteral("tipContainer"))->show();
}
