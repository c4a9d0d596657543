#pragma once

// The election against the fake station: a 1920 × 1080 screen, the wired station link on
// loopback and a class of forty (sid 1..40, cards C0DE0001..C0DE0040). Students 3 and 4 are both
// called "张伟"; student 5 also has the card C0DE0105. Create it in initTestCase.

#include "fakestation.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "station/r2208comunicator.h"
#include "station/tcpdevice.h"
#include "testenv.h"

#include <QSettings>
#include <QtTest>

class ElectRig
{
public:
    static constexpr int kClassSize = 40;

    static QString card(int sid) { return QStringLiteral("C0DE%1").arg(sid, 4, 10, QLatin1Char('0')); }

    static QList<Student> classList()
    {
        QList<Student> students;
        for (int sid = 1; sid <= kClassSize; ++sid) {
            Student s;
            s.sid = sid;
            s.empName = (sid == 3 || sid == 4) ? QStringLiteral("张伟") : QStringLiteral("学生%1").arg(sid);
            s.macs << card(sid);
            if (sid == 5)
                s.macs << card(105);
            students << s;
        }
        return students;
    }

    // The roster's students of these ids, in this order.
    static QList<Student> pick(const QList<int> &sids)
    {
        QList<Student> out;
        for (int sid : sids) {
            Student s;
            if (StudentData::instance()->findBySid(sid, s))
                out << s;
        }
        return out;
    }

    explicit ElectRig(bool connect = true)
    {
        {
            QSettings settings(env.dataFile(QStringLiteral("settings.ini")), QSettings::IniFormat);
            settings.setValue(QStringLiteral("screen/width"), 1920);
            settings.setValue(QStringLiteral("screen/height"), 1080);
            QSettings conf(env.dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
            conf.setValue(QStringLiteral("device/type"), QStringLiteral("NET"));
            conf.setValue(QStringLiteral("device/net_ip"), FakeStation::loopback().toString());
            conf.setValue(QStringLiteral("device/addr"), station.mac());
        }
        setScaleRates(96, 1920);
        StudentData::instance()->setStudents(classList());
        if (connect)
            connectStation();
    }

    void connectStation()
    {
        QVERIFY(station.listen());
        R2208Comunicator *link = R2208Comunicator::instance();
        auto *tcp = link->findChild<TcpDevice *>();
        QVERIFY(tcp);
        tcp->setStationPort(station.port());
        QVERIFY(link->connectDevice(station.mac()));
        QTRY_COMPARE_WITH_TIMEOUT(link->connectState(), 2, 10000);
        QTRY_VERIFY(station.isConnected());
    }

    // The id of the last question start the station received, -1 when none.
    int lastQid() const
    {
        const QList<QByteArray> commands = station.commands();
        for (int i = commands.size() - 1; i >= 0; --i) {
            const QByteArray &c = commands.at(i);
            if (c.startsWith("action:qa_start;data:qid="))
                return c.mid(25, c.indexOf('&') - 25).toInt();
        }
        return -1;
    }

    // One card's answer to the running single-choice question.
    bool answer(const QString &cardId, const QString &letter)
    {
        return station.send(FakeStation::answerReport(lastQid(), 0, cardId, letter));
    }

    TestEnv env;
    FakeStation station;
};
