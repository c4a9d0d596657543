#pragma once

#include <QList>
#include <QMap>
#include <QString>

struct AdoptedPet;
class PetData;
struct PetType;

// The pet feature's helper: where the pet pictures live on disk, and the look-ups into the pet
// data that the cloud client (PlatMgr::instance()) keeps. One per process, reached through
// instance(); GUI thread only.
class PetMgr
{
public:
    static PetMgr *instance();

    // The current catalogue's pet with that id, or null.
    PetData *petData(int petId) const;
    // The student's pet record, or null when the student has none.
    AdoptedPet *adoptedPet(int sid) const;

    // The cloud client replaces the catalogue as a whole after each catalogue reply; the PetType
    // objects are never freed, since windows may still hold them.
    void setPetTypes(const QMap<int, PetType *> &petTypes);
    // In ascending order of the type number.
    QList<PetType *> petTypes() const;

    // "<data>/pet/pet_image/蛋/egg.png": the egg shown before a pet hatches.
    static QString eggImagePath();
    // "<data>/pet/pet_image/<typeName>/<name>/<name><level>.png", with "_illness" in place of the
    // level text "-1". The file need not exist.
    static QString petImagePath(const PetData *pet, const QString &level);
    // The folder every pet picture lies in, "<data>/pet/pet_image".
    static QString imageFolder();

private:
    PetMgr() = default;
};
