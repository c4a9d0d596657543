// The tray menu as the window system shows it, opened by a click on the tray icon, kept as a
// build artefact; beside it the floating button's two pictures.
#include "foundation/scale.h"
#include "remote/floatwindow.h"
#include "remote/mainwindow.h"
#include "remote/traymenu.h"
#include "testenv.h"
#include "testwaits.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTcpServer>
#include <QUdpSocket>
#include <QtTest>

class TestHubX11 : public QObject
{
    Q_OBJECT
    TestEnv mEnv;

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(answer); }

    void trayMenuOnScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        setScaleRates(96, screen.width());
        MainWindow::Endpoints endpoints;
        endpoints.discoveryAddress = QHostAddress::LocalHost;
        {
            QUdpSocket udp;
            QVERIFY(udp.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress));
            endpoints.discoveryPort = udp.localPort();
            QTcpServer tcp;
            QVERIFY(tcp.listen(QHostAddress::LocalHost, 0));
            endpoints.firstCommandPort = endpoints.lastCommandPort = tcp.serverPort();
        }
        endpoints.commandAddress = QHostAddress::LocalHost;
        MainWindow hub(FeatureServices::ofProgram(), endpoints);
        hub.trayMenu()->setShowTeam(false);

        // The button is never shown by the hub; here only to look at its two states.
        FloatWindow connected;
        connected.setConnectState(1);
        connected.move(100, 100);
        connected.show();
        FloatWindow idle;
        idle.move(120 + idle.width(), 100);
        idle.show();
        QVERIFY(QTest::qWaitForWindowExposed(&idle, kWindowWaitMs));

        QCursor::setPos(screen.width() / 2, 100);
        hub.onSysTrayActivated(QSystemTrayIcon::Trigger);
        TrayMenu *menu = hub.trayMenu();
        QVERIFY(QTest::qWaitForWindowExposed(menu, kWindowWaitMs));
        QCOMPARE(menu->pos(), QCursor::pos() + QPoint(2, 2));
        QVERIFY(screen.contains(menu->geometry()));
        // Every entry's text fits its row.
        for (QAction *action : menu->actions()) {
            const QRect row = menu->actionGeometry(action);
            QVERIFY2(menu->fontMetrics().horizontalAdvance(action->text()) < row.width(),
                     qPrintable(action->text()));
        }
        QTest::qWait(300);

        const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + QStringLiteral("/traymenu_%1.png").arg(screen.width());
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(path));
        qInfo().noquote() << "screenshot in" << path;
        menu->hide();
    }
};

QTEST_MAIN(TestHubX11)
#include "tst_hub_x11.moc"
