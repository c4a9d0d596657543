#include "station/stationconfig.h"

#include "foundation/datadir.h"

#include <QSettings>

namespace StationConfig {
namespace {

QString confPath()
{
    return DataDir::instance()->path + QStringLiteral("/r2208.conf");
}

QString confValue(const char *key, const QString &fallback = QString())
{
    const QSettings conf(confPath(), QSettings::IniFormat);
    return conf.value(QLatin1String(key), fallback).toString();
}

const char kQid[] = "answer/qid";

} // namespace

QString deviceType()
{
    return confValue("device/type", QStringLiteral("bluetooth"));
}

QString deviceAddress()
{
    return confValue("device/addr");
}

QString netIp()
{
    return confValue("device/net_ip");
}

QString broadcast()
{
    return confValue("device/broadcast", QStringLiteral("255.255.255.255"));
}

QString answerFilePath()
{
    return DataDir::instance()->path + QStringLiteral("/answer.ini");
}

QVariant storedQid()
{
    const QSettings answer(answerFilePath(), QSettings::IniFormat);
    return answer.value(QLatin1String(kQid));
}

bool saveQid(int qid)
{
    QSettings answer(answerFilePath(), QSettings::IniFormat);
    answer.setValue(QLatin1String(kQid), qid);
    answer.sync();
    return answer.status() == QSettings::NoError;
}

} // namespace StationConfig
