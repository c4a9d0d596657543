// Needs a real X server; CTest runs it on a bare one and under the window managers of Debian's
// desktops (xfwm4, openbox). Another program's windows stand beside the panel, as on a teacher's
// PC: an editor being typed into and a full-screen slide show. The panel, its strip, its edge
// handle and the badge button stay out of the editor's way (it keeps every key while the panel
// comes and goes), stay reachable over the slide show, and cannot be closed away.
#include "panelrig.h"

#include "../courseware/boardfixture.h"
#include "activities/timerwindow.h"
#include "courseware/displaywindow.h"
#include "courseware/orvixplayer.h"
#include "shell/classouttipdialog.h"
#include "foreignwindow.h"
#include "foundation/ambientwindow.h"
#include "foundation/askedwindow.h"
#include "foundation/basewindow.h"
#include "foundation/floatactionbutton.h"
#include "foundation/screenplacement.h"
#include "platform/windowcontrol.h"
#include "roster/celebrationwidget.h"
#include "screenshots.h"
#include "shell/loginwindow.h"
#include "shell/tfloatwindow.h"
#include "shell/tmainwindow.h"
#include "shell/tstatuswindow.h"
#include "shell/updatetipwindow.h"
#include "testwaits.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

namespace {

const char kStationAddr[] = "00:11:22:33:44:69";
constexpr int kKeys = 30;

} // namespace

class TestDesktopX11 : public QObject, public PanelRig
{
    Q_OBJECT

    QString mWindowManager;

    // Types kKeys keys, one every few milliseconds, while `during` runs; true once the editor has
    // them all. The count it has is logged either way.
    bool typeWhile(ForeignWindow &editor, const std::function<void()> &during)
    {
        const int before = editor.keysTyped();
        int typed = 0;
        QTimer typist;
        typist.setInterval(20);
        connect(&typist, &QTimer::timeout, this, [&] {
            editor.typeKey();
            if (++typed == kKeys)
                typist.stop();
        });
        typist.start();
        during();
        if (!QTest::qWaitFor([&] { return typed == kKeys; }, kSignalWaitMs))
            return false;
        // The keys are in the X server's queue by now: the editor has them at once or never.
        const bool all = QTest::qWaitFor([&] { return editor.keysTyped() - before == kKeys; }, 2000);
        const int kept = editor.keysTyped() - before;
        qInfo().noquote() << QStringLiteral("keys kept by the editor under %1: %2 of %3")
                                 .arg(mWindowManager.isEmpty() ? QStringLiteral("no window manager")
                                                               : mWindowManager)
                                 .arg(kept)
                                 .arg(kKeys);
        return all;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mTest = std::make_unique<LoginTest>();
        startStation(kStationAddr);
        setStationAddress(QString());
        Screenshots::useRunScreen(mTest->env.dataFile(QStringLiteral("settings.ini")));
        ScreenPlacement::instance()->install();
        TMainWindow::setHideDelay(std::chrono::hours(1));
        ForeignWindow probe(ForeignWindow::Editor);
        QVERIFY2(probe.isValid(), "a second connection to the X server");
        mWindowManager = probe.windowManager();
        if (!qEnvironmentVariableIsEmpty("ANSWER_WM")) {
            QVERIFY2(!mWindowManager.isEmpty(), "the window manager runs");
            // A window manager names itself before it manages windows (KWin takes a moment more):
            // the tests begin once it maps a window and gives it the keyboard.
            QElapsedTimer ready;
            ready.start();
            QTRY_VERIFY2(probe.isViewable(), "the window manager maps windows");
            probe.activate();
            QTRY_VERIFY2(probe.hasFocus(), "the window manager focuses windows");
            qInfo().noquote() << QStringLiteral("window manager ready after %1 ms").arg(ready.elapsed());
        }
        qInfo().noquote() << "window manager:"
                          << (mWindowManager.isEmpty() ? QStringLiteral("none") : mWindowManager);
    }
    void cleanupTestCase() { endSession(); }

    // The teacher types in another program while the panel greets, folds by itself, comes back
    // and folds again, and while the badge button shows: every key reaches the editor.
    void keysStayWithAnotherProgram()
    {
        ForeignWindow editor(ForeignWindow::Editor);
        QTRY_VERIFY(editor.isViewable());
        editor.activate();
        QTRY_VERIFY(editor.hasFocus());

        TMainWindow panel(FeatureServices::ofProgram());
        TFloatWindow *handle = panel.floatWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, kWindowWaitMs));
        QVERIFY2(typeWhile(editor, [] {}), "the editor keeps the keys after start-up");
        QVERIFY(editor.hasFocus());

        QVERIFY2(typeWhile(editor,
                           [&] {
                               panel.onHide();
                               QTRY_VERIFY(handle->isVisible() && !panel.isVisible());
                               QVERIFY(QTest::qWaitForWindowExposed(handle, kWindowWaitMs));
                           }),
                 "the editor keeps the keys while the panel folds");
        QVERIFY(editor.hasFocus());

        QVERIFY2(typeWhile(editor,
                           [&] {
                               panel.onShow();
                               QVERIFY(QTest::qWaitForWindowExposed(&panel, kWindowWaitMs));
                               panel.onHide();
                               QTRY_VERIFY(handle->isVisible() && !panel.isVisible());
                           }),
                 "the editor keeps the keys while the panel comes and goes");

        FloatActionButton *badge = panel.badgeFloatButton();
        QVERIFY2(typeWhile(editor,
                           [&] {
                               badge->show();
                               QVERIFY(QTest::qWaitForWindowExposed(badge, kWindowWaitMs));
                           }),
                 "the editor keeps the keys while the badge button shows");
        QVERIFY(editor.hasFocus());
        badge->hide();
    }

    // Windows that come by themselves (the update offer at start-up, the class-over tip) come
    // while the teacher types in another program: every key stays there, none accepts anything.
    void windowsThatComeByThemselvesTakeNoKey_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("update offer") << QStringLiteral("update offer");
        QTest::newRow("class-over tip") << QStringLiteral("class-over tip");
    }
    void windowsThatComeByThemselvesTakeNoKey()
    {
        QFETCH(QString, window);
        ForeignWindow editor(ForeignWindow::Editor);
        QTRY_VERIFY(editor.isViewable());
        editor.activate();
        QTRY_VERIFY(editor.hasFocus());
        QPointer<QWidget> shown;
        int accepted = 0;
        QVERIFY2(typeWhile(editor,
                           [&] {
                               if (window == QLatin1String("update offer")) {
                                   auto *offer = new UpdateTipWindow(QStringLiteral("6.2.0"), QStringLiteral("修复若干问题"));
                                   connect(offer, &UpdateTipWindow::confirm, this, [&] { ++accepted; });
                                   shown = offer;
                               } else {
                                   auto *tip = new ClassOutTipDialog(*settings());
                                   connect(tip, &ClassOutTipDialog::resume, this, [&] { ++accepted; });
                                   connect(tip, &ClassOutTipDialog::stop, this, [&] { ++accepted; });
                                   shown = tip;
                               }
                               shown->show();
                               QVERIFY(QTest::qWaitForWindowExposed(shown, kWindowWaitMs));
                           }),
                 qPrintable(QStringLiteral("the editor keeps the keys while the %1 appears").arg(window)));
        QVERIFY(editor.hasFocus());
        QCOMPARE(accepted, 0);
        QVERIFY(shown);
        delete shown;
    }

    // The teacher taps the strip's "未登录" while typing in another program: the login window that
    // opens has the keyboard (the account goes into it, not into the other program), also under
    // KWin, which keeps new windows of a program that is not in front from the keyboard.
    void askedWindowGetsTheKeyboard()
    {
        ForeignWindow editor(ForeignWindow::Editor);
        QTRY_VERIFY(editor.isViewable());
        editor.activate();
        QTRY_VERIFY(editor.hasFocus());
        TMainWindow panel(FeatureServices::ofProgram());
        const QPointer<TStatusWindow> strip = panel.statusWindow();
        QVERIFY(QTest::qWaitForWindowExposed(strip, kWindowWaitMs));
        QTRY_VERIFY(QGuiApplication::primaryScreen()->geometry().contains(strip->geometry()));
        QWidget *name = strip->findChild<QWidget *>(QStringLiteral("name"));
        QVERIFY(name);
        // The teacher taps "未登录" and types the account.
        editor.click(name->mapToGlobal(name->rect().center()));
        LoginWindow *login = nullptr;
        QTRY_VERIFY((login = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *window = qobject_cast<LoginWindow *>(w); window && window->isVisible())
                    return window;
            return static_cast<LoginWindow *>(nullptr);
        }()));
        QVERIFY(QTest::qWaitForWindowExposed(login, kWindowWaitMs));
        QTRY_VERIFY2(login->isActiveWindow(), "the window the teacher opened is active");
        // In the middle of the usable area, not where the window manager puts a window without a place.
        const QRect area = ScreenPlacement::usableArea();
        const QPoint middle = editor.rootGeometry(login->winId()).center();
        QVERIFY2(qAbs(middle.x() - area.center().x()) <= 2 && qAbs(middle.y() - area.center().y()) <= 2,
                 qPrintable(QStringLiteral("the login window's middle at %1,%2").arg(middle.x()).arg(middle.y())));
        auto *account = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY2(account, "a text field has the focus");
        const QString before = account->text();
        const int editorBefore = editor.keysTyped();
        for (int i = 0; i < 13; ++i)
            editor.typeKey();
        QTRY_COMPARE(account->text().size() - before.size(), 13);
        qInfo().noquote() << QStringLiteral("keys reaching the login window under %1: %2 of 13, the other program %3")
                                 .arg(mWindowManager.isEmpty() ? QStringLiteral("no window manager") : mWindowManager)
                                 .arg(account->text().size() - before.size())
                                 .arg(editor.keysTyped() - editorBefore);
        QCOMPARE(editor.keysTyped(), editorBefore);
        login->close();
    }

    // A feature window (a frameless tool window, as the quick question's start window) is a normal
    // window for the window manager: KWin keeps it visible while another program is active.
    void featureWindowStaysVisibleWhileAnotherProgramIsActive()
    {
        QWidget feature(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        feature.setGeometry(200, 200, 300, 200);
        TMainWindow panel(FeatureServices::ofProgram());
        AskedWindow::show(&feature);
        QVERIFY(QTest::qWaitForWindowExposed(&feature, kWindowWaitMs));
        ForeignWindow editor(ForeignWindow::Editor, QRect(600, 600, 300, 200));
        QTRY_VERIFY(editor.isViewable());
        editor.activate();
        QTRY_VERIFY(editor.hasFocus());
        // Long enough for a window manager to hide it (KWin does at once when the program loses
        // the focus): the editor is typed into meanwhile.
        QVERIFY(typeWhile(editor, [] {}));
        QVERIFY2(editor.stackPosition(feature.winId()) >= 0, "the feature window still on the screen");
        qInfo().noquote() << QStringLiteral("a feature window while another program is active under %1: visible")
                                 .arg(mWindowManager.isEmpty() ? QStringLiteral("no window manager") : mWindowManager);
    }

    // The teacher switches workspace while a feature window is open, then uses its tile again: the
    // window comes to the teacher's workspace.
    void featureWindowFollowsToTheWorkspace()
    {
        const auto xdotool = [](const QStringList &args) {
            QProcess run;
            run.start(QStringLiteral("xdotool"), args);
            run.waitForFinished(10000);
            return QString::fromLatin1(run.readAllStandardOutput()).trimmed();
        };
        if (mWindowManager.isEmpty() || xdotool({QStringLiteral("get_num_desktops")}).toInt() < 2)
            QSKIP("no workspaces");
        xdotool({QStringLiteral("set_desktop"), QStringLiteral("0")});
        QTRY_COMPARE(xdotool({QStringLiteral("get_desktop")}), QStringLiteral("0"));
        QWidget feature(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        feature.setGeometry(200, 200, 300, 200);
        TMainWindow panel(FeatureServices::ofProgram());
        AskedWindow::show(&feature);
        QVERIFY(QTest::qWaitForWindowExposed(&feature, kWindowWaitMs));
        const QString id = QString::number(feature.winId());
        QTRY_COMPARE(xdotool({QStringLiteral("get_desktop_for_window"), id}), QStringLiteral("0"));

        xdotool({QStringLiteral("set_desktop"), QStringLiteral("1")});
        QTRY_COMPARE(xdotool({QStringLiteral("get_desktop")}), QStringLiteral("1"));
        AskedWindow::show(&feature);
        QTRY_COMPARE(xdotool({QStringLiteral("get_desktop_for_window"), id}), QStringLiteral("1"));
        QTRY_COMPARE(xdotool({QStringLiteral("get_desktop")}), QStringLiteral("1"));
        xdotool({QStringLiteral("set_desktop"), QStringLiteral("0")});
    }

    // A slide show fills the screen and has the keyboard: the folded panel's handle stays above
    // it, comes back above it after the slide show is brought in front again, and a tap on it
    // brings the panel out above the slides.
    void handleOverAFullScreenSlideShow()
    {
        ForeignWindow slides(ForeignWindow::FullScreen);
        QTRY_VERIFY(slides.isViewable());
        slides.activate();
        QTRY_VERIFY(slides.hasFocus());

        TMainWindow panel(FeatureServices::ofProgram());
        TFloatWindow *handle = panel.floatWindow();
        panel.onHide();
        QTRY_VERIFY(handle->isVisible() && !panel.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(handle, kWindowWaitMs));
        const auto handleOnTop = [&] {
            return slides.stackPosition(handle->winId()) > slides.stackPosition(slides.id());
        };
        QTRY_VERIFY2(handleOnTop(), "the handle above the slide show");
        QVERIFY(slides.hasFocus());

        // The teacher clicks into the slides: they come in front again, and the handle over them.
        slides.activate();
        QTRY_VERIFY2(handleOnTop(), "the handle back above the slide show");
        qInfo().noquote() << QStringLiteral("handle over a full-screen window under %1: visible")
                                 .arg(mWindowManager.isEmpty() ? QStringLiteral("no window manager")
                                                               : mWindowManager);

        // A tap where the handle shows, as the X server delivers it to the window on top there.
        slides.click(slides.rootGeometry(handle->winId()).center());
        QTRY_VERIFY(panel.isVisible());
        QTRY_VERIFY2(slides.stackPosition(panel.winId()) > slides.stackPosition(slides.id()),
                     "the panel above the slide show");
        QTRY_VERIFY2(slides.stackPosition(panel.statusWindow()->winId()) > slides.stackPosition(slides.id()),
                     "the strip above the slide show");
        QTRY_COMPARE(slides.rootGeometry(panel.winId()).right(),
                     QGuiApplication::primaryScreen()->geometry().right());
        QVERIFY(!Screenshots::shootScreen(QStringLiteral("panel-over-slides-%1")
                                              .arg(qEnvironmentVariable("ANSWER_WM", QStringLiteral("bare"))),
                                          400)
                     .isNull());
    }

    // The class board plays its pictures between lessons, one after another, with nobody logged
    // in: the strip ("未登录", the way to the login) and the panel stay above it all the while, so
    // a tap on them reaches them and not the board. The stacking is sampled while the pictures
    // change.
    void ambientWindowsStayAboveTheChangingBoard()
    {
        using namespace BoardFixture;
        QVERIFY(writeCards({card(QStringLiteral("王丽老师"), QStringLiteral("one.png")),
                            card(QStringLiteral("李强老师"), QStringLiteral("two.png"))}));
        TMainWindow panel(FeatureServices::ofProgram());
        panel.onShow();
        const QPointer<TStatusWindow> strip = panel.statusWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, kWindowWaitMs));
        QVERIFY(QTest::qWaitForWindowExposed(strip, kWindowWaitMs));

        QPointer<DisplayWindow> board = new DisplayWindow;
        const auto closeBoard = qScopeGuard([board] { delete board.data(); });
        board->player()->setSecondLength(40);
        QCOMPARE(board->startDisplay(), 2);
        QVERIFY(QTest::qWaitForWindowExposed(board, kWindowWaitMs));
        ForeignWindow probe(ForeignWindow::Editor, QRect(0, 0, 10, 10));
        const auto above = [&](QWidget *ambient) {
            return probe.stackPosition(ambient->winId()) > probe.stackPosition(board->winId());
        };
        QTRY_VERIFY2(above(strip) && above(&panel), "the strip and panel above the board once it shows");

        constexpr int kSamples = 80;
        int under = 0;
        int changes = 0;
        int lastIndex = board->currentIndex();
        for (int i = 0; i < kSamples; ++i) {
            QTest::qWait(15);
            if (board->currentIndex() != lastIndex) {
                lastIndex = board->currentIndex();
                ++changes;
            }
            if (!above(strip) || !above(&panel))
                ++under;
        }
        qInfo().noquote() << QStringLiteral("strip or panel under the board under %1: %2 of %3 samples, %4 pictures")
                                 .arg(mWindowManager.isEmpty() ? QStringLiteral("no window manager")
                                                               : mWindowManager)
                                 .arg(under)
                                 .arg(kSamples)
                                 .arg(changes);
        QVERIFY2(changes >= 5, "the board changed pictures while sampled");
        QCOMPARE(under, 0);
    }

    // A desktop panel holds the top of the screen: a window maximised by a double tap fills the
    // area the window manager leaves free, from the panel's bottom down, not from the screen's top.
    void maximisesWithinTheWorkArea()
    {
        ForeignWindow desktopPanel(ForeignWindow::TopPanel, QRect(0, 0, 1920, 40));
        QTRY_VERIFY(desktopPanel.isViewable());
        QScreen *screen = QGuiApplication::primaryScreen();
        if (mWindowManager.isEmpty())
            QCOMPARE(screen->availableGeometry(), screen->geometry());
        else
            QTRY_COMPARE(screen->availableGeometry().top(), 40);
        ScreenPlacement::instance()->refresh();
        const QRect area = screen->availableGeometry();

        BaseWindow window;
        window.setBaseGeometry(300, 300, 400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, kWindowWaitMs));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(window.isMaximum());
        QTRY_COMPARE(window.geometry(), BaseWindow::maximizedGeometry(QSize(400, 300), area));
        QVERIFY2(area.contains(window.frameGeometry()), "within the work area");
    }

    // The program's own question opens over the strip (the logout question at the teacher's
    // name): the strip goes under it and stays there when it is placed again, so a tap on 是
    // answers the question; another program's window brought over both has the strip above it again.
    void ownWindowsStayAboveAmbientOnes()
    {
        // Reads the stacking order; under everything the program opens.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        ForeignWindow probe(ForeignWindow::Editor, QRect(screen.bottomLeft() - QPoint(0, 10), QSize(10, 10)));
        QTRY_VERIFY(probe.isViewable());
        TMainWindow panel(FeatureServices::ofProgram());
        const QPointer<TStatusWindow> strip = panel.statusWindow();
        QVERIFY(QTest::qWaitForWindowExposed(strip, kWindowWaitMs));
        // Once the panel has slid in.
        QTRY_VERIFY(QGuiApplication::primaryScreen()->geometry().contains(strip->geometry()));
        QMessageBox question(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("确定退出登录？"),
                             QMessageBox::Yes | QMessageBox::No, strip);
        question.setWindowModality(Qt::ApplicationModal);
        question.show();
        QVERIFY(QTest::qWaitForWindowExposed(&question, kWindowWaitMs));
        // Where the window manager put it.
        QTRY_COMPARE(probe.rootGeometry(question.winId()).topLeft(), question.geometry().topLeft());
        // The strip under the question's 是, as the question opens at the teacher's name on it.
        QPushButton *yes = static_cast<QPushButton *>(question.button(QMessageBox::Yes));
        const auto yesOnScreen = [&] { return yes->mapToGlobal(yes->rect().center()); };
        strip->move(yesOnScreen() - QPoint(strip->width() / 2, strip->height() / 2));
        QTRY_VERIFY(probe.rootGeometry(strip->winId()).contains(yesOnScreen()));

        // Over the strip, or the strip leaves out where the window is.
        const auto overStrip = [&](const QWidget &own) {
            return probe.stackPosition(own.winId()) > probe.stackPosition(strip->winId()) ||
                   !probe.showsIn(strip->winId(), probe.rootGeometry(own.winId()));
        };
        const auto questionOverStrip = [&] { return overStrip(question); };
        AmbientWindow::placeAll();
        QTRY_VERIFY2(questionOverStrip(), "the question over the strip");
        AmbientWindow::placeAll();
        QVERIFY2(questionOverStrip(), "the question over the strip once the strip is placed again");
        QVERIFY2(probe.rootGeometry(strip->winId()).contains(yesOnScreen()), "是 where the strip is");
        probe.click(yesOnScreen());
        QTRY_VERIFY2(!question.isVisible(), "a tap on 是 reaches the question");
        QCOMPARE(question.result(), int(QMessageBox::Yes));
        qInfo().noquote() << QStringLiteral("the logout question's 是 under %1: reachable")
                                 .arg(mWindowManager.isEmpty() ? QStringLiteral("no window manager")
                                                               : mWindowManager);

        // Another program comes over a window of the program's and the strip: the strip goes over it.
        QWidget feature;
        feature.setGeometry(strip->geometry().adjusted(0, 0, 0, 100));
        feature.show();
        QVERIFY(QTest::qWaitForWindowExposed(&feature, kWindowWaitMs));
        AmbientWindow::placeAll();
        QTRY_VERIFY(overStrip(feature));
        ForeignWindow editor(ForeignWindow::Editor, strip->geometry().adjusted(-20, -20, 20, 200));
        QTRY_VERIFY(editor.isViewable());
        editor.activate();
        QTRY_VERIFY(editor.stackPosition(editor.id()) > editor.stackPosition(feature.winId()));
        AmbientWindow::placeAll();
        QTRY_VERIFY2(editor.stackPosition(strip->winId()) > editor.stackPosition(editor.id()) &&
                         editor.showsIn(strip->winId(), editor.rootGeometry(editor.id())),
                     "the strip over another program's window");
    }

    // A desktop panel holds the top of the screen (its tray, clock and log-out menu): the strip,
    // the panel and the handle stay within the work area the window manager leaves, the handle
    // dropped at the very top included.
    void ambientWindowsWithinTheWorkArea()
    {
        ForeignWindow desktopPanel(ForeignWindow::TopPanel, QRect(0, 0, QGuiApplication::primaryScreen()->geometry().width(), 40));
        QTRY_VERIFY(desktopPanel.isViewable());
        QScreen *screen = QGuiApplication::primaryScreen();
        if (mWindowManager.isEmpty())
            QSKIP("no window manager: no work area");
        QTRY_VERIFY(screen->availableGeometry().top() >= 40);
        ScreenPlacement::instance()->refresh();
        const QRect area = screen->availableGeometry();
        settings()->setFloatPosY(0);
        TMainWindow panel(FeatureServices::ofProgram());
        const QPointer<TStatusWindow> strip = panel.statusWindow();
        QVERIFY(QTest::qWaitForWindowExposed(strip, kWindowWaitMs));
        QTRY_VERIFY(area.contains(panel.geometry()));
        QTRY_VERIFY2(area.contains(desktopPanel.rootGeometry(strip->winId())), "the strip within the work area");
        qInfo().noquote() << QStringLiteral("the strip under a %1 px top panel under %2: at y=%3")
                                 .arg(area.top())
                                 .arg(mWindowManager)
                                 .arg(desktopPanel.rootGeometry(strip->winId()).top());
        panel.onHide();
        QTRY_VERIFY(panel.floatWindow()->isVisible());
        QTRY_VERIFY2(area.contains(desktopPanel.rootGeometry(panel.floatWindow()->winId())),
                     "the handle within the work area");
        settings()->setFloatPosY(-1);
    }

    // Without a compositing manager the see-through corners of the panel, the strip and the handle
    // are cut away rather than shown black.
    void ambientWindowsShapedWithoutCompositor()
    {
        if (WindowControl::compositorRunning())
            QSKIP("a compositing manager draws the see-through parts");
        TMainWindow panel(FeatureServices::ofProgram());
        const QPointer<TStatusWindow> strip = panel.statusWindow();
        QVERIFY(QTest::qWaitForWindowExposed(strip, kWindowWaitMs));
        QVERIFY(QTest::qWaitForWindowExposed(&panel, kWindowWaitMs));
        for (QWidget *window : {static_cast<QWidget *>(&panel), static_cast<QWidget *>(strip.data())}) {
            QTRY_VERIFY2(!window->mask().isEmpty(), window->metaObject()->className());
            QVERIFY2(!window->mask().contains(QPoint(0, 0)), "a rounded corner is cut away");
            QVERIFY(window->mask().contains(window->rect().center()));
        }
        panel.onHide();
        TFloatWindow *handle = panel.floatWindow();
        QTRY_VERIFY(handle->isVisible());
        QTRY_VERIFY2(!handle->mask().isEmpty() && handle->mask() != QRegion(handle->rect()),
                     "the handle is cut to its tab");
        QVERIFY(!Screenshots::shootScreen(QStringLiteral("ambient-without-compositor"), 400).isNull());
    }

    // The other see-through windows without a compositor: a box with a drop shadow, the
    // class-over tip and the celebration's confetti are cut to what they paint (the celebration
    // anew with its steps), so no black shows round them.
    void translucentWindowsShapedWithoutCompositor()
    {
        if (WindowControl::compositorRunning())
            QSKIP("a compositing manager draws the see-through parts");
        TimerWindow box;
        ClassOutTipDialog tip(FeatureServices::ofProgram().settings);
        tip.move(700, 100);
        box.move(100, 100);
        for (QWidget *window : {static_cast<QWidget *>(&box), static_cast<QWidget *>(&tip)}) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        }
        QVERIFY(!Screenshots::shootScreen(QStringLiteral("translucent-without-compositor"), 400).isNull());
        QVERIFY(!box.mask().isEmpty());
        QVERIFY2(!box.mask().contains(QPoint(1, 1)), "the shadow's corner is cut away");
        QVERIFY(box.mask().contains(box.rect().center()));
        // The tip's picture is opaque to its edges: it is kept whole.
        QVERIFY(tip.mask().contains(QPoint(1, 1)) && tip.mask().contains(tip.rect().center()));

        CelebrationWidget celebration;
        celebration.setGeometry(QRect(QPoint(0, 0), QSize(800, 600)));
        celebration.show();
        QVERIFY(QTest::qWaitForWindowExposed(&celebration, kWindowWaitMs));
        celebration.start();
        QSignalSpy steps(&celebration, &CelebrationWidget::frameChanged);
        QTRY_VERIFY(steps.count() >= 10);
        const QRegion early = celebration.mask();
        QVERIFY2(!early.isEmpty() && early != QRegion(celebration.rect()), "cut to the pieces");
        QVERIFY2(!early.contains(QPoint(5, 595)), "no black in a corner the pieces have not reached");
        QTRY_VERIFY(steps.count() >= 40);
        QVERIFY2(celebration.mask() != early, "cut anew as the pieces move");
        QVERIFY(!Screenshots::shootScreen(QStringLiteral("celebration-without-compositor"), 400).isNull());
        celebration.stop();
    }

    // A close request through the window manager (Alt+F4, a window list's close) leaves each
    // ambient window where it was.
    void ambientWindowsCannotBeClosedAway()
    {
        TMainWindow panel(FeatureServices::ofProgram());
        TFloatWindow *handle = panel.floatWindow();
        const QPointer<TStatusWindow> strip = panel.statusWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, kWindowWaitMs));
        QVERIFY(QTest::qWaitForWindowExposed(strip, kWindowWaitMs));
        FloatActionButton *badge = panel.badgeFloatButton();
        badge->show();
        QVERIFY(QTest::qWaitForWindowExposed(badge, kWindowWaitMs));

        // A window of the program's own that does close, asked last: once it has gone, the
        // requests before it have been answered.
        QWidget witness;
        witness.resize(200, 100);
        witness.show();
        QVERIFY(QTest::qWaitForWindowExposed(&witness, kWindowWaitMs));
        for (QWidget *w : {static_cast<QWidget *>(&panel), static_cast<QWidget *>(strip.data()),
                           static_cast<QWidget *>(badge)})
            WindowControl::closeWindow(quint32(w->winId()));
        WindowControl::closeWindow(quint32(witness.winId()));
        QTRY_VERIFY(!witness.isVisible());
        QVERIFY2(panel.isVisible(), "the panel");
        QVERIFY2(strip && strip->isVisible(), "the strip");
        QVERIFY2(badge->isVisible(), "the badge button");
        badge->hide();

        panel.onHide();
        QTRY_VERIFY(handle->isVisible() && !panel.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(handle, kWindowWaitMs));
        witness.show();
        QVERIFY(QTest::qWaitForWindowExposed(&witness, kWindowWaitMs));
        WindowControl::closeWindow(quint32(handle->winId()));
        WindowControl::closeWindow(quint32(witness.winId()));
        QTRY_VERIFY(!witness.isVisible());
        QVERIFY2(handle->isVisible(), "the handle");
    }
};

QTEST_MAIN(TestDesktopX11)
#include "tst_desktop_x11.moc"
