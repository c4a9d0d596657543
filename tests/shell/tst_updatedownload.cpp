// The release download against a fake platform and a loopback file server: fresh, resumed within
// the run, another version's leftovers, files left before the start (never taken), a release
// folder that is not the account's own, digests that do not match, a server that ignores
// "Range", stalls, silence, redirects, names that would leave the release folder, a cancel, a
// decline, and the hand-over to a stub installer.
#include "httptestserver.h"
#include "updatefixture.h"

#include "foundation/settings.h"
#include "shell/updateprompt.h"
#include "shell/updaterwindow.h"
#include "shell/updatetipwindow.h"
#include "station/activeruns.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

// Lets the enum travel in a QVariant, which is how test tables store their cells. Without it,
// addColumn and QFETCH for the rangeMode column would not compile.
Q_DECLARE_METATYPE(UpdateFixture::RangeMode)

namespace {

// Takes the first argument of each recorded emission and keeps the order of emission, which
// download() relies on when it checks that progress never goes back.
QList<int> progressValues(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &args : spy)
        values << args.first().toInt();
    return values;
}

} // namespace

// A test sets what is announced and how the server behaves, builds an Updater, lets a check
// succeed, and then calls download() directly or through UpdatePrompt. The check has to come first
// because it brings the release's address, digest and version. The release grows as a ".part" file
// beside an info file that holds its version code, and is handed to the installer once digest and
// archive are accepted. The fixture's HandOverRecord notes the installer start and the quit
// instead of ending the test program, so a test can go on after a hand-over and look at the disk.
class TestUpdateDownload : public QObject
{
    Q_OBJECT

    // Waits for the download to end either way: "failed", "installed" (the hand-over quit), or
    // "nothing" when neither came in time.
    static QString outcome(const HandOverRecord &handOver, const QSignalSpy &failed)
    {
        QElapsedTimer clock;
        clock.start();
        // qWait() runs the event loop, without which neither the transfer nor the fake server
        // would move. The limit of 15 seconds turns a download that hangs into "nothing" instead
        // of blocking the whole run.
        while (failed.isEmpty() && handOver.quits == 0 && clock.elapsed() < 15000)
            QTest::qWait(20);
        // A failure is looked at first, so a run that both failed and quit is reported as "failed"
        // and cannot pass for an installation.
        return !failed.isEmpty()    ? QStringLiteral("failed")
               : handOver.quits > 0 ? QStringLiteral("installed")
                                    : QStringLiteral("nothing");
    }
    // "nothing" is never returned here, so a download that runs into the time limit fails the
    // comparison in either kind of row.
    static QString expectedOutcome(bool installs)
    {
        return installs ? QStringLiteral("installed") : QStringLiteral("failed");
    }

private Q_SLOTS:
    // The rows cross what lies on disk with when it was put there. Only files planted after the
    // updater exists may be resumed or taken. An empty rangeSent means that the request asked for
    // the whole file, and an empty progressSeen means that no particular value is demanded.
    void download_data()
    {
        QTest::addColumn<QString>("onDisk");  // "nothing", "partial", "complete", "foreign partial"
        QTest::addColumn<int>("infoVersion"); // -1: no info file
        // When and where onDisk was put: "in this run" (the release folder, after the first
        // updater), "before the start" (the release folder, by an earlier run or anyone else),
        // "old shared place" (the system's temporary folder, before the start).
        QTest::addColumn<QString>("planted");
        QTest::addColumn<UpdateFixture::RangeMode>("rangeMode");
        QTest::addColumn<QString>("digest"); // "right", "wrong", "upper"
        QTest::addColumn<bool>("installs");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QByteArray>("rangeSent");
        QTest::addColumn<QList<int>>("progressSeen"); // values that must be among the progress
        const auto honour = UpdateFixture::HonourRange;
        const QString run = QStringLiteral("in this run");
        const QString before = QStringLiteral("before the start");
        const QString shared = QStringLiteral("old shared place");
        // The expected values fit a release of 100 bytes sent in pieces of 30: after each piece
        // 30, 60 and 90 percent, then 100 with the last 10 bytes.
        QTest::newRow("fresh") << "nothing" << -1 << run << honour << "right" << true << 1 << QByteArray()
                               << QList<int>{30, 60, 90, 100};
        // The 40 bytes on disk count towards the progress: the request asks from byte 40, and the
        // first piece brings 40 + 30 = 70 percent. Starting again from zero would send no Range
        // header.
        QTest::newRow("partial of this run resumes") << "partial" << 6 << run << honour << "right" << true
                                                     << 1 << QByteArray("bytes=40-") << QList<int>{70, 100};
        // The info file says version 3 while 6 is announced, so the 40 bytes belong to another
        // release. Progress starts at 30 rather than 70, which shows that they were not counted.
        QTest::newRow("partial of another version deleted first")
            << "foreign partial" << 3 << run << honour << "right" << true << 1 << QByteArray()
            << QList<int>{30, 100};
        // No request is sent at all, yet progress still has to report 100.
        QTest::newRow("complete matching file of this run installs at once")
            << "complete" << 6 << run << honour << "right" << true << 0 << QByteArray() << QList<int>{100};
        QTest::newRow("wrong digest")
            << "nothing" << -1 << run << honour << "wrong" << false << 1 << QByteArray() << QList<int>{};
        // The digest is compared as text with regard to case. The right digest in capitals is
        // refused just like a wrong one.
        QTest::newRow("upper-case digest")
            << "nothing" << -1 << run << honour << "upper" << false << 1 << QByteArray() << QList<int>{};
        // The server sends the whole file in reply to a request for the rest. The download fails
        // even though the announced digest is right, and it does not ask again by itself.
        QTest::newRow("server ignores Range")
            << "partial" << 6 << run << UpdateFixture::IgnoreRange << "right" << false << 1
            << QByteArray("bytes=40-") << QList<int>{};
        // What lay there before the program started is never taken, however well it matches.
        QTest::newRow("partial left before the start is not resumed")
            << "partial" << 6 << before << honour << "right" << true << 1 << QByteArray()
            << QList<int>{30, 100};
        QTest::newRow("complete file left before the start is downloaded again")
            << "complete" << 6 << before << honour << "right" << true << 1 << QByteArray()
            << QList<int>{30, 100};
        QTest::newRow("partial at the old shared place is not resumed")
            << "partial" << 6 << shared << honour << "right" << true << 1 << QByteArray()
            << QList<int>{30, 100};
        QTest::newRow("complete file at the old shared place is not taken")
            << "complete" << 6 << shared << honour << "right" << true << 1 << QByteArray()
            << QList<int>{30, 100};
    }
    void download()
    {
        QFETCH(QString, onDisk);
        QFETCH(int, infoVersion);
        QFETCH(QString, planted);
        QFETCH(UpdateFixture::RangeMode, rangeMode);
        QFETCH(QString, digest);
        QFETCH(bool, installs);
        QFETCH(int, requests);
        QFETCH(QByteArray, rangeSent);
        QFETCH(QList<int>, progressSeen);
        UpdateFixture f;
        f.installStubInstaller();
        f.rangeMode = rangeMode;
        f.pieceBytes = 30;
        // Both variants change the record before the check reads it, while the served bytes stay
        // the same. The failure can therefore only come from the comparison of digests.
        if (digest == QLatin1String("wrong"))
            f.announced.insert(QStringLiteral("md5"), UpdateFixture::md5Of("something else"));
        else if (digest == QLatin1String("upper"))
            f.announced.insert(QStringLiteral("md5"), UpdateFixture::md5Of(f.release).toUpper());
        const bool shared = planted == QLatin1String("old shared place");
        const QString place = shared ? f.tmpDir() : f.releaseDir();
        const QString release = place + QStringLiteral("/answer_6.zip");
        const QString partial = release + QStringLiteral(".part");
        // Writes nothing when onDisk is "nothing" and infoVersion is -1. The partial file is a
        // true prefix of the release, so resuming it can give the right digest; the foreign one
        // has the same length but other bytes.
        const auto plant = [&] {
            if (infoVersion >= 0)
                UpdateFixture::setInfoVersionAt(place + QStringLiteral("/answer_update_info.ini"),
                                                infoVersion);
            if (onDisk == QLatin1String("partial"))
                UpdateFixture::write(partial, f.release.left(40));
            else if (onDisk == QLatin1String("foreign partial"))
                UpdateFixture::write(partial, QByteArray(40, 'x'));
            else if (onDisk == QLatin1String("complete"))
                UpdateFixture::write(release, f.release);
        };
        // The moment of planting is what the rows differ in. Files put into the release folder
        // before makeUpdater() are gone once it returns, which the comparison with an empty list
        // proves. Files put there afterwards count as this run's own.
        const bool inThisRun = planted == QLatin1String("in this run");
        if (!inThisRun)
            plant();

        std::unique_ptr<Updater> updater = f.makeUpdater();
        if (inThisRun)
            plant();
        else if (!shared)
            QCOMPARE(f.releaseDirEntries(), QStringList());
        QVERIFY(UpdateFixture::check(*updater));
        QSignalSpy progress(updater.get(), &Updater::download_progress);
        QSignalSpy failed(updater.get(), &Updater::download_failed);
        updater->download();
        QCOMPARE(outcome(*f.handOver, failed), expectedOutcome(installs));

        // The path is set and kept on failure too, and it names the final file, not the ".part"
        // one.
        QCOMPARE(updater->downloadPath(), f.releasePath());
        // The folder is the account's own: no one else can put or change a file in it.
        QCOMPARE(QFile::permissions(f.releaseDir()) &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                      QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
        QCOMPARE(f.releaseRequests().size(), requests);
        // A header that was not sent reads as an empty QByteArray, so this also proves the absence
        // of "Range" in the rows that start from zero.
        if (requests > 0)
            QCOMPARE(f.releaseRequests().first().headers.value("range"), rangeSent);
        const QList<int> values = progressValues(progress);
        for (int value : progressSeen)
            QVERIFY2(values.contains(value),
                     qPrintable(QStringLiteral("%1 not among the progress").arg(value)));
        // Equal neighbours are allowed, a step back is not. A resumed download that first reported
        // 30 and then 70 would still pass, which is why the Range header is compared separately.
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QCOMPARE(updater->state(), int(Updater::Idle));
        // What lies at the old shared place is not this run's: neither taken nor touched.
        if (shared && onDisk == QLatin1String("complete"))
            QCOMPARE(UpdateFixture::read(release), f.release);
        if (installs) {
            QCOMPARE(values.last(), 100);
            QCOMPARE(UpdateFixture::read(f.releasePath()), f.release);
            QCOMPARE(f.infoVersion(), UpdateFixture::kAnnouncedCode);
            // The order is the installer's calling convention: first the release, then the folder
            // to install into.
            QCOMPARE(f.installerArguments(), (QStringList{f.releasePath(), f.env.appDir()}));
            QCOMPARE(f.handOver->program, f.installerPath());
            QCOMPARE(f.handOver->quits, 1);
            QVERIFY(!QFile::exists(f.partialPath()));
            // The installer reads the release after the quit: the updater going does not take it.
            updater.reset();
            QCOMPARE(UpdateFixture::read(f.releasePath()), f.release);
        } else {
            // Nothing of a failed download stays: the next one starts from zero.
            QCOMPARE(f.releaseDirEntries(), QStringList());
            QCOMPARE(f.handOver->starts, 0);
            QCOMPARE(f.handOver->quits, 0);
        }
    }

    void releaseFolderThatIsNotOursIsRefused_data()
    {
        QTest::addColumn<QString>("kind"); // "link", "open to all", "another account's"
        QTest::addColumn<bool>("installs");
        QTest::newRow("link to a folder elsewhere") << "link" << false;
        QTest::newRow("folder open to all is made owner-only") << "open to all" << true;
        QTest::newRow("folder of another account") << "another account's" << false;
    }
    // The folder is prepared before the updater exists, as someone else on the machine could do
    // it. Loose permissions on a folder of one's own are tightened and the download goes on. A
    // link or a foreign owner makes download() fail, although the check before it succeeds.
    void releaseFolderThatIsNotOursIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(bool, installs);
        UpdateFixture f;
        f.installStubInstaller();
        // Declared after the fixture, inside whose data folder it lies, so it is removed first.
        // The file in it bears the release's name, so that a download going through the link would
        // overwrite it.
        QTemporaryDir outside(f.env.dataDir() + QStringLiteral("/outside-XXXXXX"));
        const QString planted = outside.filePath(QStringLiteral("answer_6.zip"));
        UpdateFixture::write(planted, "planted");
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(outside.path(), f.releaseDir()));
        } else {
            QVERIFY(QDir().mkpath(f.releaseDir()));
            // chmod() is used because mkpath() is subject to the umask and would not reliably give
            // 0777.
            QVERIFY(::chmod(QFile::encodeName(f.releaseDir()).constData(), 0777) == 0);
            if (kind == QLatin1String("another account's")) {
                if (::geteuid() != 0)
                    QSKIP("giving the folder to another account needs root");
                QVERIFY(::chown(QFile::encodeName(f.releaseDir()).constData(), 65534, 65534) == 0);
            }
        }
        std::unique_ptr<Updater> updater = f.makeUpdater();
        QVERIFY(UpdateFixture::check(*updater));
        QSignalSpy failed(updater.get(), &Updater::download_failed);
        updater->download();
        QCOMPARE(outcome(*f.handOver, failed), expectedOutcome(installs));
        QCOMPARE(UpdateFixture::read(planted), QByteArray("planted"));
        if (installs) {
            QCOMPARE(QFileInfo(f.releaseDir()).permissions() & (QFile::WriteGroup | QFile::WriteOther),
                     QFile::Permissions());
            QCOMPARE(f.installerArguments(), (QStringList{f.releasePath(), f.env.appDir()}));
        } else {
            // The refusal has to come before the transfer: no byte of the release is asked for.
            QCOMPARE(f.releaseRequests().size(), 0);
            QCOMPARE(f.handOver->starts, 0);
        }
    }

    // A declined offer and a run that ends without an update leave nothing of the release.
    void nothingOfTheReleaseStays_data()
    {
        QTest::addColumn<bool>("declined"); // else: the updater goes (the program quits)
        QTest::newRow("offer declined") << true;
        QTest::newRow("program quits without the update") << false;
    }
    // First brings about a cancelled download that has left files behind, then ends the offer in
    // one of two ways. Closing the download window keeps the files for a later attempt; declining
    // the offer or destroying the updater removes them.
    void nothingOfTheReleaseStays()
    {
        QFETCH(bool, declined);
        UpdateFixture f;
        f.installStubInstaller();
        f.pieceBytes = 30;
        std::unique_ptr<Updater> updater = f.makeUpdater();
        QVERIFY(UpdateFixture::check(*updater));
        QSignalSpy progress(updater.get(), &Updater::download_progress);
        QPointer<UpdaterWindow> window = UpdatePrompt::startDownload(updater.get());
        QVERIFY(progress.wait(10000));
        window->close();
        QTRY_VERIFY(window.isNull());
        // These two checks give the last one its meaning. Without them an empty folder could
        // simply mean that nothing had been written.
        QVERIFY(QFile::exists(f.partialPath()));
        QVERIFY(QFile::exists(f.infoPath()));

        if (declined) {
            // Closing the tip without accepting is what counts as declining. The QPointer turns
            // null when the window has deleted itself.
            QPointer<UpdateTipWindow> tip =
                UpdatePrompt::offer(updater.get(), QStringLiteral("6.0"), QString(), false, *Settings::instance());
            tip->close();
            QTRY_VERIFY(tip.isNull());
        } else {
            updater.reset();
        }
        QCOMPARE(f.releaseDirEntries(), QStringList());
        QCOMPARE(f.handOver->starts, 0);
    }

    // Accepted while a question or class test is open, the update is downloaded, then waits: the
    // program does not end under the run (its answers live in it); the installer gets the release
    // once the last run has gone.
    void handOverWaitsForOpenRuns()
    {
        UpdateFixture f;
        f.installStubInstaller();
        std::unique_ptr<Updater> updater = f.makeUpdater();
        QVERIFY(UpdateFixture::check(*updater));
        // Held on the heap so that the run can end in the middle of the test by reset(), while the
        // updater is waiting for it.
        auto run = std::make_unique<ActiveRuns::Hold>(f.runs);
        QSignalSpy waiting(updater.get(), &Updater::install_waits_for_run);
        QPointer<UpdaterWindow> window = UpdatePrompt::startDownload(updater.get());
        QVERIFY(waiting.wait(10000));
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("label"))->text(),
                 QStringLiteral("升级文件已下载，答题或测验结束后自动升级"));
        QCOMPARE(f.handOver->starts, 0);
        QCOMPARE(f.handOver->quits, 0);
        run.reset();
        // Read right after the reset with no event loop in between: the release of the last hold
        // itself triggers the hand-over.
        QCOMPARE(f.handOver->starts, 1);
        QCOMPARE(f.handOver->quits, 1);
        QCOMPARE(f.installerArguments(), (QStringList{f.releasePath(), f.env.appDir()}));
        // The quit was only recorded, so the program goes on and the window is still there. It is
        // deleted by hand before the updater it shows goes.
        delete window;
    }

    // An installation this account cannot write (an administrator's): the teacher is told why
    // before anything is downloaded or quit, once for that version; nothing is offered.
    void unwritableInstallationIsToldOnce()
    {
        UpdateFixture f;
        f.installStubInstaller();
        std::unique_ptr<Updater> updater = f.makeUpdater();
        QVERIFY(UpdateFixture::check(*updater));
        // The account's own settings, which it writes.
        QTemporaryDir settingsDir;
        // Both folders are opened because the offers below are made under another file system
        // user, who still has to be able to write the settings.
        for (const QString &folder : {f.tmpDir(), settingsDir.path()})
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        Settings settings(settingsDir.path());
        const QString appDir = f.env.appDir();
        // Root writes everywhere: the check is made as an ordinary account would.
        QVERIFY(QFile::setPermissions(appDir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther));
        // Changes only the user id that the kernel uses for file access, so root's right to write
        // anywhere no longer applies. Run by an ordinary account the call has no effect, but the
        // test still holds, since the owner has lost write permission on appDir as well. Either
        // way it returns the previous id.
        const int fsuid = ::setfsuid(65534);
        // A failing comparison returns from the function early, so the way back is tied to the
        // scope. The user id is restored first, because changing the permissions of appDir needs
        // the old identity. Being declared last, the guard runs before the fixture and the
        // settings folder are cleaned up.
        const auto back = qScopeGuard([&] {
            ::setfsuid(uid_t(fsuid));
            QFile::setPermissions(appDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        const int requests = f.releaseRequests().size();
        // The same version is offered twice. After each round there is exactly one message box, so
        // the second offer adds none, and both return no window.
        for (int offer = 0; offer < 2; ++offer) {
            QCOMPARE(UpdatePrompt::offer(updater.get(), QStringLiteral("6.0"), QString(), false, settings),
                     static_cast<UpdateTipWindow *>(nullptr));
            QList<QMessageBox *> told;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(w))
                    told.append(box);
            }
            QCOMPARE(told.size(), 1);
            QCOMPARE(told.first()->text(), UpdatePrompt::unwritableText(QStringLiteral("6.0"), appDir));
        }
        QCOMPARE(settings.unwritableUpdateTold(), UpdateFixture::kAnnouncedCode);
        QCOMPARE(f.releaseRequests().size(), requests);
        QCOMPARE(f.handOver->quits, 0);
        // The boxes outlive the calls that made them and would otherwise stay open during the
        // later tests. topLevelWidgets() returns a list of its own, so deleting does not disturb
        // the walk.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox *>(w))
                delete w;
        }
    }

    // What earlier releases left in the shared temporary folder (their release, readable by every
    // account, and its info file) goes at the first start of this one; nothing else there does.
    void earlierReleasesLeaveTheSharedFolder()
    {
        UpdateFixture f;
        const QDir temp(f.tmpDir());
        // Builds a real archive with the system's zip program. Running it inside the temporary
        // tree makes the entry names relative, such as "updater/Updater", instead of full paths.
        // If the program is missing or fails, false comes back and the calling QVERIFY reports it.
        const auto zipOf = [&](const QString &name, const QStringList &files) {
            QTemporaryDir tree;
            for (const QString &file : files) {
                QDir().mkpath(QFileInfo(tree.filePath(file)).path());
                UpdateFixture::write(tree.filePath(file), "x");
            }
            QProcess zip;
            zip.setWorkingDirectory(tree.path());
            zip.start(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-r"), temp.filePath(name)} + files);
            return zip.waitForFinished(30000) && zip.exitCode() == 0;
        };
        UpdateFixture::write(temp.filePath(QStringLiteral("answer_update_info.ini")), "[info]\nversion_code=5\n");
        // Two archives side by side: one with a release's name and contents, which has to go, and
        // one with a picture only, which has to stay.
        QVERIFY(zipOf(QStringLiteral("AnswerSetup_5.0.zip"), {QStringLiteral("Answer"), QStringLiteral("updater/Updater")}));
        QVERIFY(zipOf(QStringLiteral("photos.zip"), {QStringLiteral("a.jpg")}));
        UpdateFixture::write(temp.filePath(QStringLiteral("notes.txt")), "mine");
        // The link points at the release that is about to be removed. It is not the release
        // itself, so it has to remain even when its target is gone.
        QVERIFY(QFile::link(temp.filePath(QStringLiteral("AnswerSetup_5.0.zip")), temp.filePath(QStringLiteral("link.zip"))));

        std::unique_ptr<Updater> updater = f.makeUpdater();
        // QDir::System is needed to list links whose target is missing, and QDir::Hidden shows
        // leftovers with a leading dot.
        QStringList left = temp.entryList(QDir::Files | QDir::System | QDir::Hidden);
        left.removeAll(QStringLiteral("link.zip")); // dangling now, still there as a link
        QVERIFY(QFileInfo(temp.filePath(QStringLiteral("link.zip"))).isSymLink());
        QVERIFY(left.contains(QStringLiteral("photos.zip")));
        QVERIFY(left.contains(QStringLiteral("notes.txt")));
        QVERIFY(!left.contains(QStringLiteral("answer_update_info.ini")));
        QVERIFY(!left.contains(QStringLiteral("AnswerSetup_5.0.zip")));
    }

    void rangeIgnoredFailsOnceThenStartsFromZero()
    {
        // The failed attempt removes the partial file, so the second one has nothing to resume and
        // sends no Range header. A server that ignores ranges is then no obstacle, and the whole
        // file arrives.
        UpdateFixture f;
        f.installStubInstaller();
        f.rangeMode = UpdateFixture::IgnoreRange;
        std::unique_ptr<Updater> updater = f.makeUpdater();
        // A partial file of this run.
        f.setInfoVersion(UpdateFixture::kAnnouncedCode);
        UpdateFixture::write(f.partialPath(), f.release.left(40));
        QVERIFY(UpdateFixture::check(*updater));
        QSignalSpy failed(updater.get(), &Updater::download_failed);
        updater->download();
        QVERIFY(failed.wait(10000));

        updater->download();
        QTRY_COMPARE_WITH_TIMEOUT(f.handOver->quits, 1, 10000);
        QCOMPARE(failed.size(), 1);
        QCOMPARE(f.releaseRequests().size(), 2);
        QCOMPARE(f.releaseRequests().last().headers.value("range"), QByteArray());
        QCOMPARE(f.installerArguments(), (QStringList{f.releasePath(), f.env.appDir()}));
    }

    void handOver_data()
    {
        QTest::addColumn<bool>("stub");
        QTest::addColumn<bool>("zip");
        QTest::addColumn<QString>("name");
        QTest::newRow("installer missing") << false << true << "answer_6.zip";
        QTest::newRow("release not a zip") << true << false << "answer_6.zip";
        QTest::newRow("not a zip, named .exe") << true << false << "answer_6.exe";
        QTest::newRow("zip named .exe") << true << true << "answer_6.exe";
    }
    void handOver()
    {
        QFETCH(bool, stub);
        QFETCH(bool, zip);
        QFETCH(QString, name);
        UpdateFixture f;
        if (stub)
            f.installStubInstaller();
        if (!zip)
            f.release = "#!/bin/sh\necho not an archive\n";
        // The digest is made from the bytes really served, so it matches in every row. What
        // refuses the shell script is the look at the file itself, not the digest.
        f.announced.insert(QStringLiteral("md5"), UpdateFixture::md5Of(f.release));
        const QString path = QStringLiteral("/release/") + name;
        f.announced.insert(QStringLiteral("cdn_url"), f.platform.url(FakePlatform::Platform, path));
        const QByteArray body = f.release;
        // The body is captured by value, so the handler does not depend on the fixture's release
        // member when a request comes in later.
        f.platform.route(FakePlatform::Platform, path, [body](const auto &) {
            FakePlatform::Reply reply;
            reply.body = body;
            return reply;
        });
        std::unique_ptr<Updater> updater = f.makeUpdater();
        QVERIFY(UpdateFixture::check(*updater));
        QSignalSpy failed(updater.get(), &Updater::download_failed);
        updater->download();
        const bool installs = stub && zip;
        QCOMPARE(outcome(*f.handOver, failed), expectedOutcome(installs));

        const QString release = f.releaseDir() + QLatin1Char('/') + name;
        QCOMPARE(updater->downloadPath(), release);
        // A file that is no zip archive goes; a verified archive stays for this run.
        if (zip) {
            QCOMPARE(UpdateFixture::read(release), f.release);
            QCOMPARE(f.infoVersion(), UpdateFixture::kAnnouncedCode);
        } else {
            QCOMPARE(f.releaseDirEntries(), QStringList());
        }
        // A file that is no zip archive is never started, whatever its name ends in.
        QCOMPARE(f.handOver->starts, zip ? 1 : 0);
        if (installs) {
            QCOMPARE(f.installerArguments(), (QStringList{release, f.env.appDir()}));
            QCOMPARE(f.handOver->quits, 1);
            return;
        }
        QCOMPARE(f.handOver->quits, 0);
        if (!zip)
            return;
        // The program stays; once the installer is there, the next try hands the verified file
        // over at once.
        QCOMPARE(f.handOver->program, f.installerPath());
        f.installStubInstaller();
        updater->download();
        QTRY_COMPARE_WITH_TIMEOUT(f.handOver->quits, 1, 10000);
        // Still 1 after the second download(): the verified archive was taken from the disk, not
        // fetched again.
        QCOMPARE(f.platform.count(FakePlatform::Platform, path), 1);
        QCOMPARE(f.installerArguments(), (QStringList{release, f.env.appDir()}));
    }

    void serverFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("installs");
        QTest::newRow("stalls mid-file") << "stall" << false;
        QTest::newRow("never answers") << "silent" << false;
        QTest::newRow("five redirects") << "redirect 5" << true;
        QTest::newRow("six redirects") << "redirect 6" << false;
    }
    void serverFaults()
    {
        QFETCH(QString, fault);
        QFETCH(bool, installs);
        UpdateFixture f;
        f.installStubInstaller();
        // Limits how long the updater waits without receiving data. The stalling and the silent
        // row end through it, well within the 15 seconds that outcome() allows.
        f.stallTimeoutMs = 500;
        HttpTestServer files;
        QVERIFY(files.listen());
        HttpTestServer::Response file;
        file.body = f.release;
        int hops = 0;
        if (fault == QLatin1String("stall"))
            file.stallAfterBytes = 30;
        else if (fault == QLatin1String("silent"))
            file.delayMs = -1;
        else
            hops = fault.midRef(9).toInt();
        // The number follows the nine characters of "redirect ". With 5, /hop/0 leads to /hop/1
        // and so on up to /hop/5, where the file lies; that is the longest chain still followed.
        // Without redirects the loop does nothing and the file lies at /hop/0 itself.
        for (int i = 0; i < hops; ++i)
            files.redirect(QStringLiteral("/hop/%1").arg(i), QStringLiteral("/hop/%1").arg(i + 1).toLatin1());
        const QString last = QStringLiteral("/hop/%1").arg(hops);
        files.route("GET", last, file);
        // The file's name is that of the first address.
        f.announced.insert(QStringLiteral("cdn_url"), files.url(QStringLiteral("/hop/0")).toString());

        std::unique_ptr<Updater> updater = f.makeUpdater();
        QVERIFY(UpdateFixture::check(*updater));
        QSignalSpy failed(updater.get(), &Updater::download_failed);
        updater->download();
        QCOMPARE(outcome(*f.handOver, failed), expectedOutcome(installs));
        // The name is the last part of the announced address /hop/0, hence "0", even when the file
        // finally came from /hop/5.
        const QString release = f.releaseDir() + QStringLiteral("/0");
        QCOMPARE(updater->downloadPath(), release);
        QCOMPARE(updater->state(), int(Updater::Idle));
        if (installs) {
            QCOMPARE(f.installerArguments(), (QStringList{release, f.env.appDir()}));
        } else {
            QVERIFY(!QFile::exists(release));
            QVERIFY(!QFile::exists(release + QStringLiteral(".part")));
            QVERIFY(!QFile::exists(f.infoPath()));
            // A refused redirect is not followed by other means.
            QCOMPARE(files.count(last), hops > 0 ? 0 : 1);
        }
    }

    void refusedBeforeAnyRequest_data()
    {
        // The rows are about the last part of the address, which becomes the file name in the
        // release folder. An empty name or "." would mean the folder itself and ".." its parent.
        // In the two link rows the name is fine, but writing to it would go through the link to a
        // file elsewhere.
        QTest::addColumn<QString>("address"); // "%1": the fake platform's release folder
        QTest::addColumn<QString>("link");    // a link made first in the temporary folder
        QTest::newRow("no address at all") << ""
                                           << "";
        QTest::newRow("empty name") << "%1/"
                                    << "";
        QTest::newRow("name \"..\"") << "%1/.."
                                     << "";
        QTest::newRow("name \".\"") << "%1/."
                                    << "";
        QTest::newRow("release file is a link") << "%1/answer_6.zip"
                                                << "answer_6.zip";
        QTest::newRow("partial file is a link") << "%1/answer_6.zip"
                                                << "answer_6.zip.part";
    }
    void refusedBeforeAnyRequest()
    {
        QFETCH(QString, address);
        QFETCH(QString, link);
        UpdateFixture f;
        QTemporaryDir outside(f.env.dataDir() + QStringLiteral("/outside-XXXXXX"));
        const QString victim = outside.filePath(QStringLiteral("precious.txt"));
        UpdateFixture::write(victim, "keep me");
        const QString folder = f.platform.url(FakePlatform::Platform, QStringLiteral("/release"));
        // arg() puts the release folder's address in place of "%1", so "%1/.." ends in
        // "/release/..". The record's other address member is emptied below, so that it cannot
        // supply a usable address instead.
        f.announced.insert(QStringLiteral("cdn_url"), address.isEmpty() ? QString() : address.arg(folder));
        f.announced.insert(QStringLiteral("url"), QString());

        std::unique_ptr<Updater> updater = f.makeUpdater();
        // Made in this run (what lay there before the start is removed by then).
        if (!link.isEmpty())
            QVERIFY(QFile::link(victim, f.releaseDir() + QLatin1Char('/') + link));
        QVERIFY(UpdateFixture::check(*updater));
        QSignalSpy failed(updater.get(), &Updater::download_failed);
        updater->download();
        // Checked without running the event loop, so the refusal has to be signalled within
        // download() itself. The spy therefore has to exist before the call.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(updater->state(), int(Updater::Idle));
        QTest::qWait(200);
        // The last request is still the check's own for the record. The wait above gives a request
        // sent by mistake time to arrive.
        QCOMPARE(f.platform.requests().last().path, QStringLiteral("/version.htm"));
        QCOMPARE(UpdateFixture::read(victim), QByteArray("keep me"));
        QVERIFY(!QFile::exists(f.infoPath()));
    }

    void addressWithoutSlash()
    {
        UpdateFixture f;
        f.announced.insert(QStringLiteral("cdn_url"), QString());
        f.announced.insert(QStringLiteral("url"), QStringLiteral("/answer_6.zip"));
        std::unique_ptr<Updater> updater = f.makeUpdater();
        QVERIFY(UpdateFixture::check(*updater));
        QSignalSpy failed(updater.get(), &Updater::download_failed);
        // Counted after the check, whose own requests are thus left out of the comparison at the
        // end.
        const int asked = f.platform.requests().size();
        updater->download();
        // No scheme, no host: no web address, refused before anything is named or fetched.
        QCOMPARE(failed.size(), 1);
        // The path stays empty because the address is refused before a file name is taken from it.
        QCOMPARE(updater->downloadPath(), QString());
        QCOMPARE(updater->state(), int(Updater::Idle));
        QTest::qWait(200);
        QCOMPARE(f.platform.requests().size(), asked);
    }

    void closingTheWindowCancelsAndKeepsThePartialFile()
    {
        UpdateFixture f;
        f.installStubInstaller();
        f.pieceBytes = 30;
        std::unique_ptr<Updater> updater = f.makeUpdater();
        QVERIFY(UpdateFixture::check(*updater));
        QSignalSpy progress(updater.get(), &Updater::download_progress);
        QSignalSpy failed(updater.get(), &Updater::download_failed);
        QPointer<UpdaterWindow> window = UpdatePrompt::startDownload(updater.get());
        QVERIFY(progress.wait(10000));
        window->close();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(updater->state(), int(Updater::Idle));
        const QByteArray kept = UpdateFixture::read(f.partialPath());
        // The file has to be cut off in the middle for the test to mean anything: an empty or
        // complete one would leave nothing to resume.
        QVERIFY(!kept.isEmpty() && kept.size() < f.release.size());
        QCOMPARE(kept, f.release.left(kept.size()));
        QCOMPARE(f.infoVersion(), UpdateFixture::kAnnouncedCode);
        // Gives a transfer that was not really stopped time to show itself, by a late failure
        // signal or by further bytes in the file. A cancel counts as neither failure nor progress.
        QTest::qWait(500);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(UpdateFixture::read(f.partialPath()), kept);

        // The next attempt goes on from there.
        updater->download();
        QTRY_COMPARE_WITH_TIMEOUT(f.handOver->quits, 1, 10000);
        // The first request belongs to the cancelled attempt, so the last one is looked at. With
        // 30 bytes kept it has to ask for "bytes=30-".
        QCOMPARE(f.releaseRequests().last().headers.value("range"),
                 "bytes=" + QByteArray::number(kept.size()) + '-');
        QCOMPARE(UpdateFixture::read(f.releasePath()), f.release);
    }

    void oneDownloadForBothOwners()
    {
        // Two updaters in one program share the same release folder, so only one may download at a
        // time. While the first is busy, the second one's check sends nothing and its download
        // fails at once, and neither disturbs the running transfer.
        UpdateFixture f;
        f.installStubInstaller();
        f.pieceBytes = 30;
        std::unique_ptr<Updater> panel = f.makeUpdater();
        std::unique_ptr<Updater> hub = f.makeUpdater();
        QVERIFY(UpdateFixture::check(*panel));
        QVERIFY(UpdateFixture::check(*hub));
        const int checks = f.platform.count(FakePlatform::Platform, QStringLiteral("/appversion.htm"));
        QSignalSpy hubFailed(hub.get(), &Updater::download_failed);
        panel->download();
        // Makes sure that the first download is under way before the second updater is tried.
        QTRY_COMPARE(f.releaseRequests().size(), 1);
        hub->start();
        hub->download();
        QCOMPARE(hubFailed.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.handOver->quits, 1, 10000);
        QCOMPARE(f.releaseRequests().size(), 1);
        // Compared only after the download has ended, which leaves a check sent by mistake time to
        // reach the platform.
        QCOMPARE(f.platform.count(FakePlatform::Platform, QStringLiteral("/appversion.htm")), checks);
        QCOMPARE(UpdateFixture::read(f.releasePath()), f.release);
    }
};

// The prompts, windows and message boxes are widgets, so these tests need a full QApplication.
QTEST_MAIN(TestUpdateDownload)
#include "tst_updatedownload.moc"
