#include "playerprocess.h"
#include "sessionbusleftovers.h"
#include "testclips.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <csignal>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr int kWaitMs = 30000;

// The viewable top-level window whose title is the given text, 0 when there is none.
Window viewableWindowTitled(Display *display, const QString &title)
{
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, children[i], netWmName, 0, 1024, False, utf8, &type, &format, &items,
                               &after, &data) == Success &&
            data) {
            if (QString::fromUtf8(reinterpret_cast<const char *>(data), int(items)) == title)
                found = children[i];
            XFree(data);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// The viewable top-level window that covers the whole screen, 0 when there is none.
Window viewableScreenWindow(Display *display)
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    const Screen *screen = DefaultScreenOfDisplay(display);
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.x == 0 &&
            a.y == 0 && a.width == WidthOfScreen(screen) && a.height == HeightOfScreen(screen))
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

void clickAt(Display *display, const QPoint &at)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), at.x(), at.y(), CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

// The test pattern has saturated colour bars where the black wall has none.
int colouredPixels(const QImage &image, const QRect &area)
{
    int coloured = 0;
    for (int y = area.top(); y < area.bottom(); y += 40) {
        for (int x = area.left(); x < area.right(); x += 40) {
            const QColor c = image.pixelColor(x, y);
            if (c.saturation() > 80 && c.value() > 80)
                ++coloured;
        }
    }
    return coloured;
}

int whitePixels(const QImage &image, const QRect &area)
{
    int white = 0;
    for (int y = area.top(); y < area.bottom(); ++y) {
        for (int x = area.left(); x < area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.saturation() < 30 && c.value() > 200)
                ++white;
        }
    }
    return white;
}

} // namespace

// The program on a real X server: mpv draws into the wall's window, a click of the mouse on the
// video brings the close panel up above the picture, and the close dialog answers through the
// keyboard. A screenshot of the playing clip with the panel is kept among the build's artefacts.
class TestVideoPlayerX11 : public QObject
{
    Q_OBJECT
private:
    Display *mDisplay = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        mDisplay = XOpenDisplay(nullptr);
        QVERIFY(mDisplay);
        int event = 0, error = 0, major = 0, minor = 0;
        QVERIFY(XTestQueryExtension(mDisplay, &event, &error, &major, &minor));
    }
    void cleanupTestCase()
    {
        if (mDisplay)
            XCloseDisplay(mDisplay);
    }

    // Kept for the class board's break: one file after another plays in the one program, each
    // answered when it ended, the window gone between them, and "close" ends it. Started without
    // a session bus, it launches none (where dbus-launch is installed, libdbus would): nothing
    // runs on with its home, nothing is written there.
    void oneProgramPlaysFileAfterFile()
    {
        QTemporaryDir dir;
        const QString clip = TestClips::make(dir.path(), QStringLiteral("card.mp4"), 0.5);
        QVERIFY(!clip.isEmpty());
        NoSessionBus noBus;
        QTemporaryDir home;
        QVERIFY(home.isValid());
        PlayerProcess player;
        player.setEnvironmentValue(QStringLiteral("HOME"), home.path());
        player.start({QStringLiteral("--words")});
        for (int round = 1; round <= 3; ++round) {
            player.send("play " + QUrl::toPercentEncoding(clip) + "\n");
            QVERIFY2(QTest::qWaitFor([&] { return player.log().count(QStringLiteral("ended 0")) == round; }, kWaitMs),
                     qPrintable(player.log()));
            QTRY_COMPARE_WITH_TIMEOUT(viewableScreenWindow(mDisplay), Window(0), kWaitMs);
        }
        QVERIFY(!player.log().contains(QStringLiteral("playback failed")));
        player.send("close\n");
        QVERIFY(player.waitForExit(kWaitMs));
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
        const QStringList left = NoSessionBus::processesWithHome(home.path());
        for (const QString &process : left)
            ::kill(pid_t(process.section(QLatin1Char(' '), 0, 0).toInt()), SIGKILL);
        QCOMPARE(left, QStringList());
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral(".dbus"))));
    }

    // Started with a file or without one, the program ends only when the viewer answers.
    void closeWithTheMouseAndEscape_data()
    {
        QTest::addColumn<bool>("withClip");
        QTest::newRow("playing a clip") << true;
        QTest::newRow("no file") << false;
    }
    void closeWithTheMouseAndEscape()
    {
        QFETCH(bool, withClip);
        QTemporaryDir dir;
        QStringList arguments;
        if (withClip) {
            // Long enough to be still playing when a loaded machine gets round to drawing it.
            const QString clip = TestClips::make(dir.path(), QStringLiteral("clip.mp4"), 60.0);
            QVERIFY(!clip.isEmpty());
            arguments << clip;
        }
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(screen.size(), QSize(1920, 1080)); // the layout below is the design's own size

        PlayerProcess player;
        player.start(arguments);
        QVERIFY2(QTest::qWaitFor([&] { return viewableScreenWindow(mDisplay) != 0; }, kWaitMs),
                 qPrintable(player.log()));
        const QRect video(240, 0, 1440, 1080); // the 4:3 picture in the middle of the 16:9 screen
        QImage shot;
        if (withClip) {
            // mpv renders in software here, which takes seconds on a loaded machine: wait for it.
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                             return colouredPixels(shot, video) > 100;
                         },
                         kWaitMs),
                     qPrintable(player.log()));
        } else {
            QVERIFY(player.waitForLog(QStringLiteral("renderer:"), kWaitMs));
        }

        // A click on the video shows the panel with its button above the picture.
        const QRect button(960 - 50 + 25, 1080 - 150 + 25, 50, 50);
        clickAt(mDisplay, QPoint(960, 400));
        const bool panelShown = QTest::qWaitFor(
            [&] {
                shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                return whitePixels(shot, button) > 20;
            },
            kWaitMs);
        const QString artefacts = QStringLiteral(VIDEOPLAYER_ARTIFACTS);
        QDir().mkpath(artefacts);
        if (withClip)
            shot.save(artefacts + QStringLiteral("/videoplayer_close_panel.png"));
        QVERIFY2(panelShown, qPrintable(player.log()));
        if (withClip)
            QVERIFY(colouredPixels(shot, video) > 100); // still playing

        // The button opens the dialog; Escape chooses "本次课间不再播放".
        clickAt(mDisplay, button.center());
        Window box = 0;
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return (box = viewableWindowTitled(mDisplay, QStringLiteral("提示"))) != 0; }, kWaitMs),
            qPrintable(player.log()));
        QVERIFY(player.isRunning());
        if (withClip)
            grabDialog(artefacts);
        XSetInputFocus(mDisplay, box, RevertToParent, CurrentTime);
        const KeyCode escape = XKeysymToKeycode(mDisplay, XK_Escape);
        XTestFakeKeyEvent(mDisplay, escape, True, CurrentTime);
        XTestFakeKeyEvent(mDisplay, escape, False, CurrentTime);
        XFlush(mDisplay);
        QVERIFY2(player.waitForExit(kWaitMs), qPrintable(player.log()));
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 2);
    }

private:
    static void grabDialog(const QString &artefacts)
    {
        QTest::qWait(500); // let the dialog paint before it is kept for a look
        QGuiApplication::primaryScreen()->grabWindow(0).save(artefacts +
                                                             QStringLiteral("/videoplayer_close_dialog.png"));
    }
};

QTEST_MAIN(TestVideoPlayerX11)
#include "tst_videoplayer_x11.moc"
