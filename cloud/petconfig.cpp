#include "cloud/petconfig.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

namespace {

int petConfigNumber(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? value.toInt() : 0;
}

} // namespace

void PetConfig::update(const QJsonObject &data)
{
    enablePet = petConfigNumber(data, "enablePet");
    enableReplace = petConfigNumber(data, "enableReplace");
    enableIllness = petConfigNumber(data, "enableIllness");
    enableHunger = petConfigNumber(data, "enableHunger");
    hungerThreshold = petConfigNumber(data, "hungerThreshold");
    hungerExceptHoliday = petConfigNumber(data, "hungerExceptHoliday");

    growRules.clear();
    bool stopped = false;
    const QJsonArray rules = data.value(QLatin1String("growRule")).toArray();
    for (const QJsonValue &entry : rules) {
        const QJsonObject object = entry.toObject();
        GrowRule rule;
        rule.low = petConfigNumber(object, "low");
        rule.high = petConfigNumber(object, "high");
        rule.score = petConfigNumber(object, "score");
        rule.num = petConfigNumber(object, "num");
        if (rule.low == 0) {
            adoptRule = rule;
            continue;
        }
        if (rule.low < 0 || stopped)
            continue;
        if (rule.score <= 0) {
            // A level that costs nothing would be passed by every pet (and the page would send the
            // new levels to the platform): the levels end before it.
            qWarning().nospace() << "pet growth rule from " << rule.low << " costs " << rule.score
                                 << " points: the levels stop before it";
            stopped = true;
            continue;
        }
        growRules.append(rule);
    }
}
