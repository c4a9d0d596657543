#include "updatertestkit.h"

#include "updater/installbackup.h"
#include "updater/runlock.h"
#include "updater/updatethread.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace UpdaterTestKit;

Q_DECLARE_METATYPE(QList<UpdaterTestKit::Item>)

namespace {

// What one run reported, in the order the worker reported it.
struct Run
{
    bool ok = false;
    QStringList events;
    QStringList steps;
    // Watched entries of the installation found missing at a step of the rollback.
    QStringList missing;

    QList<int> progress() const
    {
        QList<int> values;
        for (const QString &event : events) {
            if (event.startsWith(QLatin1String("progress ")))
                values.append(event.mid(9).toInt());
        }
        return values;
    }
    QStringList actions() const
    {
        QStringList texts;
        for (const QString &event : events) {
            if (event.startsWith(QLatin1String("action ")))
                texts.append(event.mid(7));
        }
        return texts;
    }
};

} // namespace

class TestUpdateThread : public QObject
{
    Q_OBJECT
    QTemporaryDir *mTmp = nullptr;

    QString root() const { return QDir(mTmp->path()).canonicalPath(); }
    QString inst() const { return root() + QStringLiteral("/inst"); }
    QString backups() const { return root() + QStringLiteral("/backup"); }
    QString outside() const { return root() + QStringLiteral("/outside"); }
    QString archive() const { return root() + QStringLiteral("/update.zip"); }

    // `watched`: entries of the installation (relative paths) that must be there at every step of
    // a rollback.
    Run runUpdate(const QString &zipPath, const QStringList &watched = QStringList())
    {
        Run run;
        UpdateThread thread;
        thread.setZipPath(zipPath);
        thread.setInstallDir(inst());
        thread.setBackupDir(backups());
        // Everything below runs on the worker; it is read here only after the worker ended.
        const QString base = inst();
        thread.setCheckpoint([&run, watched, base](const QString &step, const QString &) {
            run.steps.append(step);
            if (!step.startsWith(QLatin1String("rollback")))
                return;
            for (const QString &relative : watched) {
                struct stat st;
                if (::lstat(QFile::encodeName(base + QLatin1Char('/') + relative).constData(), &st) != 0)
                    run.missing.append(step + QLatin1Char(' ') + relative);
            }
        });
        connect(
            &thread, &UpdateThread::progressChanged, &thread,
            [&run](int value) { run.events.append(QStringLiteral("progress %1").arg(value)); },
            Qt::DirectConnection);
        connect(
            &thread, &UpdateThread::actionChanged, &thread,
            [&run](const QString &action) { run.events.append(QStringLiteral("action ") + action); },
            Qt::DirectConnection);
        connect(
            &thread, &UpdateThread::updateFinished, &thread,
            [&run](bool ret) {
                run.ok = ret;
                run.events.append(QStringLiteral("finished %1").arg(ret));
                run.steps.append(QStringLiteral("finished"));
            },
            Qt::DirectConnection);
        thread.start();
        if (!thread.wait(120000))
            qFatal("the update did not end");
        return run;
    }

    // Nothing of the run is left: no marker, no lock, no backup of this installation.
    void verifyNothingLeft()
    {
        QVERIFY(!QFile::exists(inst() + "/updater/update.marker"));
        QVERIFY(!QFile::exists(inst() + "/updater/update.lock"));
        QCOMPARE(InstallBackup::backupsIn(backups(), InstallBackup::tagFor(inst())), QStringList());
    }

private Q_SLOTS:
    void init()
    {
        mTmp = new QTemporaryDir;
        QVERIFY(makeTree(inst(), sampleInstallation()));
        QVERIFY(QDir().mkpath(outside()));
    }
    void cleanup() { delete mTmp; }

    void nineEntriesReportTheirProgress()
    {
        QList<Item> items;
        for (int i = 1; i <= 9; ++i)
            items << file(QStringLiteral("f%1").arg(i), QByteArray::number(i));
        QVERIFY(writeArchive(archive(), items));
        const Run run = runUpdate(archive());
        QVERIFY(run.ok);
        QCOMPARE(run.progress(), (QList<int>{5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
        QCOMPARE(run.actions(), (QStringList{"正在准备升级文件", "正在升级，请勿关机或切断电源"}));
        QCOMPARE(run.events.last(), QStringLiteral("finished 1"));
        QCOMPARE(readFile(inst() + "/f9"), QByteArray("9"));
        verifyNothingLeft();
    }

    void updateReplacesTheInstallation()
    {
        QVERIFY(writeArchive(archive(), sampleUpdate()));
        const Run run = runUpdate(archive());
        QVERIFY(run.ok);
        QCOMPARE(run.progress().last(), 100);
        // The installer updates itself as well.
        QCOMPARE(readFile(inst() + "/updater/Updater"), QByteArray("new installer"));
        QCOMPARE(readFile(inst() + "/Updater/x"), QByteArray("capital"));
        QCOMPARE(readFile(inst() + "/Answer"), QByteArray("new program"));
        QCOMPARE(readFile(inst() + "/lib/libcore.so"), QByteArray("core 2"));
        QCOMPARE(readFile(inst() + "/plugins/video/p.so"), QByteArray("plugin"));
        const QMap<QString, QString> after = manifest(inst());
        QVERIFY(after.value("Answer").endsWith(" 755"));
        QCOMPARE(after.value("lib/libcore.so"), QStringLiteral("link libcore.so.1"));
        // Settings shipped without a mode keep theirs; the doc nobody shipped stays.
        QCOMPARE(readFile(inst() + "/data/config.ini"), QByteArray("a=2"));
        QVERIFY(after.value("data/config.ini").endsWith(" 600"));
        QCOMPARE(readFile(inst() + "/doc/readme.txt"), QByteArray("old readme"));
        QCOMPARE(after.value("plugins"), QStringLiteral("folder 755"));
        // The result is told once the update is final, before the backup's removal.
        QVERIFY(run.steps.indexOf("finished") > run.steps.indexOf("marker-removed"));
        QVERIFY(run.steps.indexOf("finished") < run.steps.indexOf("backup-removed"));
        for (const QString &path : after.keys())
            QVERIFY2(!path.endsWith(".answer-update.partial"), qPrintable(path));
        verifyNothingLeft();
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(backups()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
    }

    // The installer's program is replaced like every other file, however its name reaches the
    // archive; the installer's records (its lock, its marker) are never written by an archive.
    // The entries all count for the progress.
    void installerUpdatesItselfButNotItsRecords()
    {
        QVERIFY(writeArchive(archive(), {folder("updater/"), file("updater/Updater", "new"),
                                         file("./updater/Updater", "newer"), file("updater/update.lock", "x"),
                                         file("Updater/x", "capital")}));
        const Run run = runUpdate(archive());
        QVERIFY(run.ok);
        QCOMPARE(run.progress(), (QList<int>{5, 10, 28, 46, 64, 82, 100}));
        QCOMPARE(readFile(inst() + "/updater/Updater"), QByteArray("newer"));
        QVERIFY(!QFile::exists(inst() + "/updater/update.lock"));
        QCOMPARE(readFile(inst() + "/Updater/x"), QByteArray("capital"));
        verifyNothingLeft();
    }

    void aNameGivenTwiceEndsAsTheLaterEntry()
    {
        QVERIFY(writeArchive(archive(),
                             {file("x", "first"), file("doc/readme.txt", "one"), file("x", "second")}));
        QVERIFY(runUpdate(archive()).ok);
        QCOMPARE(readFile(inst() + "/x"), QByteArray("second"));
    }

    // An update of many files is unpacked by several threads: every file ends as the archive has
    // it, the progress only grows, and no partial file of any thread is left.
    void manyFilesEndAsTheArchiveHasThem()
    {
        QList<Item> items = sampleUpdate() + manyFiles(300);
        QVERIFY(writeArchive(archive(), items));
        const Run run = runUpdate(archive());
        QVERIFY(run.ok);
        const QList<int> progress = run.progress();
        QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
        QCOMPARE(progress.last(), 100);
        for (int i = 0; i < 300; i += 37)
            QCOMPARE(readFile(inst() + QStringLiteral("/assets/set%1/item%2.dat").arg(i % 9).arg(i)),
                     manyFileContent(i));
        QCOMPARE(readFile(inst() + "/Answer"), QByteArray("new program"));
        QCOMPARE(readFile(inst() + "/updater/Updater"), QByteArray("new installer"));
        QCOMPARE(run.steps.count("entry-written"), 300 + 9);
        for (const QString &path : manifest(inst()).keys())
            QVERIFY2(!path.contains(".answer-update.partial"), qPrintable(path));
        verifyNothingLeft();
    }

    void failuresLeaveTheOldInstallation_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<bool>("many");
        QTest::newRow("missing archive") << "missing"
                                         << "open zip failed" << false;
        QTest::newRow("not an archive") << "garbage"
                                        << "open zip failed" << false;
        QTest::newRow("archive without entries") << "empty"
                                                 << "open zip failed" << false;
        QTest::newRow("unreadable first entry") << "unreadable"
                                                << "update failed, zip is invalid" << false;
        // The log says why: zip's reason for a damaged entry, the folder that could not be made.
        const QString damaged =
            QStringLiteral("update failed, extract lib/damaged.so damaged entry: checksum mismatch");
        const QString unwritable =
            QStringLiteral("update failed, extract doc/readme.txt/inside cannot make folder ");
        QTest::newRow("damaged entry in the middle") << "damaged" << damaged << false;
        QTest::newRow("entry that cannot be written") << "unwritable" << unwritable << false;
        // The same among many files, which several threads unpack.
        QTest::newRow("damaged entry among many") << "damaged" << damaged << true;
        QTest::newRow("entry that cannot be written among many") << "unwritable" << unwritable << true;
    }
    void failuresLeaveTheOldInstallation()
    {
        QFETCH(QString, kind);
        QFETCH(QString, logged);
        QFETCH(bool, many);
        const QMap<QString, QString> before = manifest(inst());
        QList<Item> items = sampleUpdate();
        if (many)
            items += manyFiles(200);
        if (kind == QLatin1String("garbage")) {
            QFile out(archive());
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray(4096, 'z'));
        } else if (kind == QLatin1String("empty")) {
            QVERIFY(writeArchive(archive(), {}));
        } else if (kind == QLatin1String("unreadable")) {
            // The first record of the archive's directory, damaged.
            QVERIFY(writeArchive(archive(), items));
            QVERIFY(damage(archive(), QByteArray("PK\x01\x02", 4)));
        } else if (kind == QLatin1String("damaged")) {
            // Written first: the new program, new folders and files; then the damaged one.
            Item bad = file("lib/damaged.so", "UNIQUE-DAMAGED-CONTENT-0123456789");
            bad.stored = true;
            items.insert(5, bad);
            QVERIFY(writeArchive(archive(), items));
            QVERIFY(damage(archive(), "DAMAGED-CONTENT"));
        } else if (kind == QLatin1String("unwritable")) {
            items.insert(5, file("doc/readme.txt/inside", "a file where a file is"));
            QVERIFY(writeArchive(archive(), items));
        }
        LogCatcher log;
        // Every entry of the old installation is there at each step of the rollback: nothing the
        // update replaced is removed before the backup's file is back over it.
        const Run run = runUpdate(archive(), before.keys());
        QVERIFY(!run.ok);
        QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
        QVERIFY2(run.missing.isEmpty(), qPrintable(run.missing.join('\n')));
        QCOMPARE(run.actions().last(), QStringLiteral("升级时发生错误，正在回退"));
        // The rollback sends no progress.
        const int rollingBack = run.events.indexOf("action 升级时发生错误，正在回退");
        for (int i = rollingBack; i < run.events.size(); ++i)
            QVERIFY(!run.events.at(i).startsWith("progress"));
        QCOMPARE(run.events.last(), QStringLiteral("finished 0"));
        QCOMPARE(differences(before, manifest(inst())), QStringList());
        verifyNothingLeft();
        // The last line tells how the run ended: restored whole, or nothing changed.
        const QString last = log.lines().last();
        if (kind == QLatin1String("damaged") || kind == QLatin1String("unwritable"))
            QCOMPARE(last,
                     QStringLiteral("update failed, rolled back: the installation is the old one again"));
        else
            QVERIFY2(last.contains("nothing of the installation was changed"), qPrintable(last));
        QVERIFY2(!log.contains("rollback failed to restore"), qPrintable(log.lines().join('\n')));
    }

    // An archive that another account could change between the program's check and the
    // unpacking is not unpacked: the installation stays as it was.
    void archiveOthersCanChangeIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("in a folder open to all") << "open folder";
        QTest::newRow("writable by others") << "open file";
        QTest::newRow("a link to the archive") << "link";
        QTest::newRow("of another account") << "foreign";
    }
    void archiveOthersCanChangeIsRefused()
    {
        QFETCH(QString, kind);
        const QMap<QString, QString> before = manifest(inst());
        QString path = archive();
        if (kind == QLatin1String("open folder")) {
            const QString shared = root() + QStringLiteral("/shared");
            QVERIFY(QDir().mkpath(shared));
            QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
            path = shared + QStringLiteral("/update.zip");
        }
        QVERIFY(writeArchive(path, sampleUpdate()));
        if (kind == QLatin1String("open file")) {
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        } else if (kind == QLatin1String("link")) {
            path = root() + QStringLiteral("/link.zip");
            QVERIFY(QFile::link(archive(), path));
        } else if (kind == QLatin1String("foreign")) {
            if (::geteuid() != 0)
                QSKIP("giving the archive to another account needs root");
            QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        }
        LogCatcher log;
        const Run run = runUpdate(path);
        QVERIFY(!run.ok);
        QVERIFY2(log.contains("update failed, the archive is refused:"), qPrintable(log.lines().join('\n')));
        QCOMPARE(differences(before, manifest(inst())), QStringList());
        verifyNothingLeft();
    }

    // A file the rollback cannot bring back (here a folder has taken its place meanwhile): the
    // last line says the rollback was not whole, and names nothing else as failed.
    void rollbackThatCannotRestoreSaysSo()
    {
        QList<Item> items = sampleUpdate();
        Item bad = file("lib/damaged.so", "UNIQUE-DAMAGED-CONTENT-0123456789");
        bad.stored = true;
        items.append(bad);
        QVERIFY(writeArchive(archive(), items));
        QVERIFY(damage(archive(), "DAMAGED-CONTENT"));
        const QString answer = inst() + "/Answer";
        UpdateThread thread;
        thread.setZipPath(archive());
        thread.setInstallDir(inst());
        thread.setBackupDir(backups());
        thread.setCheckpoint([answer](const QString &step, const QString &detail) {
            if (step == QLatin1String("entry-written") && detail == QLatin1String("Answer")) {
                QFile::remove(answer);
                QDir().mkpath(answer + "/inside");
            }
        });
        bool ok = true;
        connect(
            &thread, &UpdateThread::updateFinished, &thread, [&ok](bool ret) { ok = ret; },
            Qt::DirectConnection);
        LogCatcher log;
        thread.start();
        QVERIFY(thread.wait(120000));
        QVERIFY(!ok);
        const QStringList lines = log.lines();
        QCOMPARE(lines.last(),
                 QStringLiteral(
                     "update failed, rollback incomplete: the files named above could not be restored"));
        const QStringList failed = lines.filter("rollback failed to restore");
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().contains("Answer"), qPrintable(failed.first()));
        // Every other file is the old one again.
        QCOMPARE(readFile(inst() + "/lib/libcore.so.1"), QByteArray("core 1"));
        QCOMPARE(readFile(inst() + "/data/config.ini"), QByteArray("a=1"));
        QVERIFY(!QFile::exists(inst() + "/lib/libextra.so"));
    }

    // An update whose files do not fit the disk is refused before anything is written (it was
    // written until the disk was full, then rolled back), and the log says so. The installation
    // lies on a small memory file system of its own, mounted in a mount namespace of the run.
    void fullDiskSaysSo()
    {
        if (QProcess::execute(QStringLiteral("unshare"), {"-rm", "true"}) != 0)
            QSKIP("no mount namespace here (unshare -rm)");
        QList<Item> items = sampleUpdate();
        items.append(file("lib/big.dat", QByteArray(2 << 20, 'x')));
        QVERIFY(writeArchive(archive(), items));
        const QString mount = root() + "/small";
        const QString result = root() + "/result";
        QVERIFY(QDir().mkpath(mount));
        const QString script =
            QStringLiteral("mount -t tmpfs -o size=512k tmpfs \"$1\" && cp -a \"$2\" \"$1/inst\" || exit 9\n"
                           "\"$3\" update \"$4\" \"$1/inst\" \"$5\"\n"
                           "cp -a \"$1/inst\" \"$6\"\n");
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("unshare"), {"-rm", "sh", "-c", script, "sh", mount, inst(), runnerProgram(),
                                              archive(), backups(), result});
        QVERIFY(run.waitForFinished(120000));
        const QString output = QString::fromUtf8(run.readAll());
        QVERIFY2(run.exitCode() == 0, qPrintable(output));
        QVERIFY2(output.contains("update failed, not enough free space: it needs "), qPrintable(output));
        QVERIFY2(!output.contains("no space left on device") && !output.contains("rolling back"),
                 qPrintable(output));
        QVERIFY2(output.contains("nothing of the installation was changed"), qPrintable(output));
        QVERIFY2(output.contains("finished 0"), qPrintable(output));
        QCOMPARE(differences(manifest(inst()), manifest(result)), QStringList());
    }

    // A name in a local code page without the archive's UTF-8 flag cannot be written as it was
    // meant: the update is refused, naming the entry; UTF-8 without the flag is read as it is.
    void namesThatAreNotUtf8FailTheUpdate_data()
    {
        QTest::addColumn<QByteArray>("placeholder");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("installed");
        // "中文" in GBK, and in UTF-8.
        QTest::newRow("GBK") << QByteArray("XXXX") << QByteArray("\xd6\xd0\xce\xc4") << false;
        QTest::newRow("UTF-8 without the flag")
            << QByteArray("XXXXXX") << QByteArray("\xe4\xb8\xad\xe6\x96\x87") << true;
    }
    void namesThatAreNotUtf8FailTheUpdate()
    {
        QFETCH(QByteArray, placeholder);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, installed);
        const QMap<QString, QString> before = manifest(inst());
        QVERIFY(writeArchive(archive(), {file("Answer", "new program", 0755),
                                         file("doc/" + QString::fromLatin1(placeholder) + ".txt", "text"),
                                         file("doc/readme.txt", "new readme")}));
        // The name's bytes put in place of the placeholder, in the entry and in the directory.
        QFile zip(archive());
        QVERIFY(zip.open(QIODevice::ReadWrite));
        QByteArray content = zip.readAll();
        QCOMPARE(content.count("doc/" + placeholder + ".txt"), 2);
        content.replace("doc/" + placeholder + ".txt", "doc/" + bytes + ".txt");
        QVERIFY(zip.seek(0) && zip.write(content) == content.size());
        zip.close();

        LogCatcher log;
        const Run run = runUpdate(archive());
        QCOMPARE(run.ok, installed);
        if (installed) {
            QCOMPARE(readFile(inst() + QStringLiteral("/doc/中文.txt")), QByteArray("text"));
            return;
        }
        const QStringList refused = log.lines().filter("refused entry");
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused.first().contains("refused entry 2") && refused.first().contains("UTF-8"),
                 qPrintable(refused.first()));
        QVERIFY(!run.steps.contains("entry-written"));
        QCOMPARE(differences(before, manifest(inst())), QStringList());
        verifyNothingLeft();
    }

    // Each archive holds a good entry first and a hostile one after it: the whole update fails
    // before anything is written, nothing lands outside, and the entry is named in the log.
    void entriesLeavingTheInstallationFailTheUpdate_data()
    {
        QTest::addColumn<QList<Item>>("hostile");
        QTest::addColumn<QString>("named");
        QTest::newRow("parent") << QList<Item>{file("../outside/x", "bad")} << "../outside/x";
        QTest::newRow("parent inside a path")
            << QList<Item>{file("a/../../outside/x", "bad")} << "a/../../outside/x";
        QTest::newRow("parent, Windows separator")
            << QList<Item>{file("..\\outside\\x", "bad")} << "..\\\\outside";
        QTest::newRow("parent staying inside") << QList<Item>{file("doc/../x", "bad")} << "doc/../x";
        QTest::newRow("absolute") << QList<Item>{file("@OUTSIDE@/x", "bad")} << "/outside/x";
        QTest::newRow("drive") << QList<Item>{file("C:/x", "bad")} << "C:/x";
        QTest::newRow("link entry, then a write through it")
            << QList<Item>{linkItem("lib2", "@OUTSIDE@"), file("lib2/x", "bad")} << "lib2";
        QTest::newRow("link entry inside")
            << QList<Item>{linkItem("doc/latest", "readme.txt")} << "doc/latest";
        QTest::newRow("write through a link on the disk") << QList<Item>{file("ext/x", "bad")} << "ext/x";
        QTest::newRow("folder entry through a link on the disk")
            << QList<Item>{folder("ext/", 0777)} << "ext/";
    }
    void entriesLeavingTheInstallationFailTheUpdate()
    {
        QFETCH(QList<Item>, hostile);
        QFETCH(QString, named);
        QVERIFY(::symlink(QFile::encodeName(outside()).constData(),
                          QFile::encodeName(inst() + "/ext").constData()) == 0);
        const QMap<QString, QString> before = manifest(inst());
        QList<Item> items{file("Answer", "new program", 0755), folder("fresh/")};
        for (Item item : hostile) {
            item.path.replace("@OUTSIDE@", outside());
            item.data.replace("@OUTSIDE@", QFile::encodeName(outside()));
            items << item;
        }
        items << file("doc/readme.txt", "new readme");
        QVERIFY(writeArchive(archive(), items));

        LogCatcher log;
        const Run run = runUpdate(archive());
        QVERIFY(!run.ok);
        QVERIFY(!run.steps.contains("entry-written"));
        // Nothing was written, so nothing is restored; one outcome is logged, the failure.
        QVERIFY(!run.steps.contains("rollback-entry"));
        bool logged = false;
        int outcomes = 0;
        for (const QString &line : log.lines()) {
            logged = logged || (line.contains("refused entry") && line.contains(named));
            outcomes += line.contains("update failed") + line.contains("update success");
        }
        QVERIFY2(logged, qPrintable(log.lines().join('\n')));
        QVERIFY2(outcomes == 1, qPrintable(log.lines().join('\n')));
        QCOMPARE(differences(before, manifest(inst())), QStringList());
        QCOMPARE(manifest(outside()), (QMap<QString, QString>()));
        QVERIFY(!QFile::exists(root() + "/x"));
        verifyNothingLeft();
    }

    // The rollback restores what the backup holds, so the backup holds the installation as it
    // is: hidden files and folders, modes, links as links (one to a folder outside is kept as a
    // link, and what lies outside is neither stored nor written), empty folders.
    void rollbackRestoresEveryKindOfEntry()
    {
        QVERIFY(makeTree(outside(), {file("keep", "outside file")}));
        QVERIFY(makeTree(inst(), {file(".cfg/a", "cfg", 0600), file("bin/readonly", "ro", 0444),
                                  file("bin/private", "pv", 0700), linkItem("media", "../outside"),
                                  linkItem("dangling", "nowhere"), folder("logs/empty/deeper")}));
        const QMap<QString, QString> before = manifest(inst());
        const QMap<QString, QString> outsideBefore = manifest(outside());
        Item bad = file("zz/last", "UNIQUE-DAMAGED-CONTENT-ABCDEFGHIJ");
        bad.stored = true;
        QVERIFY(
            writeArchive(archive(), {file("Answer", "new"), file(".hidden", "new dot", 0600),
                                     file(".cfg/a", "new cfg", 0644), file("bin/readonly", "new ro", 0755),
                                     file("lib/libcore.so", "a file where a link was"),
                                     file("dangling", "a file where a dangling link was"),
                                     folder("logs/", 0700), file("new/deep/er/file", "new"), bad}));
        QVERIFY(damage(archive(), "DAMAGED-CONTENT"));
        const Run run = runUpdate(archive());
        QVERIFY(!run.ok);
        QVERIFY(run.steps.count("entry-written") >= 8);
        QCOMPARE(differences(before, manifest(inst())), QStringList());
        QCOMPARE(differences(outsideBefore, manifest(outside())), QStringList());
        verifyNothingLeft();
    }

    // A marker that cannot be removed leaves the update to the next start's rollback: the run
    // fails, and the backup stays for that rollback, which brings the old installation back.
    void markerThatStaysKeepsTheBackup()
    {
        QVERIFY(writeArchive(archive(), sampleUpdate()));
        const QMap<QString, QString> before = manifest(inst());
        const QString marker = inst() + "/updater/update.marker";
        QByteArray saved;
        UpdateThread thread;
        thread.setZipPath(archive());
        thread.setInstallDir(inst());
        thread.setBackupDir(backups());
        // A folder in the marker's place: it cannot be removed as a file.
        thread.setCheckpoint([&](const QString &step, const QString &) {
            if (step != QLatin1String("marker-removing"))
                return;
            saved = readFile(marker);
            QFile::remove(marker);
            QDir().mkpath(marker + "/inside");
        });
        bool ok = true;
        connect(
            &thread, &UpdateThread::updateFinished, &thread, [&ok](bool ret) { ok = ret; },
            Qt::DirectConnection);
        thread.start();
        QVERIFY(thread.wait(120000));
        QVERIFY(!ok);
        QVERIFY(saved.startsWith("answer-update 1"));
        QCOMPARE(InstallBackup::backupsIn(backups(), InstallBackup::tagFor(inst())).size(), 1);

        QVERIFY(QDir(marker).removeRecursively());
        QFile restored(marker);
        QVERIFY(restored.open(QIODevice::WriteOnly) && restored.write(saved) == saved.size());
        restored.close();
        UpdateThread next;
        next.setInstallDir(inst());
        next.setBackupDir(backups());
        QCOMPARE(next.recover(), UpdateThread::Recovery::RolledBack);
        QCOMPARE(differences(before, manifest(inst())), QStringList());
        verifyNothingLeft();
    }

    void runningProgramIsReplaced()
    {
        QVERIFY(QDir().mkpath(inst() + "/bin"));
        QVERIFY(QFile::copy(runnerProgram(), inst() + "/bin/tool"));
        QProcess running;
        running.start(inst() + "/bin/tool", {"sleep"});
        QVERIFY(running.waitForStarted(30000));
        QVERIFY(writeArchive(archive(),
                             {file("bin/tool", "new tool", 0755), file("Answer", "new program", 0755)}));
        const Run run = runUpdate(archive());
        QVERIFY(run.ok);
        QCOMPARE(readFile(inst() + "/bin/tool"), QByteArray("new tool"));
        QCOMPARE(running.state(), QProcess::Running);
        running.kill();
        running.waitForFinished(30000);
    }

    void heldLockLeavesTheInstallationAlone()
    {
        QVERIFY(writeArchive(archive(), sampleUpdate()));
        const QMap<QString, QString> before = manifest(inst());
        RunLock other(inst() + "/updater/update.lock");
        QCOMPARE(other.tryAcquire(), RunLock::Acquired);
        LogCatcher log;
        const Run run = runUpdate(archive());
        QVERIFY(!run.ok);
        QVERIFY(!run.steps.contains("backup-entry"));
        QVERIFY(log.contains("another update of the installation is running"));
        other.release();
        QCOMPARE(differences(before, manifest(inst())), QStringList());
        verifyNothingLeft();
    }

    void staleBackupsOfThisInstallationGo()
    {
        QVERIFY(QDir().mkpath(backups()));
        QVERIFY(QFile::setPermissions(backups(), QFile::Permissions(0x7755)));
        const QString tag = InstallBackup::tagFor(inst());
        const QString stale = backups() + "/AnswerBackup-" + tag + "-stale1.zip";
        const QString another = backups() + "/AnswerBackup-0123456789ab-other.zip";
        QVERIFY(writeArchive(stale, {file("x", "stale")}));
        QVERIFY(writeArchive(another, {file("x", "another installation's")}));
        QVERIFY(writeArchive(archive(), sampleUpdate()));
        QVERIFY(runUpdate(archive()).ok);
        QVERIFY(!QFile::exists(stale));
        QVERIFY(QFile::exists(another));
        verifyNothingLeft();
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(backups()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
    }

    // The backup keeps every entry as it is on the disk: files as hard links to the installed
    // ones (the backup folder shares their file system here), folders with their modes, links as
    // links, hidden files and any name, each folder reported before what it holds.
    void backupKeepsEveryEntryAsItIs()
    {
        QVERIFY(makeTree(inst(),
                         {file("empty", QByteArray()), file("big/large.bin", QByteArray(3 << 20, 'b'), 0700),
                          file("名字/文件 一.txt", "utf-8 name"), file("locked/inside", "ro", 0444),
                          folder("locked", 0500), linkItem("media", "../outside"),
                          linkItem("dangling", "nowhere")}));
        QString why;
        QVERIFY(InstallBackup::prepareFolder(backups(), &why));
        const QString path = InstallBackup::createFolder(backups(), InstallBackup::tagFor(inst()), &why);
        QVERIFY2(!path.isEmpty(), qPrintable(why));
        QStringList reported;
        InstallBackup::Counts counts;
        QVERIFY2(InstallBackup::write(
                     inst(), path, [&reported](const QString &name) { reported << name; }, &counts, &why),
                 qPrintable(why));

        QCOMPARE(differences(manifest(inst()), manifest(path)), QStringList());
        QCOMPARE(counts.copied, 0);
        int files = 0;
        for (const QString &name : reported) {
            struct stat installed;
            struct stat kept;
            QCOMPARE(::lstat(QFile::encodeName(inst() + '/' + name).constData(), &installed), 0);
            QCOMPARE(::lstat(QFile::encodeName(path + '/' + name).constData(), &kept), 0);
            if (S_ISREG(installed.st_mode)) {
                ++files;
                QCOMPARE(kept.st_ino, installed.st_ino);
            } else {
                QVERIFY(kept.st_ino != installed.st_ino);
            }
        }
        QCOMPARE(counts.linked, files);
        QCOMPARE(counts.entries, reported.size());
        for (int i = 0; i < reported.size(); ++i) {
            const int slash = reported.at(i).lastIndexOf('/', -2);
            if (slash > 0)
                QVERIFY2(reported.indexOf(reported.at(i).left(slash + 1)) < i, qPrintable(reported.at(i)));
        }
        // A backup whose folders are read-only goes whole all the same.
        QVERIFY(InstallBackup::remove(path));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(readFile(inst() + "/locked/inside"), QByteArray("ro"));
    }

    // The update renames each file over its target, never writes into it: the backup's link
    // keeps the old bytes while the installation holds the new ones.
    void linkedBackupKeepsTheOldBytes()
    {
        QList<Item> items = sampleUpdate() + QList<Item>{file("doc/readme.txt", "new readme")};
        Item bad = file("zz/last", "UNIQUE-DAMAGED-CONTENT-0123456789");
        bad.stored = true;
        items << bad;
        QVERIFY(writeArchive(archive(), items));
        QVERIFY(damage(archive(), "DAMAGED-CONTENT"));
        const QMap<QString, QString> before = manifest(inst());
        struct stat old;
        QCOMPARE(::stat(QFile::encodeName(inst() + "/doc/readme.txt").constData(), &old), 0);
        const QString tag = InstallBackup::tagFor(inst());
        QString backup;
        QByteArray keptBytes;
        QByteArray installedBytes;
        bool keptIsTheOldFile = false;
        UpdateThread thread;
        thread.setZipPath(archive());
        thread.setInstallDir(inst());
        thread.setBackupDir(backups());
        thread.setCheckpoint([&](const QString &step, const QString &detail) {
            if (step == QLatin1String("backup-flushed"))
                backup = detail;
            if (step != QLatin1String("entry-written") || detail != QLatin1String("doc/readme.txt"))
                return;
            struct stat kept;
            keptIsTheOldFile =
                ::stat(QFile::encodeName(backup + "/doc/readme.txt").constData(), &kept) == 0 &&
                kept.st_ino == old.st_ino;
            keptBytes = readFile(backup + "/doc/readme.txt");
            installedBytes = readFile(inst() + "/doc/readme.txt");
        });
        LogCatcher log;
        thread.start();
        QVERIFY(thread.wait(120000));
        QVERIFY(InstallBackup::isBackupName(backup, tag));
        QVERIFY(keptIsTheOldFile);
        QCOMPARE(keptBytes, QByteArray("old readme"));
        QCOMPARE(installedBytes, QByteArray("new readme"));
        QVERIFY2(log.lines().filter("backup made:").value(0).contains(" 0 copied"),
                 qPrintable(log.lines().join('\n')));
        // The rollback puts the old files back, the very files that were installed before.
        QCOMPARE(differences(before, manifest(inst())), QStringList());
        struct stat restored;
        QCOMPARE(::stat(QFile::encodeName(inst() + "/doc/readme.txt").constData(), &restored), 0);
        QCOMPARE(restored.st_ino, old.st_ino);
        QCOMPARE(log.lines().last(),
                 QStringLiteral("update failed, rolled back: the installation is the old one again"));
        verifyNothingLeft();
    }

    // Where the backup folder lies on another file system the installation is copied into it,
    // and a failed update is rolled back from the copies. The backup folder is a small memory
    // file system of its own, mounted in a mount namespace of the run.
    void backupOnAnotherDiskIsCopied()
    {
        if (QProcess::execute(QStringLiteral("unshare"), {"-rm", "true"}) != 0)
            QSKIP("no mount namespace here (unshare -rm)");
        QVERIFY(makeTree(inst(), {file("big/large.bin", QByteArray(3 << 20, 'b'), 0700),
                                  folder("locked", 0500), linkItem("media", "../outside")}));
        QList<Item> items = sampleUpdate();
        Item bad = file("zz/last", "UNIQUE-DAMAGED-CONTENT-0123456789");
        bad.stored = true;
        items << file("big/large.bin", "smaller now") << bad;
        QVERIFY(writeArchive(archive(), items));
        QVERIFY(damage(archive(), "DAMAGED-CONTENT"));
        const QMap<QString, QString> before = manifest(inst());
        const QString mount = root() + "/other";
        QVERIFY(QDir().mkpath(mount));
        const QString script = QStringLiteral("mount -t tmpfs -o size=64m tmpfs \"$1\" || exit 9\n"
                                              "\"$2\" update \"$3\" \"$4\" \"$1/backup\"\n"
                                              "echo left: $(ls -A \"$1/backup\")\n");
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("unshare"),
                  {"-rm", "sh", "-c", script, "sh", mount, runnerProgram(), archive(), inst()});
        QVERIFY(run.waitForFinished(120000));
        const QString output = QString::fromUtf8(run.readAll());
        QVERIFY2(run.exitCode() == 0, qPrintable(output));
        // The installation's entries, without the installer's own lock (no part of it).
        QVERIFY2(output.contains("backup made: 16 entries, 0 files linked, 7 copied (3 MB)"),
                 qPrintable(output));
        QVERIFY2(output.contains("update failed, rolled back: the installation is the old one again"),
                 qPrintable(output));
        QVERIFY2(output.contains("finished 0\nleft:\n"), qPrintable(output));
        QCOMPARE(differences(before, manifest(inst())), QStringList());
    }

    void backupFolderMustBeThisUsersOwn()
    {
        QVERIFY(::symlink(QFile::encodeName(outside()).constData(),
                          QFile::encodeName(backups()).constData()) == 0);
        QVERIFY(writeArchive(archive(), sampleUpdate()));
        const QMap<QString, QString> before = manifest(inst());
        LogCatcher log;
        QVERIFY(!runUpdate(archive()).ok);
        QVERIFY(log.contains("backup failed"));
        QCOMPARE(differences(before, manifest(inst())), QStringList());
        QCOMPARE(manifest(outside()), (QMap<QString, QString>()));
    }
};

QTEST_GUILESS_MAIN(TestUpdateThread)
#include "tst_updatethread.moc"
