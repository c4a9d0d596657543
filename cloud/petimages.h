#pragma once

#include <QString>

class PetData;

// Where the pet pictures lie on disk. The cloud client writes them there from the catalogue and
// its picture archive; the pet windows read them.
class PetImages
{
public:
    // The folder every pet picture lies in, "<data>/pet/pet_image".
    static QString folder();
    // "<data>/pet/pet_image/蛋/egg.png": the egg shown before a pet hatches.
    static QString eggPath();
    // "<data>/pet/pet_image/<typeName>/<name>/<name><level>.png", with "_illness" in place of the
    // level text "-1". The file need not exist.
    static QString petPath(const PetData *pet, const QString &level);
};
