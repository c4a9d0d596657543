#include "rewards/petpage.h"

#include "cloud/adoptedpet.h"
#include "cloud/petapi.h"
#include "cloud/petconfig.h"
#include "cloud/petdata.h"
#include "cloud/petlevelupdate.h"
#include "foundation/student.h"
#include "rewards/petpagerules.h"

#include <QDebug>

PetPage::PetPage(PetApi &pets) : mPets(pets), mMgr(pets) {}

PetBean PetPage::firstCard(const Student &student, QList<PetLevelUpdate> *updates) const
{
    PetBean bean;
    bean.sid = student.sid;
    bean.name = student.empName;
    bean.sex = student.sex;
    bean.petPoints = mPets.student_pet_points(student.sid);
    const AdoptedPet *record = PetPageRules::petRecord(mMgr, student.sid);
    if (record)
        qDebug() << "stPetData level:  " << record->level;
    PetLevelUpdate update;
    if (PetPageRules::catchUp(mMgr, bean, record, &update))
        updates->append(update);
    return bean;
}

PetPage::Refresh PetPage::refresh(PetBean &card, QList<PetLevelUpdate> *updates) const
{
    const int points = mPets.student_pet_points(card.sid);
    if (points == card.petPoints)
        return Refresh::Unchanged;
    qDebug().nospace() << "pet bonusPoint changed sid: " << card.sid << " bonusPoint: " << points;
    card.petPoints = points;
    PetLevelUpdate update;
    if (!PetPageRules::grow(mMgr, card, PetPageRules::petRecord(mMgr, card.sid), &update))
        return Refresh::Changed;
    updates->append(update);
    return Refresh::LeveledUp;
}

int PetPage::adoptionBase() const
{
    return mPets.petConfig().adoptRule.score;
}

PetPage::Adoption PetPage::mayAdopt(int sid, bool isTeacher) const
{
    if (!isTeacher)
        return Adoption::NotTeacher;
    const AdoptedPet *record = PetPageRules::petRecord(mMgr, sid);
    const bool growing = record && record->growStatus == 0;
    // A growing pet is being replaced: that costs nothing.
    if (!growing && mPets.student_pet_points(sid) < adoptionBase())
        return Adoption::TooFewPoints;
    return Adoption::Allowed;
}

bool PetPage::choose(int sid, const PetData *pet)
{
    if (!pet)
        return false;
    qDebug() << "onPetSelectToAdopt: " << pet->name;
    const AdoptedPet *record = PetPageRules::petRecord(mMgr, sid);
    if (record && record->growStatus == 0) {
        qDebug() << "change pet sid: " << sid;
        mPets.change_pet(sid, record->adoptId, pet->id);
        return true;
    }
    qDebug() << (record ? "growStatus" : "new pet");
    mPets.adopt_pet({QString::number(sid)}, {QString::number(pet->id)});
    return true;
}

bool PetPage::adopted(PetBean &card, PetLevelUpdate *update) const
{
    AdoptedPet *record = PetPageRules::petRecord(mMgr, card.sid);
    if (!record)
        return false;
    // The platform's reply leaves the previous pet's cost in the record. The new pet starts
    // from the adoption base, and so does the record, so that the pet stays healthy even when
    // storing its level fails.
    record->level = 1;
    record->costScore = adoptionBase();
    int level = 1;
    int costScore = adoptionBase();
    card.petPoints = mPets.student_pet_points(card.sid);
    mMgr.calculateLevel(card.petPoints, level, costScore, card.curScore, card.maxScore);
    card.growStatus = 0;
    card.growCompleteCount = record->growCompleteCount;
    card.level = level;
    card.pet = record->pet;
    *update = PetLevelUpdate{card.sid, record->adoptId, level, costScore};
    return true;
}

bool PetPage::replaced(PetBean &card) const
{
    const AdoptedPet *record = PetPageRules::petRecord(mMgr, card.sid);
    if (!record)
        return false;
    card.pet = record->pet;
    return true;
}

bool PetPage::finished(PetBean &card) const
{
    const AdoptedPet *record = PetPageRules::petRecord(mMgr, card.sid);
    if (!record || record->growStatus == 0)
        return false;
    card.growCompleteCount = record->growCompleteCount;
    card.growStatus = record->growStatus;
    return true;
}

bool PetPage::upload(const QList<PetLevelUpdate> &updates)
{
    if (updates.isEmpty())
        return false;
    mPets.update_pet_level(updates);
    return true;
}
