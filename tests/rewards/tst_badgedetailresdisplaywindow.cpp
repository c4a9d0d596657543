// The badge resource viewer against the fake platform serving the award's files; the system
// temporary folder, where the viewer caches them, is a folder of the test's own.
#include "cloud/badgedetailmedia.h"
#include "cloud/downloadapi.h"
#include "cloud/platmgr.h"
#include "common/mpvplayer.h"
#include "courseware/imagewidget.h"
#include "decodedpicture.h"
#include "fakeplatform.h"
#include "foundation/datadir.h"
#include "foundation/ilabel.h"
#include "foundation/progressdialog.h"
#include "foundation/roundtitlebar.h"
#include "foundation/videowidget.h"
#include "rewards/badgedetailresdisplaywindow.h"
#include "rewards/badgedetailresitem.h"
#include "testclips.h"
#include "testenv.h"
#include "testwaits.h"

#include <QBuffer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Upper limit for each polled wait, in milliseconds. The QTRY macros return as soon as their
// condition holds, so the length costs time only when a test fails. It has to stay well above the
// longest delay set on the fake, which is 4000 ms.
constexpr int kWaitMs = 20000;

// One flat colour per picture lets a single pixel tell which picture is on show. PNG is lossless,
// so the colour read back after download and decoding can be compared exactly.
QByteArray pngOf(const QColor &colour, const QSize &size = QSize(64, 48))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The colour in the middle of a picture; invalid for none.
QColor middleOf(const QPixmap &pixmap)
{
    // An invalid colour equals none of the expected ones, so a polled comparison keeps waiting
    // while a label or canvas is still empty.
    if (pixmap.isNull())
        return QColor();
    const QImage image = pixmap.toImage();
    // For the default 64 x 48 picture this reads the pixel at (32, 24).
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// A resource that is missing or cannot be read gives a null pixmap and so an invalid colour;
// initTestCase uses that to check that the built-in pictures are there.
QColor middleOfResource(const QString &resourcePath)
{
    return middleOf(QPixmap(resourcePath));
}

// Press and release are delivered before the call returns, so a test can check at once what the
// viewer does directly on a tap. Only what needs a download or decoding has to be polled for.
void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

} // namespace

// The tests share one fake platform and one cache folder, both set up in initTestCase, and stay
// apart because each takes new resource paths. A test serves or caches its files, opens a viewer
// on them, follows the pictures, the notice and the request counts, then closes the viewer and
// waits until it has deleted itself.
class TestBadgeDetailResDisplayWindow : public QObject
{
    Q_OBJECT
private:
    // Holds the folder TMPDIR points to during the run. It is made in initTestCase, before the
    // variable changes, so it lies in the usual temporary folder itself.
    std::unique_ptr<QTemporaryDir> mTmp;
    // Null when TMPDIR was not set at all, which cleanupTestCase tells apart from a value that was
    // set but empty.
    QByteArray mPreviousTmp;
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<FakePlatform> mPlatform;
    // Created together with the test object, before TMPDIR is redirected, so the source clip lies
    // outside the folder the viewer caches in.
    QTemporaryDir mClips;
    QString mClip;
    // Counts pictures and videos together and is raised before use: the first resource becomes
    // 1.png, and a video served next becomes 2.mp4.
    int mNext = 0;

    // A fresh address on the fake for each resource, so that no test finds another's file.
    QString servePicture(const QColor &colour)
    {
        const QString path = QStringLiteral("/upload/res/%1.png").arg(++mNext);
        const QByteArray bytes = pngOf(colour);
        // The handler keeps its own copy of the bytes, because it answers requests long after this
        // function has returned.
        mPlatform->route(FakePlatform::Platform, path, [bytes](const FakePlatform::Request &) {
            FakePlatform::Reply reply;
            reply.body = bytes;
            reply.contentType = "image/png";
            return reply;
        });
        return path;
    }
    // Each call gives a new path with the same content, the clip made in initTestCase, so that
    // must have run first.
    QString serveVideo()
    {
        const QString path = QStringLiteral("/upload/res/%1.mp4").arg(++mNext);
        QFile file(mClip);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        mPlatform->route(FakePlatform::Platform, path, [bytes](const FakePlatform::Request &) {
            FakePlatform::Reply reply;
            reply.body = bytes;
            reply.contentType = "video/mp4";
            return reply;
        });
        return path;
    }
    // The viewer is given full addresses while the fake sets faults and counts by path, so tests
    // keep the path and convert it only for the viewer or for the cache file name.
    QString url(const QString &path) const { return mPlatform->url(FakePlatform::Platform, path); }
    // Failed fetches count too: a path that answers 404 once gives 1 here.
    int requestsFor(const QString &path) const { return mPlatform->count(FakePlatform::Platform, path); }

    // Thumbnail and large picture have the same address, hence the same cache file. One successful
    // download serves both, while a failing one may be asked for once for each.
    BadgeDetailMedia picture(const QString &path) const
    {
        BadgeDetailMedia m;
        m.type = BadgeDetailResDisplayWindow::PictureType;
        m.url = m.imgUrl = url(path);
        return m;
    }
    // The clip and its cover have different addresses, so they are downloaded and cached
    // separately. Mind the order of the arguments: the video path comes first.
    BadgeDetailMedia video(const QString &path, const QString &coverPath) const
    {
        BadgeDetailMedia m;
        m.type = BadgeDetailMedia::VideoType;
        m.url = url(path);
        m.imgUrl = url(coverPath);
        return m;
    }
    // A picture already in the cache.
    BadgeDetailMedia cachedPicture(const QColor &colour)
    {
        // The picture is served as well as cached. If the viewer ignored the cache, the fetch
        // would succeed and show up in the request count, rather than fail for want of a route.
        const BadgeDetailMedia m = picture(servePicture(colour));
        // The file must be at the very path the viewer derives from the address, and must be
        // written before the window is created.
        QFile file(DataDir::tempFilePath(m.url));
        if (file.open(QIODevice::WriteOnly))
            file.write(pngOf(colour));
        return m;
    }

    // Lets queued downloads and their reports run for a while: what must not happen has had
    // its chance.
    static void settle() { QTest::qWait(600); }

    // A viewer that had nothing to download has no dialog at all, so a null dialog and a hidden
    // one both mean that no notice is shown.
    static bool noticeShown(BadgeDetailResDisplayWindow *w)
    {
        return w->downloadDialog() && w->downloadDialog()->isVisible();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Needed when the resources are linked in from a static library, where the linker may
        // otherwise drop their registration.
        Q_INIT_RESOURCE(answer);
        // Later tests compare what is shown with these pictures. If one were missing, both sides
        // could be the invalid colour and the comparison would pass without proving anything.
        for (const QString &picture :
             {BadgeDetailResDisplayWindow::defaultBigPicture(), BadgeDetailResItem::defaultThumbnail(),
              BadgeDetailResItem::playMark()})
            QVERIFY2(middleOfResource(picture).isValid(), qPrintable(picture));
        // The old value has to be read before the variable is overwritten below, or
        // cleanupTestCase could not put it back.
        mPreviousTmp = qgetenv("TMPDIR");
        mTmp.reset(new QTemporaryDir);
        QVERIFY(mTmp->isValid());
        // Set before TestEnv and the first viewer exist, so that temporary paths worked out from
        // here on lie in the test's folder.
        qputenv("TMPDIR", QFile::encodeName(mTmp->path()));
        mEnv.reset(new TestEnv);
        mPlatform.reset(new FakePlatform);
        QVERIFY(mPlatform->listen());
        // The address is written only after listen() has succeeded, and before a test first uses
        // PlatMgr.
        mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
        // Stops the run if cache paths fall outside the test's data folder; the tests below write
        // and remove files at such paths.
        QVERIFY(DataDir::tempFilePath(QStringLiteral("x")).startsWith(mEnv->dataDir()));
        mClip = TestClips::make(mClips.path(), QStringLiteral("clip.mp4"), 10.0);
        QVERIFY(!mClip.isEmpty());
    }
    // The fake goes before the environment it was set up in, and TMPDIR is restored last, once
    // neither is left.
    void cleanupTestCase()
    {
        mPlatform.reset();
        mEnv.reset();
        if (mPreviousTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", mPreviousTmp);
    }
    // Runs after each test, also a failed one, so a status or delay set there does not reach the
    // next. Request counts stay, which does no harm as paths are not reused.
    void cleanup() { mPlatform->clearFaults(); }

    // With all files cached the viewer must work without the network: no request, no notice, and
    // each tap changes the large picture and the selected frame together.
    void threeCachedResources()
    {
        const QList<BadgeDetailMedia> resources = {cachedPicture(Qt::red), cachedPicture(Qt::green),
                                                   cachedPicture(Qt::blue)};
        mPlatform->clearRequests();
        // The window deletes itself when closed, so the test holds it by QPointer, which turns
        // null at that moment, and never deletes it.
        QPointer<BadgeDetailResDisplayWindow> window =
            new BadgeDetailResDisplayWindow(*PlatMgr::instance()->downloads(), resources);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        settle();

        QCOMPARE(mPlatform->requests().size(), 0);
        QVERIFY(!window->downloadDialog());
        QCOMPARE(window->windowTitle(), QString());
        auto *bar = window->findChild<RoundTitleBar *>(QStringLiteral("title_bar"));
        QVERIFY(bar && bar->isDraggable());
        // The thumbnail row exists only when there is more than one resource; onePictureDownloads
        // checks that it is absent for a single one.
        QVERIFY(window->findChild<QHBoxLayout *>(QStringLiteral("hlayout")));

        const QList<BadgeDetailResItem *> thumbs = window->thumbnails();
        QCOMPARE(thumbs.size(), 3);
        QCOMPARE(window->currentIndex(), 0);
        QVERIFY(window->imageWidget()->isVisible());
        QVERIFY(!window->videoWidget()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(middleOf(window->imageWidget()->pixmap()), QColor(Qt::red), kWaitMs);
        for (int i = 0; i < thumbs.size(); ++i) {
            QCOMPARE(thumbs.at(i)->isSelected(), i == 0);
            QCOMPARE(thumbs.at(i)->selectedFrame()->isVisible(), i == 0);
            QVERIFY(!thumbs.at(i)->findChild<ILabel *>(QStringLiteral("playMark")));
        }
        // The thumbnail's colour is compared once, without polling, so decoding has to be finished
        // before.
        QVERIFY(waitUntilDecoded(DataDir::tempFilePath(resources.at(1).imgUrl)));
        QCOMPARE(middleOf(thumbs.at(1)->thumbLabel()->pixmap(Qt::ReturnByValue)), QColor(Qt::green));

        // A second tap on the thumbnail on show reloads nothing: a blanked canvas stays blank.
        window->imageWidget()->setPixmap(QPixmap());
        click(thumbs.at(0)->thumbLabel());
        // Red was on show before, so a reload would have brought it back from the cache.
        QVERIFY(window->imageWidget()->pixmap().isNull());
        QCOMPARE(window->currentIndex(), 0);

        click(thumbs.at(2)->thumbLabel());
        QCOMPARE(window->currentIndex(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(middleOf(window->imageWidget()->pixmap()), QColor(Qt::blue), kWaitMs);
        for (int i = 0; i < thumbs.size(); ++i)
            QCOMPARE(thumbs.at(i)->selectedFrame()->isVisible(), i == 2);
        // The tap went through the frame of the thumbnail now on show as well.
        click(thumbs.at(0)->thumbLabel());
        QCOMPARE(window->currentIndex(), 0);
        settle();
        QCOMPARE(mPlatform->requests().size(), 0);

        window->close();
        QTRY_VERIFY(!window);
    }

    // One picture not yet cached: the notice stays while it downloads; the picture arrives, or
    // on a failure the big default picture stays and the notice goes.
    void onePictureDownloads_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("arrives") << 200;
        QTest::newRow("not found") << 404;
    }
    void onePictureDownloads()
    {
        QFETCH(int, status);
        const QString path = servePicture(Qt::magenta);
        // Half a second keeps the notice up while the checks between show() and the wait for its
        // end are made.
        mPlatform->setDelay(FakePlatform::Platform, path, 500);
        if (status != 200)
            mPlatform->setStatus(FakePlatform::Platform, path, status);
        QPointer<BadgeDetailResDisplayWindow> window =
            new BadgeDetailResDisplayWindow(*PlatMgr::instance()->downloads(), {picture(path)});
        window->show();
        QVERIFY(window->thumbnails().isEmpty());
        QVERIFY(!window->findChild<QHBoxLayout *>(QStringLiteral("hlayout")));
        QVERIFY(noticeShown(window));
        QCOMPARE(window->downloadDialog()->text(), QStringLiteral("正在下载，请稍候……"));
        QVERIFY(window->downloadDialog()->isModal());
        QVERIFY(!window->downloadDialog()->cancelButton()->isVisible());
        const QColor bigDefault = middleOfResource(BadgeDetailResDisplayWindow::defaultBigPicture());
        QVERIFY(bigDefault.isValid());
        QCOMPARE(middleOf(window->imageWidget()->pixmap()), bigDefault);

        QTRY_VERIFY_WITH_TIMEOUT(!noticeShown(window), kWaitMs);
        QCOMPARE(requestsFor(path), 1);
        const QString file = DataDir::tempFilePath(url(path));
        if (status == 200) {
            QVERIFY(QFile::exists(file));
            QTRY_COMPARE_WITH_TIMEOUT(middleOf(window->imageWidget()->pixmap()), QColor(Qt::magenta),
                                      kWaitMs);
        } else {
            // A failed download must leave no file behind, since a file at this path would be
            // taken for the cached picture next time.
            QVERIFY(!QFile::exists(file));
            QCOMPARE(middleOf(window->imageWidget()->pixmap()), bigDefault);
        }
        // Gives an unwanted second fetch time to happen: the viewer neither repeats a finished
        // download nor retries a failed one by itself.
        settle();
        QCOMPARE(requestsFor(path), 1);
        window->close();
        QTRY_VERIFY(!window);
    }

    // After a failed download, showing the resource again fetches it again.
    void failedPictureIsRetriedWhenShownAgain()
    {
        const QString path = servePicture(Qt::darkCyan);
        mPlatform->setStatus(FakePlatform::Platform, path, 500);
        QPointer<BadgeDetailResDisplayWindow> window = new BadgeDetailResDisplayWindow(
            *PlatMgr::instance()->downloads(), {picture(path), cachedPicture(Qt::yellow)});
        window->show();
        QVERIFY(noticeShown(window));
        // Its thumbnail and the large picture are one file: fetched for both, failed for both.
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(path), 2, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!noticeShown(window), kWaitMs);
        QCOMPARE(middleOf(window->thumbnails().at(0)->thumbLabel()->pixmap(Qt::ReturnByValue)),
                 middleOfResource(BadgeDetailResItem::defaultThumbnail()));

        // Lifted only after both failures have been counted and the notice has gone, so the retry
        // below is the first request that can succeed.
        mPlatform->clearFaults();
        click(window->thumbnails().at(1)->thumbLabel());
        QTRY_COMPARE_WITH_TIMEOUT(middleOf(window->imageWidget()->pixmap()), QColor(Qt::yellow), kWaitMs);
        QVERIFY(!noticeShown(window));
        click(window->thumbnails().at(0)->thumbLabel());
        QVERIFY(noticeShown(window));
        QTRY_COMPARE_WITH_TIMEOUT(middleOf(window->imageWidget()->pixmap()), QColor(Qt::darkCyan), kWaitMs);
        QVERIFY(!noticeShown(window));
        // Two failed requests, for the thumbnail and the large picture, and one that succeeded: 2
        // + 1 = 3. That single download also fills the thumbnail, checked next.
        QCOMPARE(requestsFor(path), 3);
        QCOMPARE(middleOf(window->thumbnails().at(0)->thumbLabel()->pixmap(Qt::ReturnByValue)),
                 QColor(Qt::darkCyan));
        window->close();
        QTRY_VERIFY(!window);
    }

    // Download reports go to all listeners of the shared downloads object, so the viewer has to
    // tell its own by the tag, even when the file name matches.
    void downloadOfAnotherFeatureChangesNothing()
    {
        const QString path = servePicture(Qt::darkGreen);
        // Long enough for the foreign reports to be sent and checked before the viewer's own
        // download can finish.
        mPlatform->setDelay(FakePlatform::Platform, path, 4000);
        QPointer<BadgeDetailResDisplayWindow> window =
            new BadgeDetailResDisplayWindow(*PlatMgr::instance()->downloads(), {picture(path)});
        window->show();
        QVERIFY(noticeShown(window));
        const QColor bigDefault = middleOfResource(BadgeDetailResDisplayWindow::defaultBigPicture());

        // Another feature reports a file of the same name as done: the viewer does not look.
        const QString file = DataDir::tempFilePath(url(path));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(pngOf(Qt::black));
        }
        // Both results are tried, 0 and then 1. The file on disk is black, so a viewer that
        // reacted to the first would show black or drop its notice.
        Q_EMIT PlatMgr::instance()->downloads()->file_download_finished(file, 0, QStringLiteral("pet_image"));
        Q_EMIT PlatMgr::instance()->downloads()->file_download_finished(file, 1, QStringLiteral("pet_image"));
        // Delivers reports that may be queued, so that the checks below do not pass merely because
        // nothing has arrived yet.
        QCoreApplication::processEvents();
        QVERIFY(noticeShown(window));
        QCOMPARE(middleOf(window->imageWidget()->pixmap()), bigDefault);
        // With the black file gone, the dark green picture can come only from the viewer's own
        // download.
        QVERIFY(QFile::remove(file));

        // Its own download still comes through.
        QTRY_COMPARE_WITH_TIMEOUT(middleOf(window->imageWidget()->pixmap()), QColor(Qt::darkGreen), kWaitMs);
        QVERIFY(!noticeShown(window));
        window->close();
        QTRY_VERIFY(!window);
    }

    // Follows one clip from the waiting notice through playing, being hidden and shown again, to
    // closing. The picture beside it is cached, so the only fetches are the cover and the clip.
    void videoPlaysOnceItsFileIsThere()
    {
        const QString coverPath = servePicture(Qt::darkBlue);
        const QString videoPath = serveVideo();
        // The cover is queued first and holds the queue: the video waits behind it.
        mPlatform->setDelay(FakePlatform::Platform, coverPath, 1500);
        const BadgeDetailMedia clip = video(videoPath, coverPath);
        QPointer<BadgeDetailResDisplayWindow> window =
            new BadgeDetailResDisplayWindow(*PlatMgr::instance()->downloads(), {clip, cachedPicture(Qt::cyan)});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));

        BadgeDetailResItem *thumb = window->thumbnails().at(0);
        auto *mark = thumb->findChild<ILabel *>(QStringLiteral("playMark"));
        QVERIFY(mark && mark->isVisible());
        QCOMPARE(middleOf(mark->pixmap(Qt::ReturnByValue)), middleOfResource(BadgeDetailResItem::playMark()));
        QCOMPARE(middleOf(thumb->thumbLabel()->pixmap(Qt::ReturnByValue)),
                 middleOfResource(BadgeDetailResItem::defaultThumbnail()));
        // The video area is on show while the file is still missing; only playback waits for the
        // download.
        QVERIFY(window->videoWidget()->isVisible());
        QVERIFY(!window->imageWidget()->isVisible());
        QVERIFY(noticeShown(window));
        QVERIFY(!window->videoWidget()->isPlaying());

        QTRY_COMPARE_WITH_TIMEOUT(middleOf(thumb->thumbLabel()->pixmap(Qt::ReturnByValue)),
                                  QColor(Qt::darkBlue), kWaitMs);
        QVERIFY(mark->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(window->videoWidget()->isPlaying(), kWaitMs);
        QVERIFY(!noticeShown(window));
        QCOMPARE(requestsFor(videoPath), 1);
        QCOMPARE(requestsFor(coverPath), 1);
        MpvPlayer *player = window->videoWidget()->player();
        QVERIFY(player && player->isValid());

        // Another of the viewer's files arriving does not start the video over.
        QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 800, kWaitMs);
        const qint64 before = player->position();
        // Sent with the viewer's own tag and the cover's file, so it passes the tag check and has
        // to be told from the clip by its file name.
        Q_EMIT PlatMgr::instance()->downloads()->file_download_finished(
            BadgeDetailResDisplayWindow::thumbnailFile(clip), 0,
            QString::fromLatin1(BadgeDetailResDisplayWindow::kDownloadTag));
        settle();
        QVERIFY2(player->position() >= before, qPrintable(QString::number(player->position())));

        // A picture hides the video; the video goes on.
        click(window->thumbnails().at(1)->thumbLabel());
        QVERIFY(!window->videoWidget()->isVisible());
        QVERIFY(window->imageWidget()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(middleOf(window->imageWidget()->pixmap()), QColor(Qt::cyan), kWaitMs);
        QVERIFY(window->videoWidget()->isPlaying());

        // Back to the video: it plays from the cache, nothing is fetched again.
        click(thumb->thumbLabel());
        QVERIFY(window->videoWidget()->isVisible());
        QVERIFY(window->videoWidget()->isPlaying());
        QVERIFY(!noticeShown(window));

        // Closing stops it before the window goes.
        QToolButton *close = nullptr;
        // The title bar may hold hidden buttons as well; the visible one is taken, and the last
        // one if several were visible.
        for (QToolButton *button :
             window->findChild<RoundTitleBar *>(QStringLiteral("title_bar"))->findChildren<QToolButton *>()) {
            if (button->isVisible())
                close = button;
        }
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        // The window must still exist right after the click, since its deletion waits for the
        // event loop. That makes it possible to see that playback has already stopped.
        QVERIFY(window);
        QVERIFY(!window->videoWidget()->isPlaying());
        QTRY_VERIFY(!window);
        // Showing the clip a second time used the cached file, so the count is still the one from
        // the first download.
        QCOMPARE(requestsFor(videoPath), 1);
    }

    // A video whose file cannot be fetched: the notice goes, nothing plays, and the viewer says
    // that the file cannot be opened instead of showing an empty area.
    void failedVideoDownloadHidesTheNotice()
    {
        const QString videoPath = serveVideo();
        const QString coverPath = servePicture(Qt::gray);
        // Only the clip fails; its cover is still served, so what the viewer shows here comes from
        // the missing video alone.
        mPlatform->setStatus(FakePlatform::Platform, videoPath, 404);
        QPointer<BadgeDetailResDisplayWindow> window =
            new BadgeDetailResDisplayWindow(*PlatMgr::instance()->downloads(), {video(videoPath, coverPath)});
        window->show();
        QVERIFY(noticeShown(window));
        QTRY_VERIFY_WITH_TIMEOUT(!noticeShown(window), kWaitMs);
        // One request only: the failure is final until the resource is shown again.
        QCOMPARE(requestsFor(videoPath), 1);
        QVERIFY(!window->videoWidget()->isVisible());
        QVERIFY(!window->videoWidget()->isPlaying());
        QVERIFY(window->failureLabel()->isVisible());
        QCOMPARE(window->failureLabel()->text(), QStringLiteral("文件无法打开"));
        window->close();
        QTRY_VERIFY(!window);
    }
};

// Starts an application object and runs the private slots in the order they are declared, with
// initTestCase first and cleanupTestCase last.
QTEST_MAIN(TestBadgeDetailResDisplayWindow)
#include "tst_badgedetailresdisplaywindow.moc"
