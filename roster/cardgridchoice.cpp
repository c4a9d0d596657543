/*
 * Keeps a card selection, the filter column's buttons and the owner's cards in step. A filter
 * click is written back to the column, then applyFilter() recomputes the cards on show and signals
 * the owner. Checks are recorded in the selection, while the cards themselves are reached by
 * position through the owner's callbacks. layOutWidgets() reads the same positions to fill the
 * grid.
 */
#include "roster/cardgridchoice.h"

#include "roster/filtercolumn.h"

#include <QGridLayout>
#include <QVector>
#include <QWidget>

CardGridChoice::CardGridChoice(const Cards &cards, QObject *parent) : QObject(parent), mCards(cards) {}

void CardGridChoice::setFilterColumn(FilterColumn *filter)
{
    mFilter = filter;
    connect(filter, &FilterColumn::male_clicked, this, [this](bool checked) {
        mFilter->maleClicked(checked);
        applyFilter();
    });
    connect(filter, &FilterColumn::female_clicked, this, [this](bool checked) {
        mFilter->femaleClicked(checked);
        applyFilter();
    });
    connect(filter, &FilterColumn::initial_clicked, this, [this](const QString &key) {
        mFilter->initialClicked(key);
        applyFilter();
    });
}

void CardGridChoice::applyFilter()
{
    mSelection.filter(mFilter->initial(), mFilter->gender(), mCards.sex);
    // Sent first, so that a directly connected owner has laid out the new cards before it hears
    // whether all are selected.
    Q_EMIT shown_changed();
    Q_EMIT all_selected(isAllSelected());
}

void CardGridChoice::clearFilters()
{
    if (!mFilter)
        return;
    mFilter->clear();
    applyFilter();
}

bool CardGridChoice::isAllSelected() const
{
    return mSelection.allSelected(mCards.isChecked);
}

void CardGridChoice::setMultiSelectMode(bool on)
{
    mMultiSelect = on;
    for (int p = 0; p < mSelection.cardCount(); ++p)
        mCards.showCheckMark(p, on);
}

void CardGridChoice::check(int position, bool checked)
{
    // The card is not set from here, and isAllSelected() works with the owner's isChecked, so the
    // card should already carry its new state when this is called.
    mSelection.setChecked(position, checked);
    Q_EMIT select_count_changed(mSelection.selected().size());
    Q_EMIT all_selected(isAllSelected());
}

void CardGridChoice::selectAll(bool on)
{
    for (int p : mSelection.setShownChecked(on))
        mCards.setChecked(p, on);
    Q_EMIT select_count_changed(mSelection.selected().size());
}

void CardGridChoice::layOutWidgets(QGridLayout *grid, const QList<QWidget *> &cards, int columns,
                                   bool detach) const
{
    // takeAt() hands over the layout item; deleting it leaves the card widget alive.
    while (QLayoutItem *item = grid->takeAt(0))
        delete item;
    const QList<int> visible = mSelection.shown();
    QVector<bool> shown(cards.size(), false);
    for (int p : visible) {
        if (p >= 0 && p < cards.size())
            shown[p] = true;
    }
    for (int p = 0; p < cards.size(); ++p) {
        if (shown.at(p))
            continue;
        QWidget *card = cards.at(p);
        card->hide();
        if (detach && card->parentWidget())
            card->setParent(nullptr);
    }
    int index = 0;
    for (int p : visible) {
        if (p < 0 || p >= cards.size())
            continue;
        // The index counts cards placed, not positions, so hidden cards leave no gaps: with 4
        // columns the sixth card on show has index 5 and lands in row 1, column 1.
        const int row = columns < 1 ? index : index / columns;
        const int column = columns < 1 ? 0 : index % columns;
        grid->addWidget(cards.at(p), row, column, Qt::AlignCenter);
        cards.at(p)->show();
        ++index;
    }
}
