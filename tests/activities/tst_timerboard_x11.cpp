// Needs a real X server (run under xvfb-run): a countdown in its last seconds, the stopwatch past
// a hundred hours, and the screen board's tool bar with its width menu over a drawing, kept as
// build artefacts named after the screen width.
#include "activities/numberselector.h"
#include "activities/screenboard.h"
#include "activities/timerwindow.h"
#include "foundation/mymenu.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "mouseinput.h"
#include "screenshots.h"
#include "testenv.h"
#include "testwaits.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QtTest>

class TestTimerBoardX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    // Declared after mEnv and so destroyed before it: the desktop window goes while the test
    // environment still exists.
    std::unique_ptr<QWidget> mDesktop;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        // On another platform plugin the pictures would not come from an X server. A failure in
        // initTestCase() makes Qt Test skip the tests, so no misleading artefacts are written.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mEnv = std::make_unique<TestEnv>(0);
        // The order matters: the real screen size is stored in the settings file first, then the
        // scale rates are set up, and only then are windows made.
        Screenshots::writeScreenSize(mEnv->dataFile(QStringLiteral("settings.ini")));
        initScaleRates();
        Screenshots::styleLabels();
        // A bright desktop behind the windows, as a teacher's slides would be.
        mDesktop.reset(Screenshots::newDesktop());
        QVERIFY(QTest::qWaitForWindowExposed(mDesktop.get(), kWindowWaitMs));
    }

    void countdown()
    {
        QPointer<TimerWindow> w = new TimerWindow(nullptr);
        // One day in milliseconds, 86,400,000, which still fits an int. The window's own tick thus
        // cannot change the digits between the steps and the picture; the test calls onTimerOut()
        // itself.
        w->tickTimer()->setInterval(24 * 3600 * 1000);
        w->move(100, 100);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        w->findChild<QPushButton *>(QStringLiteral("btnAlarm"))->click();
        Screenshots::shootRect(w->geometry(), QStringLiteral("timer_countdown_idle"));
        // Checked before the start, while these buttons are in view; the pause and restart buttons
        // get their turn once the countdown runs.
        for (const char *name : {"btnTimer", "btnAlarm", "btnStart"})
            QVERIFY2(Screenshots::inkFits(w->findChild<QWidget *>(QLatin1String(name))), name);
        for (NumberSelector *s : w->findChildren<NumberSelector *>())
            QVERIFY(Screenshots::inkFits(s->findChild<QLabel *>(QStringLiteral("labelNumber"))));

        // The countdown opens at 05:00, so clearing the minutes' last digit and setting the
        // seconds' last digit to 7 is enough for 00:07. Three ticks then leave 00:04 in the
        // picture.
        w->findChild<NumberSelector *>(QStringLiteral("minuteSelector1"))->setValue(0);
        w->findChild<NumberSelector *>(QStringLiteral("secondSelector1"))->setValue(7);
        w->findChild<QPushButton *>(QStringLiteral("btnStart"))->click();
        for (int i = 0; i < 3; ++i)
            w->onTimerOut();
        Screenshots::shootRect(w->geometry(), QStringLiteral("timer_countdown_running"));
        for (const char *name : {"btnPause", "btnRestart"})
            QVERIFY2(Screenshots::inkFits(w->findChild<QWidget *>(QLatin1String(name))), name);
        w->close();
        QTRY_VERIFY(!w);
    }

    void stopwatch()
    {
        QPointer<TimerWindow> w = new TimerWindow(nullptr);
        w->tickTimer()->setInterval(24 * 3600 * 1000);
        w->move(100, 100);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        w->findChild<QPushButton *>(QStringLiteral("btnStart"))->click();
        // 3723 = 3600 + 2 * 60 + 3, so the first picture shows 01:02:03, with a different value in
        // each field.
        for (int i = 0; i < 3723; ++i)
            w->onTimerOut();
        Screenshots::shootRect(w->geometry(), QStringLiteral("timer_stopwatch"));
        // Continues from the 3723 ticks already made and adds 360,000, one hundred hours, which
        // gives 101:02:03. The wider hour field is what the second picture is for. The ticks are
        // plain calls, so this takes no real time.
        for (int i = 3723; i < 100 * 3600 + 3723; ++i)
            w->onTimerOut();
        Screenshots::shootRect(w->geometry(), QStringLiteral("timer_stopwatch_100h"));
        w->close();
        QTRY_VERIFY(!w);
    }

    void boardToolBar()
    {
        QPointer<ScreenBoard> board = new ScreenBoard(nullptr);
        board->show();
        QVERIFY(QTest::qWaitForWindowExposed(board, kWindowWaitMs));
        const int w = board->width();
        const int h = Settings::instance()->usableScreenHeight();
        // A few strokes around the tool bar, one running under it.
        for (int row = 0; row < 5; ++row) {
            // Five strokes 50 scaled pixels apart, from 300 to 100 above the bottom of the usable
            // screen.
            const int y = h - scaledInt(300) + row * scaledInt(50);
            MouseInput::press(board, QPoint(w / 4, y));
            // The offset runs through 0, 8, 16 and 24 and starts again, a sawtooth along the
            // middle half of the board. With w = 1920, x = 480 gives 16 % 4 = 0 and no offset, x =
            // 510 gives 8.
            for (int x = w / 4; x <= 3 * w / 4; x += 30)
                MouseInput::move(board, QPoint(x, y + ((x / 30) % 4) * 8));
            MouseInput::release(board, QPoint(3 * w / 4, y));
            // Called after the third stroke, so the last two are drawn with the new pen width and
            // the picture shows both.
            if (row == 2)
                board->onPenWidthMapped(15);
        }
        // The two parts of the tool bar as one rectangle, in the board's coordinates. It is used
        // as a screen area below, which is right as long as the board starts at the screen's top
        // left corner.
        const QRect bar = board->findChild<QWidget *>(QStringLiteral("container"))
                              ->geometry()
                              .united(board->findChild<QWidget *>(QStringLiteral("container2"))->geometry());
        Screenshots::shootRect(QRect(0, 0, w, board->height()), QStringLiteral("board_drawing"));
        board->findChild<QWidget *>(QStringLiteral("btnPenWidth"))->setFocus();
        // The menu is looked up right after this call, so the call must return with the menu open
        // and must not wait for a choice.
        board->onPenWidthClicked();
        QPointer<MyMenu> menu = board->findChild<MyMenu *>();
        QVERIFY(menu);
        QVERIFY(QTest::qWaitForWindowExposed(menu, kWindowWaitMs));
        // Covers the bar and the menu, wherever the menu opens, with a margin so that the desktop
        // and strokes around them are seen.
        const QRect around = bar.united(menu->geometry())
                                 .adjusted(-scaledInt(200), -scaledInt(40), scaledInt(200), scaledInt(40));
        Screenshots::shootRect(around, QStringLiteral("board_toolbar"));
        // Xvfb has no compositor, so the translucent board shows black there: compose what a
        // teacher's screen shows, the board and its menu over the desktop.
        QImage composed = mDesktop->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            // The inner block ends the painter before the image is copied and saved. The board is
            // drawn first and the menu over it, as they are stacked on the screen.
            QPainter painter(&composed);
            painter.drawPixmap(board->pos(), board->grab());
            painter.drawPixmap(menu->pos(), menu->grab());
        }
        composed.copy(around).save(Screenshots::artefactPath(QStringLiteral("board_toolbar_composed")));
        menu->close();
        QTRY_VERIFY(!menu);

        // Switching to the mouse hides the board but must not delete it, since it is used again
        // below. The picture of the same place then shows what is left on the screen.
        board->onMouseClicked();
        QTRY_VERIFY_WITH_TIMEOUT(!board->isVisible(), 5000);
        Screenshots::shootRect(bar.adjusted(-scaledInt(200), -scaledInt(40), scaledInt(200), scaledInt(40)),
                               QStringLiteral("board_mouse_mode"));
        // Goes back to the pen first, so that close() acts on a board in use; the retry then waits
        // for its deletion.
        board->onPenClicked();
        board->close();
        QTRY_VERIFY(!board);
    }
};

QTEST_MAIN(TestTimerBoardX11)
#include "tst_timerboard_x11.moc"
