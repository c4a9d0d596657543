/*
 * Works out the level and scores a card shows from the student's record and points, and does the
 * grid's arithmetic. catchUp and grow run PetMgr::calculateLevel on copies of the stored level and
 * cost score, then compare the new level with the stored one. The record is not written here:
 * `update` is filled only when they return true, and storing it is left to the caller.
 */
#include "rewards/petpagerules.h"

#include "cloud/adoptedpet.h"
#include "cloud/petconfig.h"
#include "cloud/petlevelupdate.h"
#include "rewards/petmgr.h"

#include <algorithm>

bool PetPageRules::hasPet(const AdoptedPet *record)
{
    return record && record->adoptId != 0;
}

AdoptedPet *PetPageRules::petRecord(const PetMgr &pets, int sid)
{
    AdoptedPet *record = pets.adoptedPet(sid);
    return hasPet(record) ? record : nullptr;
}

bool PetPageRules::catchUp(const PetMgr &pets, PetBean &bean, const AdoptedPet *record,
                           PetLevelUpdate *update)
{
    if (!hasPet(record))
        return false;
    bean.pet = record->pet;
    bean.growCompleteCount = record->growCompleteCount;
    bean.growStatus = record->growStatus;
    // A raised pet leaves before the calculation, so the bean's curScore and maxScore stay as they
    // came in.
    if (record->growStatus != 0) {
        bean.level = record->level;
        return false;
    }
    int level = record->level;
    int costScore = record->costScore;
    pets.calculateLevel(bean.petPoints, level, costScore, bean.curScore, bean.maxScore);
    bean.level = level;
    if (level == record->level)
        return false;
    *update = PetLevelUpdate{bean.sid, record->adoptId, level, costScore};
    return true;
}

bool PetPageRules::grow(const PetMgr &pets, PetBean &bean, const AdoptedPet *record, PetLevelUpdate *update)
{
    if (!hasPet(record) || record->growStatus != 0)
        return false;
    int level = record->level;
    int costScore = record->costScore;
    pets.calculateLevel(bean.petPoints, level, costScore, bean.curScore, bean.maxScore);
    bean.level = level;
    // A level that fell still reaches the bean but gives no update, whereas catchUp reports a
    // difference either way.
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
    // Page 1000, side 200, card 150, spacing 10: 800 / 160 gives 5 columns.
    return std::max(0, (pageWidth - sideWidth) / step);
}

QPoint PetPageRules::cell(int n, int columns)
{
    if (columns < 1)
        return QPoint(0, n);
    // With 5 columns, n = 7 gives column 2, row 1.
    return QPoint(n % columns, n / columns);
}
