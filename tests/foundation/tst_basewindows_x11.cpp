#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/shadowwindow.h"
#include "platform/windowcontrol.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QX11Info>
#include <QtTest>

#include <xcb/xcb.h>

// Needs a real X server (run under xvfb-run): what the window system shows and how it stacks.
class TestBaseWindowsX11 : public QObject
{
    Q_OBJECT
private:
    static QVector<xcb_window_t> stackingOrder()
    {
        xcb_connection_t *conn = QX11Info::connection();
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(conn, xcb_query_tree(conn, QX11Info::appRootWindow()), nullptr);
        QVector<xcb_window_t> order;
        if (!tree)
            return order;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            order << children[i]; // bottom to top
        free(tree);
        return order;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(WindowControl::isLive());
        setScaleRates(96, 1920);
    }

    // Kept as a build artefact: the panel with its shadow and the green title strip.
    void screenshot()
    {
        QWidget desk;
        desk.setStyleSheet(QStringLiteral("background-color: #D8DEE4;"));
        desk.setGeometry(0, 0, 760, 560);
        desk.show();

        ShadowWindow window;
        window.setGeometry(80, 80, 620, 420);
        auto *bar = new RoundTitleBar(window.panel());
        bar->setObjectName(QStringLiteral("title_bar"));
        bar->setGeometry(0, 0, 600, 60);
        bar->setTitle(QStringLiteral("学生名单"));
        bar->setCenterText(QStringLiteral("三年二班 (40名学生)"));
        bar->setHelpButtonVisible(true);
        bar->setMiniButtonVisible(true);
        bar->setMaxiButtonVisible(true);
        auto *body = new QLabel(QStringLiteral("内容区域"));
        body->setAlignment(Qt::AlignCenter);
        body->setGeometry(0, 60, 600, 340);
        window.setContentWidget(body);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
        QTest::qWait(200);

        const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(dir));
        // The widget as drawn, with its alpha channel, and the screen as the X server shows it.
        const QImage drawn = window.grab().toImage();
        QVERIFY(drawn.save(dir + QStringLiteral("/shadowwindow.png")));
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 760, 560);
        QVERIFY(screen.save(dir + QStringLiteral("/shadowwindow_screen.png")));
        qInfo().noquote() << "screenshots in" << dir;

        // The title strip is green and the panel below it white.
        QCOMPARE(drawn.pixelColor(10 + 300, 10 + 5), QColor(0x00, 0xBA, 0x7C));
        QCOMPARE(drawn.pixelColor(10 + 50, 10 + 300), QColor(Qt::white));
        QVERIFY(drawn.pixelColor(3, 200).alpha() > 0);   // shadow
        QVERIFY(drawn.pixelColor(3, 200).alpha() < 128); // fading out
    }

    void keepOnTop()
    {
        QWidget lower;
        lower.setGeometry(10, 10, 100, 100);
        lower.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lower, kWindowWaitMs));
        QWidget upper;
        upper.setGeometry(20, 20, 100, 100);
        upper.show();
        QVERIFY(QTest::qWaitForWindowExposed(&upper, kWindowWaitMs));
        const auto lowerId = xcb_window_t(lower.winId());
        const auto upperId = xcb_window_t(upper.winId());
        QTRY_VERIFY(stackingOrder().indexOf(upperId) > stackingOrder().indexOf(lowerId));

        WindowControl::keepOnTop(lowerId);
        QTRY_VERIFY(stackingOrder().indexOf(lowerId) > stackingOrder().indexOf(upperId));
    }
};

QTEST_MAIN(TestBaseWindowsX11)
#include "tst_basewindows_x11.moc"
