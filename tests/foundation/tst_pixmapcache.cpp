#include "foundation/datadir.h"
#include "foundation/pixmapcache.h"
#include "foundation/scaledimage.h"
#include "largepng.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryFile>
#include <QtTest>

namespace {

const QString kFallback = QStringLiteral(":/images/default_head3.png");

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

bool writePicture(const QString &path, QColor colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

} // namespace

// Waits until the decode of path asked for has ended, either way.
bool settled(PixmapCache &cache, const QString &path)
{
    return QTest::qWaitFor([&] { return !cache.isPending(path); }, 20000);
}

class TestPixmapCache : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;
    QTemporaryDir mOutside;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mEnv = new TestEnv(0);
        QCOMPARE(DataDir::instance()->path, mEnv->dataDir());
    }
    void cleanupTestCase()
    {
        // A picture read still on the pool after the last test would log while the test log closes.
        QVERIFY(ScaledImage::waitForIdle(60000));
        delete mEnv;
    }

    void emptyPathGivesTheFallback()
    {
        PixmapCache cache;
        QPixmap *p = cache.get(QString(), kFallback);
        QVERIFY(p);
        QVERIFY(!p->isNull());
        QCOMPARE(cache.get(QString(), kFallback), p);
        QCOMPARE(cache.get(QString(), QString()), nullptr);
    }

    // A picture from outside is decoded off the GUI thread (a small one is there within the
    // moment the cache waits for it, unless the machine is loaded), once.
    void eachPathIsLoadedOnce()
    {
        PixmapCache cache;
        const QString path = mEnv->dataFile(QStringLiteral("studentImg_/1_once"));
        QVERIFY(writePicture(path, Qt::red));
        cache.get(path, kFallback);
        QTRY_VERIFY(!cache.isPending(path));
        QPixmap *first = cache.get(path, kFallback);
        QVERIFY(first && !first->isNull());
        QCOMPARE(first->size(), QSize(4, 3));

        // Broken on the disk now: the cache neither reads it again nor deletes it.
        QVERIFY(writeFile(path, "garbage"));
        QCOMPARE(cache.get(path, kFallback), first);
        QVERIFY(cache.load(path, false));
        QVERIFY(QFile::exists(path));
    }

    // One that takes longer than the cache waits shows the fallback until it is decoded, and a
    // label given it through showIn takes it then.
    void slowPictureComesLater()
    {
        PixmapCache cache;
        const QString path = mEnv->dataFile(QStringLiteral("studentImg_/6_large"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(LargePng::write(path, 4000, 4000));
        QPixmap *fallback = cache.get(QString(), kFallback);
        QSignalSpy ready(&cache, &PixmapCache::pictureReady);
        QLabel label;
        cache.showIn(&label, path, kFallback);
        QCOMPARE(label.pixmap(Qt::ReturnByValue).cacheKey(), fallback->cacheKey());
        QVERIFY(cache.isPending(path));
        QCOMPARE(cache.get(path, kFallback), fallback);
        QVERIFY(settled(cache, path));
        QCOMPARE(ready.size(), 1);
        QPixmap *photo = cache.get(path, kFallback);
        QVERIFY(photo && photo != fallback);
        QCOMPARE(photo->size(), QSize(4000, 4000));
        QCOMPARE(label.pixmap(Qt::ReturnByValue).cacheKey(), photo->cacheKey());
    }

    void brokenDownloadIsFetchedAgain()
    {
        PixmapCache cache;
        const QString path = mEnv->dataFile(QStringLiteral("studentImg_/2_broken"));
        QVERIFY(writeFile(path, "half a photo"));
        QPixmap *fallback = cache.get(QString(), kFallback);
        QSignalSpy unreadable(&cache, &PixmapCache::pictureUnreadable);
        QCOMPARE(cache.get(path, kFallback), fallback);
        QVERIFY(settled(cache, path));
        QCOMPARE(unreadable.size(), 1);
        QVERIFY(!QFile::exists(path));
        // Not remembered as broken: the next download is read.
        QCOMPARE(cache.get(path, kFallback), fallback);
        QVERIFY(writePicture(path, Qt::blue));
        QVERIFY(settled(cache, path));
        QPixmap *photo = cache.get(path, kFallback);
        QVERIFY(photo && photo != fallback && !photo->isNull());
    }

    void failedLoadDeletesOnlyDownloads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("deleted");
        const QString data = mEnv->dataDir();
        QTest::newRow("photo folder") << data + "/studentImg_/3_x" << true;
        QTest::newRow("badge folder") << data + "/badge/flower.png" << true;
        QTest::newRow("pet pictures") << data + "/pet/pet_image/蛋/egg.png" << true;
        QTest::newRow("download cache") << DataDir::tempFilePath(mOutside.path() + "/picture.png") << true;
        QTest::newRow("data directory itself") << data + "/picture.png" << false;
        QTest::newRow("teacher files") << data + "/files/pic/class.png" << false;
        QTest::newRow("other folder") << mOutside.filePath(QStringLiteral("picture.png")) << false;
        QTest::newRow("parent of photo folder") << data + "/studentImg_/../picture2.png" << false;
    }
    void failedLoadDeletesOnlyDownloads()
    {
        QFETCH(QString, path);
        QFETCH(bool, deleted);
        QVERIFY(writeFile(path, "not a picture"));
        PixmapCache cache;
        QVERIFY(!cache.load(path, false));
        QVERIFY(settled(cache, path));
        QCOMPARE(QFile::exists(path), !deleted);
        QFile::remove(path);
    }

    void otherTemporaryFilesAreKept()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("not a picture");
        file.close();
        PixmapCache cache;
        QVERIFY(!cache.load(file.fileName(), false));
        QVERIFY(settled(cache, file.fileName()));
        QVERIFY(QFile::exists(file.fileName()));
    }

    void linkInPhotoFolderIsRemovedNotItsTarget()
    {
        const QString target = mOutside.filePath(QStringLiteral("teacher.png"));
        const QString link = mEnv->dataFile(QStringLiteral("studentImg_/4_link"));
        QVERIFY(writeFile(target, "not a picture"));
        QVERIFY(QDir().mkpath(mEnv->dataFile(QStringLiteral("studentImg_"))));
        QVERIFY(QFile::link(target, link));
        PixmapCache cache;
        QVERIFY(!cache.load(link, false));
        QVERIFY(settled(cache, link));
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(QFile::exists(target));
    }

    void keepOnFailureRemembersANullPicture()
    {
        PixmapCache cache;
        const QString missing = mEnv->dataFile(QStringLiteral("studentImg_/5_missing"));
        QVERIFY(cache.load(missing, true));
        QPixmap *p = cache.get(missing, kFallback);
        QVERIFY(p);
        QVERIFY(p->isNull());
    }

    void resourcesAreNeverDeleted()
    {
        PixmapCache cache;
        QVERIFY(!cache.load(QStringLiteral(":/images/no_such_picture.png"), false));
        QCOMPARE(cache.get(QStringLiteral(":/images/no_such_picture.png"), QString()), nullptr);
        QVERIFY(QFile::exists(kFallback));
    }
};

QTEST_MAIN(TestPixmapCache)
#include "tst_pixmapcache.moc"
