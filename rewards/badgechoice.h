#pragma once

#include "cloud/usedbadge.h"

#include <QList>
#include <QString>

// What the teacher sets in the last step of choosing a badge: how many badges each recipient
// gets (1 to 100) and the points each is worth, stepped one at a time within the reason's
// bounds. The points start at the reason's own points, which may lie outside the bounds (a
// reason so configured, or a saved pair whose bounds changed since); they can then only be
// stepped back towards the range, and a badge may not be given until they are inside.
class BadgeChoice
{
public:
    static constexpr int kMinCount = 1;
    static constexpr int kMaxCount = 100;
    static constexpr int kMaxRemarkLength = 64;

    BadgeChoice(int points, int minPoints, int maxPoints);

    int count() const { return mCount; }
    int points() const { return mPoints; }
    int minPoints() const { return mMin; }
    int maxPoints() const { return mMax; }

    bool canSubCount() const { return mCount > kMinCount; }
    bool canAddCount() const { return mCount < kMaxCount; }
    bool canSubPoints() const { return mPoints > mMin; }
    bool canAddPoints() const { return mPoints < mMax; }
    bool pointsInRange() const { return mPoints >= mMin && mPoints <= mMax; }

    // Each returns whether the value changed.
    bool subCount();
    bool addCount();
    bool subPoints();
    bool addPoints();

    // The editor's text cut back to kMaxRemarkLength characters after an edit left it longer:
    // the surplus goes from just before the cursor, which is where typing or pasting put it.
    // A text longer than the cursor can account for (set as a whole) loses its end instead. A
    // surrogate pair cut in two loses its other half too. cursorOut gets the cursor's new place.
    static QString limitRemark(const QString &text, int cursor, int *cursorOut = nullptr);

    // Whether the list already holds this badge and reason with these points and remark; the
    // remark is compared as given (callers pass it trimmed where the teacher typed it).
    static bool isSaved(const QList<UsedBadge> &list, int badgeId, int resId, int points,
                        const QString &remark);

private:
    int mCount = kMinCount;
    int mPoints = 0;
    int mMin = 0;
    int mMax = 0;
};
