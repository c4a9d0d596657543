#include "cloud/petimages.h"

#include "cloud/petdata.h"
#include "foundation/datadir.h"

QString PetImages::folder()
{
    return DataDir::instance()->path + QStringLiteral("/pet/pet_image");
}

QString PetImages::eggPath()
{
    return folder() + QStringLiteral("/蛋/egg.png");
}

QString PetImages::petPath(const PetData *pet, const QString &level)
{
    const QString suffix = level == QLatin1String("-1") ? QStringLiteral("_illness") : level;
    return folder() + QLatin1Char('/') + pet->typeName + QLatin1Char('/') + pet->name + QLatin1Char('/') +
           pet->name + suffix + QStringLiteral(".png");
}
