// Needs a real X server (run under xvfb-run): the badge resource viewer with a picture and three
// thumbnails as the window system shows it, kept as a build artefact.
#include "cloud/badgedetailmedia.h"
#include "cloud/downloadapi.h"
#include "cloud/platmgr.h"
#include "courseware/imagewidget.h"
#include "foundation/datadir.h"
#include "foundation/scale.h"
#include "rewards/badgedetailresdisplaywindow.h"
#include "rewards/badgedetailresitem.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A landscape in the given sky colour: enough to tell the pictures apart.
void drawPicture(const QString &path, const QColor &sky, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(sky);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3C, 0x8D, 0x2F));
    // Integer division: for 1600x1000 the ground starts at row 666 and is 333 high, so rows 666 to
    // 998 are green and everything above stays sky.
    p.drawRect(0, size.height() * 2 / 3, size.width(), size.height() / 3);
    p.setBrush(QColor(0xFF, 0xD5, 0x4F));
    // For 1600x1000 the sun sits at (1200, 250) with a radius of 125, which leaves the upper left
    // plain sky for the colour sample taken later.
    p.drawEllipse(QPointF(size.width() * 0.75, size.height() * 0.25), size.height() / 8.0,
                  size.height() / 8.0);
    // The painter must let go of the image before it is written out.
    p.end();
    // QVERIFY returns from this helper only: a failed save marks the test as failed, but the
    // caller carries on.
    QVERIFY(image.save(path, "PNG"));
}

} // namespace

class TestBadgeDetailResDisplayWindowX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(answer); }

    void pictureWithThreeThumbnails()
    {
        // Declared before the environment and so destroyed after it. TMPDIR is what
        // QDir::tempPath() reads on Unix, hence it is switched before any temporary path is asked
        // for.
        QTemporaryDir tmp;
        const QByteArray previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        TestEnv env;
        initScaleRates();

        const QList<QColor> skies = {QColor(0x87, 0xCE, 0xEB), QColor(0xF4, 0xA4, 0x60),
                                     QColor(0xDD, 0xA0, 0xDD)};
        QList<BadgeDetailMedia> resources;
        for (int i = 0; i < skies.size(); ++i) {
            BadgeDetailMedia m;
            // The third entry is the video: its imgUrl is the cover and its url the .mp4, while
            // for the two pictures both addresses are the same.
            m.type = i == 2 ? BadgeDetailMedia::VideoType : BadgeDetailResDisplayWindow::PictureType;
            m.imgUrl = QStringLiteral("http://127.0.0.1:9/upload/res/%1.png").arg(i);
            m.url = i == 2 ? QStringLiteral("http://127.0.0.1:9/upload/res/%1.mp4").arg(i) : m.imgUrl;
            // Stored under the path that belongs to the address, so the picture is already on disk
            // when the viewer opens.
            drawPicture(DataDir::tempFilePath(m.imgUrl), skies.at(i), QSize(1600, 1000));
            resources << m;
        }

        // The QPointer turns null when the window is deleted, which the end of the test waits for.
        QPointer<BadgeDetailResDisplayWindow> window =
            new BadgeDetailResDisplayWindow(*PlatMgr::instance()->downloads(), resources);
        QScreen *screen = QGuiApplication::primaryScreen();
        window->move(screen->geometry().center() - window->rect().center());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        // Exposed only means that the window is on screen; the extra time lets its contents be
        // drawn before the shot.
        QTest::qWait(400);

        const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(dir));
        // The screen width is part of the name, so runs on screens of different widths keep
        // separate pictures.
        const QString name = QStringLiteral("/badge_res_viewer_%1.png").arg(screen->geometry().width());
        // Window 0 is the whole screen, so the global positions from mapToGlobal() below serve
        // directly as pixel positions in the shot.
        const QImage shot = screen->grabWindow(0).toImage();
        QVERIFY(shot.save(dir + name));
        qInfo().noquote() << "screenshot:" << dir + name;

        // The large picture fills the canvas centre with its sky; the first thumbnail wears the
        // green frame, the others not.
        ImageWidget *canvas = window->imageWidget();
        // A quarter of the way across and above the middle: left of the sun, which is at three
        // quarters, and above the ground in the lower third.
        const QPoint skyPoint =
            canvas->mapToGlobal(QPoint(canvas->width() / 4, canvas->height() / 2 - scaledInt(120)));
        QCOMPARE(shot.pixelColor(skyPoint), skies.at(0));
        const QList<BadgeDetailResItem *> thumbs = window->thumbnails();
        QCOMPARE(thumbs.size(), 3);
        const QColor green(0x00, 0xBA, 0x7C);
        // The frame is sampled on the thumbnail's left edge, x = 0, at half its height.
        QCOMPARE(shot.pixelColor(thumbs.at(0)->mapToGlobal(QPoint(0, thumbs.at(0)->height() / 2))), green);
        QVERIFY(shot.pixelColor(thumbs.at(1)->mapToGlobal(QPoint(0, thumbs.at(1)->height() / 2))) != green);

        window->close();
        // Closing must also delete the window; the deletion may need the event loop, so the check
        // is repeated until the pointer is null.
        QTRY_VERIFY(!window);
        // qgetenv() gives a null array for a variable that was not set, which differs from one set
        // to an empty value.
        if (previousTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previousTmp);
    }

    // A video whose download fails (nothing listens at the address): the viewer says that the
    // file cannot be opened where the video would be.
    void failedVideoSaysSo()
    {
        QTemporaryDir tmp;
        const QByteArray previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        TestEnv env;
        initScaleRates();

        BadgeDetailMedia m;
        m.type = BadgeDetailMedia::VideoType;
        m.imgUrl = QStringLiteral("http://127.0.0.1:9/upload/res/cover.png");
        m.url = QStringLiteral("http://127.0.0.1:9/upload/res/lesson.mp4");
        // Only the cover is put on disk; the .mp4 still has to be downloaded, and that is the step
        // that fails.
        drawPicture(DataDir::tempFilePath(m.imgUrl), QColor(0x87, 0xCE, 0xEB), QSize(1600, 1000));

        QPointer<BadgeDetailResDisplayWindow> window =
            new BadgeDetailResDisplayWindow(*PlatMgr::instance()->downloads(), {m});
        QScreen *screen = QGuiApplication::primaryScreen();
        window->move(screen->geometry().center() - window->rect().center());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        // The label appears only after the download has been given up, at a time the test does not
        // control, hence the long limit.
        QTRY_VERIFY_WITH_TIMEOUT(window->failureLabel()->isVisible(), 30000);
        QCOMPARE(window->failureLabel()->text(), BadgeDetailResDisplayWindow::failureText());
        QTest::qWait(400);

        const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(dir));
        const QString name = QStringLiteral("/badge_res_video_failed_%1.png").arg(screen->geometry().width());
        QVERIFY(screen->grabWindow(0).toImage().save(dir + name));
        qInfo().noquote() << "screenshot:" << dir + name;

        window->close();
        QTRY_VERIFY(!window);
        if (previousTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previousTmp);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestBadgeDetailResDisplayWindowX11)
#include "tst_badgedetailresdisplaywindow_x11.moc"
