/*
 * Chooses the badge tile's caption from the pet rules held by the platform client and signals when
 * an answer leaves pets on.
 */
#include "shell/badgetilecaption.h"

#include "cloud/petapi.h"
#include "cloud/petconfig.h"
#include "cloud/platmgr.h"
#include "foundation/menualiasmap.h"

namespace {

const char kBadgeTileWord[] = "小红花";
const char kPetGardenCaption[] = "萌宠乐园";

} // namespace

BadgeTileCaption::BadgeTileCaption(PlatMgr &platform, QObject *parent) : QObject(parent), mPlatform(platform)
{
    connect(mPlatform.pets(), &PetApi::get_pet_config_result, this, &BadgeTileCaption::onPetRules);
}

QString BadgeTileCaption::badgeWord()
{
    return MenuAliasMap::instance()->alias(QString::fromUtf8(kBadgeTileWord));
}

bool BadgeTileCaption::petsKept() const
{
    return mPlatform.pets()->petConfig().enablePet != 0;
}

QString BadgeTileCaption::current() const
{
    return petsKept() ? QString::fromUtf8(kPetGardenCaption) : badgeWord();
}

// The signal carries no rules, so they are read back from the client. A failure or pets being off
// emits nothing; the owner then has to ask current().
void BadgeTileCaption::onPetRules(int code, QString msg)
{
    Q_UNUSED(msg)
    if (code == 0 && petsKept())
        Q_EMIT pets_kept(QString::fromUtf8(kPetGardenCaption));
}
