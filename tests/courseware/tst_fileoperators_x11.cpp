/*
 * Sends key strokes through KbdSender to real X windows, then checks how WindowControl and
 * ShellFileOperator find and close windows. KeyWindow is the target throughout: its event handlers
 * fill presses and closeRequests while the event loop runs, and the tests poll them until a
 * deadline. A window has to be shown and activated before strokes are sent or the front window is
 * compared. The TestEnv made in initTestCase stays for the whole run and supplies the data folder
 * used by the shell operator test.
 */
#include "courseware/shellfileoperator.h"
#include "foundation/datadir.h"
#include "kbdsendercalls.h"
#include "platform/windowcontrol.h"
#include "testenv.h"

#include <QApplication>
#include "urlopenrecorder.h"
#include <QFile>
#include <QKeyEvent>
#include <QSettings>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// A top-level window that keeps the key presses it receives and whether it was asked to close.
class KeyWindow : public QWidget
{
public:
    // Holds copies, because the QKeyEvent does not outlive the handler that receives it.
    struct Press
    {
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    QList<Press> presses;
    int closeRequests = 0;

protected:
    // The base class is not called, so the press stays accepted and goes no further. Modifier keys
    // are recorded like other keys.
    void keyPressEvent(QKeyEvent *event) override { presses << Press{event->key(), event->modifiers()}; }
    void closeEvent(QCloseEvent *event) override
    {
        // Counted before the base class accepts the event; that acceptance is what lets the window
        // hide, which windowInFrontAndItsClose checks.
        ++closeRequests;
        QWidget::closeEvent(event);
    }
};

// Activation is only a request, confirmed later by an event, so the wait runs the event loop.
// False means the window was not active within 10 seconds.
bool activate(QWidget &window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, 10000);
}

} // namespace

// Needs a real X server (run under xvfb-run, which has no window manager): key strokes through
// XTest reach the focused window, and the window in front is found and closed.
class TestFileOperatorsX11 : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase keeps the test functions from running, so a wrong platform
        // shows up here and not as a row of timeouts.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(WindowControl::isLive());
        mEnv.reset(new TestEnv);
        QCOMPARE(DataDir::instance()->path, mEnv->dataDir());
    }

    void strokesReachTheFocusedWindow_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        const int none = int(Qt::NoModifier);
        QTest::newRow("F5") << "sendF5" << int(Qt::Key_F5) << none;
        QTest::newRow("page down") << "sendPageDown" << int(Qt::Key_PageDown) << none;
        QTest::newRow("page up") << "sendPageUp" << int(Qt::Key_PageUp) << none;
        // Play/pause is expected as Key_MediaPlay, not as Qt's separate Key_MediaTogglePlayPause.
        QTest::newRow("play/pause") << "sendMediaPlayPause" << int(Qt::Key_MediaPlay) << none;
        QTest::newRow("volume down") << "sendVolumeDown" << int(Qt::Key_VolumeDown) << none;
        QTest::newRow("mute") << "sendVolumeMute" << int(Qt::Key_VolumeMute) << none;
        QTest::newRow("volume up") << "sendVolumeUp" << int(Qt::Key_VolumeUp) << none;
        // The modifiers are compared exactly, so the minus has to come from the numeric keypad:
        // the main row's key would lack KeypadModifier.
        QTest::newRow("ctrl minus") << "sendCtrlMinus" << int(Qt::Key_Minus)
                                    << int(Qt::ControlModifier | Qt::KeypadModifier);
        QTest::newRow("ctrl plus") << "sendCtrlPlus" << int(Qt::Key_Plus)
                                   << int(Qt::ControlModifier | Qt::KeypadModifier);
    }

    void strokesReachTheFocusedWindow()
    {
        QFETCH(QString, call);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        KeyWindow window;
        window.setGeometry(50, 50, 200, 150);
        window.show();
        QVERIFY(activate(window));
        KbdSender keys;
        // The names in the data rows must be keys of this map: value() gives a null member pointer
        // for an unknown name, which must not be called.
        const QMap<QString, KbdSenderCall> calls = kbdSenderCalls();
        (keys.*calls.value(call))();
        // The modifier itself arrives as a press of its own.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(window.presses.cbegin(), window.presses.cend(),
                                             [key](const KeyWindow::Press &p) { return p.key == key; }),
                                 10000);
        // For sendCtrlMinus the list is Key_Control, then Key_Minus with Ctrl and keypad set. The
        // modifiers of the Control press itself are not compared.
        for (const KeyWindow::Press &press : qAsConst(window.presses)) {
            if (press.key == key)
                QCOMPARE(int(press.modifiers), modifiers);
            else
                QCOMPARE(press.key, int(Qt::Key_Control));
        }
    }

    // Strokes sent from several threads at once arrive whole: no Page Down falls between
    // another thread's Ctrl down and up.
    void strokesFromSeveralThreads()
    {
        KeyWindow window;
        window.setGeometry(50, 50, 200, 150);
        window.show();
        QVERIFY(activate(window));
        const int threads = 4;
        // Both constants have constant initialisers, so the lambda can read rounds without
        // capturing it. 4 threads of 15 rounds make 60 presses of each key.
        const int rounds = 15;
        QList<QThread *> senders;
        for (int i = 0; i < threads; ++i) {
            senders << QThread::create([] {
                // One sender per thread: strokes have to stay whole across separate KbdSender
                // objects, not just within one.
                KbdSender keys;
                for (int r = 0; r < rounds; ++r) {
                    keys.sendCtrlMinus();
                    keys.sendPageDown();
                }
            });
            senders.last()->start();
        }
        for (QThread *thread : qAsConst(senders)) {
            // wait() blocks without running the event loop, so presses are handled only in the
            // polling below. A QThread may be deleted only once it has finished.
            QVERIFY(thread->wait(30000));
            delete thread;
        }
        const auto count = [&window](int key) {
            return std::count_if(window.presses.cbegin(), window.presses.cend(),
                                 [key](const KeyWindow::Press &p) { return p.key == key; });
        };
        QTRY_COMPARE_WITH_TIMEOUT(count(Qt::Key_PageDown), threads * rounds, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(count(Qt::Key_Minus), threads * rounds, 20000);
        for (const KeyWindow::Press &press : qAsConst(window.presses)) {
            // Ctrl on a Page Down means it fell inside another thread's stroke; a Minus without
            // Ctrl means another thread's release came too early.
            if (press.key == Qt::Key_PageDown)
                QCOMPARE(int(press.modifiers), int(Qt::NoModifier));
            if (press.key == Qt::Key_Minus)
                QVERIFY(press.modifiers & Qt::ControlModifier);
        }
    }

    void windowInFrontAndItsClose()
    {
        KeyWindow first;
        first.setGeometry(50, 50, 200, 150);
        first.show();
        KeyWindow second;
        second.setGeometry(300, 50, 200, 150);
        second.show();
        QVERIFY(activate(first));
        QTRY_COMPARE(WindowControl::activeWindow(), quint32(first.winId()));
        QVERIFY(activate(second));
        QTRY_COMPARE(WindowControl::activeWindow(), quint32(second.winId()));

        // The window behind is closed, which shows that the id decides and not which window is in
        // front.
        WindowControl::closeWindow(quint32(first.winId()));
        QTRY_COMPARE(first.closeRequests, 1);
        QTRY_VERIFY(!first.isVisible());
        QVERIFY(second.isVisible());
        QCOMPARE(second.closeRequests, 0);
    }

    // The shell operator end to end: the window in front after the wait is the one closed,
    // though another one is in front when the close comes.
    void shellOperatorClosesTheRememberedWindow()
    {
        QSettings ini(DataDir::instance()->path + QStringLiteral("/file_operator.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("op/use_hwnd"), true);
        ini.setValue(QStringLiteral("op/elapsed_time"), 300);
        // Writes the settings to disk before the operator is made, so that they are there for any
        // other reader of the file.
        ini.sync();
        UrlOpenRecorder opener;
        opener.recordFileOpens();
        const QString path = mEnv->dataFile(QStringLiteral("notes.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("notes\n");
        file.close();

        KeyWindow shown; // stands for the program that showed the file, and names it
        shown.setWindowTitle(QStringLiteral("notes.txt - Editor"));
        shown.setGeometry(50, 50, 200, 150);
        shown.show();
        KeyWindow other;
        other.setGeometry(300, 50, 200, 150);
        other.show();
        QVERIFY(activate(shown));
        QTRY_COMPARE(WindowControl::activeWindow(), quint32(shown.winId()));

        ShellFileOperator op(path);
        QVERIFY(op.play());
        QCOMPARE(opener.urls.size(), 1);
        // Only now does the front window differ from the one in front during play(). Closing
        // whichever is in front would count on other and leave shown at 0.
        QVERIFY(activate(other));
        QTRY_COMPARE(WindowControl::activeWindow(), quint32(other.winId()));
        op.close();
        QTRY_COMPARE(shown.closeRequests, 1);
        QCOMPARE(other.closeRequests, 0);
        UrlOpenRecorder::releaseFileOpens();
    }
};

// Creates the QApplication before the test object, as widgets need one, and destroys it after.
QTEST_MAIN(TestFileOperatorsX11)
#include "tst_fileoperators_x11.moc"
