// The hub's update checker beside the panel's: the hub offers the version it found at start-up,
// and the two never download the shared release file at once, whichever starts first.
#include "../shell/updatefixture.h"
#include "loopback.h"
#include "remote/mainwindow.h"
#include "shell/updaterwindow.h"
#include "shell/updatetipwindow.h"

#include <QApplication>
#include <QScreen>
#include <QTcpServer>
#include <QUdpSocket>

namespace {

// Gives the first visible match, or null when there is none, so it can serve directly as the
// condition of a QTRY check.
template <typename T> T *visibleTopLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    }
    return nullptr;
}

} // namespace

class TestHubUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(answer); }

    void oneDownloadAtATime_data()
    {
        QTest::addColumn<bool>("hubFirst");
        QTest::newRow("panel downloads, hub asked meanwhile") << false;
        QTest::newRow("hub downloads, panel asked meanwhile") << true;
    }
    // Both updaters share one release file. Whoever starts second must fail at once, while the
    // first finishes its download and hands over to the installer.
    void oneDownloadAtATime()
    {
        QFETCH(bool, hubFirst);
        UpdateFixture f;
        f.installStubInstaller();
        f.pieceBytes = 30;

        MainWindow::Endpoints endpoints;
        endpoints.discoveryAddress = QHostAddress::LocalHost;
        endpoints.discoveryPort = freeUdpPort();
        endpoints.commandAddress = QHostAddress::LocalHost;
        endpoints.firstCommandPort = freeTcpPort();
        // First and last port are the same, so the command server has a single port to try.
        endpoints.lastCommandPort = endpoints.firstCommandPort;
        MainWindow hub(FeatureServices::ofProgram(), endpoints);
        // Replaces the hub's command line with one that records into the fixture's hand-over,
        // where starts and quits are counted below.
        hub.updater()->setCommandLine(std::make_unique<RecordingCommandLine>(f.handOver));

        // The start-up check found the new version: the hub offers it, centred on the screen.
        QTRY_VERIFY_WITH_TIMEOUT(visibleTopLevel<UpdateTipWindow>(), 15000);
        UpdateTipWindow *tip = visibleTopLevel<UpdateTipWindow>();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // One pixel of difference is allowed, because halving an odd size rounds.
        QVERIFY(qAbs(tip->geometry().center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(tip->geometry().center().y() - area.center().y()) <= 1);

        std::unique_ptr<Updater> panel = f.makeUpdater();
        QVERIFY(UpdateFixture::check(*panel));
        // Taken after both updaters have made their check; the same count at the end shows that
        // neither asked for the version again.
        const int checks = f.platform.count(FakePlatform::Platform, QStringLiteral("/appversion.htm"));
        QSignalSpy hubFailed(hub.updater(), &Updater::download_failed);
        QSignalSpy panelFailed(panel.get(), &Updater::download_failed);

        if (hubFirst) {
            Q_EMIT tip->confirm();
            QVERIFY(visibleTopLevel<UpdaterWindow>());
            // Waits until the release has really been requested, so that the panel meets a
            // download under way.
            QTRY_COMPARE(f.releaseRequests().size(), 1);
            panel->start();
            panel->download();
            // Compared without waiting: the refusal comes within the call to download(), not later
            // from the network.
            QCOMPARE(panelFailed.size(), 1);
        } else {
            panel->download();
            QTRY_COMPARE(f.releaseRequests().size(), 1);
            hub.updater()->start();
            Q_EMIT tip->confirm();
            QCOMPARE(hubFailed.size(), 1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.handOver->quits, 1, 15000);
        QCOMPARE(f.handOver->starts, 1);
        // Still the single request of the first updater; the refused one never reached the server.
        QCOMPARE(f.releaseRequests().size(), 1);
        QCOMPARE(f.platform.count(FakePlatform::Platform, QStringLiteral("/appversion.htm")), checks);
        QCOMPARE(UpdateFixture::read(f.releasePath()), f.release);
        QCOMPARE(f.installerArguments().value(0), f.releasePath());

        // The hub is left out because it is a local object, destroyed at the end of this function.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w != &hub)
                w->close();
        }
    }
};

QTEST_MAIN(TestHubUpdate)
#include "tst_hubupdate.moc"
