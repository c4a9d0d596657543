#include "rewards/petmgr.h"

#include "cloud/growrule.h"
#include "cloud/petapi.h"
#include "cloud/petcatalogue.h"
#include "cloud/petconfig.h"
#include "cloud/petimages.h"

#include <QDebug>

#include <limits>

void PetMgr::calculateLevel(int bonusPoint, int &level, int &costScore, int &curScore, int &maxScore) const
{
    calculateLevel(mPets.petConfig().growRules, bonusPoint, level, costScore, curScore, maxScore);
}

int PetMgr::maxLevel() const
{
    return maxLevel(mPets.petConfig().growRules);
}

void PetMgr::calculateLevel(const QList<GrowRule> &rules, int bonusPoint, int &level, int &costScore,
                            int &curScore, int &maxScore)
{
    qDebug().noquote().nospace() << "calculateLevel bonusPoint: " << bonusPoint << " level: " << level
                                 << " costScore: " << costScore << " cur_score: " << curScore
                                 << " max_score: " << maxScore;
    const int ruleCount = rules.size();
    // The page may hold a record written before the pet had a level of its own.
    if (level <= 0)
        level = 1;
    // The platform's numbers are summed in 64 bits: no total wraps around.
    qint64 remaining = qint64(bonusPoint) - qint64(costScore);
    qint64 cost = costScore;
    curScore = 0;
    maxScore = 0;
    // Beyond the table a pet keeps facing its last rule, so the card still shows a full measure.
    if (ruleCount > 0)
        maxScore = rules.at(qMin(level, ruleCount) - 1).score;
    // A rule that costs nothing is never passed: it would level every pet.
    while (maxScore > 0 && remaining >= maxScore) {
        if (level > ruleCount)
            break;
        remaining -= maxScore;
        cost += maxScore;
        level += 1;
        if (level > ruleCount)
            break;
        maxScore = rules.at(level - 1).score;
    }
    const auto toInt = [](qint64 v) {
        return int(qBound<qint64>(std::numeric_limits<int>::min(), v, std::numeric_limits<int>::max()));
    };
    costScore = toInt(cost);
    curScore = toInt(remaining);
    qDebug().noquote().nospace() << "level: " << level << " costScore: " << costScore
                                 << "bonusPoint: " << curScore << " max_score: " << maxScore;
}

int PetMgr::maxLevel(const QList<GrowRule> &rules)
{
    return rules.size() + 1;
}

void PetMgr::loadData()
{
    qDebug() << "loadData";
    qDebug() << "loadStPetData";
    qDebug() << "loadData end";
}

PetData *PetMgr::petData(int petId) const
{
    return mPets.petsById().value(petId, nullptr);
}

AdoptedPet *PetMgr::adoptedPet(int sid) const
{
    return mPets.adoptedPets().value(sid, nullptr);
}

void PetMgr::setPetTypes(const QMap<int, PetType *> &petTypes)
{
    PetCatalogue::setCurrentTypes(petTypes);
}

QList<PetType *> PetMgr::petTypes()
{
    return PetCatalogue::currentTypes().values();
}

QString PetMgr::eggImagePath()
{
    return PetImages::eggPath();
}

QString PetMgr::petImagePath(const PetData *pet, const QString &level)
{
    return PetImages::petPath(pet, level);
}
