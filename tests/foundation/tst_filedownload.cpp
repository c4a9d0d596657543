// One file's download against a loopback server into a temporary folder: the file arrives whole
// or not at all, an older file is replaced only by a complete one, redirects are followed within
// their bound, and no temporary file is left behind.
#include "foundation/filedownload.h"
#include "httptestserver.h"
#include "testwaits.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

// Lets a Response travel through a QVariant, which test table columns and QFETCH require. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(HttpTestServer::Response)

namespace {

// The marker tells a file that is absent apart from an empty one, which matters for the row that
// downloads an empty body.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A failed QVERIFY returns from this helper only: the test is marked as failed, but its remaining
// lines still run.
void write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Large enough to arrive in several pieces.
QByteArray content()
{
    // 204800 bytes, the same on every call, so a test can compare against a fresh copy. With i * 7
    // alone the pattern would repeat every 256 bytes; the i / 251 term shifts it, so byte 0 is 0
    // while byte 256 is 1793 cut to 1. A piece lost, doubled or written at the wrong offset
    // therefore shows.
    QByteArray bytes(200 * 1024, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

// Gives error and redirect answers the full body too unless told otherwise, so a download that
// saved the body of a 404 would be caught by the content of the target.
HttpTestServer::Response answer(int status, const QByteArray &body = content())
{
    HttpTestServer::Response r;
    r.status = status;
    r.body = body;
    return r;
}

} // namespace

// Every test has its own folder, server and manager. The usual course is to set a route, place an
// old file at target(), build the download with download(), configure it, run it to its finished
// signal, and then compare the failure, the target and the rest of the folder.
class TestFileDownload : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> mDir;
    std::unique_ptr<HttpTestServer> mServer;
    std::unique_ptr<QNetworkAccessManager> mManager;

    QString target() const { return mDir->filePath(QStringLiteral("file.bin")); }
    // Has to match the name FileDownload gives its temporary file, beside the target. The resume
    // test puts a file there for the download to pick up, so a different name would break it.
    QString temporary() const { return target() + QStringLiteral(".part"); }
    QStringList folder() const
    {
        // Listing the folder rather than asking for one name also reveals a leftover under a name
        // the test did not expect.
        return QDir(mDir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // Overwrites only the address of the request, so headers and attributes set by the caller
    // stay. The download is returned unstarted, leaving room to set limits and attach spies first,
    // and it works with the fixture's manager, which has to outlive it.
    std::unique_ptr<FileDownload> download(const QString &path, QNetworkRequest request = QNetworkRequest())
    {
        request.setUrl(mServer->url(path));
        return std::make_unique<FileDownload>(mManager.get(), request, target());
    }
    // Starts the download and waits for its one finished signal.
    static bool run(FileDownload &download)
    {
        // Attached before start() so that no signal can slip by.
        QSignalSpy finished(&download, &FileDownload::finished);
        download.start();
        // wait() sees only signals that arrive while the event loop runs, so a finished sent from
        // inside start() would fail here too. The size check comes before first(), which needs a
        // non-empty list, and the last part demands that the signal's bool agree with failure().
        return finished.wait(kSignalWaitMs) && finished.size() == 1 &&
               finished.first().first().toBool() == (download.failure() == FileDownload::NoFailure);
    }

private Q_SLOTS:
    void init()
    {
        mDir = std::make_unique<QTemporaryDir>();
        QVERIFY(mDir->isValid());
        mServer = std::make_unique<HttpTestServer>();
        QVERIFY(mServer->listen());
        mManager = std::make_unique<QNetworkAccessManager>();
    }
    void cleanup()
    {
        // The client side goes before the server it talks to, and the folder last, once nothing is
        // left that could write into it.
        mManager.reset();
        mServer.reset();
        mDir.reset();
    }

    void outcomes_data()
    {
        QTest::addColumn<HttpTestServer::Response>("response");
        QTest::addColumn<QByteArray>("existing"); // null: no file at the target before
        // Zero in this column and the two after it stands in the rows that do not exercise that
        // limit.
        QTest::addColumn<qint64>("minimumSize");
        QTest::addColumn<int>("stallMs");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<FileDownload::Failure>("failure");
        // A null array, which outcomes() tells apart from an empty one with isNull().
        const QByteArray none;
        const qint64 size = content().size();
        // An answer that ends early after the given number of body bytes: with drop the connection
        // is lost, otherwise the server falls silent and leaves it open. The conditional picks
        // which of the two fields is assigned.
        const auto cut = [](int bytes, bool drop) {
            HttpTestServer::Response r = answer(200);
            (drop ? r.dropAfterBytes : r.stallAfterBytes) = bytes;
            return r;
        };
        HttpTestServer::Response late = answer(200);
        // Ten times the 300 ms the row allows, so the time limit has run out long before the
        // answer comes.
        late.delayMs = 3000;
        // A 302 with no Location header, so there is nowhere to go.
        HttpTestServer::Response noTarget = answer(302);
        HttpTestServer::Response otherScheme = answer(302);
        otherScheme.headers.append(qMakePair(QByteArray("Location"), QByteArray("ftp://127.0.0.1/file.bin")));

        QTest::newRow("whole file") << answer(200) << none << qint64(0) << 0 << 0 << FileDownload::NoFailure;
        QTest::newRow("whole file over an older one")
            << answer(200) << QByteArray("old") << qint64(0) << 0 << 0 << FileDownload::NoFailure;
        // No bytes at all is still a whole file when the minimum is 0, and an empty file has to
        // appear at the target.
        QTest::newRow("empty file") << answer(200, QByteArray()) << none << qint64(0) << 0 << 0
                                    << FileDownload::NoFailure;
        // The minimum is inclusive: 204800 bytes satisfy a minimum of 204800, while the later row
        // asking for 204801 ends as Incomplete although the server sent all it had.
        QTest::newRow("exactly the minimum size")
            << answer(200) << none << size << 0 << 0 << FileDownload::NoFailure;
        QTest::newRow("slow but within its times") <<
            [] {
                HttpTestServer::Response r = answer(200);
                // 204800 bytes make four pieces, three of 65536 and one of 8192. With 100 ms
                // between them the whole takes a few tenths of a second, and no gap comes near the
                // 1000 ms stall limit or the total near 3000 ms.
                r.pieceBytes = 64 * 1024;
                r.pieceDelayMs = 100;
                return r;
            }() << QByteArray("old") << qint64(0) << 1000
                                                   << 3000 << FileDownload::NoFailure;
        QTest::newRow("not found") << answer(404) << QByteArray("old") << qint64(0) << 0 << 0
                                   << FileDownload::NetworkError;
        QTest::newRow("server error")
            << answer(500) << none << qint64(0) << 0 << 0 << FileDownload::NetworkError;
        // In the 3xx range but not followed: it must end as a network error, not as a refused
        // redirect, and its body must not be taken for the file.
        QTest::newRow("status that is neither file nor redirect")
            << answer(300) << QByteArray("old") << qint64(0) << 0 << 0 << FileDownload::NetworkError;
        // Losing the connection after 5000 of 204800 bytes counts as Incomplete, which keeps it
        // apart from the NetworkError of a bad status.
        QTest::newRow("connection dropped mid-body")
            << cut(5000, true) << QByteArray("old") << qint64(0) << 0 << 0 << FileDownload::Incomplete;
        QTest::newRow("stalled mid-body")
            << cut(5000, false) << QByteArray("old") << qint64(0) << 300 << 0 << FileDownload::Stalled;
        // The stall limit has to cover the wait for the first body byte as well, not only gaps
        // between bytes.
        QTest::newRow("stalled before the body")
            << cut(0, false) << none << qint64(0) << 300 << 0 << FileDownload::Stalled;
        QTest::newRow("no answer in time")
            << late << QByteArray("old") << qint64(0) << 0 << 300 << FileDownload::TimedOut;
        QTest::newRow("shorter than the minimum size")
            << answer(200) << QByteArray("old") << size + 1 << 0 << 0 << FileDownload::Incomplete;
        QTest::newRow("redirect without a target")
            << noTarget << QByteArray("old") << qint64(0) << 0 << 0 << FileDownload::RedirectRefused;
        QTest::newRow("redirect to another scheme")
            << otherScheme << none << qint64(0) << 0 << 0 << FileDownload::RedirectRefused;
    }
    void outcomes()
    {
        QFETCH(HttpTestServer::Response, response);
        QFETCH(QByteArray, existing);
        QFETCH(qint64, minimumSize);
        QFETCH(int, stallMs);
        QFETCH(int, timeoutMs);
        QFETCH(FileDownload::Failure, failure);
        mServer->route("GET", "/file.bin", response);
        if (!existing.isNull())
            write(target(), existing);

        std::unique_ptr<FileDownload> d = download(QStringLiteral("/file.bin"));
        d->setMinimumSize(minimumSize);
        d->setStallTimeout(std::chrono::milliseconds(stallMs));
        d->setTimeout(std::chrono::milliseconds(timeoutMs));
        QSignalSpy progress(d.get(), &FileDownload::progress);
        QVERIFY(run(*d));
        QCOMPARE(d->failure(), failure);
        // Checked for success and failure alike: either the temporary file became the target or it
        // was removed.
        QVERIFY(!QFile::exists(temporary()));
        if (failure == FileDownload::NoFailure) {
            QCOMPARE(read(target()), response.body);
            QCOMPARE(d->bytesReceived(), qint64(response.body.size()));
            // An empty body need not produce any progress signal, and last() on an empty spy would
            // be invalid.
            if (!response.body.isEmpty()) {
                // The final report has received and total both equal to the body size.
                QCOMPARE(progress.last().at(0).toLongLong(), qint64(response.body.size()));
                QCOMPARE(progress.last().at(1).toLongLong(), qint64(response.body.size()));
            }
            QCOMPARE(folder(), QStringList{QStringLiteral("file.bin")});
        } else {
            QVERIFY(!d->errorString().isEmpty());
            // Neither a part of the new file nor the loss of the old one.
            QCOMPARE(read(target()), existing.isNull() ? QByteArray("<missing>") : existing);
            QCOMPARE(folder(), existing.isNull() ? QStringList() : QStringList{QStringLiteral("file.bin")});
        }
    }

    void redirects_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("relative");
        QTest::addColumn<bool>("managerFollows");
        QTest::addColumn<FileDownload::Failure>("failure");
        // Together the rows fix the limit at five redirects, for 301, 302 and 307, for relative
        // and absolute targets, and for either party doing the following.
        QTest::newRow("one relative hop") << 1 << 302 << true << false << FileDownload::NoFailure;
        QTest::newRow("five hops") << 5 << 301 << false << false << FileDownload::NoFailure;
        QTest::newRow("five temporary hops") << 5 << 307 << true << false << FileDownload::NoFailure;
        QTest::newRow("six hops is too many") << 6 << 302 << false << false << FileDownload::RedirectRefused;
        QTest::newRow("five hops by the manager") << 5 << 302 << true << true << FileDownload::NoFailure;
        QTest::newRow("six hops by the manager") << 6 << 302 << true << true << FileDownload::RedirectRefused;
    }
    void redirects()
    {
        QFETCH(int, hops);
        QFETCH(int, status);
        QFETCH(bool, relative);
        QFETCH(bool, managerFollows);
        QFETCH(FileDownload::Failure, failure);
        const auto hop = [](int i) { return QStringLiteral("/r/%1").arg(i); };
        // Builds the chain /r/0 to /r/1 and so on up to /r/hops, which serves the file. A relative
        // target is the bare next number: "1" seen from /r/0 resolves to /r/1.
        for (int i = 0; i < hops; ++i)
            mServer->redirect(hop(i), (relative ? QString::number(i + 1) : hop(i + 1)).toLatin1(), status);
        mServer->route("GET", hop(hops), answer(200));
        write(target(), "old");

        QNetworkRequest request;
        // An arbitrary header, used below to see whether the last request of the chain still
        // carries it.
        request.setRawHeader("X-Class", "7b");
        if (managerFollows)
            mManager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        else
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::ManualRedirectPolicy);
        std::unique_ptr<FileDownload> d = download(hop(0), request);
        QSignalSpy redirected(d.get(), &FileDownload::redirected);
        QVERIFY(run(*d));
        QCOMPARE(d->failure(), failure);
        QVERIFY(!QFile::exists(temporary()));
        if (failure == FileDownload::NoFailure) {
            QCOMPARE(read(target()), content());
            // One signal per hop, also in the row where the manager does the following.
            QCOMPARE(redirected.size(), hops);
            // url() has moved on from the address first asked for to the one that delivered the
            // file.
            QCOMPARE(d->url(), mServer->url(hop(hops)));
            QCOMPARE(mServer->count(hop(hops)), 1);
            // What the caller put on the request goes to every address.
            QCOMPARE(mServer->requests().last().headers.value("x-class"), QByteArray("7b"));
        } else {
            QCOMPARE(read(target()), QByteArray("old"));
            // With six hops, /r/5 is asked after five redirects; its own redirect would be the
            // sixth, so /r/6 must never see a request.
            QCOMPARE(mServer->count(hop(hops)), 0);
            QVERIFY(mServer->count(hop(5)) > 0);
        }
    }

    void partialFileKeptOnRequest()
    {
        HttpTestServer::Response r = answer(200);
        // The answer stops at a known byte, so the content of the kept file can be predicted
        // exactly.
        r.stallAfterBytes = 5000;
        mServer->route("GET", "/file.bin", r);
        write(target(), "old");
        std::unique_ptr<FileDownload> d = download(QStringLiteral("/file.bin"));
        d->setStallTimeout(300ms);
        d->setKeepPartialOnFailure(true);
        QVERIFY(run(*d));
        QCOMPARE(d->failure(), FileDownload::Stalled);
        // The 5000 bytes must really be on disk, not waiting in a buffer, or a later resume would
        // start from too little.
        QCOMPARE(read(temporary()), content().left(5000));
        QCOMPARE(read(target()), QByteArray("old"));
    }

    void resume_data()
    {
        QTest::addColumn<int>("onDisk");     // bytes of the file in the temporary file; -1: no file
        QTest::addColumn<QString>("server"); // "range", "whole", "elsewhere", "unsatisfiable", "empty"
        // The Range header the server must see. The null value in two rows means that none was
        // sent, as a missing header also reads as an empty array.
        QTest::addColumn<QByteArray>("rangeSent");
        QTest::addColumn<FileDownload::Failure>("failure");
        QTest::newRow("the rest appended")
            << 5000 << "range" << QByteArray("bytes=5000-") << FileDownload::NoFailure;
        QTest::newRow("nothing on disk asks for all")
            << -1 << "range" << QByteArray() << FileDownload::NoFailure;
        // Zero bytes on disk are treated like no file: the plain 200 answer is then right and
        // accepted.
        QTest::newRow("an empty file asks for all")
            << 0 << "whole" << QByteArray() << FileDownload::NoFailure;
        // A 200 carries the file from byte 0. Appended to the 5000 bytes already there it would
        // give 209800 bytes of garbage, so the download must refuse it.
        QTest::newRow("Range ignored: whole file")
            << 5000 << "whole" << QByteArray("bytes=5000-") << FileDownload::ResumeRefused;
        QTest::newRow("Range ignored: empty answer")
            << 5000 << "empty" << QByteArray("bytes=5000-") << FileDownload::ResumeRefused;
        // The status alone is not enough: this 206 says in Content-Range that it starts at byte 0,
        // not 5000.
        QTest::newRow("206 from another byte")
            << 5000 << "elsewhere" << QByteArray("bytes=5000-") << FileDownload::ResumeRefused;
        QTest::newRow("416") << 5000 << "unsatisfiable" << QByteArray("bytes=5000-")
                             << FileDownload::NetworkError;
    }
    void resume()
    {
        QFETCH(int, onDisk);
        QFETCH(QString, server);
        QFETCH(QByteArray, rangeSent);
        QFETCH(FileDownload::Failure, failure);
        const QByteArray whole = content();
        // The handler runs later, as requests come in, and holds its own copies of the server kind
        // and the content.
        mServer->route("GET", "/file.bin", [server, whole](const HttpTestServer::Request &request) {
            HttpTestServer::Response r = answer(200, whole);
            const QByteArray range = request.headers.value("range");
            if (server == QLatin1String("empty"))
                r.body.clear();
            if (range.isEmpty() || server == QLatin1String("whole") || server == QLatin1String("empty"))
                return r;
            if (server == QLatin1String("unsatisfiable"))
                return answer(416, QByteArray());
            // "bytes=5000-" without its first six characters is "5000-", and without the last one
            // "5000".
            const qint64 from =
                server == QLatin1String("elsewhere") ? 0 : range.mid(6).chopped(1).toLongLong();
            r.status = 206;
            r.body = whole.mid(int(from));
            // For 5000 this reads "bytes 5000-204799/204800"; the last position is inclusive,
            // hence the size minus one.
            r.headers.append({"Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                                   QByteArray::number(whole.size() - 1) + '/' +
                                                   QByteArray::number(whole.size())});
            return r;
        });
        write(target(), "old");
        // Writes an empty file for 0 and none for -1, which are the two cases that must ask for
        // everything.
        if (onDisk >= 0)
            write(temporary(), whole.left(onDisk));

        std::unique_ptr<FileDownload> d = download(QStringLiteral("/file.bin"));
        d->setResume(true);
        // Without this a refused resume would remove the temporary file, and the check that its
        // bytes are untouched would have nothing to read.
        d->setKeepPartialOnFailure(true);
        QSignalSpy progress(d.get(), &FileDownload::progress);
        QVERIFY(run(*d));
        QCOMPARE(d->failure(), failure);
        // A refused resume is reported to the caller; the download does not start over by itself.
        QCOMPARE(mServer->requests().size(), 1);
        QCOMPARE(mServer->requests().first().headers.value("range"), rangeSent);
        QCOMPARE(d->resumedFrom(), qint64(qMax(onDisk, 0)));
        if (failure == FileDownload::NoFailure) {
            QCOMPARE(read(target()), whole);
            QVERIFY(!QFile::exists(temporary()));
            // Counts only what came over the network: 204800 - 5000 = 199800 in the resumed row,
            // the full size in the others.
            QCOMPARE(d->bytesReceived(), qint64(whole.size() - qMax(onDisk, 0)));
            // Progress counts this answer's bytes; the caller adds what was on disk.
            QCOMPARE(progress.last().at(1).toLongLong(), d->bytesReceived());
        } else {
            // Not a byte of a wrong answer lands on what an earlier attempt left.
            QCOMPARE(read(temporary()), whole.left(onDisk));
            QCOMPARE(read(target()), QByteArray("old"));
        }
    }

    void fileFaults_data()
    {
        QTest::addColumn<QString>("folderAt"); // "temporary" or "target"
        // How many requests reach the server before the fault shows. A blocked target is noticed
        // only after the file has been fetched, hence 1.
        QTest::addColumn<int>("requests");
        // Nothing to write into: given up before a request goes out.
        QTest::newRow("temporary file cannot be made") << "temporary" << 0;
        QTest::newRow("target cannot be replaced") << "target" << 1;
    }
    void fileFaults()
    {
        QFETCH(QString, folderAt);
        QFETCH(int, requests);
        mServer->route("GET", "/file.bin", answer(200));
        const QString folderPath = folderAt == QLatin1String("target") ? target() : temporary();
        // A folder stands where a file should go. The one inside it makes it non-empty, so it can
        // be neither opened for writing nor swept aside by a simple delete or rename.
        QVERIFY(QDir().mkpath(folderPath + QStringLiteral("/inside")));
        std::unique_ptr<FileDownload> d = download(QStringLiteral("/file.bin"));
        // Spied on directly instead of through run(), because the moment between start() and the
        // event loop is part of what is tested.
        QSignalSpy finished(d.get(), &FileDownload::finished);
        d->start();
        // Reported from the event loop, never from inside start().
        QCOMPARE(finished.size(), 0);
        QVERIFY(finished.wait(kSignalWaitMs));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(d->failure(), FileDownload::FileError);
        QCOMPARE(mServer->requests().size(), requests);
        QVERIFY(QFileInfo(folderPath + QStringLiteral("/inside")).isDir());
        // The obstacle is all that remains, so in the "target" row the fully downloaded temporary
        // file was cleared away too.
        QCOMPARE(folder(), QStringList{QFileInfo(folderPath).fileName()});
    }

    void deletedWhileRunningLeavesTheTargetAlone()
    {
        HttpTestServer::Response r = answer(200);
        // Holds the download in the middle, so the object is destroyed while its request is still
        // open.
        r.stallAfterBytes = 5000;
        mServer->route("GET", "/file.bin", r);
        write(target(), "old");
        std::unique_ptr<FileDownload> d = download(QStringLiteral("/file.bin"));
        d->start();
        QTRY_COMPARE(d->bytesReceived(), qint64(5000));
        // Proves there was a temporary file to clean up; otherwise the last check would pass
        // without showing anything.
        QVERIFY(QFile::exists(temporary()));
        d.reset();
        QCOMPARE(read(target()), QByteArray("old"));
        QCOMPARE(folder(), QStringList{QStringLiteral("file.bin")});
    }
};

QTEST_GUILESS_MAIN(TestFileDownload)
#include "tst_filedownload.moc"
