#include "cloud/petconfig.h"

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
    const QJsonArray rules = data.value(QLatin1String("growRule")).toArray();
    for (const QJsonValue &entry : rules) {
        const QJsonObject object = entry.toObject();
        GrowRule rule;
        rule.low = petConfigNumber(object, "low");
        rule.high = petConfigNumber(object, "high");
        rule.score = petConfigNumber(object, "score");
        rule.num = petConfigNumber(object, "num");
        if (rule.low > 0)
            growRules.append(rule);
        else if (rule.low == 0)
            adoptRule = rule;
    }
}
