#include "cloud/studentbadgecount.h"

namespace {

StudentBadgeCount badgeCountCommon(const QJsonObject &o)
{
    StudentBadgeCount c;
    c.sid = o.value(QLatin1String("sid")).toInt();
    c.empName = o.value(QLatin1String("empName")).toString();
    c.badgeCount = o.value(QLatin1String("badgeCount")).toInt();
    c.positiveBadgeCount = o.value(QLatin1String("positiveBadgeCount")).toInt();
    c.negativeBadgeCount = o.value(QLatin1String("negativeBadgeCount")).toInt();
    c.bonusPoints = o.value(QLatin1String("bonusPoints")).toInt();
    c.positivepoints = o.value(QLatin1String("positivepoints")).toInt();
    c.negativepoints = o.value(QLatin1String("negativepoints")).toInt();
    c.sortPoints = c.bonusPoints;
    return c;
}

} // namespace

StudentBadgeCount StudentBadgeCount::fromClassTotals(const QJsonObject &object)
{
    StudentBadgeCount c = badgeCountCommon(object);
    c.sortCount = c.badgeCount;
    c.availablePetPoints = object.value(QLatin1String("availablePetPoints")).toInt();
    return c;
}

StudentBadgeCount StudentBadgeCount::fromFiltered(const QJsonObject &object)
{
    StudentBadgeCount c = badgeCountCommon(object);
    c.sortCount =
        object.value(QLatin1String("badge")).toObject().value(QLatin1String("semesterCount")).toInt();
    return c;
}
