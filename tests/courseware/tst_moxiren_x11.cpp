#include "moxirenprocess.h"
#include "testclips.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Pixels of the area, on a grid, that are neither black nor grey.
int colouredPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); y += 8) {
        for (int x = area.left(); x <= area.right(); x += 8) {
            const QColor c = image.pixelColor(x, y);
            const int spread =
                qMax(c.red(), qMax(c.green(), c.blue())) - qMin(c.red(), qMin(c.green(), c.blue()));
            count += spread > 60 ? 1 : 0;
        }
    }
    return count;
}

// The viewable top-level windows of the X server other than the test's own, with their sizes.
QList<QPair<Window, QSize>> otherWindows(Display *display, const QSet<Window> &own)
{
    QList<QPair<Window, QSize>> out;
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return out;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!own.contains(children[i]) && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            out << qMakePair(children[i], QSize(attributes.width, attributes.height));
    }
    XFree(children);
    return out;
}

} // namespace

// Moxiren on a real X server (run under xvfb-run): a video fills the screen, a sound shows a
// small window, and closing the window ends the program as "close" does.
class TestMoxirenX11 : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir mDir;
    Display *mDisplay = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mDisplay = XOpenDisplay(nullptr);
        QVERIFY(mDisplay);
    }

    void cleanupTestCase()
    {
        if (mDisplay)
            XCloseDisplay(mDisplay);
    }

    void videoFillsTheScreen()
    {
        // Long enough to be still playing when a loaded machine gets round to drawing it.
        const QString clip = TestClips::make(mDir.path(), QStringLiteral("lesson.mp4"), 60);
        QVERIFY(!clip.isEmpty());
        MoxirenProcess player({clip});
        QCOMPARE(player.waitForLine(QStringLiteral("video: ")), QStringLiteral("video: yes"));

        // The 4:3 picture across the middle of the 16:9 screen; mpv draws in software here.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const int width = screen.height() * 4 / 3;
        const QRect picture((screen.width() - width) / 2, 0, width, screen.height());
        QImage shot;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
                         return colouredPixels(
                                    shot, picture.adjusted(0, 0, -width / 2, -screen.height() / 2)) > 50 &&
                                colouredPixels(shot, picture.adjusted(width / 2, screen.height() / 2, 0, 0)) >
                                    50;
                     },
                     30000),
                 qPrintable(player.diagnostics()));
        const QString artefacts = TestEnvArtefacts();
        shot.save(artefacts + QStringLiteral("/moxiren_video.png"));

        player.send("pause\r\n");
        QVERIFY(!player.waitForLine(QStringLiteral("paused: yes")).isEmpty());
        player.send("close\r\n");
        QVERIFY(player.waitForExit());
        QCOMPARE(player.exitCode(), 0);
    }

    // A sound: a small window in the middle of the screen; closing it ends the player with 0.
    void soundInASmallWindowThatCloses()
    {
        const QString sound = TestClips::makeAudio(mDir.path(), QStringLiteral("儿歌 小星星.m4a"), 60);
        QVERIFY(!sound.isEmpty());
        MoxirenProcess player({sound});
        QCOMPARE(player.waitForLine(QStringLiteral("video: ")), QStringLiteral("video: no"));
        QList<QPair<Window, QSize>> windows;
        QVERIFY(QTest::qWaitFor([&] { return !(windows = otherWindows(mDisplay, {})).isEmpty(); }, 20000));
        QCOMPARE(windows.size(), 1);
        const QSize size = windows.first().second;
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QVERIFY2(size.width() < screen.width() / 2 && size.height() < screen.height() / 2,
                 qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        QTest::qWait(500);
        QGuiApplication::primaryScreen()->grabWindow(0).save(TestEnvArtefacts() +
                                                             QStringLiteral("/moxiren_sound.png"));

        // As a window manager's close button does it.
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = windows.first().first;
        event.xclient.message_type = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(mDisplay, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(mDisplay, windows.first().first, False, NoEventMask, &event);
        XFlush(mDisplay);
        QVERIFY2(player.waitForExit(), qPrintable(player.diagnostics()));
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
    }

private:
    static QString TestEnvArtefacts()
    {
        const QString dir = qEnvironmentVariable("ANSWER_BINARY_DIR") + QStringLiteral("/artifacts");
        QDir().mkpath(dir);
        return dir;
    }
};

QTEST_MAIN(TestMoxirenX11)
#include "tst_moxiren_x11.moc"
