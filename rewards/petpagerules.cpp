#include "rewards/petpagerules.h"

#include "cloud/adoptedpet.h"
#include "cloud/petconfig.h"
#include "cloud/petlevelupdate.h"
#include "cloud/platmgr.h"
#include "rewards/petmgr.h"

#include <algorithm>

bool PetPageRules::hasPet(const AdoptedPet *record)
{
    return record && record->adoptId != 0;
}

AdoptedPet *PetPageRules::petRecord(int sid)
{
    AdoptedPet *record = PetMgr::instance()->adoptedPet(sid);
    return hasPet(record) ? record : nullptr;
}

bool PetPageRules::catchUp(PetBean &bean, const AdoptedPet *record, PetLevelUpdate *update)
{
    if (!hasPet(record))
        return false;
    bean.pet = record->pet;
    bean.growCompleteCount = record->growCompleteCount;
    bean.growStatus = record->growStatus;
    if (record->growStatus != 0) {
        bean.level = record->level;
        return false;
    }
    int level = record->level;
    int costScore = record->costScore;
    PetMgr::instance()->calculateLevel(bean.petPoints, level, costScore, bean.curScore, bean.maxScore);
    bean.level = level;
    if (level == record->level)
        return false;
    *update = PetLevelUpdate{bean.sid, record->adoptId, level, costScore};
    return true;
}

bool PetPageRules::grow(PetBean &bean, const AdoptedPet *record, PetLevelUpdate *update)
{
    if (!hasPet(record) || record->growStatus != 0)
        return false;
    int level = record->level;
    int costScore = record->costScore;
    PetMgr::instance()->calculateLevel(bean.petPoints, level, costScore, bean.curScore, bean.maxScore);
    bean.level = level;
    if (level <= record->level)
        return false;
    *update = PetLevelUpdate{bean.sid, record->adoptId, level, costScore};
    return true;
}

int PetPageRules::columns(int pageWidth, int sideWidth, int cardWidth, int spacing)
{
    const int step = cardWidth + spacing;
    if (step <= 0)
        return 0;
    return std::max(0, (pageWidth - sideWidth) / step);
}

QPoint PetPageRules::cell(int n, int columns)
{
    if (columns < 1)
        return QPoint(0, n);
    return QPoint(n % columns, n / columns);
}

QList<int> PetPageRules::shownIndexes(int cardCount, const QMap<QString, QList<int>> &indexesByInitial,
                                      const QString &initial, int gender,
                                      const std::function<int(int)> &sexOf)
{
    QList<int> candidates;
    if (!initial.isEmpty()) {
        candidates = indexesByInitial.value(initial);
    } else {
        candidates.reserve(cardCount);
        for (int i = 0; i < cardCount; ++i)
            candidates.append(i);
    }
    QList<int> shown;
    for (int i : qAsConst(candidates)) {
        if (i < 0 || i >= cardCount)
            continue;
        if (gender == Everybody || sexOf(i) == gender)
            shown.append(i);
    }
    return shown;
}

bool PetPageRules::allSelected(const QList<int> &shown, int cardCount, int selectedCount,
                               const std::function<bool(int)> &isChecked)
{
    if (shown.size() < cardCount)
        return std::all_of(shown.cbegin(), shown.cend(), isChecked);
    return selectedCount >= cardCount;
}
