// The cloud client's download queue against a loopback file server: order, files already there,
// forced updates, temporary files, failures, a stalled server, redirects and a large archive.
#include "cloud/badgeapi.h"
#include "cloud/downloadapi.h"
#include "cloud/petapi.h"
#include "cloud/platmgr.h"
#include "httptestserver.h"
#include "testenv.h"
#include "testwaits.h"
#include "testzip.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>
#include <private/qzipwriter_p.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// A file that cannot be opened reads as "<missing>", so a comparison tells an absent file from an
// empty one, and tests can expect absence as a value.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Makes the parent folder first, because init() only picks a path and creates nothing. The QFile
// is closed on return, so the content is on disk before a download is queued. QVERIFY leaves only
// this helper: the failure is recorded, but the calling test runs on.
void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Sets the body alone and relies on the default status for success; the failing cases change
// status afterwards.
HttpTestServer::Response file(const QByteArray &content)
{
    HttpTestServer::Response r;
    r.body = content;
    return r;
}

// Bytes that deflate hardly at all.
QByteArray noise(int size, uint seed)
{
    QByteArray out(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps, so the sequence is the same everywhere and a test can rebuild
        // the expected bytes from the seed instead of keeping them. The byte comes from bits 16 to
        // 23, since the low bits of such a generator repeat quickly. With seed 1 the first step
        // gives 0x41C67EA6, and the first byte is 0xC6.
        seed = seed * 1103515245u + 12345u;
        out[i] = char(seed >> 16);
    }
    return out;
}

using Finished2 = void (DownloadApi::*)(QString, int);
using Finished3 = void (DownloadApi::*)(QString, int, QString);
// The signal is overloaded, so its plain address would be ambiguous; the typed constants choose
// the form with path and code, or the one that adds the task's tag.
const Finished2 kFinished2 = &DownloadApi::file_download_finished;
const Finished3 kFinished3 = &DownloadApi::file_download_finished;

} // namespace

// The cases watch the queue from outside. A task reports its target path and code (0 for success,
// 1 for failure) in the finished signals, and then file_download_state tells how many tasks still
// wait. Transfers need the event loop, so a check made straight after a call sees the queue before
// any network progress, and later checks must wait on a spy.
class TestPlatMgrDownload : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<HttpTestServer> mServer;
    std::unique_ptr<PlatMgr> mMgr;
    // Counts init() calls, which means one for each data row as well as for each plain test, so no
    // two of them share a download folder.
    int mCase = 0;
    QString mDir;

    // Asks the current server each time, because init() replaces it for every case; a URL must not
    // be kept from one case to the next.
    QString url(const QString &path) const { return mServer->url(path).toString(); }
    QString target(const QString &name) const { return mDir + QLatin1Char('/') + name; }

private Q_SLOTS:
    // One environment serves the whole run, so files outlive the case that made them. The numbered
    // folders keep most cases apart, but the pet archive cases share fixed paths and have to clear
    // them.
    void initTestCase() { mEnv = std::make_unique<TestEnv>(0); }
    void init()
    {
        mServer = std::make_unique<HttpTestServer>();
        QVERIFY(mServer->listen());
        mMgr = std::make_unique<PlatMgr>();
        // Long enough for a loaded machine; the case that waits for a stall shortens it.
        mMgr->downloads()->setDownloadStallTimeout(5s);
        // Each case downloads into a folder of its own, made by the queue itself.
        mDir = mEnv->dataFile(QStringLiteral("dl%1/sub").arg(++mCase));
    }
    void cleanup()
    {
        // The client goes first, so it never outlives the server its requests point at.
        mMgr.reset();
        mServer.reset();
    }

    void servedInOrderSkippingFilesAlreadyThere()
    {
        // There is no route for /f/2: that target exists already, and the request log below shows
        // that the server was not asked for it.
        mServer->route("GET", "/f/1", file("one"));
        mServer->route("GET", "/f/3", file("three"));
        write(target("2"), "two, kept");
        QSignalSpy done2(mMgr->downloads(), kFinished2);
        QSignalSpy done3(mMgr->downloads(), kFinished3);
        QSignalSpy state(mMgr->downloads(), &DownloadApi::file_download_state);

        mMgr->downloads()->download_file(url("/f/1"), target("1"), "a");
        QVERIFY(mMgr->downloads()->isDownloading());
        mMgr->downloads()->download_file(url("/f/2"), target("2"), "b");
        mMgr->downloads()->download_file(url("/f/3"), target("3"), "c");
        // The running task is not counted as queued: three were asked for, the first has started,
        // and two wait. No event has been handled since the first call, so it cannot have finished
        // yet.
        QCOMPARE(mMgr->downloads()->queuedDownloads(), 2);
        // The state signal closes a task, so once the third has come, the finished signals checked
        // below must all be in.
        QTRY_COMPARE(state.size(), 3);

        QCOMPARE(done2.size(), 3);
        QCOMPARE(done2.at(0), (QList<QVariant>{target("1"), 0}));
        QCOMPARE(done2.at(1), (QList<QVariant>{target("2"), 0}));
        QCOMPARE(done2.at(2), (QList<QVariant>{target("3"), 0}));
        // The file already there is settled without the tagged signal and without a request.
        QCOMPARE(done3.size(), 2);
        QCOMPARE(done3.at(0), (QList<QVariant>{target("1"), 0, "a"}));
        QCOMPARE(done3.at(1), (QList<QVariant>{target("3"), 0, "c"}));
        // The argument is the number of tasks still waiting: 2 after the first file, 1 after the
        // second and 0 after the third. The file that was skipped counts as a step too.
        QCOMPARE(state.at(0).at(0).toInt(), 2);
        QCOMPARE(state.at(1).at(0).toInt(), 1);
        QCOMPARE(state.at(2).at(0).toInt(), 0);
        QStringList paths;
        for (const HttpTestServer::Request &r : mServer->requests())
            paths << r.path;
        QCOMPARE(paths, QStringList({"/f/1", "/f/3"}));
        QCOMPARE(read(target("1")), QByteArray("one"));
        QCOMPARE(read(target("2")), QByteArray("two, kept"));
        QCOMPARE(read(target("3")), QByteArray("three"));
        QVERIFY(!QFile::exists(target("1") + "_tmp"));
        QVERIFY(!mMgr->downloads()->isDownloading());
    }

    // With an idle queue, an existing target is settled inside download_file() itself, so a caller
    // must connect to the signals before making the call.
    void fileAlreadyThereIsReportedAtOnce()
    {
        write(target("x"), "here");
        QSignalSpy done2(mMgr->downloads(), kFinished2);
        QSignalSpy done3(mMgr->downloads(), kFinished3);
        QSignalSpy state(mMgr->downloads(), &DownloadApi::file_download_state);
        mMgr->downloads()->download_file(url("/never"), target("x"), "t");
        // During the call, before any event is handled.
        QCOMPARE(done2.size(), 1);
        QCOMPARE(done2.first(), (QList<QVariant>{target("x"), 0}));
        QCOMPARE(state.first().at(0).toInt(), 0);
        // Gives a late tagged signal or a stray request time to appear; without the wait, the two
        // zero counts would prove little.
        QTest::qWait(50);
        QCOMPARE(done3.size(), 0);
        QCOMPARE(mServer->requests().size(), 0);
    }

    void forcedUpdateReplacesOnlyWithACompleteFile_data()
    {
        QTest::addColumn<bool>("serverFails");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new file arrives") << false << 0 << QByteArray("new");
        QTest::newRow("download fails, old file kept") << true << 1 << QByteArray("old");
    }
    void forcedUpdateReplacesOnlyWithACompleteFile()
    {
        QFETCH(bool, serverFails);
        QFETCH(int, code);
        QFETCH(QByteArray, after);
        HttpTestServer::Response r = file("new");
        // The body is still "new" in this row, so it is the status and not missing content that
        // must keep the old file in place.
        if (serverFails)
            r.status = 500;
        mServer->route("GET", "/f/new", r);
        write(target("pic.png"), "old");
        QSignalSpy done3(mMgr->downloads(), kFinished3);
        // The families queue forced tasks in bulk and then start the queue.
        mMgr->downloads()->enqueueDownload(DownloadTask(url("/f/new"), target("pic.png"), "force", true));
        // enqueueDownload() only adds the task; nothing runs until startNextDownload(). The last
        // argument of the task forces the update, without which the existing pic.png would settle
        // it.
        QCOMPARE(mMgr->downloads()->queuedDownloads(), 1);
        QVERIFY(!mMgr->downloads()->isDownloading());
        mMgr->downloads()->startNextDownload();
        // While the new file is on its way the old one still stands.
        QCOMPARE(read(target("pic.png")), QByteArray("old"));
        QVERIFY(done3.wait(kSignalWaitMs));
        QCOMPARE(done3.first(), (QList<QVariant>{target("pic.png"), code, "force"}));
        QCOMPARE(read(target("pic.png")), after);
        // Only a successful download has to clear its temporary file; for the failing row this
        // check demands nothing.
        QVERIFY(!QFile::exists(target("pic.png") + "_tmp") || serverFails);
    }

    // Each fault is followed by a good download in the same queue, so a row passes only if the
    // failure is reported with code 1 and the next task still runs.
    void failuresLeaveTheTemporaryFileAndGoOn_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("not found") << "404";
        QTest::newRow("server error") << "500";
        QTest::newRow("stalled mid-file") << "stall";
        QTest::newRow("connection refused") << "refused";
        QTest::newRow("redirect without a target") << "302";
    }
    void failuresLeaveTheTemporaryFileAndGoOn()
    {
        QFETCH(QString, fault);
        HttpTestServer::Response r = file(QByteArray(4096, 'z'));
        if (fault == "404")
            r.status = 404;
        else if (fault == "500")
            r.status = 500;
        else if (fault == "stall")
            r.stallAfterBytes = 1000;
        // The five seconds set in init() would use up the whole wait below, so the stalled row
        // lowers the limit to 300 ms. The 302 row sets the status and no redirect target.
        if (fault == "stall")
            mMgr->downloads()->setDownloadStallTimeout(300ms);
        else if (fault == "302")
            r.status = 302;
        mServer->route("GET", "/f/bad", r);
        mServer->route("GET", "/f/good", file("good"));
        QString badUrl = url("/f/bad");
        if (fault == "refused") {
            // Listening on port 0 lets the system choose a free port. The probe is destroyed at
            // the end of this block, so nothing listens there when the download starts and the
            // connection is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            badUrl = QStringLiteral("http://127.0.0.1:%1/f/bad").arg(probe.serverPort());
        }
        QSignalSpy done3(mMgr->downloads(), kFinished3);
        mMgr->downloads()->download_file(badUrl, target("bad"), "bad");
        mMgr->downloads()->download_file(url("/f/good"), target("good"), "good");
        QTRY_COMPARE_WITH_TIMEOUT(done3.size(), 2, 5000);
        // The order matters as well as the codes: the bad task must be reported before the good
        // one, which was queued behind it.
        QCOMPARE(done3.at(0), (QList<QVariant>{target("bad"), 1, "bad"}));
        QCOMPARE(done3.at(1), (QList<QVariant>{target("good"), 0, "good"}));
        QVERIFY(!QFile::exists(target("bad")));
        if (fault == "stall") {
            // What arrived stays in the temporary file only.
            QCOMPARE(read(target("bad") + "_tmp"), QByteArray(1000, 'z'));
        }
        QCOMPARE(read(target("good")), QByteArray("good"));
    }

    void slowButSteadyDownloadIsNotStalled()
    {
        // Longer in all than the stall time-out, but never quiet that long.
        mServer->route("GET", "/f/slow", [](const HttpTestServer::Request &) {
            HttpTestServer::Response r;
            r.body = "slow";
            r.delayMs = 200;
            return r;
        });
        // The limit is well above the 200 ms that each reply is held back, so a slow answer must
        // not be taken for a stall.
        mMgr->downloads()->setDownloadStallTimeout(1000ms);
        QSignalSpy done3(mMgr->downloads(), kFinished3);
        // The URL is the same each time but the targets differ; with one shared target, the second
        // and third tasks would find the file already there and never reach the server.
        for (int i = 0; i < 3; ++i)
            mMgr->downloads()->download_file(url("/f/slow"), target(QString::number(i)), "s");
        QTRY_COMPARE_WITH_TIMEOUT(done3.size(), 3, 5000);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(done3.at(i).at(1).toInt(), 0);
    }

    // The obstacle is a folder named like the temporary file. Making it also makes the parent
    // folder, so the failure can come only from the temporary file and not from a missing path.
    void unwritableTemporaryFileFailsTheDownload()
    {
        mServer->route("GET", "/f/a", file("content"));
        // A folder where the temporary file should go: no byte can be written.
        QVERIFY(QDir().mkpath(target("a") + "_tmp"));
        QSignalSpy done3(mMgr->downloads(), kFinished3);
        mMgr->downloads()->download_file(url("/f/a"), target("a"), "t");
        QVERIFY(done3.wait(kSignalWaitMs));
        QCOMPARE(done3.first().at(1).toInt(), 1);
        QVERIFY(!QFile::exists(target("a")));
    }

    void redirectsAreFollowedWithinTheirBound_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<int>("code");
        QTest::newRow("one relative hop") << 1 << 0;
        QTest::newRow("five hops") << 5 << 0;
        QTest::newRow("six hops is too many") << 6 << 1;
    }
    void redirectsAreFollowedWithinTheirBound()
    {
        QFETCH(int, hops);
        QFETCH(int, code);
        // Builds a chain from /r/0 to the file at /r/<hops>. With one hop, /r/0 points to /r/1,
        // which serves "landed". The targets are bare paths, so the client has to resolve them
        // against the URL it is at.
        for (int i = 0; i < hops; ++i)
            mServer->redirect(QStringLiteral("/r/%1").arg(i), QStringLiteral("/r/%1").arg(i + 1).toLatin1());
        mServer->route("GET", QStringLiteral("/r/%1").arg(hops), file("landed"));
        QSignalSpy done3(mMgr->downloads(), kFinished3);
        mMgr->downloads()->download_file(url("/r/0"), target("r"), "r");
        QVERIFY(done3.wait(kSignalWaitMs));
        QCOMPARE(done3.first().at(1).toInt(), code);
        QCOMPARE(read(target("r")), code == 0 ? QByteArray("landed") : QByteArray("<missing>"));
        // The first request and at most five redirects (the network layer may send one of them
        // again on a fresh connection, so the server's count is not the measure).
        QCOMPARE(mServer->count(QStringLiteral("/r/%1").arg(hops)), hops <= 5 ? 1 : 0);
    }

    // The chain is far longer than the bound, and the queue must give it up by itself. The second
    // task shows that it then goes on.
    void endlessRedirectsEnd()
    {
        for (int i = 0; i < 50; ++i)
            mServer->redirect(QStringLiteral("/c/%1").arg(i), QStringLiteral("/c/%1").arg(i + 1).toLatin1());
        mServer->route("GET", "/c/50", file("never"));
        mServer->route("GET", "/after", file("after"));
        QSignalSpy done3(mMgr->downloads(), kFinished3);
        mMgr->downloads()->download_file(url("/c/0"), target("c"), "c");
        mMgr->downloads()->download_file(url("/after"), target("after"), "a");
        QTRY_COMPARE(done3.size(), 2);
        QCOMPARE(done3.at(0).at(1).toInt(), 1);
        QCOMPARE(done3.at(1).at(1).toInt(), 0);
        // Request /c/0 plus five redirects reaches /c/5, and /c/6 would be the sixth. The first
        // check is only a lower bound, because a request that was sent again would count twice.
        QVERIFY(mServer->count("/c/5") > 0);
        QCOMPARE(mServer->count("/c/6"), 0);
        QVERIFY(!QFile::exists(target("c")));
    }

    // The tag "badge_image_end" marks the last picture of a batch. Its end must be signalled with
    // true even if that picture failed or was already there, or whoever waits for the batch would
    // wait for ever.
    void badgeImageBatchEndIsAlwaysSignalled_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("downloaded") << "ok";
        QTest::newRow("failed") << "fail";
        QTest::newRow("already there") << "there";
    }
    void badgeImageBatchEndIsAlwaysSignalled()
    {
        QFETCH(QString, how);
        HttpTestServer::Response r = file("img");
        if (how == "fail")
            r.status = 404;
        mServer->route("GET", "/b/last.png", r);
        if (how == "there")
            write(target("last.png"), "img");
        QSignalSpy batch(mMgr->badges(), &BadgeApi::badge_image_download_result);
        // This form of the signal is used because a file already there gives no tagged one, and
        // the "there" row would never reach two.
        QSignalSpy other(mMgr->downloads(), kFinished2);
        mMgr->downloads()->download_file(url("/b/first.png"), target("first.png"), "badge_image");
        mMgr->downloads()->download_file(url("/b/last.png"), target("last.png"), "badge_image_end");
        QTRY_COMPARE(other.size(), 2);
        // Exactly one: the task tagged "badge_image" must not signal the end of the batch.
        QCOMPARE(batch.size(), 1);
        QCOMPARE(batch.first().at(0).toBool(), true);
    }

    void largeArchiveReportsProgressAndIsUnpacked()
    {
        // A pet archive of a few megabytes, arriving in many chunks.
        QByteArray archive;
        {
            QBuffer buffer(&archive);
            buffer.open(QIODevice::WriteOnly);
            QZipWriter zip(&buffer);
            // Uncompressed, the archive stays just over 3 MiB, so pieces of 1 MiB make four parts
            // and leave room for several progress steps.
            zip.setCompressionPolicy(QZipWriter::NeverCompress);
            QByteArray big(3 * 1024 * 1024, '\0');
            // The second term shifts the pattern every 251 bytes, so misplaced chunks are likely
            // to show in the comparison. Byte 251 is 1757 + 1 = 1758, which is 222 modulo 256.
            for (int i = 0; i < big.size(); ++i)
                big[i] = char(i * 7 + i / 251);
            zip.addFile(QStringLiteral("cat/level1.png"), big);
            zip.addFile(QStringLiteral("dog.png"), QByteArray("dog"));
            // Closing writes the archive's directory into the buffer; the bytes are no valid
            // archive before that, so it must happen before they are served.
            zip.close();
        }
        // In pieces a little apart: read all at once, as a late reader on a loaded machine would,
        // the archive would give a single progress step.
        HttpTestServer::Response pieces = file(archive);
        pieces.pieceBytes = 1024 * 1024;
        pieces.pieceDelayMs = 100;
        mServer->route("GET", "/pet/petZip.zip", pieces);
        const QString zipPath = mEnv->dataFile(QStringLiteral("pet/petZip.zip"));
        QSignalSpy progress(mMgr->pets(), &PetApi::pet_zip_dlnd_progress);
        QSignalSpy done3(mMgr->downloads(), kFinished3);
        QSignalSpy state(mMgr->downloads(), &DownloadApi::file_download_state);
        mMgr->downloads()->download_file(url("/pet/petZip.zip"), zipPath, "pet_zip");
        // The finished signal tells only that the archive has arrived. The pictures may not be
        // there yet, which is why the checks on them come after the state signal.
        QVERIFY(done3.wait(10000));
        QCOMPARE(done3.first(), (QList<QVariant>{zipPath, 0, "pet_zip"}));
        // The queue reports its state once the archive is unpacked.
        QTRY_COMPARE_WITH_TIMEOUT(state.size(), 1, 10000);

        QVERIFY(progress.size() > 1);
        qlonglong last = 0;
        // The first argument is the number of bytes received so far and must grow strictly; the
        // second is the full size and must be right from the first step. The last step has to
        // reach that size.
        for (const QList<QVariant> &p : qAsConst(progress)) {
            QVERIFY(p.at(0).toLongLong() > last);
            last = p.at(0).toLongLong();
            QCOMPARE(p.at(1).toLongLong(), qlonglong(archive.size()));
        }
        QCOMPARE(last, qlonglong(archive.size()));
        QCOMPARE(read(zipPath), archive);
        QCOMPARE(read(mEnv->dataFile(QStringLiteral("pet/pet_image/dog.png"))), QByteArray("dog"));
        QCOMPARE(QFileInfo(mEnv->dataFile(QStringLiteral("pet/pet_image/cat/level1.png"))).size(),
                 qint64(3 * 1024 * 1024));
    }

    // The archive is unpacked beside the GUI thread, whose timers keep running meanwhile; the
    // queue waits for it, so a newer picture queued after the archive lands on top of it.
    void petArchiveIsUnpackedBesideTheGuiThread()
    {
        TestZip zip;
        // Many files, so that unpacking them takes a while on any machine.
        for (int i = 0; i < 1000; ++i)
            zip.add(QStringLiteral("many/%1.png").arg(i), noise(16 * 1024, uint(i)), false);
        zip.add(QStringLiteral("cat.png"), "from the archive");
        mServer->route("GET", "/pet/petZip.zip", file(zip.bytes()));
        mServer->route("GET", "/pet/cat.png", file("newer"));
        const QString zipPath = mEnv->dataFile(QStringLiteral("pet/petZip.zip"));
        const QString images = mEnv->dataFile(QStringLiteral("pet/pet_image"));
        // An earlier case may have used these same paths. An archive left there would count as
        // already downloaded, with no request and no "pet_zip" signal, and old pictures could pass
        // for unpacked ones.
        QDir(images).removeRecursively();
        QFile::remove(zipPath);

        int ticks = 0;
        int ticksAtArchive = -1;
        int ticksAtState = -1;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
        connect(mMgr->downloads(), kFinished3, this, [&](const QString &, int, const QString &tag) {
            if (tag == QLatin1String("pet_zip"))
                ticksAtArchive = ticks;
        });
        // Only the first state signal is kept, the one that ends the archive's task; the one for
        // cat.png must not overwrite it.
        connect(mMgr->downloads(), &DownloadApi::file_download_state, this, [&] {
            if (ticksAtState < 0)
                ticksAtState = ticks;
        });
        QSignalSpy done3(mMgr->downloads(), kFinished3);
        timer.start();
        mMgr->downloads()->download_file(url("/pet/petZip.zip"), zipPath, "pet_zip");
        // Queued behind the running archive and forced, because by its turn the archive will have
        // put its own cat.png there.
        mMgr->downloads()->enqueueDownload(
            DownloadTask(url("/pet/cat.png"), images + "/cat.png", "pet_image", true));

        QTRY_COMPARE_WITH_TIMEOUT(done3.size(), 2, 20000);
        QCOMPARE(done3.at(0).at(1).toInt(), 0);
        QCOMPARE(done3.at(1).at(1).toInt(), 0);
        QVERIFY(ticksAtArchive >= 0);
        // The timer fires every 5 ms on the GUI thread. If unpacking held that thread, no tick
        // could fall between the two signals; two or more show that the event loop kept running.
        QVERIFY2(ticksAtState - ticksAtArchive >= 2,
                 qPrintable(QStringLiteral("%1 ticks while unpacking").arg(ticksAtState - ticksAtArchive)));
        QCOMPARE(QDir(images + "/many").entryList(QDir::Files).size(), 1000);
        QCOMPARE(read(images + "/many/999.png"), noise(16 * 1024, 999));
        // "from the archive" here would mean that the picture was fetched before unpacking had
        // finished and was then overwritten.
        QCOMPARE(read(images + "/cat.png"), QByteArray("newer"));
    }

    // An archive past the unpacker's bounds (a few kilobytes inflating to megabytes) leaves no
    // picture behind, and the queue goes on.
    void refusedPetArchiveLeavesNoPicture()
    {
        TestZip zip;
        zip.add(QStringLiteral("cat.png"), "cat");
        // 16 MiB of zeros deflate to a few kilobytes. The small cat.png in the same archive is
        // harmless, yet it must not appear either: the archive is refused as a whole.
        zip.add(QStringLiteral("bomb.png"), QByteArray(16 * 1024 * 1024, '\0'));
        mServer->route("GET", "/pet/petZip.zip", file(zip.bytes()));
        mServer->route("GET", "/after", file("after"));
        const QString zipPath = mEnv->dataFile(QStringLiteral("pet/petZip.zip"));
        const QString images = mEnv->dataFile(QStringLiteral("pet/pet_image"));
        QDir(images).removeRecursively();
        QFile::remove(zipPath);

        QSignalSpy done3(mMgr->downloads(), kFinished3);
        QSignalSpy state(mMgr->downloads(), &DownloadApi::file_download_state);
        mMgr->downloads()->download_file(url("/pet/petZip.zip"), zipPath, "pet_zip");
        mMgr->downloads()->download_file(url("/after"), target("after"), "after");
        QTRY_COMPARE_WITH_TIMEOUT(done3.size(), 2, 10000);
        // Code 0 although the archive is refused: the finished signal speaks for the transfer
        // alone, so a listener cannot learn of the refusal from it.
        QCOMPARE(done3.at(0), (QList<QVariant>{zipPath, 0, "pet_zip"}));
        QCOMPARE(state.first().at(0).toInt(), 1);
        // Hidden entries and folders count too, so half-written leftovers would fail the check. A
        // folder that was never made also gives an empty list.
        QVERIFY(QDir(images).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        QCOMPARE(read(target("after")), QByteArray("after"));
    }
};

// QTEST_MAIN supplies main() with an application object. The moc output is included below it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPlatMgrDownload)
#include "tst_downloadapi.moc"
