#pragma once

#include "cloud/petconfig.h"

#include <QMap>

#include <memory>
#include <vector>

struct AdoptedPet;
class PetData;

// What the pet requests keep: the school's pet settings, the current catalogue, the students'
// pet points (filled by the badge counts) and the students' pets of the class last asked for.
class PetStore
{
public:
    PetStore();
    ~PetStore();

    // At a logout: pets are off until the next settings reply switches them on. The catalogue and
    // the records stay, since windows may still hold them.
    void clear();
    // A new record that lives as long as the store: one that a later class-pets reply drops from
    // adoptedPets may still be held by a pet page, which must never read freed memory.
    AdoptedPet *newAdoptedPet();

    PetConfig config;
    QMap<int, PetData *> petsById;
    QMap<int, int> petPointsBySid;
    QMap<int, AdoptedPet *> adoptedPets;

private:
    // Every record ever made.
    std::vector<std::unique_ptr<AdoptedPet>> mRecords;
};
