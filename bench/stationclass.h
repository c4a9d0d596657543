#pragma once

// What the quick question benchmarks share: a class whose cards answer through a loopback fake
// station, and the program's station link connected to it.

#include "fakestation.h"
#include "foundation/studentdata.h"
#include "station/r2208comunicator.h"
#include "station/tcpdevice.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>

#include <functional>

namespace StationClass {

inline bool waitUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Makes the class (card i belongs to student 500000 + i), points the program at the station and
// connects the link; null when it did not connect within 10 s. No platform: requests go to a
// closed loopback port.
inline R2208Comunicator *connect(const TestEnv &env, FakeStation &station, int classSize)
{
    env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"),
                  QStringLiteral("http://127.0.0.1:9/edu/quindo/client"));
    station.listen();
    {
        QSettings conf(env.dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
        conf.setValue(QStringLiteral("device/type"), QStringLiteral("NET"));
        conf.setValue(QStringLiteral("device/net_ip"), QStringLiteral("127.0.0.1"));
    }
    QList<Student> students;
    for (int i = 0; i < classSize; ++i) {
        Student s;
        s.sid = 500000 + i;
        s.empName = QStringLiteral("学生%1").arg(i);
        s.macs << FakeStation::cardId(i);
        students << s;
    }
    StudentData::instance()->setStudents(students);
    R2208Comunicator *link = R2208Comunicator::instance();
    link->findChild<TcpDevice *>()->setStationPort(station.port());
    link->connectDevice(station.mac());
    return waitUntil([link] { return link->connectState() == 2; }, 10000) ? link : nullptr;
}

} // namespace StationClass
