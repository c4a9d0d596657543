/*
 * Guards each step with its matching can-check, so a refused step changes nothing and returns
 * false. The two static helpers use no object state: one shortens a remark, the other searches a
 * list.
 */
#include "rewards/badgechoice.h"

#include <algorithm>

BadgeChoice::BadgeChoice(int points, int minPoints, int maxPoints)
    : mPoints(points), mMin(minPoints), mMax(maxPoints)
{
}

bool BadgeChoice::subCount()
{
    if (!canSubCount())
        return false;
    --mCount;
    return true;
}

bool BadgeChoice::addCount()
{
    if (!canAddCount())
        return false;
    ++mCount;
    return true;
}

// With 8 points and bounds 1 to 5, this succeeds while addPoints refuses.
bool BadgeChoice::subPoints()
{
    if (!canSubPoints())
        return false;
    --mPoints;
    return true;
}

bool BadgeChoice::addPoints()
{
    if (!canAddPoints())
        return false;
    ++mPoints;
    return true;
}

QString BadgeChoice::limitRemark(const QString &text, int cursor, int *cursorOut)
{
    cursor = std::clamp(cursor, 0, int(text.size()));
    const int surplus = int(text.size()) - kMaxRemarkLength;
    if (surplus <= 0) {
        if (cursorOut)
            *cursorOut = cursor;
        return text;
    }
    QString out = text;
    // With 70 units and the cursor at 20, the surplus is 6: units 14 to 19 go and the cursor lands
    // at 14. With the cursor at 3, the end is cut instead.
    int at = cursor - surplus;
    if (at >= 0) {
        out.remove(at, surplus);
    } else {
        out.truncate(kMaxRemarkLength);
        at = std::min(cursor, int(out.size()));
    }
    // Never leave half of a character that takes two UTF-16 units on either side of the cut.
    if (at < out.size() && out.at(at).isLowSurrogate() && (at == 0 || !out.at(at - 1).isHighSurrogate()))
        out.remove(at, 1);
    // Dropping the orphaned half moves the cursor back one, so the result can be 63 units long.
    if (at > 0 && out.at(at - 1).isHighSurrogate() && (at == out.size() || !out.at(at).isLowSurrogate())) {
        out.remove(at - 1, 1);
        --at;
    }
    if (cursorOut)
        *cursorOut = at;
    return out;
}

bool BadgeChoice::isSaved(const QList<UsedBadge> &list, int badgeId, int resId, int points,
                          const QString &remark)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const UsedBadge &u) {
        return u.badgeId == badgeId && u.resId == resId && u.resBonusPoint == points && u.resRemark == remark;
    });
}
