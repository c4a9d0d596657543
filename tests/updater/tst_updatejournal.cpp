/*
 * Exercises the update marker and the run lock on real files in temporary directories. Records go
 * in through UpdateJournal and are read back by path with the static read(), so what is compared
 * is what reached the file. Crafted byte contents stand for a marker whose writer died part way.
 * The lock is tried through two RunLock objects on one path.
 */
#include "updater/runlock.h"
#include "updater/updatejournal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The marker's records survive any file name and a crash in the middle of a record; the lock is
// taken by one holder at a time and is free again once the holder lets go.
class TestUpdateJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordsRoundTrip()
    {
        QTemporaryDir tmp;
        const QString marker = tmp.filePath("update.marker");
        const QString backup = tmp.filePath("备份 folder/AnswerBackup-x.zip");
        // One name with a space, a percent sequence, a real line break and a backslash. A record
        // ends at a line break, so the name comes back whole only if writing escapes it and
        // reading undoes exactly that; %20 has to stay %20.
        const QString odd = QStringLiteral("a b/名字%20\nsecond line\\x");
        {
            UpdateJournal journal;
            QVERIFY(journal.create(marker, backup));
            QVERIFY(!QFile::exists(UpdateJournal::pendingPath(marker)));
            QVERIFY(journal.append({{UpdateJournal::Folder, "new"}, {UpdateJournal::File, "new/a"}}));
            QVERIFY(journal.append({{UpdateJournal::File, odd}, {UpdateJournal::Restored, "old"}}));
        }
        const UpdateJournal::Contents contents = UpdateJournal::read(marker);
        QVERIFY(contents.valid);
        QCOMPARE(contents.backupPath, backup);
        QCOMPARE(contents.folders, QStringList{"new"});
        QCOMPARE(contents.files, (QStringList{"new/a", odd}));
        QCOMPARE(contents.restored, QStringList{"old"});

        // Reopened by a rollback, records go on after the old ones.
        UpdateJournal again;
        QVERIFY(again.open(marker));
        QVERIFY(again.append({{UpdateJournal::Restored, "more"}}));
        // Read while again is still open: an append has to be in the file by the time it returns.
        QCOMPARE(UpdateJournal::read(marker).restored, (QStringList{"old", "more"}));
        QVERIFY(UpdateJournal::remove(marker));
        QVERIFY(!QFile::exists(marker));
        QVERIFY(!UpdateJournal::read(marker).valid);
    }

    void recordCutShortIsIgnored_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("files");
        // The last line has no line break, so "F lib/x.s" is dropped, while "F a" before it counts
        // and the marker stays valid.
        QTest::newRow("last record cut")
            << QByteArray("answer-update 1\nbackup /b.zip\nF a\nF lib/x.s") << true << QStringList{"a"};
        QTest::newRow("whole") << QByteArray("answer-update 1\nbackup /b.zip\nF a\nF b\n") << true
                               << QStringList{"a", "b"};
        // The cut falls in the backup line. Without a whole backup path a rollback has no source,
        // so the marker as such is invalid.
        QTest::newRow("header cut") << QByteArray("answer-update 1\nbackup /b.z") << false << QStringList();
        QTest::newRow("not a marker")
            << QByteArray("something else\nbackup /b.zip\n") << false << QStringList();
        QTest::newRow("empty") << QByteArray() << false << QStringList();
    }
    void recordCutShortIsIgnored()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, valid);
        QFETCH(QStringList, files);
        QTemporaryDir tmp;
        QFile file(tmp.filePath("update.marker"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const UpdateJournal::Contents contents = UpdateJournal::read(file.fileName());
        QCOMPARE(contents.valid, valid);
        QCOMPARE(contents.files, files);
    }

    void lockHasOneHolder()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("update.lock");
        RunLock first(path);
        RunLock second(path);
        // Both objects live in one process, so the lock has to keep out a second object, not just
        // a second process.
        QCOMPARE(first.tryAcquire(), RunLock::Acquired);
        QCOMPARE(second.tryAcquire(), RunLock::Held);
        first.release();
        QVERIFY(!QFile::exists(path));
        QCOMPARE(second.tryAcquire(), RunLock::Acquired);
        QVERIFY(QFile::exists(path));
        // A lock file left by a holder that died is free.
        second.release();
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        QCOMPARE(first.tryAcquire(), RunLock::Acquired);
        // The parent folder does not exist, so no lock file can be made there; this is told apart
        // from Held.
        QCOMPARE(RunLock(tmp.filePath("missing/update.lock")).tryAcquire(), RunLock::Failed);
    }
};

QTEST_GUILESS_MAIN(TestUpdateJournal)
#include "tst_updatejournal.moc"
