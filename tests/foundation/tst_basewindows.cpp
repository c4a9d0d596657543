#include "foundation/basewindow.h"
#include "foundation/clock.h"
#include "foundation/maskwidget.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/shadowwindow.h"
#include "mouseinput.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using Times = QVector<int>;

namespace {

qint64 g_now = 0;

QRect screenArea()
{
    return QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->availableGeometry().size());
}

bool sameImage(const QIcon &icon, const QString &path)
{
    const QImage expected(path);
    return !expected.isNull() &&
           icon.pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32) ==
               expected.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestBaseWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        setScaleRates(96, 1920);
        Clock::setSource([] { return g_now; });
    }
    void cleanupTestCase() { Clock::setSource({}); }

    void maximizedGeometry_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("landscape into a wide screen")
            << QSize(400, 300) << QRect(0, 0, 1920, 1040) << QRect(267, 0, 1386, 1040);
        QTest::newRow("banner: width limits")
            << QSize(1000, 100) << QRect(0, 0, 1920, 1040) << QRect(0, 424, 1920, 192);
        QTest::newRow("same ratio") << QSize(960, 520) << QRect(0, 0, 1920, 1040) << QRect(0, 0, 1920, 1040);
        QTest::newRow("area with an origin")
            << QSize(400, 300) << QRect(100, 50, 1000, 600) << QRect(200, 50, 800, 600);
    }
    void maximizedGeometry()
    {
        QFETCH(QSize, window);
        QFETCH(QRect, area);
        QFETCH(QRect, expected);
        QCOMPARE(BaseWindow::maximizedGeometry(window, area), expected);
    }

    void maximiseAndRestore()
    {
        BaseWindow w;
        w.setBaseGeometry(30, 40, 400, 300);
        w.show();
        w.maximizeAnimation(QRect(0, 0, 1920, 1040));
        QVERIFY(w.isMaximum());
        QVERIFY(w.isAnimating());
        QTRY_VERIFY(!w.isAnimating());
        QCOMPARE(w.geometry(), QRect(267, 0, 1386, 1040));
        QCOMPARE(w.normalRect(), QRect(30, 40, 400, 300));
        w.restoreAnimation();
        QVERIFY(!w.isMaximum());
        QTRY_VERIFY(!w.isAnimating());
        QCOMPARE(w.geometry(), QRect(30, 40, 400, 300));
    }

    // Release times in ms after construction.
    void doubleRelease_data()
    {
        QTest::addColumn<Times>("releases");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("first release 800 ms after construction") << Times{800} << true;
        QTest::newRow("first release 801 ms after construction") << Times{801} << false;
        QTest::newRow("800 ms apart") << Times{5000, 5800} << true;
        QTest::newRow("801 ms apart") << Times{5000, 5801} << false;
        QTest::newRow("slow taps") << Times{2000, 4000, 6000} << false;
    }
    void doubleRelease()
    {
        QFETCH(Times, releases);
        QFETCH(bool, maximised);
        g_now = 100000;
        BaseWindow w;
        w.setBaseGeometry(0, 0, 200, 100);
        w.show();
        for (int i = 0; i < releases.size(); ++i) {
            g_now = 100000 + releases[i];
            const int offset = releases[i] - (i > 0 ? releases[i - 1] : 0);
            QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("offset: %1").arg(offset)));
            MouseInput::release(&w, QPoint(10, 10), Qt::RightButton); // any button counts
        }
        QCOMPARE(w.isMaximum(), maximised);
        QCOMPARE(w.isAnimating(), maximised);
        QTRY_VERIFY(!w.isAnimating());
        QCOMPARE(w.geometry(), maximised ? BaseWindow::maximizedGeometry(QSize(200, 100), screenArea())
                                         : QRect(0, 0, 200, 100));
    }

    void requestsWhileAnimating()
    {
        g_now = 0;
        BaseWindow w;
        w.setBaseGeometry(10, 10, 200, 100);
        w.show();
        const QRect big = BaseWindow::maximizedGeometry(QSize(200, 100), screenArea());

        // Double release: maximise. Another double release and direct calls during the
        // animation change nothing.
        MouseInput::release(&w, QPoint(5, 5));
        QVERIFY(w.isMaximum() && w.isAnimating());
        g_now += 100;
        MouseInput::release(&w, QPoint(5, 5));
        w.restoreAnimation();
        w.maximizeAnimation(QRect(0, 0, 50, 50));
        QVERIFY(w.isMaximum());
        QTRY_VERIFY(!w.isAnimating());
        QCOMPARE(w.geometry(), big);

        // Double release: restore. During the restore the window is no longer maximised but
        // still animating, so a double release starts nothing either.
        g_now += 5000;
        MouseInput::release(&w, QPoint(5, 5));
        g_now += 100;
        MouseInput::release(&w, QPoint(5, 5));
        QVERIFY(!w.isMaximum() && w.isAnimating());
        g_now += 100;
        MouseInput::release(&w, QPoint(5, 5));
        QVERIFY(!w.isMaximum());
        QTRY_VERIFY(!w.isAnimating());
        QCOMPARE(w.geometry(), QRect(10, 10, 200, 100));
    }

    void fades()
    {
        BaseWindow w;
        w.setBaseGeometry(0, 0, 100, 100);
        w.showAnimation();
        QVERIFY(w.isVisible());
        QTRY_COMPARE(w.windowOpacity(), 1.0);
        w.closeAnimation();
        QVERIFY(w.isVisible());
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(w.windowOpacity(), 0.0);
    }

    void shadowWindow()
    {
        ShadowWindow w;
        QVERIFY(w.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        w.resize(100, 50);
        w.show();
        QCOMPARE(w.panel()->geometry(), QRect(10, 10, 80, 30));
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(w.panel()->graphicsEffect());
        QVERIFY(shadow);
        QCOMPARE(shadow->color(), QColor(0, 0, 0, 128));

        auto *content = new QLabel(QStringLiteral("x"));
        w.setContentWidget(content);
        QCOMPARE(content->parentWidget(), w.panel());
        w.setContentWidget(nullptr);
    }

    void titleBarButtons()
    {
        RoundTitleBar bar;
        bar.resize(600, 60);
        bar.show();
        auto *help = bar.findChild<QToolButton *>(QStringLiteral("btnHelp"));
        auto *mini = bar.findChild<QToolButton *>(QStringLiteral("btnMini"));
        auto *maxi = bar.findChild<QToolButton *>(QStringLiteral("btnMaxi"));
        QVERIFY(help && mini && maxi);
        QToolButton *close = nullptr;
        for (QToolButton *b : bar.findChildren<QToolButton *>())
            if (b->objectName().isEmpty())
                close = b;
        QVERIFY(close);
        QVERIFY(help->isHidden() && mini->isHidden() && maxi->isHidden());
        QVERIFY(close->isVisible());
        QCOMPARE(maxi->iconSize(), QSize(22, 22));

        bar.setHelpButtonVisible(true);
        bar.setMiniButtonVisible(true);
        bar.setMaxiButtonVisible(true);
        QVERIFY(help->isVisible() && mini->isVisible() && maxi->isVisible());

        const QList<QPair<QToolButton *, void (RoundTitleBar::*)()>> wiring{
            {help, &RoundTitleBar::help_clicked},
            {mini, &RoundTitleBar::mini_clicked},
            {maxi, &RoundTitleBar::maximum_clicked},
            {close, &RoundTitleBar::close_clicked}};
        for (const auto &pair : wiring) {
            QSignalSpy spy(&bar, pair.second);
            pair.first->click();
            QCOMPARE(spy.count(), 1);
        }
        // The bar never changes its state by itself.
        QVERIFY(!bar.isMaximum());
        QVERIFY(sameImage(maxi->icon(), QStringLiteral(":/timages/ic_maximum.png")));
        bar.setMaximum(true);
        QVERIFY(bar.isMaximum());
        QVERIFY(sameImage(maxi->icon(), QStringLiteral(":/timages/ic_restore.png")));
        bar.setMaximum(false);
        QVERIFY(sameImage(maxi->icon(), QStringLiteral(":/timages/ic_maximum.png")));

        bar.setTitle(QStringLiteral("学生名单"));
        bar.setCenterText(QStringLiteral("三年二班 (40名学生)"));
        QVERIFY(bar.findChildren<QLabel *>().size() >= 2);
        bar.setTitleVisible(false);
        for (QLabel *label : bar.findChildren<QLabel *>())
            if (label->text() == QStringLiteral("学生名单"))
                QVERIFY(label->isHidden());
    }

    void titleBarDrag_data()
    {
        QTest::addColumn<bool>("draggable");
        QTest::addColumn<int>("pressButton"); // 0: no press
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<QPoint>("moveTo");
        QTest::addColumn<QPoint>("windowMoved");
        QTest::newRow("drag") << true << int(Qt::LeftButton) << QPoint(10, 10) << QPoint(30, 25)
                              << QPoint(20, 15);
        QTest::newRow("one pixel, no threshold")
            << true << int(Qt::LeftButton) << QPoint(10, 10) << QPoint(11, 10) << QPoint(1, 0);
        QTest::newRow("not draggable")
            << false << int(Qt::LeftButton) << QPoint(10, 10) << QPoint(30, 25) << QPoint(0, 0);
        QTest::newRow("no press: from (0, 0)") << true << 0 << QPoint() << QPoint(7, 3) << QPoint(7, 3);
        QTest::newRow("right press is not stored")
            << true << int(Qt::RightButton) << QPoint(10, 10) << QPoint(7, 3) << QPoint(7, 3);
    }
    void titleBarDrag()
    {
        QFETCH(bool, draggable);
        QFETCH(int, pressButton);
        QFETCH(QPoint, pressAt);
        QFETCH(QPoint, moveTo);
        QFETCH(QPoint, windowMoved);

        ShadowWindow window;
        window.setGeometry(100, 100, 420, 320);
        auto *bar = new RoundTitleBar(window.panel());
        bar->setObjectName(QStringLiteral("title_bar"));
        bar->setGeometry(0, 0, 400, 60);
        bar->setDraggable(draggable);
        window.show();
        const QPoint before = window.pos();
        if (pressButton)
            MouseInput::press(bar, pressAt, Qt::MouseButton(pressButton));
        MouseInput::move(bar, moveTo);
        QCOMPARE(window.pos() - before, windowMoved);
    }

    void maskRelease_data()
    {
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<bool>("closed");
        // The content is 200 by 100 at (100, 100).
        QTest::newRow("inside") << QPoint(200, 150) << false;
        QTest::newRow("top-left border pixel") << QPoint(100, 100) << false;
        QTest::newRow("bottom-right border pixel") << QPoint(299, 199) << false;
        QTest::newRow("one pixel left") << QPoint(99, 150) << true;
        QTest::newRow("one pixel right") << QPoint(300, 150) << true;
        QTest::newRow("one pixel below") << QPoint(150, 200) << true;
        QTest::newRow("corner of the window") << QPoint(0, 0) << true;
    }
    void maskRelease()
    {
        QFETCH(QPoint, releaseAt);
        QFETCH(bool, closed);
        QWidget window;
        window.resize(400, 300);
        window.show();
        auto *mask = new MaskWidget(&window);
        mask->content()->resize(200, 100);
        mask->setGeometry(0, 0, 400, 300);
        mask->showAnimation();
        QCOMPARE(mask->content()->geometry(), QRect(100, 100, 200, 100));
        MouseInput::release(mask, releaseAt);
        QCOMPARE(mask->isVisible(), !closed);
    }

    void maskOffsetAndFade()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        auto *mask = new MaskWidget(&window);
        mask->content()->resize(200, 100);
        mask->setGeometry(0, 0, 400, 300);
        QTest::ignoreMessage(QtInfoMsg, "resize mOffsetY: 0");
        mask->showAnimation();
        QVERIFY(mask->isVisible());
        QVERIFY(qobject_cast<QGraphicsOpacityEffect *>(mask->content()->graphicsEffect()));
        QTRY_VERIFY(!mask->content()->graphicsEffect());

        QTest::ignoreMessage(QtInfoMsg, "setOffset mOffsetY: 0");
        mask->setOffset(0, -50);
        QCOMPARE(mask->content()->pos(), QPoint(100, 100)); // not before the next resize
        QTest::ignoreMessage(QtInfoMsg, "resize mOffsetY: -50");
        mask->resize(400, 301);
        QCOMPARE(mask->content()->pos(), QPoint(100, 50));
        QTest::ignoreMessage(QtInfoMsg, "setOffset mOffsetY: -50");
        mask->setOffset(15, 0);
        QTest::ignoreMessage(QtInfoMsg, "resize mOffsetY: 0");
        mask->resize(401, 300);
        QCOMPARE(mask->content()->pos(), QPoint(115, 100));
    }
};

QTEST_MAIN(TestBaseWindows)
#include "tst_basewindows.moc"
