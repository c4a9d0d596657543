#include "cloud/badgestore.h"

void BadgeStore::clear()
{
    usedBadgesSchool = -1;
}
