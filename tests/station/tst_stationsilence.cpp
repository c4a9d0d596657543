#include "fakestation.h"
#include "foundation/studentdata.h"
#include "station/r2208comunicator.h"
#include "station/stationround.h"
#include "station/transportfactory.h"
#include "testenv.h"
#include "testwaits.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

const QString kStationMac = QStringLiteral("0C:0C:0C:00:00:01");
const QString kPcIp = QStringLiteral("10.88.0.1");
const QString kStationIp = QStringLiteral("10.88.0.2");
const QString kBroadcast = QStringLiteral("10.88.0.255");
// A silent station is told lost within about 15 s; the test allows a loaded machine some more.
constexpr int kLostBoundMs = 20000;

bool ip(const QStringList &args)
{
    QProcess process;
    process.start(QStringLiteral("ip"), args);
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        qWarning().noquote() << "ip" << args.join(QLatin1Char(' ')) << ":" << process.readAllStandardError();
        return false;
    }
    return true;
}

// A thread whose sockets are made in another network namespace: the station's side of the wire.
class NamespaceThread : public QThread
{
public:
    explicit NamespaceThread(int nsFd) : mNsFd(nsFd) {}
    bool entered = false;

protected:
    void run() override
    {
        entered = ::setns(mNsFd, CLONE_NEWNET) == 0;
        exec();
    }

private:
    int mNsFd;
};

} // namespace

// A station that falls silent without a FIN (its cable pulled, its power gone): two network
// namespaces of the test's own joined by a veth pair, the PC's side in this thread and the fake
// station in a thread of the other. The station's end of the wire is taken down; the link is
// told lost within the bound, searched again, and a question start on it is refused.
class TestStationSilence : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;
    QString mPcNs, mStationNs;
    int mOwnNs = -1, mPcNsFd = -1, mStationNsFd = -1;
    NamespaceThread *mThread = nullptr;
    QObject *mAnchor = nullptr; // lives in the station's thread
    FakeStation *mStation = nullptr;

    template <class F> void inStation(F f)
    {
        QMetaObject::invokeMethod(mAnchor, f, Qt::BlockingQueuedConnection);
    }
    bool stationConnected()
    {
        bool connected = false;
        inStation([&] { connected = mStation->isConnected(); });
        return connected;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString tag = QString::number(QCoreApplication::applicationPid());
        mPcNs = QStringLiteral("answer-pc-") + tag;
        mStationNs = QStringLiteral("answer-st-") + tag;
        if (!ip({QStringLiteral("netns"), QStringLiteral("add"), mPcNs}))
            QSKIP("network namespaces cannot be made here");
        QVERIFY(ip({QStringLiteral("netns"), QStringLiteral("add"), mStationNs}));
        QVERIFY(ip({QStringLiteral("-n"), mPcNs, QStringLiteral("link"), QStringLiteral("add"), QStringLiteral("vpc"),
                    QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"),
                    QStringLiteral("vst"), QStringLiteral("netns"), mStationNs}));
        QVERIFY(ip({QStringLiteral("-n"), mStationNs, QStringLiteral("link"), QStringLiteral("set"),
                    QStringLiteral("vst"), QStringLiteral("address"), kStationMac}));
        QVERIFY(ip({QStringLiteral("-n"), mPcNs, QStringLiteral("addr"), QStringLiteral("add"), kPcIp + "/24",
                    QStringLiteral("dev"), QStringLiteral("vpc")}));
        QVERIFY(ip({QStringLiteral("-n"), mStationNs, QStringLiteral("addr"), QStringLiteral("add"),
                    kStationIp + "/24", QStringLiteral("dev"), QStringLiteral("vst")}));
        for (const QString &ns : {mPcNs, mStationNs})
            QVERIFY(ip({QStringLiteral("-n"), ns, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"),
                        QStringLiteral("up")}));
        QVERIFY(ip({QStringLiteral("-n"), mPcNs, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("vpc"),
                    QStringLiteral("up")}));
        QVERIFY(ip({QStringLiteral("-n"), mStationNs, QStringLiteral("link"), QStringLiteral("set"),
                    QStringLiteral("vst"), QStringLiteral("up")}));

        mOwnNs = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
        mPcNsFd = ::open(qPrintable(QStringLiteral("/var/run/netns/") + mPcNs), O_RDONLY | O_CLOEXEC);
        mStationNsFd = ::open(qPrintable(QStringLiteral("/var/run/netns/") + mStationNs), O_RDONLY | O_CLOEXEC);
        QVERIFY(mOwnNs >= 0 && mPcNsFd >= 0 && mStationNsFd >= 0);
        // The PC's side: every socket this thread makes from now on, and the neighbour table it
        // reads (this process's own), are the PC namespace's.
        if (::setns(mPcNsFd, CLONE_NEWNET) != 0)
            QSKIP("cannot enter a network namespace here");

        mThread = new NamespaceThread(mStationNsFd);
        mThread->start();
        mAnchor = new QObject;
        mAnchor->moveToThread(mThread);
        QTRY_VERIFY(mThread->isRunning());
        inStation([this] {
            mStation = new FakeStation;
            mStation->setMac(kStationMac);
            mStation->setFinishOnEnd(true);
        });
        QVERIFY(mThread->entered);
        bool listening = false;
        inStation([&] {
            listening = mStation->listen(QHostAddress(kStationIp), 9877) &&
                        mStation->listenSearch(9879, QHostAddress(kBroadcast));
        });
        QVERIFY(listening);

        mEnv = new TestEnv(0);
        QSettings conf(mEnv->dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
        conf.setValue(QStringLiteral("device/type"), QStringLiteral("DYNAMIC_NET"));
        conf.setValue(QStringLiteral("device/addr"), kStationMac);
        conf.setValue(QStringLiteral("device/broadcast"), kBroadcast);
    }

    void cleanupTestCase()
    {
        if (mThread) {
            inStation([this] { delete mStation; });
            mAnchor->deleteLater();
            mThread->quit();
            mThread->wait();
            delete mThread;
        }
        delete mEnv;
        if (mOwnNs >= 0)
            ::setns(mOwnNs, CLONE_NEWNET);
        for (int fd : {mOwnNs, mPcNsFd, mStationNsFd})
            if (fd >= 0)
                ::close(fd);
        if (!mStationNs.isEmpty())
            ip({QStringLiteral("netns"), QStringLiteral("del"), mStationNs});
        if (!mPcNs.isEmpty())
            ip({QStringLiteral("netns"), QStringLiteral("del"), mPcNs});
    }

    // The product's transports and timings throughout; the wire goes silent three times.
    void aSilentStationIsToldLostAndSearchedAgain()
    {
        R2208Comunicator station(&TransportFactory::create);
        QList<int> states;
        QElapsedTimer clock;
        clock.start();
        QList<qint64> times;
        connect(&station, &R2208Comunicator::connect_state_changed, this, [&](int state) {
            states << state;
            times << clock.elapsed();
        });
        StudentData roster;
        QVERIFY(station.connectDevice(kStationMac));
        QTRY_COMPARE(station.connectState(), 2);
        QTRY_VERIFY(stationConnected());

        QList<qint64> lostAfter;
        for (int round = 0; round < 3; ++round) {
            // A question runs as the wire goes silent.
            StationRound question(station, roster);
            QCOMPARE(question.start(&R2208Comunicator::startSingleChoice), StationRound::Start::Started);
            states.clear();
            times.clear();
            const qint64 silent = clock.elapsed();
            QVERIFY(ip({QStringLiteral("-n"), mStationNs, QStringLiteral("link"), QStringLiteral("set"),
                        QStringLiteral("vst"), QStringLiteral("down")}));

            // Told lost (0), failed (3), then searched for again (1).
            QTRY_VERIFY_WITH_TIMEOUT(states.contains(0), kLostBoundMs);
            const qint64 lost = times.at(states.indexOf(0)) - silent;
            lostAfter << lost;
            QVERIFY2(lost < kLostBoundMs, qPrintable(QString::number(lost)));
            QCOMPARE(states.mid(0, 2), (QList<int>{0, 3}));

            // The link is known dead: a question is refused instead of running (the teacher's
            // box says so), while it is down and while the station is searched for.
            StationRound next(station, roster);
            QCOMPARE(next.start(&R2208Comunicator::startJudge), StationRound::Start::Disconnected);
            QTRY_VERIFY_WITH_TIMEOUT(states.contains(1), 10000);
            QCOMPARE(next.start(&R2208Comunicator::startJudge), StationRound::Start::Connecting);
            QVERIFY(!next.isRunning());

            // The wire back: the station is found and linked again.
            QVERIFY(ip({QStringLiteral("-n"), mStationNs, QStringLiteral("link"), QStringLiteral("set"),
                        QStringLiteral("vst"), QStringLiteral("up")}));
            QTRY_COMPARE(station.connectState(), 2);
            QTRY_VERIFY(stationConnected());
            question.stop();
        }
        QStringList figures;
        for (qint64 ms : qAsConst(lostAfter))
            figures << QString::number(ms / 1000.0, 'f', 1);
        qInfo().noquote() << "seconds from silence to lost:" << figures.join(QStringLiteral(", "));
    }

    // Forged ARP frames take the station's address over: the PC's frames for it go to another
    // device, and the link falls as silent as a pulled cable. It is told lost the same way, and the
    // notice of the device answering for the station names that device's link-layer address,
    // never the station's own address.
    void aTakenOverAddressIsToldLostAndNotBlamedOnTheStation()
    {
        R2208Comunicator station(&TransportFactory::create);
        QList<int> states;
        QStringList told;
        connect(&station, &R2208Comunicator::connect_state_changed, this, [&](int state) { states << state; });
        connect(&station, &R2208Comunicator::report_error, this, [&](const QString &text) { told << text; });
        QVERIFY(station.connectDevice(kStationMac));
        QTRY_COMPARE(station.connectState(), 2);
        QTRY_VERIFY(stationConnected());
        states.clear();

        // What the forged frames leave in the PC's neighbour table.
        const QString forged = QStringLiteral("aa:00:00:00:00:09");
        QVERIFY(ip({QStringLiteral("-n"), mPcNs, QStringLiteral("neigh"), QStringLiteral("replace"), kStationIp,
                    QStringLiteral("lladdr"), forged, QStringLiteral("dev"), QStringLiteral("vpc"),
                    QStringLiteral("nud"), QStringLiteral("permanent")}));
        const auto restore = qScopeGuard([this] {
            ip({QStringLiteral("-n"), mPcNs, QStringLiteral("neigh"), QStringLiteral("del"), kStationIp,
                QStringLiteral("dev"), QStringLiteral("vpc")});
        });
        QTRY_VERIFY_WITH_TIMEOUT(states.contains(0), kLostBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), 10000);
        QVERIFY2(told.first().contains(forged.toUpper()), qPrintable(told.first()));
        QVERIFY2(!told.first().contains(kStationIp), qPrintable(told.first()));
        QVERIFY(station.connectState() != 2);
    }
};

QTEST_GUILESS_MAIN(TestStationSilence)
#include "tst_stationsilence.moc"
