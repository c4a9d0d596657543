#include "foundation/cardselection.h"

#include <algorithm>

int CardSelection::addCard(const QString &initial)
{
    const int position = mCardCount++;
    mShown.append(position);
    mByInitial[initial].append(position);
    return position;
}

void CardSelection::setChecked(int position, bool checked)
{
    if (!checked)
        mSelected.removeAll(position);
    else if (!mSelected.contains(position))
        mSelected.append(position);
}

QList<int> CardSelection::setShownChecked(bool checked)
{
    for (int p : qAsConst(mShown))
        setChecked(p, checked);
    return mShown;
}

bool CardSelection::allSelected(const std::function<bool(int)> &isChecked) const
{
    if (mShown.size() < mCardCount)
        return std::all_of(mShown.cbegin(), mShown.cend(), isChecked);
    return mSelected.size() >= mCardCount;
}

void CardSelection::filter(const QString &initial, int gender, const std::function<int(int)> &sexOf)
{
    QList<int> candidates;
    if (initial == noInitialKey()) {
        candidates = mByInitial.value(QString());
    } else if (!initial.isEmpty()) {
        // No card with that initial: nothing on show.
        candidates = mByInitial.value(initial);
    } else {
        candidates.reserve(mCardCount);
        for (int p = 0; p < mCardCount; ++p)
            candidates.append(p);
    }
    mShown.clear();
    for (int p : qAsConst(candidates)) {
        if (gender == Everybody || sexOf(p) == gender)
            mShown.append(p);
    }
}
