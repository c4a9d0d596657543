#include "rewards/petmgr.h"

#include "cloud/petcatalogue.h"
#include "cloud/petimages.h"
#include "cloud/platmgr.h"
#include "foundation/services.h"

PetMgr *PetMgr::instance()
{
    return Services::instanceOf<PetMgr>([] { return new PetMgr; });
}

PetData *PetMgr::petData(int petId) const
{
    return PlatMgr::instance()->petsById().value(petId, nullptr);
}

AdoptedPet *PetMgr::adoptedPet(int sid) const
{
    return PlatMgr::instance()->adoptedPets().value(sid, nullptr);
}

void PetMgr::setPetTypes(const QMap<int, PetType *> &petTypes)
{
    PetCatalogue::setCurrentTypes(petTypes);
}

QList<PetType *> PetMgr::petTypes() const
{
    return PetCatalogue::currentTypes().values();
}

QString PetMgr::imageFolder()
{
    return PetImages::folder();
}

QString PetMgr::eggImagePath()
{
    return PetImages::eggPath();
}

QString PetMgr::petImagePath(const PetData *pet, const QString &level)
{
    return PetImages::petPath(pet, level);
}
