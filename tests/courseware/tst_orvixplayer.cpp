#include "courseware/imagewidget.h"
#include "courseware/orvixplayer.h"
#include "foundation/scaledimage.h"
#include "largepng.h"
#include "logcapture.h"
#include "testenv.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

constexpr int kWaitMs = 20000;

TeacherCard mediaCard(const QString &photo, int duration = 10)
{
    TeacherCard card;
    card.photo = photo;
    card.duration = duration;
    return card;
}

} // namespace

// The board's media player: pictures on its own canvas for their time, every other file through
// a stand-in video player at <application directory>/OrvixVideoPlayer whose exit the test sets
// (fakeboardplayer.cpp).
class TestOrvixPlayer : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestEnv> mEnv;

    QString program() const { return mEnv->appFile(QStringLiteral("OrvixVideoPlayer")); }
    void setExit(const QByteArray &how)
    {
        QFile file(program() + QStringLiteral(".exit"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(how);
    }
    QByteArray recorded(const char *suffix) const
    {
        QFile file(program() + QLatin1String(suffix));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray recordedArgs() const { return recorded(".args"); }
    QString picture(const QString &name) const
    {
        const QString path = mEnv->dataFile(name);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The name's own ending need not be a format Qt knows by that name: write PNG bytes.
        image.save(path, "PNG");
        return path;
    }

private Q_SLOTS:
    void cleanupTestCase()
    {
        // A picture read still on the pool after the last test would log while the test log closes.
        QVERIFY(ScaledImage::waitForIdle(60000));
    }

    void initTestCase()
    {
        mEnv = std::make_unique<TestEnv>(0);
        QCOMPARE(OrvixPlayer::videoPlayerProgram(), program());
    }

    void init()
    {
        QFile::remove(program());
        QVERIFY(QFile::copy(QStringLiteral(FAKE_BOARD_PLAYER), program()));
        QFile::remove(program() + QStringLiteral(".args"));
        QFile::remove(program() + QStringLiteral(".exit"));
        QFile::remove(program() + QStringLiteral(".pid"));
    }

    // Pictures by the letters their path ends in, whatever the case; everything else is a video.
    void routing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("picture");
        QTest::newRow("JPEG upper case") << "lesson.JPEG" << true;
        QTest::newRow("gif") << "board.gif" << true;
        QTest::newRow("Png mixed") << "a.Png" << true;
        QTest::newRow("bmp") << "b.bmp" << true;
        QTest::newRow("jpg") << "c.jpg" << true;
        QTest::newRow("letters without a dot") << "scanpng" << true;
        QTest::newRow("mp4") << "clip.mp4" << false;
        QTest::newRow("webp") << "photo.webp" << false;
        QTest::newRow("picture name, video ending") << "a.png.mp4" << false;
        QTest::newRow("svg") << "d.svg" << false;
    }
    void routing()
    {
        QFETCH(QString, name);
        QFETCH(bool, picture);
        QCOMPARE(OrvixPlayer::isPicture(name), picture);

        const QString path = picture ? this->picture(name) : mEnv->dataFile(name);
        OrvixPlayer player;
        QSignalSpy finished(&player, &OrvixPlayer::play_finished);
        player.play(mediaCard(path));
        if (picture) {
            QVERIFY(player.displayTimer().isActive());
            QTRY_VERIFY_WITH_TIMEOUT(!player.findChild<ImageWidget *>()->pixmap().isNull(), kWaitMs);
            QTest::qWait(200);
            QVERIFY(recordedArgs().isEmpty());
            QCOMPARE(finished.size(), 0);
        } else {
            // The one argument is the media file's path.
            QVERIFY(finished.wait(kWaitMs));
            QCOMPARE(recordedArgs(), path.toUtf8() + "\n\n");
            QVERIFY(!player.displayTimer().isActive());
        }
    }

    // A picture stays for its duration in seconds, then the item is over, once.
    void pictureDuration()
    {
        const QString path = picture(QStringLiteral("ten.png"));
        {
            OrvixPlayer player;
            player.play(mediaCard(path, 10));
            QVERIFY(player.displayTimer().isSingleShot());
            QCOMPARE(player.displayTimer().interval(), 10000);
        }
        OrvixPlayer player;
        player.setSecondLength(30);
        QSignalSpy finished(&player, &OrvixPlayer::play_finished);
        QElapsedTimer clock;
        clock.start();
        player.play(mediaCard(path, 10));
        QVERIFY(finished.wait(kWaitMs));
        QVERIFY2(clock.elapsed() >= 290, qPrintable(QString::number(clock.elapsed())));
        QTest::qWait(400);
        QCOMPARE(finished.size(), 1);
        QVERIFY(!player.lastItemFailed());
    }

    // A picture that does not load leaves the canvas empty for the card's whole time.
    void pictureMissing()
    {
        const QString shown = picture(QStringLiteral("first.png"));
        OrvixPlayer player;
        player.setSecondLength(30);
        QSignalSpy finished(&player, &OrvixPlayer::play_finished);
        player.play(mediaCard(shown, 1));
        QVERIFY(finished.wait(kWaitMs));
        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        player.play(mediaCard(mEnv->dataFile(QStringLiteral("gone.jpg")), 10));
        QVERIFY(player.findChild<ImageWidget *>()->pixmap().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("board picture does not load: ") +
                                              mEnv->dataFile(QStringLiteral("gone.jpg"))),
                                 kWaitMs);
        QVERIFY(finished.wait(kWaitMs));
        QVERIFY(clock.elapsed() >= 290);
        QCOMPARE(finished.size(), 2);
    }

    // A picture the board could not show is not decoded again on the next round while the file
    // is the same; a new file under its name is tried again.
    void unshowablePictureRemembered()
    {
        const QString path = mEnv->dataFile(QStringLiteral("huge.png"));
        QByteArray small;
        {
            QBuffer buffer(&small);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QVERIFY(image.save(&buffer, "PNG"));
        }
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(LargePng::claimingSize(small, 100000, 100000));
        }
        LogCapture log;
        OrvixPlayer player;
        auto *canvas = player.findChild<ImageWidget *>();
        for (int round = 0; round < 3; ++round) {
            player.play(mediaCard(path, 10));
            QTRY_COMPARE_WITH_TIMEOUT(canvas->message(), QStringLiteral("图片太大，无法显示"), kWaitMs);
            QVERIFY(canvas->pixmap().isNull());
            QVERIFY(player.isKnownUnshowable(path));
        }
        QCOMPARE(log.count(QStringLiteral("picture too large to show")), 1);

        // Replaced by a picture that shows (another size: another file).
        QVERIFY(QFile::remove(path));
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(path, "PNG"));
        QVERIFY(!player.isKnownUnshowable(path));
        player.play(mediaCard(path, 10));
        QTRY_VERIFY_WITH_TIMEOUT(!canvas->pixmap().isNull(), kWaitMs);
        QVERIFY(canvas->message().isEmpty());
    }

    // 0 is the end of the video; any other code of a normal exit is the viewer's close choice;
    // a crash is the end of the item, reported once.
    void videoExit_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::addColumn<int>("finishes");
        QTest::addColumn<QList<int>>("closes");
        QTest::addColumn<bool>("failed");
        QTest::newRow("0: played to the end") << QByteArray("0") << 1 << QList<int>() << false;
        QTest::newRow("1: again in three minutes") << QByteArray("1") << 0 << QList<int>{1} << false;
        QTest::newRow("2: not again this break") << QByteArray("2") << 0 << QList<int>{2} << false;
        QTest::newRow("5: any other code") << QByteArray("5") << 0 << QList<int>{5} << false;
        QTest::newRow("crash") << QByteArray("crash") << 1 << QList<int>() << true;
    }
    void videoExit()
    {
        QFETCH(QByteArray, how);
        QFETCH(int, finishes);
        QFETCH(QList<int>, closes);
        QFETCH(bool, failed);
        setExit(how);
        LogCapture log;
        OrvixPlayer player;
        QSignalSpy finished(&player, &OrvixPlayer::play_finished);
        QSignalSpy closed(&player, &OrvixPlayer::close_by_user);
        player.play(mediaCard(mEnv->dataFile(QStringLiteral("clip.mp4"))));
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() + closed.size() > 0, kWaitMs);
        // Give a second report every chance to arrive.
        QTest::qWait(500);
        QCOMPARE(finished.size(), finishes);
        QList<int> codes;
        for (const QList<QVariant> &args : closed)
            codes << args.at(0).toInt();
        QCOMPARE(codes, closes);
        QCOMPARE(player.lastItemFailed(), failed);
        if (!failed)
            QVERIFY(log.contains(QStringLiteral("media ended: %1").arg(QString::fromLatin1(how))));
    }

    // The board goes round its cards all break: every round of a video card is a word to the one
    // player started with the first, not a new player; a player that died is replaced by the next
    // video; the player leaves with the board.
    void onePlayerForEveryRound()
    {
        const QString clip = mEnv->dataFile(QStringLiteral("clip.mp4"));
        auto player = std::make_unique<OrvixPlayer>();
        QSignalSpy finished(player.get(), &OrvixPlayer::play_finished);
        for (int round = 1; round <= 3; ++round) {
            player->play(mediaCard(clip));
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), round, kWaitMs);
        }
        QCOMPARE(recordedArgs(), QByteArray(clip.toUtf8() + "\n\n").repeated(3));
        QList<QByteArray> pids = recorded(".pid").split('\n');
        pids.removeAll(QByteArray());
        QCOMPARE(pids.size(), 1);

        setExit("crash");
        player->play(mediaCard(clip));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 4, kWaitMs);
        QVERIFY(player->lastItemFailed());
        setExit("silent");
        player->play(mediaCard(clip));
        QTRY_COMPARE_WITH_TIMEOUT(recorded(".pid").count('\n'), 2, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(recordedArgs().count('\n'), 10, kWaitMs);
        const auto last = pid_t(recorded(".pid").split('\n').at(1).toLongLong());
        QVERIFY(::kill(last, 0) == 0);
        player.reset();
        QVERIFY(::kill(last, 0) != 0);
        QCOMPARE(finished.size(), 4);
    }

    // A video that ends just as the board goes is told to nobody: the board is half gone by then.
    void endSaidWhileLeavingIsNotTold()
    {
        const QString clip = mEnv->dataFile(QStringLiteral("clip.mp4"));
        auto player = std::make_unique<OrvixPlayer>();
        int told = 0;
        connect(player.get(), &OrvixPlayer::play_finished, this, [&told] { ++told; });
        setExit("late");
        player->play(mediaCard(clip));
        QTRY_COMPARE_WITH_TIMEOUT(recordedArgs().count('\n'), 2, kWaitMs);
        player.reset();
        QCoreApplication::processEvents();
        QCOMPARE(told, 0);
    }

    // A long break of short video cards (a few seconds each, round and round) is still played
    // by the one player: no fresh one takes over after so many videos.
    void onePlayerForALongBreak()
    {
        constexpr int kRounds = 45;
        const QString clip = mEnv->dataFile(QStringLiteral("clip.mp4"));
        OrvixPlayer player;
        QSignalSpy finished(&player, &OrvixPlayer::play_finished);
        for (int round = 1; round <= kRounds; ++round) {
            player.play(mediaCard(clip));
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), round, kWaitMs);
        }
        QList<QByteArray> pids = recorded(".pid").split('\n');
        pids.removeAll(QByteArray());
        QCOMPARE(pids.size(), 1);
    }

    // Without a player program the item ends, but only through the event loop: whoever plays the
    // next item from play_finished() is not called back inside play().
    void missingPlayer()
    {
        QFile::remove(program());
        OrvixPlayer player;
        QSignalSpy finished(&player, &OrvixPlayer::play_finished);
        int nested = 0;
        bool inside = false;
        connect(&player, &OrvixPlayer::play_finished, this, [&] {
            if (inside)
                ++nested;
        });
        inside = true;
        player.play(mediaCard(mEnv->dataFile(QStringLiteral("clip.mp4"))));
        inside = false;
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(nested, 0);
        QVERIFY(player.lastItemFailed());
        QTest::qWait(300);
        QCOMPARE(finished.size(), 1);

        // The next item is judged on its own.
        player.setSecondLength(10);
        player.play(mediaCard(picture(QStringLiteral("after.png")), 1));
        QVERIFY(!player.lastItemFailed());
    }
};

QTEST_MAIN(TestOrvixPlayer)
#include "tst_orvixplayer.moc"
