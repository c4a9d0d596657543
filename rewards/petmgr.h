#pragma once

#include <QList>
#include <QMap>
#include <QString>

struct AdoptedPet;
struct GrowRule;
class PetApi;
class PetData;
struct PetType;

// The pet feature's helper: the arithmetic of a pet's growth, where the pet pictures live on disk,
// and the look-ups into the pet data that the cloud client's pet family keeps. Made over that
// family where it is needed (it holds nothing of its own); GUI thread only.
//
// A pet's growth state is four numbers: its level (1 for a new pet up to maxLevel() for a fully
// raised one), costScore (the points it has consumed: the adoption base plus every passed level's
// need), curScore (the student's points beyond costScore, negative when the points fell below
// it) and maxScore (what the current level needs).
class PetMgr
{
public:
    explicit PetMgr(const PetApi &pets) : mPets(pets) {}

    // Brings a pet's growth state up to date with the student's available points under the
    // school's growth rules (PetApi::petConfig()). level and costScore are the stored values and
    // come back raised by every level the points pay for; curScore and maxScore are only written.
    // A level never goes down: fewer points only lower curScore.
    void calculateLevel(int bonusPoint, int &level, int &costScore, int &curScore, int &maxScore) const;
    // The level of a fully raised pet: one more than the school's growth rules.
    int maxLevel() const;

    // The same arithmetic over given rules: rule i (counting from 1) is what level i needs to
    // reach level i + 1, taken in the given order.
    static void calculateLevel(const QList<GrowRule> &rules, int bonusPoint, int &level, int &costScore,
                               int &curScore, int &maxScore);
    static int maxLevel(const QList<GrowRule> &rules);

    // The pet page calls this before it builds its cards. Everything it needs is already held by
    // the cloud client, so this only marks the moment in the log.
    static void loadData();

    // The current catalogue's pet with that id, or null.
    PetData *petData(int petId) const;
    // The student's pet record, or null when the student has none.
    AdoptedPet *adoptedPet(int sid) const;

    // The cloud client replaces the catalogue as a whole after each catalogue reply; the PetType
    // objects are never freed, since windows may still hold them.
    static void setPetTypes(const QMap<int, PetType *> &petTypes);
    // In ascending order of the type number.
    static QList<PetType *> petTypes();

    // "<data>/pet/pet_image/蛋/egg.png": the egg shown before a pet hatches.
    static QString eggImagePath();
    // "<data>/pet/pet_image/<typeName>/<name>/<name><level>.png", with "_illness" in place of the
    // level text "-1". The file need not exist.
    static QString petImagePath(const PetData *pet, const QString &level);

private:
    const PetApi &mPets;
};
