// The stacking watch on an X server of its own that starts bare: a window manager that comes up
// after the program is found and its restacking heard; one with no window to manage yet (an empty
// stacking list) is a manager all the same.
#include "platform/stackingwatch.h"
#include "testwaits.h"

#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>

class TestStackingWatchX11 : public QObject
{
    Q_OBJECT

    QProcess mManager;

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            QSKIP("openbox is not installed");
    }
    void cleanupTestCase()
    {
        mManager.terminate();
        mManager.waitForFinished(5000);
    }

    void managerComingUpLaterIsHeard()
    {
        int changes = 0;
        int cameUp = 0;
        // No manager yet: nothing to hear.
        QVERIFY(!StackingWatch::start([&changes] { ++changes; }, [&cameUp] { ++cameUp; }));

        mManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        QVERIFY(mManager.waitForStarted(kSignalWaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(cameUp, 1, kSignalWaitMs);

        // The manager has no window to manage: its stacking list is empty, and it is a manager.
        int laterChanges = 0;
        QVERIFY(StackingWatch::start([&laterChanges] { ++laterChanges; }));

        const int before = changes;
        QWidget window;
        window.setGeometry(100, 100, 300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(changes > before, kWindowWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(laterChanges > 0, kWindowWaitMs);
        QCOMPARE(cameUp, 1);
    }
};

QTEST_MAIN(TestStackingWatchX11)
#include "tst_stackingwatch_x11.moc"
