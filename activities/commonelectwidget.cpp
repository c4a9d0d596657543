/*
 * Shows election categories beside the titles of the chosen one and reports a picked title through
 * selected(). setGroups() makes a button for each category and clicks the one that fits the
 * current title. A click runs selectType(), which has showItems() rebuild the title rows, and a
 * click on a row ends in onItemMapped(). mCurrentText keeps the last pick, so its row is switched
 * on again when its category is shown.
 */
#include "activities/commonelectwidget.h"

#include "activities/electitemsfile.h"
#include "activities/texticonwidget.h"
#include "foundation/scale.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CommonElectWidget::CommonElectWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *typePanel = new QWidget(this);
    typePanel->setObjectName(QStringLiteral("type_panel"));
    typePanel->setAttribute(Qt::WA_StyledBackground);
    typePanel->setStyleSheet(QStringLiteral("background-color: #F5F5F5;"));
    mTypeLayout = new QVBoxLayout(typePanel);
    mTypeLayout->setSpacing(0);
    mTypeLayout->setContentsMargins(0, 0, 0, 0);
    mTypeLayout->setAlignment(Qt::AlignTop);

    mItemLayout = new QVBoxLayout;
    mItemLayout->setSpacing(0);
    mItemLayout->setContentsMargins(0, 0, 0, 0);
    mItemLayout->setAlignment(Qt::AlignTop);

    // Stretches of 1 and 2 give the categories a third of the width and the titles two thirds.
    layout->addWidget(typePanel, 1);
    layout->addLayout(mItemLayout, 2);
}

CommonElectWidget::~CommonElectWidget() = default;

void CommonElectWidget::setGroups(const QList<ElectItemGroup> &groups)
{
    mGroups = groups;
    for (int i = 0; i < mGroups.size(); ++i) {
        auto *button = new QPushButton(mGroups.at(i).type, this);
        button->setCheckable(true);
        button->setMinimumHeight(scaledInt(50));
        button->setStyleSheet(
            QStringLiteral("QPushButton { border: none; color: #888888; background-color: #F5F5F5; font: "
                           "20px \"Microsoft Yahei\"; }"
                           "QPushButton:checked { color: #00BA7C; background-color: white; }"));
        mTypeLayout->addWidget(button);
        mTypeButtons.append(button);
        // The index is captured by value, so each button keeps its own place in the list.
        connect(button, &QPushButton::clicked, this, [this, i] { selectType(i); });
    }
    const int open = ElectItemsFile::groupIndexFor(mGroups, mCurrentText);
    // A simulated click takes the same path as a tap by the user. An index outside the buttons
    // opens nothing.
    if (open >= 0 && open < mTypeButtons.size())
        mTypeButtons.at(open)->click();
}

// Picks the first button with this caption; an unknown caption leaves the selection as it is.
void CommonElectWidget::onTypeMapped(const QString &type)
{
    for (int i = 0; i < mTypeButtons.size(); ++i) {
        if (mTypeButtons.at(i)->text() == type) {
            selectType(i);
            return;
        }
    }
}

void CommonElectWidget::selectType(int buttonIndex)
{
    // A click on the open category has just toggled its button off. Clearing every button and then
    // checking the chosen one keeps exactly one on.
    for (QPushButton *button : qAsConst(mTypeButtons))
        button->setChecked(false);
    // An index out of range yields null here, which leaves no category checked and the titles
    // unchanged.
    QPushButton *chosen = mTypeButtons.value(buttonIndex, nullptr);
    if (!chosen)
        return;
    chosen->setChecked(true);
    // Two categories of one caption both show the first one's titles.
    const QString type = chosen->text();
    for (const ElectItemGroup &group : qAsConst(mGroups)) {
        if (group.type == type) {
            showItems(group.items);
            return;
        }
    }
}

void CommonElectWidget::showItems(const QStringList &items)
{
    for (TextIconWidget *row : qAsConst(mItemWidgets)) {
        mItemLayout->removeWidget(row);
        delete row;
    }
    mItemWidgets.clear();

    for (const QString &item : items) {
        auto *row = new TextIconWidget(this);
        row->setText(item);
        mItemLayout->addWidget(row);
        mItemWidgets.append(row);
        // Switched on before it is connected: showing the current title picks nothing.
        if (item == mCurrentText)
            row->setChecked(true);
        connect(row, &TextIconWidget::clicked, this, [this, item] { onItemMapped(item); });
    }
}

void CommonElectWidget::onItemMapped(const QString &item)
{
    // Stored before the signal goes out, so rows rebuilt by a receiver already mark the new title.
    mCurrentText = item;
    Q_EMIT selected(item);
}
