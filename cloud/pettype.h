#pragma once

#include <QList>
#include <QString>

class PetData;

// The catalogue's pets of one type, in the platform's order; typeName is that of the type's
// first pet. Created by the catalogue reply and read by the adoption picker.
struct PetType
{
    int type = 0;
    QString typeName;
    QList<PetData *> pets;
};
