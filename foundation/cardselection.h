#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

// The bookkeeping of a grid of cards that the teacher checks for an award: which cards are on
// show and which are selected. Cards are referred to by position, the order they were added in.
// The selection keeps the order the cards were selected in; a filter only hides cards, so a
// hidden card keeps its place in the selection. The check marks stay on the cards: their owner
// sets them and answers for them where the rules below need them.
class CardSelection
{
public:
    // The filter by sex, in the roster's sex codes.
    enum Gender { Girls = 0, Boys = 1, Everybody = 2 };

    // A card at the next position, on show, filed under the initial of its name. Returns its
    // position.
    int addCard(const QString &initial = QString());
    int cardCount() const { return mCardCount; }

    // The positions on show, in grid order.
    QList<int> shown() const { return mShown; }
    // The positions selected, in the order they were selected.
    QList<int> selected() const { return mSelected; }
    // The initials the cards are filed under, in ascending order.
    QStringList initials() const { return mByInitial.keys(); }

    // Empties the selection; check marks are not the selection's business.
    void clear() { mSelected.clear(); }
    // These positions become the selection as given, for a choice made elsewhere (a roll call,
    // a single tap) that checks no card.
    void setSelected(const QList<int> &positions) { mSelected = positions; }
    // A card just checked joins the end of the selection, unless it is there already (a choice
    // made elsewhere may have put it there without its mark); one unchecked leaves it.
    void setChecked(int position, bool checked);
    // Checks or unchecks every card on show in the selection as setChecked does, in grid order.
    // Returns the positions whose cards are to show the mark.
    QList<int> setShownChecked(bool checked);

    // With cards filtered out: every card on show is checked (none on show counts as all). With
    // every card on show: at least as many selected as there are cards.
    bool allSelected(const std::function<bool(int)> &isChecked) const;

    // The filter's key for the cards filed under no initial (names that start with no letter): the
    // roster's "#" button.
    static QString noInitialKey() { return QStringLiteral("#"); }

    // Shows the cards filed under the initial (every card for an empty one; those filed under no
    // initial for noInitialKey()), and of those only
    // the ones of the gender asked for.
    void filter(const QString &initial, int gender, const std::function<int(int)> &sexOf);

private:
    int mCardCount = 0;
    QList<int> mShown;
    QList<int> mSelected;
    QMap<QString, QList<int>> mByInitial;
};
