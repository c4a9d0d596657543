// The board's player on files that name other files or addresses: it plays each file as itself,
// follows none of them (no clip from elsewhere plays, no address is asked for) and reports an error;
// a file that grew after it was opened plays to its end and stops there.
#include "referencelisteners.h"
#include "testclips.h"
#include "videoplayer/mpvadapter.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestMpvAdapter : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir mDir;
    QString mClip;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        // Outside the board's folder, as a file an edit list could name.
        mClip = TestClips::make(mDir.path(), QStringLiteral("elsewhere.mp4"), 3.0);
        QVERIFY(!mClip.isEmpty());
    }

    void followsNoReferences_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("edit list to a file") << QByteArray("# mpv EDL v0\nCLIP,0,1\n");
        QTest::newRow("edit list to an address") << QByteArray("# mpv EDL v0\nURL,0,1\n");
        QTest::newRow("edit list to a file and an address")
            << QByteArray("# mpv EDL v0\nCLIP,0,1\nURL,0,1\n");
        QTest::newRow("playlist to an address") << QByteArray("#EXTM3U\n#EXTINF:1,x\nURL\n");
        QTest::newRow("playlist to a file") << QByteArray("#EXTM3U\n#EXTINF:1,x\nCLIP\n");
        QTest::newRow("pls playlist to an address")
            << QByteArray("[playlist]\nFile1=URL\nNumberOfEntries=1\n");
    }
    void followsNoReferences()
    {
        QFETCH(QByteArray, content);
        ConnectionCounter listener;
        QVERIFY(listener.isListening());
        QTemporaryDir board;
        const QString path = board.filePath(QStringLiteral("card.mp4"));
        QVERIFY(listener.writeReferences(path, content, mClip));

        MpvAdapter player;
        player.createRenderer(QString(), nullptr);
        QSignalSpy started(&player, &MpvAdapter::started);
        QSignalSpy stopped(&player, &MpvAdapter::stopped);
        player.play(path);
        QVERIFY(stopped.wait(20000));
        QCOMPARE(started.count(), 0);
        QCOMPARE(listener.contacts(), 0);
        delete player.renderer();
    }

    // A board file still being written when it is opened, complete a moment later: the player
    // plays it and stops at its end, rather than waiting there for more bytes.
    void grownFileStopsAtItsEnd()
    {
        const QString clip = TestClips::makeNoisy(mDir.path(), QStringLiteral("whole.ts"), 4);
        QVERIFY(!clip.isEmpty());
        QTemporaryDir board;
        TestClips::GrowingCopy copy(clip, board.filePath(QStringLiteral("card.ts")));
        QVERIFY(copy.isValid());

        MpvAdapter player;
        player.createRenderer(QString(), nullptr);
        QSignalSpy started(&player, &MpvAdapter::started);
        QSignalSpy stopped(&player, &MpvAdapter::stopped);
        QSignalSpy failed(&player, &MpvAdapter::error);
        player.play(copy.path());
        QVERIFY(started.wait(20000));
        QVERIFY(copy.appendRest());
        QElapsedTimer sinceComplete;
        sinceComplete.start();
        QVERIFY(stopped.wait(60000));
        // Four seconds of clip, most of them after the copy is complete: waiting at its end took
        // 7 s more.
        QVERIFY2(sinceComplete.elapsed() < 7000, qPrintable(QString::number(sinceComplete.elapsed())));
        QCOMPARE(failed.count(), 0);
        delete player.renderer();
    }
};

QTEST_MAIN(TestMpvAdapter)
#include "tst_mpvadapter.moc"
