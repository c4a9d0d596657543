// The release download against a fake platform and a loopback file server: fresh, resumed,
// another version's leftovers, a complete file already there, digests that do not match, a
// server that ignores "Range", stalls, silence, redirects, names that would leave the temporary
// folder, a cancel, and the hand-over to a stub installer.
#include "httptestserver.h"
#include "updatefixture.h"

#include "shell/updateprompt.h"
#include "shell/updaterwindow.h"

#include <QApplication>
#include <QtTest>

Q_DECLARE_METATYPE(UpdateFixture::RangeMode)

namespace {

QList<int> progressValues(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &args : spy)
        values << args.first().toInt();
    return values;
}

} // namespace

class TestUpdateDownload : public QObject
{
    Q_OBJECT

    // Waits for the download to end either way: "failed", "installed" (the hand-over quit), or
    // "nothing" when neither came in time.
    static QString outcome(const HandOverRecord &handOver, const QSignalSpy &failed)
    {
        QElapsedTimer clock;
        clock.start();
        while (failed.isEmpty() && handOver.quits == 0 && clock.elapsed() < 15000)
            QTest::qWait(20);
        return !failed.isEmpty()    ? QStringLiteral("failed")
               : handOver.quits > 0 ? QStringLiteral("installed")
                                    : QStringLiteral("nothing");
    }
    static QString expectedOutcome(bool installs)
    {
        return installs ? QStringLiteral("installed") : QStringLiteral("failed");
    }

private Q_SLOTS:
    void download_data()
    {
        QTest::addColumn<QString>("onDisk");  // "nothing", "partial", "complete", "foreign partial"
        QTest::addColumn<int>("infoVersion"); // -1: no info file
        QTest::addColumn<UpdateFixture::RangeMode>("rangeMode");
        QTest::addColumn<QString>("digest"); // "right", "wrong", "upper"
        QTest::addColumn<bool>("installs");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QByteArray>("rangeSent");
        QTest::addColumn<QList<int>>("progressSeen"); // values that must be among the progress
        const auto honour = UpdateFixture::HonourRange;
        QTest::newRow("fresh") << "nothing" << -1 << honour << "right" << true << 1 << QByteArray()
                               << QList<int>{30, 60, 90, 100};
        QTest::newRow("partial of the same version resumes")
            << "partial" << 6 << honour << "right" << true << 1 << QByteArray("bytes=40-")
            << QList<int>{70, 100};
        QTest::newRow("partial of another version deleted first")
            << "foreign partial" << 3 << honour << "right" << true << 1 << QByteArray()
            << QList<int>{30, 100};
        QTest::newRow("complete matching file installs at once")
            << "complete" << 6 << honour << "right" << true << 0 << QByteArray() << QList<int>{100};
        QTest::newRow("wrong digest")
            << "nothing" << -1 << honour << "wrong" << false << 1 << QByteArray() << QList<int>{};
        QTest::newRow("upper-case digest")
            << "nothing" << -1 << honour << "upper" << false << 1 << QByteArray() << QList<int>{};
        QTest::newRow("server ignores Range") << "partial" << 6 << UpdateFixture::IgnoreRange << "right"
                                              << false << 1 << QByteArray("bytes=40-") << QList<int>{};
    }
    void download()
    {
        QFETCH(QString, onDisk);
        QFETCH(int, infoVersion);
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
        if (digest == QLatin1String("wrong"))
            f.announced.insert(QStringLiteral("md5"), UpdateFixture::md5Of("something else"));
        else if (digest == QLatin1String("upper"))
            f.announced.insert(QStringLiteral("md5"), UpdateFixture::md5Of(f.release).toUpper());
        if (infoVersion >= 0)
            f.setInfoVersion(infoVersion);
        if (onDisk == QLatin1String("partial"))
            UpdateFixture::write(f.partialPath(), f.release.left(40));
        else if (onDisk == QLatin1String("foreign partial"))
            UpdateFixture::write(f.partialPath(), QByteArray(40, 'x'));
        else if (onDisk == QLatin1String("complete"))
            UpdateFixture::write(f.releasePath(), f.release);

        std::unique_ptr<Updater> updater = f.makeUpdater();
        QVERIFY(UpdateFixture::check(*updater));
        QSignalSpy progress(updater.get(), &Updater::download_progress);
        QSignalSpy failed(updater.get(), &Updater::download_failed);
        updater->download();
        QCOMPARE(outcome(*f.handOver, failed), expectedOutcome(installs));

        QCOMPARE(updater->downloadPath(), f.releasePath());
        QCOMPARE(f.releaseRequests().size(), requests);
        if (requests > 0)
            QCOMPARE(f.releaseRequests().first().headers.value("range"), rangeSent);
        const QList<int> values = progressValues(progress);
        for (int value : progressSeen)
            QVERIFY2(values.contains(value),
                     qPrintable(QStringLiteral("%1 not among the progress").arg(value)));
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QCOMPARE(updater->state(), int(Updater::Idle));
        if (installs) {
            QCOMPARE(values.last(), 100);
            QCOMPARE(UpdateFixture::read(f.releasePath()), f.release);
            QCOMPARE(f.infoVersion(), UpdateFixture::kAnnouncedCode);
            QCOMPARE(f.installerArguments(), (QStringList{f.releasePath(), f.env.appDir()}));
            QCOMPARE(f.handOver->program, f.installerPath());
            QCOMPARE(f.handOver->quits, 1);
            QVERIFY(!QFile::exists(f.partialPath()));
        } else {
            // Nothing of a failed download stays: the next one starts from zero.
            QVERIFY(!QFile::exists(f.releasePath()));
            QVERIFY(!QFile::exists(f.partialPath()));
            QVERIFY(!QFile::exists(f.infoPath()));
            QCOMPARE(f.handOver->starts, 0);
            QCOMPARE(f.handOver->quits, 0);
        }
    }

    void rangeIgnoredFailsOnceThenStartsFromZero()
    {
        UpdateFixture f;
        f.installStubInstaller();
        f.rangeMode = UpdateFixture::IgnoreRange;
        f.setInfoVersion(UpdateFixture::kAnnouncedCode);
        UpdateFixture::write(f.partialPath(), f.release.left(40));
        std::unique_ptr<Updater> updater = f.makeUpdater();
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
        f.announced.insert(QStringLiteral("md5"), UpdateFixture::md5Of(f.release));
        const QString path = QStringLiteral("/release/") + name;
        f.announced.insert(QStringLiteral("cdn_url"), f.platform.url(FakePlatform::Platform, path));
        const QByteArray body = f.release;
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

        const QString release = f.tmpDir() + QLatin1Char('/') + name;
        QCOMPARE(updater->downloadPath(), release);
        // The digest matched: the file stays, whatever became of the hand-over.
        QCOMPARE(UpdateFixture::read(release), f.release);
        QCOMPARE(f.infoVersion(), UpdateFixture::kAnnouncedCode);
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
        const QString release = f.tmpDir() + QStringLiteral("/0");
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
        if (!link.isEmpty())
            QVERIFY(QFile::link(victim, f.tmpDir() + QLatin1Char('/') + link));
        const QString folder = f.platform.url(FakePlatform::Platform, QStringLiteral("/release"));
        f.announced.insert(QStringLiteral("cdn_url"), address.isEmpty() ? QString() : address.arg(folder));
        f.announced.insert(QStringLiteral("url"), QString());

        std::unique_ptr<Updater> updater = f.makeUpdater();
        QVERIFY(UpdateFixture::check(*updater));
        QSignalSpy failed(updater.get(), &Updater::download_failed);
        updater->download();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(updater->state(), int(Updater::Idle));
        QTest::qWait(200);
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
        const int asked = f.platform.requests().size();
        updater->download();
        // No scheme, no host: no web address, refused before anything is named or fetched.
        QCOMPARE(failed.size(), 1);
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
        QVERIFY(!kept.isEmpty() && kept.size() < f.release.size());
        QCOMPARE(kept, f.release.left(kept.size()));
        QCOMPARE(f.infoVersion(), UpdateFixture::kAnnouncedCode);
        QTest::qWait(500);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(UpdateFixture::read(f.partialPath()), kept);

        // The next attempt goes on from there.
        updater->download();
        QTRY_COMPARE_WITH_TIMEOUT(f.handOver->quits, 1, 10000);
        QCOMPARE(f.releaseRequests().last().headers.value("range"),
                 "bytes=" + QByteArray::number(kept.size()) + '-');
        QCOMPARE(UpdateFixture::read(f.releasePath()), f.release);
    }

    void oneDownloadForBothOwners()
    {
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
        QTRY_COMPARE(f.releaseRequests().size(), 1);
        hub->start();
        hub->download();
        QCOMPARE(hubFailed.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(f.handOver->quits, 1, 10000);
        QCOMPARE(f.releaseRequests().size(), 1);
        QCOMPARE(f.platform.count(FakePlatform::Platform, QStringLiteral("/appversion.htm")), checks);
        QCOMPARE(UpdateFixture::read(f.releasePath()), f.release);
    }
};

QTEST_MAIN(TestUpdateDownload)
#include "tst_updatedownload.moc"
