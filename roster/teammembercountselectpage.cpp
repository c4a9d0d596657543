/*
 * Builds two alternative inputs, a rows and columns pair and a single count, and lets two radio
 * buttons enable one and grey out the other. The spin boxes themselves hold the chosen numbers:
 * the getters read them, and the valueChanged slots adjust one box when the other makes the grid
 * too small for mMinimumCount. Those slots also run when code changes a box, so the setters pass
 * through the same adjustment. Widgets are found by the object names given in the constructor.
 */
#include "roster/teammembercountselectpage.h"

#include "foundation/scale.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

namespace {

// Divides rounding up, for a not negative and b above zero: 7 desks in rows of 2 give (7 + 2 - 1)
// / 2 = 4.
int memberCountCeilDiv(int a, int b)
{
    return (a + b - 1) / b;
}

QSpinBox *memberCountSpinBox(QWidget *parent, const QString &name, int minimum, int maximum)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setAlignment(Qt::AlignCenter);
    box->setMinimumWidth(scaledInt(110));
    box->setFocusPolicy(Qt::TabFocus);
    return box;
}

QLabel *memberCountLabel(QWidget *parent, const QString &text)
{
    return new QLabel(text, parent);
}

} // namespace

TeamMemberCountSelectPage::TeamMemberCountSelectPage(int width, int height, QWidget *parent) : QWidget(parent)
{
    resize(width, height);
    const int font = scaledFontPixelSize(30);
    // The four arguments fill %1 to %4 in order: font size, spin button width and right padding,
    // arrow size, radio indicator size.
    setStyleSheet(
        QStringLiteral("QRadioButton { font-family: Microsoft Yahei; font-size: %1px; color: #333333; }"
                       "QRadioButton:disabled { color: grey; }"
                       "QRadioButton::indicator { width: %4px; height: %4px; }"
                       "QLabel { font-family: Microsoft Yahei; font-size: %1px; color: #333333; }"
                       "QLabel:disabled { color: grey; }"
                       "QSpinBox { font-family: Microsoft Yahei; font-size: %1px; color: #333333;"
                       " border: 1px solid #cccccc; border-radius: 3px; padding-right: %2px; }"
                       "QSpinBox:disabled { color: grey; }"
                       "QSpinBox::up-button { subcontrol-origin: border; subcontrol-position: top right;"
                       " width: %2px; border: none; }"
                       "QSpinBox::down-button { subcontrol-origin: border;"
                       " subcontrol-position: bottom right; width: %2px; border: none; }"
                       "QSpinBox::up-arrow { image: url(:/timages/green_arrow_up.png); width: %3px;"
                       " height: %3px; }"
                       "QSpinBox::down-arrow { image: url(:/timages/green_arrow_down.png); width: %3px;"
                       " height: %3px; }")
            .arg(font)
            .arg(scaledInt(30))
            .arg(scaledInt(16))
            .arg(scaledInt(24)));

    auto *rowColumnStyle = new QRadioButton(QStringLiteral("行列式"), this);
    rowColumnStyle->setGeometry(scaledInt(350), scaledInt(130), scaledInt(150), scaledInt(60));
    auto *roundDeskStyle = new QRadioButton(QStringLiteral("围坐式"), this);
    roundDeskStyle->setGeometry(scaledInt(350), scaledInt(230), scaledInt(150), scaledInt(60));
    auto *styles = new QButtonGroup(this);
    styles->setExclusive(true);
    styles->addButton(rowColumnStyle);
    styles->addButton(roundDeskStyle);
    // Switching styles sends toggled from both buttons, false from one and true from the other, so
    // each slot only looks after its own container.
    connect(rowColumnStyle, &QRadioButton::toggled, this,
            &TeamMemberCountSelectPage::onRowColumnStyleToggled);
    connect(roundDeskStyle, &QRadioButton::toggled, this,
            &TeamMemberCountSelectPage::onRoundDeskStyleToggled);

    auto *rowColumn = new QWidget(this);
    rowColumn->setObjectName(QStringLiteral("rowColumnStyleContainer"));
    rowColumn->setGeometry(scaledInt(550), scaledInt(130), scaledInt(400), scaledInt(60));
    auto *rowColumnLayout = new QHBoxLayout(rowColumn);
    rowColumnLayout->setContentsMargins(0, 0, 0, 0);
    rowColumnLayout->addWidget(memberCountLabel(rowColumn, QStringLiteral("每组")));
    QSpinBox *rows = memberCountSpinBox(rowColumn, QStringLiteral("rowSpinBox"), 1, 16);
    rowColumnLayout->addWidget(rows);
    rowColumnLayout->addWidget(memberCountLabel(rowColumn, QStringLiteral("行 x ")));
    QSpinBox *columns = memberCountSpinBox(rowColumn, QStringLiteral("columnSpinBox"), 1, 10);
    rowColumnLayout->addWidget(columns);
    rowColumnLayout->addWidget(memberCountLabel(rowColumn, QStringLiteral("列")));
    connect(rows, qOverload<int>(&QSpinBox::valueChanged), this,
            &TeamMemberCountSelectPage::onRowValueChanged);
    connect(columns, qOverload<int>(&QSpinBox::valueChanged), this,
            &TeamMemberCountSelectPage::onColumnValueChanged);

    auto *roundDesk = new QWidget(this);
    roundDesk->setObjectName(QStringLiteral("roundDeskStyleContainer"));
    roundDesk->setGeometry(scaledInt(550), scaledInt(230), scaledInt(400), scaledInt(60));
    auto *roundDeskLayout = new QHBoxLayout(roundDesk);
    roundDeskLayout->setContentsMargins(0, 0, 0, 0);
    roundDeskLayout->addWidget(memberCountLabel(roundDesk, QStringLiteral("每组最少")));
    roundDeskLayout->addWidget(memberCountSpinBox(roundDesk, QStringLiteral("countSpinBox"), 1, 20));
    roundDeskLayout->addWidget(memberCountLabel(roundDesk, QStringLiteral("人")));
    roundDeskLayout->addStretch();

    auto *tip = new QWidget(this);
    tip->setObjectName(QStringLiteral("tipContainer"));
    tip->setGeometry(width / 2 - scaledInt(300), height - scaledInt(260), scaledInt(600), scaledInt(50));
    auto *tipLayout = new QHBoxLayout(tip);
    tipLayout->setContentsMargins(0, 0, 0, 0);
    tipLayout->addStretch();
    auto *icon = new QLabel(tip);
    icon->setPixmap(QPixmap(QStringLiteral(":/timages/ic_note.png")));
    tipLayout->addWidget(icon);
    auto *help = new QLabel(QStringLiteral("请选择单个小组座椅布局模式和个数"), tip);
    help->setObjectName(QStringLiteral("labelHelp"));
    help->setStyleSheet(
        QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: #999999;}").arg(scaledFontPixelSize(20)));
    tipLayout->addWidget(help);
    tipLayout->addStretch();

    // Has to follow the creation of the containers, since toggled runs onRowColumnStyleToggled()
    // at once and that looks its container up.
    rowColumnStyle->setChecked(true);
    // The round button was never checked and so sent no signal; its container is disabled by hand.
    roundDesk->setEnabled(false);
}

// Searches all descendants, as the boxes sit inside the containers. An unknown name gives null, so
// name must be one set in the constructor.
QSpinBox *TeamMemberCountSelectPage::spinBox(const char *name) const
{
    return findChild<QSpinBox *>(QLatin1String(name));
}

void TeamMemberCountSelectPage::onRowColumnStyleToggled(bool on)
{
    findChild<QWidget *>(QStringLiteral("rowColumnStyleContainer"))->setEnabled(on);
    // Only the button being switched on writes the style, so the result does not depend on which
    // of the two signals comes first.
    if (on)
        mDeskStyle = 0;
}

void TeamMemberCountSelectPage::onRoundDeskStyleToggled(bool on)
{
    findChild<QWidget *>(QStringLiteral("roundDeskStyleContainer"))->setEnabled(on);
    if (on)
        mDeskStyle = 1;
}

// With a minimum of 7 and 2 columns, lowering the rows to 3 leaves 6 desks, so the columns become
// ⌈7/3⌉ = 3. That change calls onColumnValueChanged(3), which finds 9 desks to be enough and ends
// the exchange.
void TeamMemberCountSelectPage::onRowValueChanged(int value)
{
    QSpinBox *columns = spinBox("columnSpinBox");
    if (value > 0 && value * columns->value() < mMinimumCount)
        columns->setValue(memberCountCeilDiv(mMinimumCount, value));
}

void TeamMemberCountSelectPage::onColumnValueChanged(int value)
{
    QSpinBox *rows = spinBox("rowSpinBox");
    if (value > 0 && value * rows->value() < mMinimumCount)
        rows->setValue(memberCountCeilDiv(mMinimumCount, value));
}

void TeamMemberCountSelectPage::setMinimumMemberCount(int n)
{
    // Set before the boxes, because their slots compare against it while the values below are
    // being set.
    mMinimumCount = n;
    QSpinBox *count = spinBox("countSpinBox");
    // A minimum above 20 lifts the upper end too: 25 gives the range 25 to 25.
    count->setRange(n, std::max(n, 20));
    count->setValue(n);
    spinBox("rowSpinBox")->setValue(memberCountCeilDiv(n, 2));
    spinBox("columnSpinBox")->setValue(2);
}

// A count below the minimum does not get through: with a minimum of 7, a call with 5 leaves the
// count box at 7, and the grid, first set to 3 rows, ends at 4 rows of 2 after the slots have
// adjusted it.
void TeamMemberCountSelectPage::setMemberCount(int n)
{
    spinBox("countSpinBox")->setValue(n);
    spinBox("rowSpinBox")->setValue(memberCountCeilDiv(n, 2));
    spinBox("columnSpinBox")->setValue(2);
}

// The box keeps its value while greyed out, so this answers in either style; deskStyle() tells
// which numbers apply.
int TeamMemberCountSelectPage::memberCount() const
{
    return spinBox("countSpinBox")->value();
}

int TeamMemberCountSelectPage::rowCount() const
{
    return spinBox("rowSpinBox")->value();
}

int TeamMemberCountSelectPage::columnCount() const
{
    return spinBox("columnSpinBox")->value();
}
