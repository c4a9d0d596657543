#pragma once

// The program's station link for the card rounds: the wired transport aimed at a fake station
// on loopback, or a recording fake transport whose state and send result a test sets by hand
// (for "connecting", "disconnected" and a send that does not go out).
#include "fakedevice.h"
#include "fakestation.h"
#include "foundation/services.h"
#include "foundation/studentdata.h"
#include "station/r2208comunicator.h"
#include "station/socketwrapper.h"
#include "station/stationconfig.h"
#include "station/transportfactory.h"
#include "testenv.h"

#include <QPointer>
#include <QSettings>
#include <QtTest>

class ActivityStation
{
public:
    FakeStation station;
    QPointer<FakeDevice> fake;

    // Before anything asks for the station link; `env` is the test's data directory.
    bool install(const TestEnv &env)
    {
        QSettings conf(env.dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
        conf.setValue(QStringLiteral("device/net_ip"), FakeStation::loopback().toString());
        conf.sync();
        if (!station.listen())
            return false;
        Services::instanceOf<R2208Comunicator>([this] {
            return new R2208Comunicator([this](const QString &type, QObject *parent) -> BaseDevice * {
                if (type == QLatin1String("NET")) {
                    auto *wired = qobject_cast<SocketWrapper *>(TransportFactory::create(type, parent));
                    wired->setStationPort(station.port());
                    wired->setReconnectInterval(100);
                    return wired;
                }
                fake = new FakeDevice(type, parent);
                return fake;
            });
        });
        return true;
    }

    // The link to the fake station, up.
    bool useStation()
    {
        R2208Comunicator *link = R2208Comunicator::instance();
        if (link->deviceType() != QLatin1String("NET")) {
            link->setDeviceType(QStringLiteral("NET"));
            link->connectDevice(station.mac());
        }
        if (!QTest::qWaitFor([&] { return link->connectState() == 2 && station.isConnected(); }, 10000))
            return false;
        station.clearRecords();
        return true;
    }

    // A fake transport in the given state.
    FakeDevice *useFake(int state, bool sendResult = true)
    {
        R2208Comunicator::instance()->setDeviceType(QStringLiteral("bluetooth"));
        fake->changeState(state);
        fake->setSendResult(sendResult);
        return fake;
    }

    // Every command the station has received so far, once a marker sent after them arrived:
    // nothing sent before this call is still on its way.
    QList<QByteArray> settledCommands()
    {
        if (!R2208Comunicator::instance()->requestTerminalInfo())
            return {"<marker not sent>"};
        if (!QTest::qWaitFor(
                [&] {
                    return !station.commands().isEmpty() &&
                           station.commands().last().startsWith("action:terminal");
                },
                10000))
            return {"<marker not received>"};
        QList<QByteArray> out = station.commands();
        out.removeLast();
        return out;
    }
};

// A roster student with the given card addresses.
inline Student activityStudent(int sid, const QString &name, const QStringList &macs)
{
    Student s;
    s.sid = sid;
    s.empName = name;
    s.macs = macs;
    return s;
}
