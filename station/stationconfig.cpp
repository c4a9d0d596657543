#include "station/stationconfig.h"

#include "foundation/datadir.h"
#include "foundation/storedfile.h"

#include <QSettings>

#include <initializer_list>
#include <utility>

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

bool writeConf(std::initializer_list<std::pair<const char *, QString>> values)
{
    QSettings conf(confPath(), QSettings::IniFormat);
    for (const auto &value : values)
        conf.setValue(QLatin1String(value.first), value.second);
    return StoredFile::syncSettings(conf);
}

} // namespace

QString deviceType()
{
    return confValue("device/type", QStringLiteral("bluetooth"));
}

QString deviceAddress()
{
    return confValue("device/addr");
}

QString deviceName()
{
    return confValue("device/name");
}

QString netIp()
{
    return confValue("device/net_ip");
}

QString linkedIp(const QString &mac)
{
    if (mac.isEmpty() || deviceAddress().compare(mac, Qt::CaseInsensitive) != 0)
        return QString();
    return confValue("device/addr_ip");
}

bool setLinkedIp(const QString &mac, const QString &ip)
{
    if (mac.isEmpty() || deviceAddress().compare(mac, Qt::CaseInsensitive) != 0)
        return true;
    return writeConf({{"device/addr_ip", ip}});
}

bool setTransport(const QString &type)
{
    return writeConf({{"device/type", type},
                      {"device/name", QString()},
                      {"device/addr", QString()},
                      {"device/addr_ip", QString()}});
}

bool setStation(const QString &name, const QString &address)
{
    if (deviceAddress().compare(address, Qt::CaseInsensitive) != 0)
        return writeConf({{"device/name", name}, {"device/addr", address}, {"device/addr_ip", QString()}});
    return writeConf({{"device/name", name}, {"device/addr", address}});
}

bool setNetIp(const QString &ip)
{
    return writeConf({{"device/net_ip", ip}});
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
    return StoredFile::syncSettings(answer);
}

} // namespace StationConfig
