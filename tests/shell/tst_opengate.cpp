// The gate's decision as data: what an entrance needs against the program's state.
#include "shell/opengate.h"

#include "cloud/platmgr.h"
#include "foundation/classcontext.h"
#include "foundation/settings.h"
#include "station/activeruns.h"

#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(OpenGate::Refusal)

class TestOpenGate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusal_data()
    {
        QTest::addColumn<int>("needs"); // bits: 1 teacher, 2 class, 4 card run
        QTest::addColumn<int>("facts"); // bits: 1 installation own, 2 logged in, 4 class, 8 card run
        QTest::addColumn<OpenGate::Refusal>("refusal");
        using R = OpenGate::Refusal;
        QTest::newRow("nothing needed, all well") << 0 << 15 << R::None;
        QTest::newRow("nothing needed, installation replaced") << 0 << 14 << R::InstallationReplaced;
        QTest::newRow("replaced comes before every other need") << 7 << 0 << R::InstallationReplaced;
        QTest::newRow("a teacher, nobody logged in") << 1 << 1 << R::NotLoggedIn;
        QTest::newRow("a class, nobody logged in") << 2 << 5 << R::NotLoggedIn;
        QTest::newRow("a class, none chosen") << 2 << 3 << R::NoClass;
        QTest::newRow("a teacher only, no class chosen") << 1 << 3 << R::None;
        QTest::newRow("a card run, none running") << 4 << 7 << R::NoCardRun;
        QTest::newRow("a card run, running") << 4 << 9 << R::None;
        QTest::newRow("everything there") << 7 << 15 << R::None;
    }
    void refusal()
    {
        QFETCH(int, needs);
        QFETCH(int, facts);
        QFETCH(OpenGate::Refusal, refusal);
        OpenGate::Needs n;
        n.teacher = needs & 1;
        n.classChosen = needs & 2;
        n.cardRun = needs & 4;
        OpenGate::Facts f;
        f.installationOwn = facts & 1;
        f.loggedIn = facts & 2;
        f.classChosen = facts & 4;
        f.cardRun = facts & 8;
        QCOMPARE(OpenGate::refusal(n, f), refusal);
        QCOMPARE(OpenGate::reasonText(refusal).isEmpty(), refusal == OpenGate::Refusal::None);
    }

    // The state a gate decides on is that of the services it was made over, not of the process's
    // own: a class chosen and a run held there are what it sees, and what it refuses on.
    void factsOfTheServicesHandedIn()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Settings settings(dir.path());
        ClassContext classContext;
        PlatMgr platform(QString(), settings, classContext);
        ActiveRuns runs;
        OpenGate gate(platform, classContext, runs);
        OpenGate::Needs cardRun;
        cardRun.cardRun = true;

        QCOMPARE(gate.ask(QStringLiteral("test"), cardRun), OpenGate::Refusal::NoCardRun);
        QVERIFY(!gate.facts().classChosen);
        classContext.classId = QStringLiteral("101");
        const ActiveRuns::Hold running(runs);
        const OpenGate::Facts now = gate.facts();
        QVERIFY(now.installationOwn);
        QVERIFY(!now.loggedIn);
        QVERIFY(now.classChosen);
        QVERIFY(now.cardRun);
        QCOMPARE(gate.ask(QStringLiteral("test"), cardRun), OpenGate::Refusal::None);
    }
};

QTEST_GUILESS_MAIN(TestOpenGate)
#include "tst_opengate.moc"
