#pragma once

#include "foundation/cardselection.h"

#include <QList>
#include <QObject>

#include <functional>

class FilterColumn;
class QGridLayout;
class QWidget;

// The multiple choice of a grid of cards with a filter column beside it: the column's buttons
// narrow the cards on show, the teacher checks cards one by one or every card on show at once,
// and the grid hears how many are selected and whether every card on show is. The cards stay
// their owner's: it says how to read and set them, and lays its grid out anew when the cards on
// show change (shown_changed).
class CardGridChoice : public QObject
{
    Q_OBJECT
public:
    // What the owner does for its cards, by position.
    struct Cards
    {
        std::function<int(int)> sex;
        std::function<bool(int)> isChecked;
        std::function<void(int, bool)> setChecked;
        // Shows or hides the card's check mark for the multiple-selection mode.
        std::function<void(int, bool)> showCheckMark;
    };

    explicit CardGridChoice(const Cards &cards, QObject *parent = nullptr);

    // The column whose buttons filter the cards.
    void setFilterColumn(FilterColumn *filter);

    CardSelection &selection() { return mSelection; }
    const CardSelection &selection() const { return mSelection; }

    bool multiSelectMode() const { return mMultiSelect; }
    // Shows or hides every card's check mark.
    void setMultiSelectMode(bool on);
    // A card checked or unchecked by the teacher.
    void check(int position, bool checked);
    // Checks or unchecks the cards on show; hidden cards keep their state.
    void selectAll(bool on);
    // Every button of the column unchecked, every card on show.
    void clearFilters();

    // Puts the cards on show into the grid row by row, `columns` a row (one below the other for
    // none); the others are hidden and, with `detach`, taken out of their parent (their owner
    // still holds them).
    template <typename Card>
    void layOut(QGridLayout *grid, const QList<Card *> &cards, int columns, bool detach) const
    {
        QList<QWidget *> widgets;
        widgets.reserve(cards.size());
        for (Card *card : cards)
            widgets.append(card);
        layOutWidgets(grid, widgets, columns, detach);
    }

Q_SIGNALS:
    // The cards on show changed: the owner lays them out.
    void shown_changed();
    void select_count_changed(int count);
    void all_selected(bool is_all_selected);

private:
    void applyFilter();
    bool isAllSelected() const;
    void layOutWidgets(QGridLayout *grid, const QList<QWidget *> &cards, int columns, bool detach) const;

    Cards mCards;
    CardSelection mSelection;
    FilterColumn *mFilter = nullptr;
    bool mMultiSelect = false;
};
