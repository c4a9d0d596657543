#include "cloud/petstore.h"

#include "cloud/adoptedpet.h"

PetStore::PetStore() = default;

PetStore::~PetStore() = default;

void PetStore::clear()
{
    config.enablePet = 0;
}

AdoptedPet *PetStore::newAdoptedPet()
{
    mRecords.push_back(std::make_unique<AdoptedPet>());
    return mRecords.back().get();
}
