#include "updatertestkit.h"

#include "updater/installpaths.h"
#include "updater/updatebackup.h"
#include "updater/updatejournal.h"
#include "updater/updaterollback.h"
#include "updater/updateunpacker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace UpdaterTestKit;

// What an update wrote undone from the backup its marker names: the installation as it was, and
// nothing outside it touched.
class TestUpdateRollback : public QObject
{
    Q_OBJECT
    QTemporaryDir *mTmp = nullptr;
    UpdateJournal *mJournal = nullptr;
    QMap<QString, QString> mBefore;

    QString root() const { return QDir(mTmp->path()).canonicalPath(); }
    QString inst() const { return root() + QStringLiteral("/inst"); }
    QString own() const { return root() + QStringLiteral("/backup"); }
    QString outside() const { return root() + QStringLiteral("/outside"); }
    QString archive() const { return root() + QStringLiteral("/update.zip"); }
    QString marker() const { return InstallPaths::markerFile(inst()); }

    // Rolls back what the marker lists; `missing` gets the entries of the installation as it was
    // that were gone at a step of the rollback.
    bool rollBack(const QString &backupPath, QStringList *missing = nullptr)
    {
        UpdateFailure failure;
        UpdateRollback rollback(inst(), mJournal, &failure, UpdateBackup(inst(), own()).access());
        const QString base = inst();
        const QStringList watched = mBefore.keys();
        rollback.setCheckpoint([missing, base, watched](const QString &step, const QString &) {
            for (const QString &relative : watched) {
                struct stat st;
                if (missing &&
                    ::lstat(QFile::encodeName(base + QLatin1Char('/') + relative).constData(), &st) != 0)
                    missing->append(step + QLatin1Char(' ') + relative);
            }
        });
        UpdateJournal::Contents contents = UpdateJournal::read(marker());
        contents.backupPath = backupPath;
        return rollback.rollBack(contents);
    }

    // The installation without the marker, which the installer removes once the rollback is done.
    QMap<QString, QString> installation()
    {
        QMap<QString, QString> entries = manifest(inst());
        entries.remove(QStringLiteral("updater/update.marker"));
        return entries;
    }

    // Writes a file as an update does: listed in the marker first.
    void writeListed(const QString &relative, const QByteArray &data)
    {
        QVERIFY(mJournal->append({{UpdateJournal::File, relative}}));
        QVERIFY(makeTree(inst(), {file(relative, data, 0644)}));
    }

private Q_SLOTS:
    void init()
    {
        mTmp = new QTemporaryDir;
        QVERIFY(makeTree(inst(), sampleInstallation()));
        QVERIFY(QDir().mkpath(outside()));
        mBefore = manifest(inst());
        mJournal = new UpdateJournal;
    }
    void cleanup()
    {
        delete mJournal;
        delete mTmp;
    }

    // An update that failed half way, by one thread or several: the installation is as it was,
    // byte for byte, and no file of it is missing at any step on the way.
    void failedUpdateEndsAsTheOldInstallation_data()
    {
        QTest::addColumn<int>("many");
        QTest::newRow("one thread") << 0;
        QTest::newRow("several threads") << 150;
    }
    void failedUpdateEndsAsTheOldInstallation()
    {
        QFETCH(int, many);
        int error = 0;
        const QString backup = UpdateBackup(inst(), own()).make({}, &error);
        QVERIFY(!backup.isEmpty());
        QVERIFY(mJournal->create(marker(), backup));
        QList<Item> items = sampleUpdate() + manyFiles(many);
        Item bad = file("lib/damaged.so", "UNIQUE-DAMAGED-CONTENT-0123456789");
        bad.stored = true;
        items << bad;
        QVERIFY(writeArchive(archive(), items));
        QVERIFY(damage(archive(), "DAMAGED-CONTENT"));
        UpdateFailure failure;
        UpdateUnpacker unpacker(inst(), mJournal, &failure, UpdateUnpacker::Mode::Update);
        QVERIFY(!unpacker.unpack(archive(), inst()));
        QCOMPARE(readFile(inst() + QStringLiteral("/Answer")), QByteArray("new program"));

        QStringList missing;
        QVERIFY(rollBack(backup, &missing));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
        QCOMPARE(differences(mBefore, installation()), QStringList());
        // What it wrote back is listed too: a rollback that dies is taken up again from there.
        QVERIFY(UpdateJournal::read(marker()).restored.contains("Answer"));
    }

    // Only what the update listed comes back from a backup kept as an archive by an earlier
    // installer; what it added goes with the folders it made.
    void anArchiveBackupBringsBackWhatWasListed()
    {
        QList<Item> held;
        for (Item item : sampleInstallation()) {
            if (item.type == Item::Folder)
                item.path += QLatin1Char('/');
            held << item;
        }
        const QString backup = own() + QStringLiteral("/AnswerBackup-") + InstallBackup::tagFor(inst()) +
                               QStringLiteral("-old.zip");
        QVERIFY(QDir().mkpath(own()));
        QVERIFY(writeArchive(backup, held));
        QVERIFY(InstallBackup::isArchive(backup));
        QVERIFY(mJournal->create(marker(), backup));
        writeListed(QStringLiteral("Answer"), "new program");
        QVERIFY(mJournal->append({{UpdateJournal::Folder, QStringLiteral("plugins")}}));
        writeListed(QStringLiteral("plugins/p.so"), "plugin");
        writeListed(QStringLiteral("lib/libextra.so"), "extra");
        // Changed by hand, not by the update: left as it is.
        QVERIFY(makeTree(inst(), {file("doc/readme.txt", "edited", 0644)}));

        QVERIFY(rollBack(backup));
        QMap<QString, QString> expected = mBefore;
        expected.insert(QStringLiteral("doc/readme.txt"), installation().value("doc/readme.txt"));
        QCOMPARE(differences(expected, installation()), QStringList());
        QCOMPARE(readFile(inst() + QStringLiteral("/doc/readme.txt")), QByteArray("edited"));
    }

    // A marker names paths outside the installation, or the installer's own records: they are
    // never removed, whatever it says.
    void nothingOutsideTheInstallationIsTouched()
    {
        QVERIFY(makeTree(outside(), {file("victim", "keep me")}));
        QVERIFY(QFile::link(outside(), inst() + QStringLiteral("/escape")));
        mBefore = manifest(inst());
        int error = 0;
        const QString backup = UpdateBackup(inst(), own()).make({}, &error);
        QVERIFY(!backup.isEmpty());
        QVERIFY(mJournal->create(marker(), backup));
        QVERIFY(mJournal->append({{UpdateJournal::File, QStringLiteral("../outside/victim")},
                                  {UpdateJournal::File, outside() + QStringLiteral("/victim")},
                                  {UpdateJournal::File, QStringLiteral("escape/victim")},
                                  {UpdateJournal::File, QStringLiteral("updater/update.marker")},
                                  {UpdateJournal::Folder, QStringLiteral("../outside")}}));
        writeListed(QStringLiteral("added.txt"), "added");
        LogCatcher log;
        QVERIFY(rollBack(backup));
        QCOMPARE(readFile(outside() + QStringLiteral("/victim")), QByteArray("keep me"));
        QVERIFY(QFile::exists(marker()));
        QCOMPARE(differences(mBefore, installation()), QStringList());
        QVERIFY2(log.contains("marker path ignored"), qPrintable(log.lines().join('\n')));
    }

    // A backup that cannot be read takes nothing away: the update's files stay for a rollback
    // that can bring the old ones back.
    void anUnreadableBackupRemovesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder gone") << "folder";
        QTest::newRow("damaged archive") << "archive";
    }
    void anUnreadableBackupRemovesNothing()
    {
        QFETCH(QString, kind);
        QVERIFY(QDir().mkpath(own()));
        QString backup = own() + QStringLiteral("/AnswerBackup-gone");
        if (kind == QLatin1String("archive")) {
            backup += QStringLiteral(".zip");
            QFile out(backup);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray(4096, 'z'));
        }
        QVERIFY(mJournal->create(marker(), backup));
        writeListed(QStringLiteral("lib/libextra.so"), "extra");
        writeListed(QStringLiteral("Answer"), "new program");
        LogCatcher log;
        QVERIFY(!rollBack(backup));
        QVERIFY2(log.contains("rollback impossible, backup unreadable"), qPrintable(log.lines().join('\n')));
        QCOMPARE(readFile(inst() + QStringLiteral("/lib/libextra.so")), QByteArray("extra"));
        QCOMPARE(readFile(inst() + QStringLiteral("/Answer")), QByteArray("new program"));
    }
};

QTEST_GUILESS_MAIN(TestUpdateRollback)
#include "tst_updaterollback.moc"
