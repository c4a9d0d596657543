/*
 * Runs updates in a separate runner process, stops or kills it part way, and checks what a
 * recovery or the next update makes of the remains. With --pause the runner reports each step on
 * its standard output and waits for a line on its input, so drive() can halt it at an exact step;
 * the random test leaves the pause out and kills after a drawn delay. Results are judged by
 * comparing manifests of the installation with reference ones. The marker decides the outcome: a
 * dead run that left it is rolled back, and without it the installation stays as it is.
 */
#include "updatertestkit.h"

#include "updater/installbackup.h"
#include "updater/updatejournal.h"
#include "updater/updatethread.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace UpdaterTestKit;

// Lets the enum travel through a QTest data column and QFETCH.
Q_DECLARE_METATYPE(UpdateThread::Recovery)

// The installer killed (SIGKILL) at every step of an update, and at random moments, and then
// started again: the next start finds the old installation, or the new one once the marker was
// gone, and nothing of the dead run remains.
class TestUpdateRecovery : public QObject
{
    Q_OBJECT
    QTemporaryDir *mTmp = nullptr;
    // Reference manifests, taken once in initTestCase(): mOld before any update, mNew after a
    // complete one.
    QMap<QString, QString> mOld;
    QMap<QString, QString> mNew;

    // Links in the temporary path are resolved, so the paths built from it have one spelling here
    // and in the runner.
    QString root() const { return QDir(mTmp->path()).canonicalPath(); }
    QString inst() const { return root() + QStringLiteral("/inst"); }
    QString backups() const { return root() + QStringLiteral("/backup"); }
    QString goodArchive() const { return root() + QStringLiteral("/good.zip"); }
    QString failingArchive() const { return root() + QStringLiteral("/failing.zip"); }
    QString marker() const { return inst() + QStringLiteral("/updater/update.marker"); }

    QStringList updateArgs(const QString &zip) const { return {"update", zip, inst(), backups()}; }

    void startRunner(QProcess &process, const QStringList &args)
    {
        // Log text goes to a file, which leaves standard output to the step lines that drive()
        // reads.
        process.setStandardErrorFile(root() + QStringLiteral("/runner.log"), QIODevice::Append);
        process.start(runnerProgram(), args + QStringList{"--pause"});
        QVERIFY(process.waitForStarted(30000));
    }

    // Answers each step of a paused runner until the given occurrence of step comes (the runner
    // then waits there) or the runner ends; with resume, first lets a waiting runner go on.
    // Returns the steps it saw.
    QStringList drive(QProcess &process, const QString &step, int occurrence, bool resume = false)
    {
        QStringList seen;
        int count = 0;
        if (resume)
            process.write("\n");
        for (;;) {
            // Lines already buffered are looked for first, because waitForReadyRead() reports only
            // new data. They are looked for again after a failed wait, since the runner may have
            // ended with its last lines still in the buffer.
            if (!process.canReadLine() && !process.waitForReadyRead(120000) && !process.canReadLine()) {
                // A runner still alive after two minutes of silence is marked in the result; one
                // that ended is a normal return.
                if (process.state() != QProcess::NotRunning)
                    seen << "timed out";
                return seen;
            }
            while (process.canReadLine()) {
                const QByteArray line = process.readLine().trimmed();
                if (!line.startsWith("step "))
                    continue;
                // Only the first word after "step " is the name: "step entry-written lib/a" gives
                // "entry-written".
                const QString name = QString::fromUtf8(line.mid(5)).section(QLatin1Char(' '), 0, 0);
                seen << name;
                // Returning without an answer is what leaves the runner halted at this step. The
                // count is 1 at the first match, so an occurrence of 0 never stops here and the
                // runner is driven to its end.
                if (name == step && ++count == occurrence)
                    return seen;
                process.write("\n");
            }
        }
    }

    // Returns the steps seen even if the wanted one never came, so callers have to check the count
    // where it matters.
    QStringList runAndKill(const QStringList &args, const QString &step, int occurrence)
    {
        QProcess process;
        startRunner(process, args);
        const QStringList seen = drive(process, step, occurrence);
        process.kill();
        // The process has to be gone before the caller looks at the files, or they could still
        // change under it.
        process.waitForFinished(30000);
        return seen;
    }

    UpdateThread::Recovery recover()
    {
        UpdateThread thread;
        thread.setInstallDir(inst());
        thread.setBackupDir(backups());
        // Called directly, without start(), so the recovery runs in the calling thread and is over
        // when this returns.
        return thread.recover();
    }

    void verifyNothingLeft(const QString &installation)
    {
        QVERIFY(!QFile::exists(installation + "/updater/update.marker"));
        QVERIFY(!QFile::exists(installation + "/updater/update.marker.new"));
        QVERIFY(!QFile::exists(installation + "/updater/update.lock"));
        // Backups are looked up by the tag of this installation. This also covers a backup that
        // was never named in a marker.
        QCOMPARE(InstallBackup::backupsIn(backups(), InstallBackup::tagFor(installation)), QStringList());
    }

    void freshInstallation(const QString &path)
    {
        // Removed first, because files that an earlier run added would otherwise stay and show up
        // in the manifest.
        QDir(path).removeRecursively();
        QVERIFY(makeTree(path, sampleInstallation()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        mTmp = new QTemporaryDir;
        QVERIFY(writeArchive(goodArchive(), sampleUpdate()));
        // The same update with a damaged entry at its end: it fails after writing everything
        // else, and rolls back.
        QList<Item> failing = sampleUpdate();
        Item bad = file("zz/damaged", "UNIQUE-DAMAGED-CONTENT-0123456789");
        // Stored, not compressed, so the text stands as it is in the archive, where damage() is
        // given part of it to find.
        bad.stored = true;
        failing << bad;
        QVERIFY(writeArchive(failingArchive(), failing));
        QVERIFY(damage(failingArchive(), "DAMAGED-CONTENT"));

        freshInstallation(inst());
        // Has to be taken before the update below changes the tree.
        mOld = manifest(inst());
        UpdateThread thread;
        thread.setZipPath(goodArchive());
        thread.setInstallDir(inst());
        thread.setBackupDir(backups());
        thread.start();
        QVERIFY(thread.wait(120000));
        mNew = manifest(inst());
        // An update that failed and rolled back would leave both manifests equal, and the tests
        // could then not tell old from new.
        QVERIFY(mNew != mOld);
    }
    void cleanupTestCase() { delete mTmp; }
    // QtTest calls this before each data row as well, so no row sees the installation or the log
    // of the one before.
    void init()
    {
        freshInstallation(inst());
        QFile::remove(runnerLog());
    }
    // Stands among the slots but is not run as a test: QtTest takes only private slots that return
    // void and have no parameters.
    QString runnerLog() const { return root() + QStringLiteral("/runner.log"); }
    QByteArray runnerLogText() const
    {
        QFile file(runnerLog());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // In these rows a marker left behind goes with RolledBack and a missing one with Nothing.
    // endsNew is true only where a good update got past the removal of its marker.
    void killedAtAStep_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<bool>("markerLeft");
        QTest::addColumn<UpdateThread::Recovery>("recovery");
        QTest::addColumn<bool>("endsNew");
        const auto rolledBack = UpdateThread::Recovery::RolledBack;
        const auto nothing = UpdateThread::Recovery::Nothing;
        // Before the marker exists the installation has not been changed, so there is nothing to
        // roll back. The unfinished backup still has to go, which verifyNothingLeft() checks.
        QTest::newRow("in the backup, first entry")
            << false << "backup-entry" << 1 << false << nothing << false;
        QTest::newRow("in the backup, later entry")
            << false << "backup-entry" << 6 << false << nothing << false;
        QTest::newRow("backup flushed, no marker yet")
            << false << "backup-flushed" << 1 << false << nothing << false;
        QTest::newRow("after the marker") << false << "marker-written" << 1 << true << rolledBack << false;
        // The sample update writes seven entries (two lie in the installer's folder).
        for (int k = 1; k <= 7; ++k) {
            QTest::addRow("after entry %d", k)
                << false << "entry-written" << k << true << rolledBack << false;
        }
        // All entries are written, yet the marker is still there, so the run counts as unfinished
        // and the old installation returns. Removing the marker is the point where the update
        // becomes final.
        QTest::newRow("before the marker goes")
            << false << "marker-removing" << 1 << true << rolledBack << false;
        QTest::newRow("after the marker went") << false << "marker-removed" << 1 << false << nothing << true;
        // The one row in which the runner's log must already tell success; at marker-removed it
        // must not yet.
        QTest::newRow("after the backup went") << false << "backup-removed" << 1 << false << nothing << true;
        QTest::newRow("failed, files of the run removed")
            << true << "rollback-removed" << 1 << true << rolledBack << false;
        QTest::newRow("failed, first entry restored")
            << true << "rollback-entry" << 1 << true << rolledBack << false;
        QTest::newRow("failed, some entries restored")
            << true << "rollback-entry" << 5 << true << rolledBack << false;
        // The old files are already back, so the recovery repeats a finished rollback and has to
        // end in the same state.
        QTest::newRow("failed, rolled back, marker still there")
            << true << "marker-removing" << 1 << true << rolledBack << false;
        // No marker, as after a success, but here the runner had already restored the old
        // installation itself.
        QTest::newRow("failed, rolled back, marker gone")
            << true << "marker-removed" << 1 << false << nothing << false;
    }
    void killedAtAStep()
    {
        QFETCH(bool, failing);
        QFETCH(QString, step);
        QFETCH(int, occurrence);
        QFETCH(bool, markerLeft);
        QFETCH(UpdateThread::Recovery, recovery);
        QFETCH(bool, endsNew);
        const QStringList seen =
            runAndKill(updateArgs(failing ? failingArchive() : goodArchive()), step, occurrence);
        // If the step never came, the runner went on to its end and the kill proved nothing; the
        // message then lists the steps that did come.
        QVERIFY2(seen.count(step) == occurrence, qPrintable(seen.join(' ')));
        QCOMPARE(QFile::exists(marker()), markerLeft);
        // Success is told only once the new installation is final: after the marker went.
        QCOMPARE(runnerLogText().contains("update success"),
                 !failing && step == QLatin1String("backup-removed"));

        LogCatcher log;
        QCOMPARE(recover(), recovery);
        if (recovery == UpdateThread::Recovery::RolledBack)
            QVERIFY(log.contains("rolled back an interrupted update"));
        QCOMPARE(differences(endsNew ? mNew : mOld, manifest(inst())), QStringList());
        verifyNothingLeft(inst());
        // A second start finds nothing more to do.
        QCOMPARE(recover(), UpdateThread::Recovery::Nothing);
    }

    void recoveryKilledInTurnIsRecoveredAgain()
    {
        // Two deaths in a row: the update dies after its fourth entry, then the recovery dies at
        // its third restored entry. The marker has to outlive both, since the last recovery finds
        // its work only through it.
        runAndKill(updateArgs(goodArchive()), "entry-written", 4);
        QVERIFY(QFile::exists(marker()));
        const QStringList seen = runAndKill({"recover", inst(), backups()}, "rollback-entry", 3);
        QCOMPARE(seen.count("rollback-entry"), 3);
        QVERIFY(QFile::exists(marker()));
        QCOMPARE(recover(), UpdateThread::Recovery::RolledBack);
        QCOMPARE(differences(mOld, manifest(inst())), QStringList());
        verifyNothingLeft(inst());
    }

    void nextUpdateRollsBackADeadRunFirst()
    {
        // This run dies inside its own rollback, and no recover() is called afterwards: the next
        // update has to clean up by itself before it writes anything.
        runAndKill(updateArgs(failingArchive()), "rollback-entry", 2);
        LogCatcher log;
        UpdateThread thread;
        thread.setZipPath(goodArchive());
        thread.setInstallDir(inst());
        thread.setBackupDir(backups());
        bool ok = false;
        // A direct connection runs the lambda in the worker thread. Queued delivery would need an
        // event loop here, and this thread only blocks in wait(). Reading ok is free of a race
        // because it happens after wait() has returned.
        connect(
            &thread, &UpdateThread::updateFinished, &thread, [&ok](bool ret) { ok = ret; },
            Qt::DirectConnection);
        thread.start();
        QVERIFY(thread.wait(120000));
        QVERIFY(ok);
        QVERIFY(log.contains("rolled back an interrupted update"));
        QCOMPARE(differences(mNew, manifest(inst())), QStringList());
        verifyNothingLeft(inst());
    }

    void heldLockIsLeftAlone()
    {
        QProcess running;
        startRunner(running, updateArgs(goodArchive()));
        // The runner now waits inside its update, alive and holding the lock, while the recovery
        // below is tried against it.
        QCOMPARE(drive(running, "entry-written", 2).count("entry-written"), 2);
        QCOMPARE(running.state(), QProcess::Running);
        // Marker and tree are recorded in the middle of the update, to show that the refused
        // recovery changed neither.
        const QByteArray markerBefore = readFile(marker());
        const QMap<QString, QString> during = manifest(inst());

        LogCatcher log;
        QCOMPARE(recover(), UpdateThread::Recovery::Busy);
        QVERIFY(log.contains("is running, its marker is left alone"));
        QCOMPARE(readFile(marker()), markerBefore);
        QCOMPARE(differences(during, manifest(inst())), QStringList());

        // The running update then ends as it would have.
        const QStringList rest = drive(running, QString(), 0, true);
        QVERIFY2(!rest.contains("timed out"), qPrintable(rest.join(' ')));
        // drive() may return before or after QProcess has noticed the end, and waitForFinished()
        // returns false for a process already known to be over, so the state is asked first.
        if (running.state() != QProcess::NotRunning)
            QVERIFY(running.waitForFinished(30000));
        QCOMPARE(running.exitCode(), 0);
        QCOMPARE(differences(mNew, manifest(inst())), QStringList());
        verifyNothingLeft(inst());
    }

    // A backup as earlier installers wrote it, an archive (each entry's checksum and sizes patched
    // into its header afterwards), still brings the installation back.
    void backupOfTheEarlierKindIsRolledBack()
    {
        QString why;
        QVERIFY(InstallBackup::prepareFolder(backups(), &why));
        // The name carries the installation's tag, by which verifyNothingLeft() later looks for
        // leftover backups.
        const QString backup = backups() + "/AnswerBackup-" + InstallBackup::tagFor(inst()) + "-a1b2c3.zip";
        {
            QuaZip zip(backup);
            zip.setZip64Enabled(true);
            zip.setOsCode(3);
            zip.setUtf8Enabled(true);
            QVERIFY(zip.open(QuaZip::mdCreate));
            // Hidden and System bring in dot files and dangling links, which would otherwise be
            // skipped. Without FollowSymlinks a link to a folder is listed but not entered.
            QDirIterator it(inst(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // lstat() describes a link itself, not what it points to, so links are archived as
                // links.
                struct stat st;
                QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
                // The name is relative to the installation, and a folder gets a trailing slash:
                // <inst>/lib becomes "lib/".
                QuaZipNewInfo info(path.mid(inst().size() + 1) + (S_ISDIR(st.st_mode) ? "/" : ""));
                info.dateTime = QDateTime::fromSecsSinceEpoch(st.st_mtime);
                // The Unix mode goes into the upper 16 bits: a plain file with 0644 has mode
                // 0x81A4, which gives 0x81A40000.
                info.externalAttr = quint32(st.st_mode & 0xFFFF) << 16;
                QuaZipFile out(&zip);
                QVERIFY(out.open(QIODevice::WriteOnly, info, nullptr, 0, 0));
                char target[4096];
                // The content of a link's entry is its target. readlink() adds no terminating
                // zero, so its return value is the length, with -1 on failure raised to 0. Folders
                // get no content.
                if (S_ISLNK(st.st_mode))
                    out.write(target,
                              qMax<ssize_t>(
                                  ::readlink(QFile::encodeName(path).constData(), target, sizeof target), 0));
                else if (S_ISREG(st.st_mode))
                    out.write(readFile(path));
                out.close();
                // close() returns nothing, so an error while finishing the entry shows only here.
                QCOMPARE(out.getZipError(), ZIP_OK);
            }
            zip.close();
            QCOMPARE(zip.getZipError(), ZIP_OK);
        }
        {
            UpdateJournal journal;
            QVERIFY(journal.create(marker(), backup));
            // The folder is listed ahead of the file in it. lib/libcore.so.1 is listed but not
            // changed below, as when a run dies before it reaches an entry it has already
            // recorded.
            QVERIFY(journal.append({{UpdateJournal::File, "Answer"},
                                    {UpdateJournal::File, "lib/libcore.so.1"},
                                    {UpdateJournal::File, "lib/libcore.so"},
                                    {UpdateJournal::File, "data/config.ini"},
                                    {UpdateJournal::Folder, "plugins"},
                                    {UpdateJournal::File, "plugins/p.so"}}));
        }
        // The run that died had written some of what it listed.
        QVERIFY(makeTree(inst(), {file("Answer", "new program", 0700), file("plugins/p.so", "plugin")}));
        // The link goes first, as writing to its path could otherwise end up in the file it points
        // to.
        QVERIFY(QFile::remove(inst() + "/lib/libcore.so"));
        QVERIFY(makeTree(inst(), {file("lib/libcore.so", "a file where the link was")}));
        // Listed and now missing altogether, so the rollback has to create it again, not just
        // replace it.
        QVERIFY(QFile::remove(inst() + "/data/config.ini"));

        QCOMPARE(recover(), UpdateThread::Recovery::RolledBack);
        QCOMPARE(differences(mOld, manifest(inst())), QStringList());
        verifyNothingLeft(inst());
    }

    // Kills at moments nobody chose, across the whole run: before the backup, inside entries,
    // between a partial file and its rename, around the marker's removal.
    void killedAtRandomMoments()
    {
        QList<Item> big = sampleUpdate();
        // Adds files of 300 to 6250 bytes over seven folders, to make the run longer and give the
        // kills more places to fall. For i = 8 that is assets/set1/item8.dat with 700 times 'i'.
        for (int i = 0; i < 120; ++i)
            big << file(QStringLiteral("assets/set%1/item%2.dat").arg(i % 7).arg(i),
                        QByteArray(300 + i * 50, char('a' + i % 26)));
        const QString bigArchive = root() + QStringLiteral("/big.zip");
        QVERIFY(writeArchive(bigArchive, big));

        // One whole run gives the new installation and the time a run takes.
        QElapsedTimer clock;
        QProcess whole;
        clock.start();
        // Started without --pause, so it runs through at its natural speed and its duration can be
        // used below.
        whole.start(runnerProgram(), updateArgs(bigArchive));
        QVERIFY(whole.waitForFinished(120000));
        // Delays are drawn in microseconds below runTime * 1100, which is 1.1 times the measured
        // run: 200 ms gives delays up to 220 ms, so some can fall after the end. The floor of 20
        // keeps the range from shrinking to nothing.
        const qint64 runTime = qMax<qint64>(clock.elapsed(), 20);
        QCOMPARE(whole.exitCode(), 0);
        const QMap<QString, QString> bigNew = manifest(inst());

        // Setting the variable to a logged seed draws the same delays again, though where in the
        // run they fall still depends on the machine's speed.
        const quint32 seed = qEnvironmentVariableIsSet("UPDATER_KILL_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("UPDATER_KILL_SEED"))
                                 : QRandomGenerator::global()->generate();
        qInfo() << "kill moments from seed" << seed << "over a run of" << runTime << "ms";
        QRandomGenerator random(seed);
        int endedOld = 0;
        int endedNew = 0;
        int toldSuccess = 0;
        for (int run = 0; run < 50; ++run) {
            freshInstallation(inst());
            QFile::remove(runnerLog());
            QProcess process;
            process.setStandardErrorFile(runnerLog());
            process.start(runnerProgram(), updateArgs(bigArchive));
            QVERIFY(process.waitForStarted(30000));
            // The kill moment itself is what this test draws: a delay, not a wait for anything.
            // Every other run ends by SIGTERM (the worker has no handler: it dies as by SIGKILL).
            QThread::usleep(random.bounded(quint32(runTime * 1100)));
            if (run % 2)
                process.terminate();
            else
                process.kill();
            // Also true for a run that ended during the sleep, as QProcess learns of the end only
            // while waiting here.
            QVERIFY(process.waitForFinished(30000));
            const bool success = runnerLogText().contains("update success");

            // The result is not checked, because Nothing and RolledBack are both right, depending
            // on the moment of the kill.
            recover();
            const QMap<QString, QString> after = manifest(inst());
            // A run that told success ends with the new installation, whatever came after.
            if (success) {
                ++toldSuccess;
                QVERIFY2(after == bigNew,
                         qPrintable(QStringLiteral("run %1 (seed %2) told success").arg(run).arg(seed)));
            }
            // Only two end states are accepted, the old installation or the complete new one; a
            // mixture fails, with its differences to both printed.
            if (after == mOld) {
                ++endedOld;
            } else {
                QVERIFY2(after == bigNew, qPrintable(QStringLiteral("run %1 (seed %2)\nagainst the old: %3\n"
                                                                    "against the new: %4")
                                                         .arg(run)
                                                         .arg(seed)
                                                         .arg(differences(mOld, after).join('\n'),
                                                              differences(bigNew, after).join('\n'))));
                ++endedNew;
            }
            verifyNothingLeft(inst());
        }
        // The counts are only reported: how the kills spread over the run depends on timing, so no
        // share can be demanded.
        qInfo() << "old installation" << endedOld << "times, new" << endedNew << "times, success told"
                << toldSuccess << "times";
    }
};

QTEST_GUILESS_MAIN(TestUpdateRecovery)
#include "tst_updaterecovery.moc"
