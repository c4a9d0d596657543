// The class board client against the fake platform on loopback, in a throw-away data directory:
// the board request, the first board, unchanged and partly changed boards, versions left empty,
// files that keep failing, redirects, names that would leave the board, a stalled server and a
// class change, also in the middle of a refresh.
#include "fakeplatform.h"
#include "logcapture.h"
#include "testenv.h"

#include "courseware/boardcontentapi.h"
#include "courseware/boardfiles.h"
#include "courseware/orvixplatmgr.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

const FakePlatform::Base B = FakePlatform::Board;
const QString kBoardPath = QStringLiteral("/orvixboard.htm");

// A file that cannot be opened reads as "<missing>", so a failed comparison tells it apart from an
// empty file.
QByteArray readBoardFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below the folder, relative, sorted.
QStringList boardListing(const QString &folder)
{
    // Only files are listed, so an empty folder left behind does not show. Sorting makes the
    // result independent of the order in which the file system returns entries.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Kept in the order boardListing() sorts: "redflag.ver" comes before "redflag/r1.png" because a
// dot sorts before a slash. A new entry has to go in its sorted place, or the comparisons fail.
const QStringList kFullBoard{"imgs/p1.png",    "imgs/p2.png", "imgs/t1.xml", "imgs/t2.xml",
                             "imgs/v1.mp4",    "redflag.ver", "redflag.xml", "redflag/r1.png",
                             "redflag/r2.png", "teacher.ver", "teacher.xml"};

} // namespace

// Runs a real OrvixPlatMgr against a fresh FakePlatform for each test and judges it by three
// records: the requests the platform received, the log lines and the orvix_updated signals. Most
// tests call firstBoard() to get a complete board and empty those records, change what the
// platform serves, then trigger onTimeoutHeartbeat() and compare the board folder with what is
// expected. The data directory is shared by the tests, so cleanup() has to remove the board
// folders between them.
class TestOrvixPlatMgr : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void requestUrl_data();
    void requestUrl();
    void firstRefresh();
    void equalVersions();
    void onlyHonourRollChanged();
    void emptyVersionEveryHeartbeat();
    void failingFileGivesUp();
    void classChange();
    void classChangeMidRefresh();
    void redirectedFilesFound();
    void unsafeNamesRefused();
    void stalledServer();

private:
    // Starts the client for class 1024 and waits for its first board.
    bool firstBoard();
    // Counts requests for the file's own board path since the last clearRequests(). The target of
    // a redirect is counted under its own name.
    int fileRequests(const QString &name) const { return mPlatform->count(B, FakePlatform::boardPath(name)); }

    // Members are destroyed from the last to the first, so the spy goes before the client, the
    // client before the platform and the data directory last, even if cleanup() did not run.
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<FakePlatform> mPlatform;
    std::unique_ptr<OrvixPlatMgr> mBoard;
    std::unique_ptr<QSignalSpy> mUpdated;
    std::unique_ptr<LogCapture> mLog;
};

void TestOrvixPlatMgr::initTestCase()
{
    mEnv = std::make_unique<TestEnv>();
}

void TestOrvixPlatMgr::init()
{
    mPlatform = std::make_unique<FakePlatform>();
    QVERIFY(mPlatform->listen());
    // Written again for every test, because each has its own platform, and before the client is
    // created.
    mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
    mLog = std::make_unique<LogCapture>();
    mBoard = std::make_unique<OrvixPlatMgr>();
    // Long enough for a loaded machine; the stall test shortens it.
    mBoard->setStallTimeout(10s);
    // Short, so that a test with a retry does not wait long; tests that measure or use the pause
    // set their own.
    mBoard->setRetryInterval(50ms);
    mUpdated = std::make_unique<QSignalSpy>(mBoard.get(), &OrvixPlatMgr::orvix_updated);
}

void TestOrvixPlatMgr::cleanup()
{
    // The spy goes before the client it watches, and the client before the platform it talks to.
    // The folders are removed last, when no client is left to write into them; firstRefresh()
    // relies on finding none.
    mUpdated.reset();
    mBoard.reset();
    mLog.reset();
    mPlatform.reset();
    QDir(boardFolder()).removeRecursively();
    QDir(boardTempFolder()).removeRecursively();
}

// Returns false if no update comes within 10 s or if the client is still busy once it has come. On
// success the signals, requests and log lines of the first board are dropped, so every count a
// test makes afterwards starts from zero.
bool TestOrvixPlatMgr::firstBoard()
{
    mBoard->start(QStringLiteral("1024"));
    if (!mUpdated->wait(10000))
        return false;
    mUpdated->clear();
    mPlatform->clearRequests();
    mLog->clear();
    return !mBoard->isBusy();
}

void TestOrvixPlatMgr::requestUrl_data()
{
    QTest::addColumn<QString>("baseUrl");
    QTest::addColumn<QString>("groupId");
    QTest::addColumn<QString>("url");
    QTest::newRow("no platform: no board") << QString() << "1024"
                                           << "";
    // "quindo/client" in the address is replaced by "ad/cmd", and the page name and query are
    // appended to the result.
    QTest::newRow("client path read as command path")
        << "https://school.example/edu/quindo/client"
        << "77"
        << "https://school.example/edu/ad/cmd/orvixboard.htm?version=1&source=pc&groupId=77";
    QTest::newRow("replacement is case-sensitive")
        << "http://h/edu/Quindo/Client"
        << "7"
        << "http://h/edu/Quindo/Client/orvixboard.htm?version=1&source=pc&groupId=7";
    QTest::newRow("every occurrence")
        << "http://h/quindo/client/quindo/client"
        << "7"
        << "http://h/ad/cmd/ad/cmd/orvixboard.htm?version=1&source=pc&groupId=7";
    // The ampersand, the equals sign and the hash of the id come out as %26, %3D and %23, so the
    // whole string stays the value of one groupId and cannot start a second parameter or a
    // fragment.
    QTest::newRow("id cannot add to the query")
        << "http://h/edu/quindo/client"
        << "1&groupId=2#x"
        << "http://h/edu/ad/cmd/orvixboard.htm?version=1&source=pc&groupId=1%26groupId%3D2%23x";
}

void TestOrvixPlatMgr::requestUrl()
{
    QFETCH(QString, baseUrl);
    QFETCH(QString, groupId);
    QFETCH(QString, url);
    // init() has already written an address into the shared environment. A new one is used here so
    // that the row with an empty address really has none.
    TestEnv env;
    if (!baseUrl.isEmpty())
        env.setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), baseUrl);
    // Compared fully encoded, because a decoded form could hide whether the id was escaped.
    QCOMPARE(BoardContentApi::requestUrl(groupId).toString(QUrl::FullyEncoded), url);
}

void TestOrvixPlatMgr::firstRefresh()
{
    QVERIFY(!QFileInfo::exists(boardFolder()));
    mBoard->start(QStringLiteral("1024"));
    // The client counts as busy as soon as start() returns, before the event loop has handled any
    // answer.
    QVERIFY(mBoard->isBusy());
    QVERIFY(mUpdated->wait(10000));
    QTRY_VERIFY(!mBoard->isBusy());

    const FakePlatform::Request request = mPlatform->last(B, kBoardPath);
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.rawQuery, QByteArray("version=1&source=pc&groupId=1024"));
    QVERIFY(request.body.isEmpty());
    QVERIFY(!request.headers.contains("cookie"));
    QCOMPARE(mPlatform->count(B, kBoardPath), 1);

    QCOMPARE(boardListing(boardFolder()), kFullBoard);
    // The temporary folder must be gone once the board is in place.
    QVERIFY(!QFileInfo::exists(boardTempFolder()));
    QCOMPARE(readBoardFileBytes(boardFolder() + "/teacher.ver"), QByteArray("t-1"));
    QCOMPARE(readBoardFileBytes(boardFolder() + "/redflag.ver"), QByteArray("r-1"));
    for (const char *name : {"p1.png", "v1.mp4", "t1.xml"})
        QCOMPARE(readBoardFileBytes(boardFolder() + "/imgs/" + name), mPlatform->boardFile(name));
    QCOMPARE(readBoardFileBytes(boardFolder() + "/redflag/r2.png"), mPlatform->boardFile("r2.png"));
    QVERIFY(mLog->contains(QStringLiteral("finished")));
    QVERIFY(mLog->contains(QStringLiteral("开始下载：") + mPlatform->boardUrl("v1.mp4")));
    // Each file once, one after the other.
    for (const char *name : {"teacher.xml", "t1.xml", "p1.png", "v1.mp4", "redflag.xml", "r1.png"})
        QCOMPARE(fileRequests(name), 1);

    QList<TeacherCard> cards;
    // The three cards come from the files on disk. Their photo is the local path below imgs, not
    // the address the server gave.
    loadCurrentTeacherItems(cards);
    QCOMPARE(cards.size(), 3);
    QCOMPARE(cards.at(1).photo, boardFolder() + "/imgs/v1.mp4");
    QCOMPARE(cards.at(2).name, QStringLiteral("赵强"));
    QCOMPARE(parseRedflags(readBoardFileBytes(boardFolder() + "/redflag.xml")).size(), 2);

    // Leaves time for a wrong second signal before the count is checked.
    QTest::qWait(200);
    QCOMPARE(mUpdated->count(), 1);
}

void TestOrvixPlatMgr::equalVersions()
{
    QVERIFY(firstBoard());
    // A folder's modification time changes when an entry in it is added, removed or renamed, so an
    // equal time afterwards shows that the board was not rebuilt.
    const QDateTime before = QFileInfo(boardFolder()).lastModified();
    mBoard->onTimeoutHeartbeat();
    QVERIFY(mBoard->isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!mBoard->isBusy(), 10000);
    QVERIFY(mLog->contains(QStringLiteral("teacher.ver version is equal")));
    QVERIFY(mLog->contains(QStringLiteral("redflag.ver version is equal")));
    // The one request is the board request itself; with equal versions neither list is fetched.
    QCOMPARE(mPlatform->requests().size(), 1);
    QCOMPARE(boardListing(boardFolder()), kFullBoard);
    QCOMPARE(QFileInfo(boardFolder()).lastModified(), before);
    QTest::qWait(100);
    QCOMPARE(mUpdated->count(), 0);
}

void TestOrvixPlatMgr::onlyHonourRollChanged()
{
    QVERIFY(firstBoard());
    const QByteArray oldR1 = mPlatform->boardFile("r1.png");
    // Only the honour roll's version moves on; the teachers' version stays the one already stored.
    mPlatform->setBoardVersions("t-1", "r-2");
    // The new roll keeps r1.png, drops r2.png and adds r3.png, which covers a reused, a removed
    // and a downloaded picture in one refresh.
    mPlatform->setBoardFile("redflag.xml", "<rs><redflag id=\"1\" type=\"a\" url=\"{board}r1.png\"/>"
                                           "<redflag id=\"3\" type=\"c\" url=\"{board}r3.png\"/></rs>");
    // Other bytes under the same name, so the check against oldR1 can tell a reused picture from a
    // fresh download.
    mPlatform->setBoardFile("r1.png", "changed on the server");
    mPlatform->setBoardFile("r3.png", "third");
    mBoard->onTimeoutHeartbeat();
    QVERIFY(mUpdated->wait(10000));

    // r2.png is gone because the new roll no longer names it, while the teachers' files are
    // carried over although none of them was requested.
    QCOMPARE(
        boardListing(boardFolder()),
        (QStringList{"imgs/p1.png", "imgs/p2.png", "imgs/t1.xml", "imgs/t2.xml", "imgs/v1.mp4", "redflag.ver",
                     "redflag.xml", "redflag/r1.png", "redflag/r3.png", "teacher.ver", "teacher.xml"}));
    QCOMPARE(readBoardFileBytes(boardFolder() + "/redflag.ver"), QByteArray("r-2"));
    QCOMPARE(readBoardFileBytes(boardFolder() + "/teacher.ver"), QByteArray("t-1"));
    QCOMPARE(readBoardFileBytes(boardFolder() + "/imgs/v1.mp4"), mPlatform->boardFile("v1.mp4"));
    // A picture already held by name is taken from the old board, whatever the server holds now.
    QCOMPARE(readBoardFileBytes(boardFolder() + "/redflag/r1.png"), oldR1);
    QCOMPARE(readBoardFileBytes(boardFolder() + "/redflag/r3.png"), QByteArray("third"));
    QVERIFY(mLog->contains(QStringLiteral("不用下载, redflag_img ") + mPlatform->boardUrl("r1.png")));
    QCOMPARE(fileRequests("r1.png"), 0);
    QCOMPARE(fileRequests("redflag.xml"), 1);
    for (const char *name : {"teacher.xml", "t1.xml", "t2.xml", "p1.png", "v1.mp4", "p2.png"})
        QCOMPARE(fileRequests(name), 0);

    QList<TeacherCard> cards;
    loadCurrentTeacherItems(cards);
    QCOMPARE(cards.size(), 3);
}

void TestOrvixPlatMgr::emptyVersionEveryHeartbeat()
{
    // Without a version no teacher.ver is stored, so there is nothing the next answer could equal
    // and the teachers' list is fetched at every heartbeat. The roll keeps r-1 and is left alone.
    mPlatform->setBoardVersions(QString(), "r-1");
    QVERIFY(firstBoard());
    QVERIFY(!QFileInfo::exists(boardFolder() + "/teacher.ver"));
    for (int beat = 1; beat <= 2; ++beat) {
        mBoard->onTimeoutHeartbeat();
        QVERIFY(mUpdated->wait(10000));
        QCOMPARE(mUpdated->count(), beat);
        // The signal alone does not prove the refresh is over, so the next beat waits until the
        // client is idle.
        QTRY_VERIFY(!mBoard->isBusy());
        QCOMPARE(fileRequests("teacher.xml"), beat);
        QVERIFY(!QFileInfo::exists(boardFolder() + "/teacher.ver"));
        // The full board has 11 files; without teacher.ver 10 remain.
        QCOMPARE(boardListing(boardFolder()).size(), kFullBoard.size() - 1);
    }
    // The honour roll did not change and the media are taken from the old board by name.
    QCOMPARE(fileRequests("redflag.xml"), 0);
    QCOMPARE(fileRequests("v1.mp4"), 0);
}

void TestOrvixPlatMgr::failingFileGivesUp()
{
    QVERIFY(firstBoard());
    // Long enough to measure the pauses between tries. A timer firing 5% early gives 285 ms, which
    // still passes the limit of 280 below.
    mBoard->setRetryInterval(300ms);
    mPlatform->setBoardVersions("t-2", "r-1");
    // The new list keeps t1.xml, drops t2.xml and adds t3.xml, which brings in p3.png and p4.png.
    // Only p3.png fails, with status 500.
    mPlatform->setBoardFile("teacher.xml",
                            "<ts><teacher url=\"{board}t1.xml\"/><teacher url=\"{board}t3.xml\"/></ts>");
    mPlatform->setBoardFile("t3.xml",
                            "<cs><teacher name=\"新\" photo=\"{board}p3.png\" endTime=\"20991231000000\"/>"
                            "<teacher name=\"好\" photo=\"{board}p4.png\" endTime=\"20991231000000\"/></cs>");
    mPlatform->setBoardFile("p3.png", "p3");
    mPlatform->setBoardFile("p4.png", "p4");
    mPlatform->setStatus(B, FakePlatform::boardPath("p3.png"), 500);
    mBoard->onTimeoutHeartbeat();

    QVERIFY(mLog->waitFor(QStringLiteral("try count exceed 5 times,ignore download"), 20000));
    QVERIFY(!mBoard->isBusy());
    // The first try and five repeats make six. p4.png is asked for once: a failing file neither
    // holds up the others nor makes them load again.
    QCOMPARE(fileRequests("p3.png"), 6);
    QCOMPARE(fileRequests("p4.png"), 1);
    const QList<qint64> tries = mLog->times(QStringLiteral("开始下载：") + mPlatform->boardUrl("p3.png"));
    QCOMPARE(tries.size(), 6);
    // A coarse timer may fire up to 5% early.
    for (int i = 1; i < tries.size(); ++i)
        QVERIFY2(tries.at(i) - tries.at(i - 1) >= 280,
                 qPrintable(QString::number(tries.at(i) - tries.at(i - 1))));

    // The old board stays as it was.
    QCOMPARE(boardListing(boardFolder()), kFullBoard);
    QCOMPARE(readBoardFileBytes(boardFolder() + "/teacher.ver"), QByteArray("t-1"));
    // Longer than the retry interval of 300 ms, so a seventh try or a late signal would show up.
    QTest::qWait(400);
    QCOMPARE(mUpdated->count(), 0);
    QCOMPARE(fileRequests("p3.png"), 6);

    // The next heartbeat starts over and, once the file comes, swaps the board in.
    mPlatform->clearFaults();
    mBoard->onTimeoutHeartbeat();
    QVERIFY(mUpdated->wait(10000));
    QCOMPARE(readBoardFileBytes(boardFolder() + "/imgs/p3.png"), QByteArray("p3"));
    QCOMPARE(readBoardFileBytes(boardFolder() + "/teacher.ver"), QByteArray("t-2"));
    // The new list does not name t2.xml, so it must not survive the swap.
    QVERIFY(!QFileInfo::exists(boardFolder() + "/imgs/t2.xml"));
}

void TestOrvixPlatMgr::classChange()
{
    QVERIFY(firstBoard());
    // The same class again: nothing removed, a refresh that finds nothing new.
    mBoard->start(QStringLiteral("1024"));
    QVERIFY(QFileInfo::exists(boardFolder() + "/teacher.xml"));
    QTRY_VERIFY(!mBoard->isBusy());
    QCOMPARE(mUpdated->count(), 0);

    mBoard->start(QStringLiteral("2048"));
    // Checked without running the event loop: start() with another class removes the old board at
    // once, before anything of the new one has arrived.
    QVERIFY(!QFileInfo::exists(boardFolder()));
    QCOMPARE(mBoard->groupId(), QStringLiteral("2048"));
    QVERIFY(mUpdated->wait(10000));
    QCOMPARE(mPlatform->last(B, kBoardPath).query.value("groupId"), QStringLiteral("2048"));
    QCOMPARE(boardListing(boardFolder()), kFullBoard);
}

void TestOrvixPlatMgr::classChangeMidRefresh()
{
    // The video of the first class's board is slow to come.
    mPlatform->setDelay(B, FakePlatform::boardPath("v1.mp4"), 1500);
    QSignalSpy requested(mPlatform.get(), &FakePlatform::requestReceived);
    mBoard->start(QStringLiteral("1024"));
    // Waits until the platform has the video request, so the class changes while a download is
    // really under way.
    QTRY_VERIFY_WITH_TIMEOUT(fileRequests("v1.mp4") == 1, 10000);

    // Lifts the delay for the second class's own video. The versions t-9 and r-9 then make it
    // possible to tell from teacher.ver which class's board landed.
    mPlatform->clearFaults();
    mPlatform->setBoardVersions("t-9", "r-9");
    mBoard->start(QStringLiteral("2048"));
    QVERIFY(mUpdated->wait(10000));
    QCOMPARE(mUpdated->count(), 1);
    QCOMPARE(readBoardFileBytes(boardFolder() + "/teacher.ver"), QByteArray("t-9"));
    // Past the time the first class's video would have come: nothing of it lands anywhere.
    QTest::qWait(2000);
    QCOMPARE(mUpdated->count(), 1);
    QVERIFY(!mBoard->isBusy());
    QCOMPARE(boardListing(boardFolder()), kFullBoard);
    QCOMPARE(readBoardFileBytes(boardFolder() + "/imgs/v1.mp4"), mPlatform->boardFile("v1.mp4"));
    QVERIFY(!QFileInfo::exists(boardTempFolder()));
}

void TestOrvixPlatMgr::redirectedFilesFound()
{
    // A detail file and a picture answer from elsewhere under other names.
    mPlatform->setBoardFile("moved/t2-v9.xml", mPlatform->boardFile("t2.xml"));
    mPlatform->setRedirect(B, FakePlatform::boardPath("t2.xml"), mPlatform->boardUrl("moved/t2-v9.xml"));
    mPlatform->setBoardFile("cdn/p1-large.png", "the real picture");
    // This target is a path without a host, so the client has to resolve it against the address it
    // asked for.
    mPlatform->setRedirect(B, FakePlatform::boardPath("p1.png"), "/edu/ad/cmd/board/cdn/p1-large.png");
    QVERIFY(firstBoard());

    // The files are stored under the names the lists use, not under those of the redirect targets;
    // otherwise the cards and the next refresh would not find them.
    QCOMPARE(boardListing(boardFolder()), kFullBoard);
    QCOMPARE(readBoardFileBytes(boardFolder() + "/imgs/p1.png"), QByteArray("the real picture"));
    QList<TeacherCard> cards;
    loadCurrentTeacherItems(cards);
    QCOMPARE(cards.size(), 3);
    QCOMPARE(cards.at(2).name, QStringLiteral("赵强"));
    QCOMPARE(cards.at(2).photo, boardFolder() + "/imgs/p2.png");

    // The next board reuses both by the names it looks for.
    mPlatform->setBoardVersions("t-2", "r-1");
    mBoard->onTimeoutHeartbeat();
    QVERIFY(mUpdated->wait(10000));
    // The sum is 0 only if each of the three counts is 0, so neither the original names nor the
    // moved detail file were requested.
    QCOMPARE(fileRequests("t2.xml") + fileRequests("p1.png") + fileRequests("moved/t2-v9.xml"), 0);
}

void TestOrvixPlatMgr::unsafeNamesRefused()
{
    // Once decoded, the first name is "../../evil.xml" and the last is "..". Only t1.xml between
    // them is an acceptable name, and it must still be fetched.
    mPlatform->setBoardFile("teacher.xml",
                            "<ts><teacher url=\"{board}..%2F..%2Fevil.xml\"/>"
                            "<teacher url=\"{board}t1.xml\"/><teacher url=\"{board}%2E%2E\"/></ts>");
    // The first name decodes to "x/r1.png", which contains a folder, and the last address ends in
    // a slash and leaves an empty name. Only r2.png remains.
    mPlatform->setBoardFile(
        "redflag.xml", "<rs><redflag id=\"1\" url=\"{board}x%2Fr1.png\"/>"
                       "<redflag id=\"2\" url=\"{board}r2.png\"/><redflag id=\"3\" url=\"{board}\"/></rs>");
    QVERIFY(firstBoard());

    // A refused name does not fail the board: the rest is installed and both versions are stored.
    // p1.png and v1.mp4 are there because t1.xml names them.
    QCOMPARE(boardListing(boardFolder()),
             (QStringList{"imgs/p1.png", "imgs/t1.xml", "imgs/v1.mp4", "redflag.ver", "redflag.xml",
                          "redflag/r2.png", "teacher.ver", "teacher.xml"}));
    // Searches the whole data directory, since two steps up would lead out of the board folder.
    QCOMPARE(boardListing(mEnv->dataDir()).filter("evil").size(), 0);
    // Refused at every board, never asked for.
    mPlatform->setBoardVersions("t-2", "r-2");
    mBoard->onTimeoutHeartbeat();
    QVERIFY(mUpdated->wait(10000));
    // firstBoard() emptied the log, so these four belong to the second board alone: two names from
    // the teachers' list and two from the roll.
    QCOMPARE(mLog->count(QStringLiteral("refuse file name")), 4);
    for (const FakePlatform::Request &r : mPlatform->requests())
        QVERIFY2(!r.path.contains("evil") && !r.path.contains("x/r1"), qPrintable(r.path));
}

void TestOrvixPlatMgr::stalledServer()
{
    // Shortened from the 10 s of init(), so the stall shows quickly.
    mBoard->setStallTimeout(300ms);
    // A delay of -1 leaves the request without an answer, so only the client's own timeout can end
    // the refresh.
    mPlatform->setDelay(B, kBoardPath, -1);
    mBoard->start(QStringLiteral("1024"));
    QVERIFY(mBoard->isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!mBoard->isBusy(), 10000);
    QVERIFY(mLog->contains(QStringLiteral("download stalled, abort ") + mPlatform->url(B, kBoardPath)));
    QCOMPARE(mUpdated->count(), 0);

    // A file that stalls fails like any other and is tried again.
    mPlatform->clearFaults();
    mPlatform->setDelay(B, FakePlatform::boardPath("p2.png"), -1);
    // Leaves a pause between the abort and the next try in which the test can lift the fault.
    mBoard->setRetryInterval(200ms);
    mBoard->onTimeoutHeartbeat();
    QTRY_VERIFY_WITH_TIMEOUT(fileRequests("p2.png") == 1, 10000);
    QVERIFY(mLog->waitFor(QStringLiteral("download stalled, abort ") + mPlatform->boardUrl("p2.png"), 10000));
    mPlatform->clearFaults();
    QVERIFY(mUpdated->wait(10000));
    // One request that stalled and one that was answered.
    QCOMPARE(fileRequests("p2.png"), 2);
    QCOMPARE(boardListing(boardFolder()), kFullBoard);
}

// The client needs no windows, so the test runs with a plain QCoreApplication and without a
// screen.
QTEST_GUILESS_MAIN(TestOrvixPlatMgr)
#include "tst_orvixplatmgr.moc"
