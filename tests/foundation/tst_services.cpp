#include "foundation/services.h"
#include "logcapture.h"

#include <QtTest>

namespace {

QStringList g_events;

// A service of the kind the program has: reached through instance(); each test uses types of
// its own, since a process has one of each.
template <int N> class Service
{
public:
    static Service *instance()
    {
        return Services::instanceOf<Service>([] { return new Service; });
    }
    Service() { g_events << QStringLiteral("make %1").arg(N); }
    ~Service()
    {
        g_events << QStringLiteral("free %1%2")
                        .arg(N)
                        .arg(QLatin1String(Services::shuttingDown() ? " at shutdown" : ""));
    }
};

// A service that uses another one on its way out, as the station link uses the settings.
template <int N, int Used> class Dependent
{
public:
    static Dependent *instance()
    {
        return Services::instanceOf<Dependent>([] { return new Dependent; });
    }
    Dependent() { g_events << QStringLiteral("make %1").arg(N); }
    ~Dependent()
    {
        Service<Used>::instance();
        g_events << QStringLiteral("free %1").arg(N);
    }
};

} // namespace

class TestServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { g_events.clear(); }

    void madeInOrderFreedInReverse()
    {
        LogCapture log;
        {
            Services services;
            Service<1> *first = services.own<Service<1>>();
            QCOMPARE(Service<1>::instance(), first);
            services.atTeardown([] { g_events << QStringLiteral("step"); });
            services.own<Dependent<2, 1>>();
            QCOMPARE(g_events, (QStringList{"make 1", "make 2"}));
            QVERIFY(!Services::shuttingDown());
        }
        // The later service still found the earlier one on its way out, and nothing was made again.
        QCOMPARE(g_events, (QStringList{"make 1", "make 2", "free 2", "step", "free 1 at shutdown"}));
        QVERIFY(!Services::shuttingDown());
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('\n')));
    }

    void madeOnFirstUseWithoutAnOwner()
    {
        Service<3> *made = Service<3>::instance();
        QCOMPARE(Service<3>::instance(), made);
        QCOMPARE(g_events, QStringList{"make 3"});
        // An owner that comes later takes the one in use: there is never a second. But the
        // order it owns things in was not followed, and the log says so.
        Services services;
        LogCapture log;
        QCOMPARE(services.own<Service<3>>(), made);
        QCOMPARE(log.count(QStringLiteral("service made before its owner: ")), 1);
        services.destroyAll();
        QCOMPARE(g_events, (QStringList{"make 3", "free 3 at shutdown"}));
    }

    // A service costly to build is owned without being made: freed in its place of the order
    // when something made it meanwhile, left alone when nothing did.
    void ownedWhenMadeOnFirstUse()
    {
        {
            Services services;
            services.own<Service<5>>();
            services.ownWhenMade<Service<6>>();
            services.ownWhenMade<Service<7>>();
            services.own<Service<8>>();
            QCOMPARE(g_events, (QStringList{"make 5", "make 8"}));
            Service<6>::instance();
        }
        QCOMPARE(g_events, (QStringList{"make 5", "make 8", "make 6", "free 8 at shutdown",
                                        "free 6 at shutdown", "free 5 at shutdown"}));
    }

    // A service asked for after its own shutdown is a fault in the order: it is logged (and a
    // fresh one made, rather than a freed one handed out).
    void useAfterShutdownIsLogged()
    {
        Services services;
        Service<4> *old = services.own<Service<4>>();
        services.destroyAll();
        LogCapture log;
        Service<4> *fresh = Service<4>::instance();
        QVERIFY(fresh);
        QCOMPARE(log.count(QStringLiteral("service used after shutdown: ")), 1);
        QCOMPARE(g_events, (QStringList{"make 4", "free 4 at shutdown", "make 4"}));
        Q_UNUSED(old);
        delete fresh;
    }
};

QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
