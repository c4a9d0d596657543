// The courseware family against the fake platform: the XML list made into the tree, the files
// mirrored into the teacher's folder of a real data directory, failures, redirects, stalls and
// the clean-up.
#include "cloudtest.h"

#include "cloud/courseware.h"
#include "cloud/coursewareapi.h"
#include "cloud/platmgr.h"
#include "fakeplatform.h"
#include "foundation/datadir.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QSignalSpy>
#include <QTreeWidgetItem>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The tree as text: each node's name, its children in brackets.
QString describe(const CourseWare *node)
{
    // A node without children prints as its bare name, so an empty folder looks like a file. A
    // folder "a" holding "b.txt" gives "a[b.txt]", and siblings are parted by a space.
    QStringList parts;
    for (const CourseWare *child : node->mChildren)
        parts << describe(child);
    return parts.isEmpty() ? node->mName
                           : node->mName + QLatin1Char('[') + parts.join(QLatin1Char(' ')) + QLatin1Char(']');
}

// A node with a URL counts as a file, so folders are passed over but still descended into. The
// starting node is not tested, and results are added to whatever the list already holds, in tree
// order.
void collectFiles(CourseWare *node, QList<CourseWare *> &files)
{
    for (CourseWare *child : qAsConst(node->mChildren)) {
        if (!child->mUrl.isEmpty())
            files << child;
        collectFiles(child, files);
    }
}

// QIcon has no comparison of its own, so both are drawn at 30 by 30 and their pixels compared. The
// null check keeps an unset icon from matching a resource that fails to load, as both would draw
// nothing.
bool sameIcon(const QIcon &icon, const QString &resource)
{
    return !icon.isNull() && icon.pixmap(30, 30).toImage() == QIcon(resource).pixmap(30, 30).toImage();
}

// The folder name is the MD5 of the UTF-8 user name as 32 hex digits. It is worked out here apart
// from the client, so a change of the client's folder scheme makes the tests fail.
QString teacherFolderOf(const QString &user)
{
    return DataDir::instance()->filesPath() + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Md5).toHex());
}

const QString kListPath = QStringLiteral("/courseware.htm");

} // namespace

// Drives a real client against a fake platform. A test sets up what the platform answers, calls
// fetchList(), then checks three things: the tree under root(), the files on disk in mFolder, and
// the requests the platform counted. TestEnv lasts for the whole class, while the platform and the
// client are new for each test.
class TestPlatMgrCourseWare : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Runs before each test, and for listBodies() before each data row, so a failed row leaves no
    // tree behind for the next one.
    void init();
    void cleanup();

    void listAndDownloads();
    void sameListTwice();
    void listBodies_data();
    void listBodies();
    void listRedirects();
    void notFoundLeavesTheQueue();
    void otherFailuresAreRetried();
    void redirectedDownload();
    void stalledDownload();
    void wrongSizedFileReplaced();
    void hostileNames();
    void sameFileTwice();
    void userChange();
    void cleanupRemovesOnlyUnlistedFiles();
    void cleanupBeforeAnyList();

private:
    CourseWare *root() { return mMgr->courseware()->courseWare(); }
    // Gathered anew at each call, in tree order rather than list order: files inside folders come
    // before those beside the folders. The pointers belong to the client's tree.
    QList<CourseWare *> files()
    {
        QList<CourseWare *> list;
        collectFiles(root(), list);
        return list;
    }
    // Searches the whole tree whatever the folder and returns the first match, or null. Most
    // callers use the result unchecked, so the name must be in the list served.
    CourseWare *file(const QString &name)
    {
        for (CourseWare *f : files()) {
            if (f->mName == name)
                return f;
        }
        return nullptr;
    }
    // Asks for the list; "finished", "error" or "" when neither came.
    QString fetchList();
    // Also true when there are no files at all. It says something only once a list has come in,
    // which is why the tests wait for fetchList() first.
    bool allDownloaded()
    {
        const QList<CourseWare *> list = files();
        return std::all_of(list.begin(), list.end(), [](CourseWare *f) { return f->mDownloaded; });
    }
    // Puts the platform's address, which has a new port for each test, in place of {base}. The
    // trailer is needed because the client cuts the last 164 bytes off the body before parsing;
    // without it the end of the document would be lost. The copy is there because replace()
    // changes the array in place.
    void serveList(const QByteArray &document)
    {
        mPlatform->setBody(FakePlatform::Platform, kListPath,
                           QByteArray(document).replace("{base}", mPlatform->baseUrl().toUtf8()) +
                               FakePlatform::courseWareTrailer());
    }
    // Routes <prefix>1 .. <prefix>n, each redirecting to the next.
    void redirectChain(const QString &prefix, int n)
    {
        // The last path points to n + 1, which gets no route here: with n = 7, hop7 leads to hop8.
        // A client that stops after five redirects stays well short of that end.
        for (int i = 1; i <= n; ++i) {
            const QString path = prefix + QString::number(i);
            mPlatform->route(FakePlatform::Platform, path,
                             [](const FakePlatform::Request &) { return FakePlatform::Reply(); });
            mPlatform->setRedirect(FakePlatform::Platform, path,
                                   mPlatform->url(FakePlatform::Platform, prefix + QString::number(i + 1)));
        }
    }
    // Numbers start at 1 and follow the order of the platform's default list, so file 1 is 春.pptx
    // and file 4 is 课表.png.
    int fileRequests(int number) const
    {
        return mPlatform->count(FakePlatform::Platform, QStringLiteral("/courseware/file/%1").arg(number));
    }

    // Members are destroyed in reverse order, so the client goes before the platform it talks to,
    // and the environment goes last. cleanup() keeps the same order for the first two.
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<FakePlatform> mPlatform;
    std::unique_ptr<PlatMgr> mMgr;
    QString mFolder;
};

void TestPlatMgrCourseWare::initTestCase()
{
    mEnv = std::make_unique<TestEnv>();
    // The platform's default list carries the user name "wangli", so this is where its files land.
    // It is taken after the environment is made, as it reads the data directory.
    mFolder = teacherFolderOf(QStringLiteral("wangli"));
}

void TestPlatMgrCourseWare::init()
{
    mPlatform = std::make_unique<FakePlatform>();
    // A port of its own each time: one given up between tests could be taken meanwhile by
    // another test running alongside.
    QVERIFY(mPlatform->listen());
    // Comes after listen(), which settles the port, and before the client is made, so that the
    // client finds this platform's address.
    mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
    // A file of the right size left by an earlier test would count as downloaded and not be
    // requested, which would upset the request counts.
    QDir(DataDir::instance()->filesPath()).removeRecursively();
    mMgr = CloudTest::newClient();
    // The short retry delay lets a test see several attempts within its 5 seconds. The stall time
    // is long by comparison, so that it plays no part except where a test shortens it.
    mMgr->courseware()->setCourseWareRetryDelay(50ms);
    mMgr->courseware()->setCourseWareStallTimeout(5s);
    QVERIFY(CloudTest::login(*mMgr));
    // Drops the requests made by the login, so that counts begin with the test's own.
    mPlatform->clearRequests();
}

void TestPlatMgrCourseWare::cleanup()
{
    // The client goes first, while the platform can still answer. The wait runs the event loop, so
    // that deferred deletions and closing connections are dealt with before the server disappears.
    mMgr.reset();
    QTest::qWait(50);
    mPlatform.reset();
}

QString TestPlatMgrCourseWare::fetchList()
{
    // Both spies must exist before the request is made, or a signal sent during the call would be
    // missed.
    QSignalSpy finished(mMgr->courseware(), &CourseWareApi::finished_parse_courseware);
    QSignalSpy error(mMgr->courseware(), &CourseWareApi::error_parse_courseware);
    mMgr->courseware()->get_my_courseware();
    // Waits at most 60 times 50 ms, that is 3 seconds, and stops after the first step in which
    // either signal came.
    for (int i = 0; i < 60 && finished.isEmpty() && error.isEmpty(); ++i)
        QTest::qWait(50);
    // Both signals, or one of them twice, is as wrong as none. The empty string equals neither
    // outcome, so the caller's comparison fails.
    if (finished.size() + error.size() != 1)
        return QString();
    return finished.isEmpty() ? QStringLiteral("error") : QStringLiteral("finished");
}

void TestPlatMgrCourseWare::listAndDownloads()
{
    QCOMPARE(fetchList(), QStringLiteral("finished"));
    // Folders in front (the latest first), then the files in list order; empty parts of a folder
    // path make no folder.
    QCOMPARE(
        describe(root()),
        QStringLiteral("wangli[数学[加法 练习.pdf] 语文[第二单元[夏.docx] 第一单元[春.pptx]] 课表.png]"));
    // The root's local path is the teacher's folder itself.
    QCOMPARE(root()->mLocalPath, mFolder);
    QTRY_VERIFY_WITH_TIMEOUT(allDownloaded(), 5000);

    const CourseWare *spring = file(QStringLiteral("春.pptx"));
    QCOMPARE(spring->mDir, QStringLiteral("/语文/第一单元/"));
    QCOMPARE(spring->mSize, 2048);
    // The folders of the list exist only in the tree. On disk the files lie side by side, so mDir
    // has no part in the local path.
    QCOMPARE(spring->mLocalPath, mFolder + QStringLiteral("/春.pptx"));
    QCOMPARE(spring->mUrl, mPlatform->baseUrl() + QStringLiteral("/courseware/file/1"));
    // In list order, unlike the tree, so that index i goes with the platform's file number i + 1.
    const QList<QPair<QString, int>> expected{{QStringLiteral("春.pptx"), 2048},
                                              {QStringLiteral("夏.docx"), 1500},
                                              {QStringLiteral("加法 练习.pdf"), 3000},
                                              {QStringLiteral("课表.png"), 500}};
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(readFile(mFolder + QLatin1Char('/') + expected.at(i).first),
                 FakePlatform::courseWareFile(i + 1, expected.at(i).second));
        QCOMPARE(fileRequests(i + 1), 1);
    }
    for (const CourseWare *f : files())
        QVERIFY(!f->mDownloading);
    // Four files for four entries also shows that no partial file was left behind.
    QCOMPARE(QDir(mFolder).entryList(QDir::Files).size(), 4);
}

void TestPlatMgrCourseWare::sameListTwice()
{
    QCOMPARE(fetchList(), QStringLiteral("finished"));
    QTRY_VERIFY_WITH_TIMEOUT(allDownloaded(), 5000);
    const QList<CourseWare *> before = files();
    mPlatform->clearRequests();
    QCOMPARE(fetchList(), QStringLiteral("finished"));
    // Gives a needless download time to show up. The single request counted next is the list
    // itself.
    QTest::qWait(100);
    QCOMPARE(mPlatform->requests().size(), 1);
    // Compares pointers, not names: the second list must reuse the nodes of the first, since
    // others may hold on to them.
    QCOMPARE(files(), before);
    QVERIFY(allDownloaded());
}

void TestPlatMgrCourseWare::listBodies_data()
{
    // "log" is the start of the expected warning, empty for none. An empty "rootName" means that
    // the root must have no children.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("rootName");
    const QByteArray document = "<courseware username=\"wangli\"><file dir=\"/a\" name=\"b.txt\" size=\"0\" "
                                "url=\"http://127.0.0.1:9/b\"/></courseware>";
    // As long as the part that is cut off, so nothing would be left to parse. The size check
    // refuses it before the parser sees it; 165 bytes is the shortest body that gets further.
    QTest::newRow("164 bytes") << QByteArray(164, 'x') << 200 << "error"
                               << "Error on content size"
                               << "";
    QTest::newRow("empty") << QByteArray() << 200 << "error"
                           << "Error on content size"
                           << "";
    // Only the first byte is left for the parser, which is not a document.
    QTest::newRow("165 bytes") << QByteArray("<") + QByteArray(164, '>') << 200 << "error"
                               << "XML Error"
                               << "";
    QTest::newRow("document and its trailer")
        << document + FakePlatform::courseWareTrailer() << 200 << "finished"
        << ""
        << "wangli[a[b.txt]]";
    // The second file element stands where the trailer should be. The document has 108 bytes and
    // the element 65, 173 together; cutting 164 leaves "<coursewa", which does not parse. The
    // document alone would be too short and end in the size error instead.
    QTest::newRow("trailer missing cuts the document")
        << document + document.mid(document.indexOf("<file"),
                                   document.indexOf("</courseware>") - document.indexOf("<file"))
        << 200 << "error"
        << "XML Error"
        << "";
    // A well-formed document without a courseware element is not an error. The list finishes, and
    // the root's name becomes a notice that the user has no courseware.
    QTest::newRow("no courseware") << QByteArray("<?xml version=\"1.0\"?><root/>") +
                                          FakePlatform::courseWareTrailer()
                                   << 200 << "finished"
                                   << ""
                                   << "该用户没有课件";
    // The body is the same good document as above, so it is the status alone that makes this fail.
    QTest::newRow("error page") << document + FakePlatform::courseWareTrailer() << 500 << "error"
                                << "courseware list failed"
                                << "";
}

void TestPlatMgrCourseWare::listBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, outcome);
    QFETCH(QString, log);
    QFETCH(QString, rootName);
    mPlatform->setBody(FakePlatform::Platform, kListPath, body);
    mPlatform->setStatus(FakePlatform::Platform, kListPath, status);
    // Has to be set up before the request. The test fails if the warning does not come, so this
    // checks the reason for the error and not just the outcome.
    if (!log.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1Char('^') + log));
    QCOMPARE(fetchList(), outcome);
    if (!rootName.isEmpty())
        QCOMPARE(describe(root()), rootName);
    else
        QVERIFY(root()->mChildren.isEmpty());
}

void TestPlatMgrCourseWare::listRedirects()
{
    // The list path leads to /cw/one by a full URL, and that to /cw/two by the bare word "two",
    // where the default list is served.
    const QString one = QStringLiteral("/cw/one");
    const QString two = QStringLiteral("/cw/two");
    mPlatform->route(FakePlatform::Platform, one,
                     [](const FakePlatform::Request &) { return FakePlatform::Reply(); });
    mPlatform->route(FakePlatform::Platform, two, [this](const FakePlatform::Request &) {
        FakePlatform::Reply reply;
        reply.body = mPlatform->courseWareList();
        return reply;
    });
    mPlatform->setRedirect(FakePlatform::Platform, kListPath, mPlatform->url(FakePlatform::Platform, one));
    // A relative target is taken relative to the URL that answered.
    mPlatform->setRedirect(FakePlatform::Platform, one, QStringLiteral("two"));
    // fetchList() has spies of its own, but they end with the call. This one stays through the
    // wait below and would catch a second signal that came late.
    QSignalSpy finished(mMgr->courseware(), &CourseWareApi::finished_parse_courseware);
    QCOMPARE(fetchList(), QStringLiteral("finished"));
    QTest::qWait(100);
    QCOMPARE(finished.size(), 1);
    QVERIFY(mPlatform->count(FakePlatform::Platform, two) > 0);
    QCOMPARE(root()->mName, QStringLiteral("wangli"));

    // A chain of redirects is followed five times and no further.
    redirectChain(QStringLiteral("/cw/hop"), 7);
    // The list path to hop1 is the first redirect and hop4 to hop5 the fifth. The step from hop5
    // to hop6 would be the sixth, so hop5 is asked for and hop6 is not.
    mPlatform->setRedirect(FakePlatform::Platform, kListPath,
                           mPlatform->url(FakePlatform::Platform, "/cw/hop1"));
    QCOMPARE(fetchList(), QStringLiteral("error"));
    QVERIFY(mPlatform->count(FakePlatform::Platform, QStringLiteral("/cw/hop5")) > 0);
    QCOMPARE(mPlatform->count(FakePlatform::Platform, QStringLiteral("/cw/hop6")), 0);
}

// A file the platform does not have leaves the queue with the wrong-answer icon and is not asked
// for again; the others complete with the right-answer icon.
void TestPlatMgrCourseWare::notFoundLeavesTheQueue()
{
    mPlatform->setStatus(FakePlatform::Platform, QStringLiteral("/courseware/file/2"), 404);
    // Items are given to the nodes as soon as the tree exists, the way the browser shows it.
    std::vector<std::unique_ptr<QTreeWidgetItem>> items;
    // Runs for both lists of this test. The second time each node gets a new item, so the last
    // icon check looks at an item that did not exist during the failed download.
    connect(mMgr->courseware(), &CourseWareApi::finished_parse_courseware, this, [this, &items] {
        for (CourseWare *f : files()) {
            items.push_back(std::make_unique<QTreeWidgetItem>());
            f->mTreeItem = items.back().get();
        }
    });
    QCOMPARE(fetchList(), QStringLiteral("finished"));
    CourseWare *summer = file(QStringLiteral("夏.docx"));
    // This file is the last in the list, so by the time it is there the queue has been past file
    // 2.
    QTRY_VERIFY_WITH_TIMEOUT(file(QStringLiteral("课表.png"))->mDownloaded, 5000);
    // Six times the retry delay of 50 ms: a file put back into the queue would have been asked for
    // again by now.
    QTest::qWait(300);
    QCOMPARE(fileRequests(2), 1);
    QVERIFY(!summer->mDownloaded);
    QVERIFY(!summer->mDownloading);
    QVERIFY(!QFileInfo::exists(summer->mLocalPath));
    QVERIFY(sameIcon(summer->mTreeItem->icon(1), QStringLiteral(":/images/answer_wrong.png")));
    QVERIFY(sameIcon(file(QStringLiteral("春.pptx"))->mTreeItem->icon(1),
                     QStringLiteral(":/images/answer_right.png")));

    // The next list asks for it again.
    mPlatform->clearFaults();
    QCOMPARE(fetchList(), QStringLiteral("finished"));
    // The pointer taken after the first list is still good, because an unchanged list reuses its
    // nodes.
    QTRY_VERIFY_WITH_TIMEOUT(summer->mDownloaded, 5000);
    QCOMPARE(readFile(summer->mLocalPath), FakePlatform::courseWareFile(2, 1500));
    QVERIFY(sameIcon(summer->mTreeItem->icon(1), QStringLiteral(":/images/answer_right.png")));
    // The items die with the local vector when the test returns, while the nodes live on until
    // cleanup(). Clearing the pointers keeps the client from reaching a deleted item.
    for (CourseWare *f : files())
        f->mTreeItem = nullptr;
}

// Other failures go to the end of the queue and are tried again until they succeed.
void TestPlatMgrCourseWare::otherFailuresAreRetried()
{
    const QString third = QStringLiteral("/courseware/file/3");
    mPlatform->setStatus(FakePlatform::Platform, third, 500);
    QCOMPARE(fetchList(), QStringLiteral("finished"));
    // The first attempt and two retries. File 4 comes after file 3 in the list, so its completion
    // shows that a failing file does not hold up the others.
    QTRY_VERIFY_WITH_TIMEOUT(fileRequests(3) >= 3, 5000);
    QVERIFY(file(QStringLiteral("课表.png"))->mDownloaded);
    // A short file counts as failed as well.
    mPlatform->setStatus(FakePlatform::Platform, third, 200);
    // One byte short of the 3000 in the list, with a status of 200, so only the size check can
    // reject it.
    mPlatform->setBody(FakePlatform::Platform, third, FakePlatform::courseWareFile(3, 2999));
    const int before = fileRequests(3);
    // Two more and not one: the second new request shows that the answer to the first was received
    // and turned down.
    QTRY_VERIFY_WITH_TIMEOUT(fileRequests(3) >= before + 2, 5000);
    QVERIFY(!file(QStringLiteral("加法 练习.pdf"))->mDownloaded);

    mPlatform->clearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(allDownloaded(), 5000);
    QCOMPARE(readFile(mFolder + QStringLiteral("/加法 练习.pdf")), FakePlatform::courseWareFile(3, 3000));
    // Once the file is complete the requests must stop. The 200 ms that follow are four retry
    // delays.
    const int settled = fileRequests(3);
    QTest::qWait(200);
    QCOMPARE(fileRequests(3), settled);
}

void TestPlatMgrCourseWare::redirectedDownload()
{
    const QString moved = QStringLiteral("/courseware/moved/1");
    mPlatform->route(FakePlatform::Platform, moved, [](const FakePlatform::Request &) {
        FakePlatform::Reply reply;
        reply.body = FakePlatform::courseWareFile(1, 2048);
        return reply;
    });
    mPlatform->setRedirect(FakePlatform::Platform, QStringLiteral("/courseware/file/1"),
                           mPlatform->url(FakePlatform::Platform, moved));
    QCOMPARE(fetchList(), QStringLiteral("finished"));
    QTRY_VERIFY_WITH_TIMEOUT(allDownloaded(), 5000);
    QVERIFY(mPlatform->count(FakePlatform::Platform, moved) > 0);
    QCOMPARE(readFile(mFolder + QStringLiteral("/春.pptx")), FakePlatform::courseWareFile(1, 2048));
    // The partial file carries the extra ending .dlq while it is being fetched, and must be gone
    // once the download is complete.
    QVERIFY(!QFileInfo::exists(mFolder + QStringLiteral("/春.pptx.dlq")));

    // A file redirected again and again is given up after five redirects (and tried later).
    mMgr->courseware()->setCourseWareRetryDelay(10s);
    redirectChain(QStringLiteral("/courseware/hop"), 7);
    mPlatform->setRedirect(FakePlatform::Platform, QStringLiteral("/courseware/file/1"),
                           mPlatform->url(FakePlatform::Platform, QStringLiteral("/courseware/hop1")));
    // With the file still in place at the right size, the next list would count it as downloaded
    // and ask for nothing.
    QFile::remove(mFolder + QStringLiteral("/春.pptx"));
    QCOMPARE(fetchList(), QStringLiteral("finished"));
    CourseWare *spring = file(QStringLiteral("春.pptx"));
    QTRY_VERIFY_WITH_TIMEOUT(!spring->mDownloading, 5000);
    QVERIFY(!spring->mDownloaded);
    // The file's own URL to hop1 is the first redirect, so the fifth ends at hop5, as with the
    // list.
    QVERIFY(mPlatform->count(FakePlatform::Platform, QStringLiteral("/courseware/hop5")) > 0);
    QCOMPARE(mPlatform->count(FakePlatform::Platform, QStringLiteral("/courseware/hop6")), 0);
    QVERIFY(!QFileInfo::exists(spring->mLocalPath));
}

// A file that stops arriving is given up after the stall time and tried again; a partial file
// never stands under the file's name.
void TestPlatMgrCourseWare::stalledDownload()
{
    // A second server, because its answers can stop part way: it sends 100 of the 2048 bytes and
    // then goes quiet. The local name hides the files() method within this test.
    HttpTestServer files;
    QVERIFY(files.listen());
    HttpTestServer::Response stalled;
    stalled.body = FakePlatform::courseWareFile(1, 2048);
    stalled.stallAfterBytes = 100;
    files.route("GET", QStringLiteral("/big.pptx"), stalled);
    // Must be well below the 5 seconds allowed for two attempts; the value set in init() would
    // leave no room for the second.
    mMgr->courseware()->setCourseWareStallTimeout(300ms);
    // The file is on the other server, so its URL is filled in through %1 and not through {base}.
    serveList(
        QStringLiteral(
            "<courseware username=\"wangli\"><file dir=\"/\" name=\"big.pptx\" size=\"2048\" url=\"%1\"/>"
            "</courseware>")
            .arg(files.url(QStringLiteral("/big.pptx")).toString())
            .toUtf8());
    QCOMPARE(fetchList(), QStringLiteral("finished"));
    QTRY_VERIFY_WITH_TIMEOUT(files.count(QStringLiteral("/big.pptx")) >= 2, 5000);
    CourseWare *big = file(QStringLiteral("big.pptx"));
    QVERIFY(!big->mDownloaded);
    QVERIFY(!QFileInfo::exists(big->mLocalPath));

    // From here on the file arrives whole. An attempt already under way first has to run into its
    // 300 ms stall time, and the retry after that succeeds.
    files.route("GET", QStringLiteral("/big.pptx"),
                HttpTestServer::Response{200, FakePlatform::courseWareFile(1, 2048), {}});
    QTRY_VERIFY_WITH_TIMEOUT(big->mDownloaded, 5000);
    QCOMPARE(readFile(big->mLocalPath), FakePlatform::courseWareFile(1, 2048));
}

void TestPlatMgrCourseWare::wrongSizedFileReplaced()
{
    // This file has 16 bytes where the list says 2048, so it has to be fetched again. The other
    // one already has its listed 500 bytes.
    writeFile(mFolder + QStringLiteral("/春.pptx"), "an older version");
    writeFile(mFolder + QStringLiteral("/课表.png"), FakePlatform::courseWareFile(4, 500));
    QCOMPARE(fetchList(), QStringLiteral("finished"));
    // The right-sized file counts as there at once.
    QVERIFY(file(QStringLiteral("课表.png"))->mDownloaded);
    QTRY_VERIFY_WITH_TIMEOUT(allDownloaded(), 5000);
    QCOMPARE(readFile(mFolder + QStringLiteral("/春.pptx")), FakePlatform::courseWareFile(1, 2048));
    QCOMPARE(fileRequests(4), 0);
}

// Names that would lead out of the teacher's folder are refused: nothing is written, and a file
// outside with the "wrong" size is not deleted.
void TestPlatMgrCourseWare::hostileNames()
{
    // From the teacher's folder, "../x.pdf" leads to this directory and "../../settings.ini" to
    // the data directory above it. Both files differ in size from their entries (14 bytes against
    // 5, and 8 against 1), which for an ordinary name would get them replaced.
    const QString files = DataDir::instance()->filesPath();
    writeFile(files + QStringLiteral("/x.pdf"), "someone else's");
    writeFile(mEnv->dataFile(QStringLiteral("settings.ini")), "[a]\nb=1\n");
    serveList("<courseware username=\"wangli\">"
              "<file dir=\"/a\" name=\"../x.pdf\" size=\"5\" url=\"{base}/courseware/file/1\"/>"
              "<file dir=\"/a\" name=\"../../settings.ini\" size=\"1\" url=\"{base}/courseware/file/2\"/>"
              "<file dir=\"/a\" name=\"..\" size=\"1\" url=\"{base}/courseware/file/2\"/>"
              "<file dir=\"/b\" name=\"\" size=\"1\" url=\"{base}/courseware/file/2\"/>"
              "<file dir=\"/c\" name=\"课表.png\" size=\"500\" url=\"{base}/courseware/file/4\"/>"
              "</courseware>");
    QCOMPARE(fetchList(), QStringLiteral("finished"));
    // The refused entries leave no trace in the tree: the folders "a" and "b", which held nothing
    // else, are not made either.
    QCOMPARE(describe(root()), QStringLiteral("wangli[c[课表.png]]"));
    QTRY_VERIFY_WITH_TIMEOUT(allDownloaded(), 5000);
    QTest::qWait(100);
    QCOMPARE(fileRequests(1) + fileRequests(2), 0);
    QCOMPARE(readFile(files + QStringLiteral("/x.pdf")), QByteArray("someone else's"));
    QCOMPARE(readFile(mEnv->dataFile(QStringLiteral("settings.ini"))), QByteArray("[a]\nb=1\n"));
    QCOMPARE(QDir(mFolder).entryList(QDir::Files), QStringList{QStringLiteral("课表.png")});
}

// Two entries of one name in one folder make one node, which the second entry updates.
void TestPlatMgrCourseWare::sameFileTwice()
{
    // "/a" and "/a/" are the same folder, so the second entry changes the size of the first node
    // from 400 to 500. "F.pdf" differs in case and gets a node of its own.
    serveList("<courseware username=\"wangli\">"
              "<file dir=\"/a\" name=\"f.pdf\" size=\"400\" url=\"{base}/courseware/file/4\"/>"
              "<file dir=\"/a/\" name=\"f.pdf\" size=\"500\" url=\"{base}/courseware/file/4\"/>"
              "<file dir=\"/a\" name=\"F.pdf\" size=\"500\" url=\"{base}/courseware/file/4\"/>"
              "</courseware>");
    QCOMPARE(fetchList(), QStringLiteral("finished"));
    QCOMPARE(describe(root()), QStringLiteral("wangli[a[f.pdf F.pdf]]"));
    const CourseWare *f = file(QStringLiteral("f.pdf"));
    QCOMPARE(f->mDir, QStringLiteral("/a/"));
    QCOMPARE(f->mSize, 500);
    QTRY_VERIFY_WITH_TIMEOUT(allDownloaded(), 5000);
    // The platform sends 500 bytes for file 4. Had the node kept the size of 400, the download
    // would have been turned down again and again.
    QCOMPARE(readFile(mFolder + QStringLiteral("/f.pdf")), FakePlatform::courseWareFile(4, 500));
}

// Another teacher's list empties the top level before its files come in, and has its own folder;
// nodes of the first list stay valid for whoever holds them.
void TestPlatMgrCourseWare::userChange()
{
    QCOMPARE(fetchList(), QStringLiteral("finished"));
    QTRY_VERIFY_WITH_TIMEOUT(allDownloaded(), 5000);
    // Kept across the change of teacher and read at the end, when it is no longer part of the
    // tree.
    CourseWare *old = file(QStringLiteral("春.pptx"));
    serveList("<courseware username=\"zhaoqiang\">"
              "<file dir=\"/语文\" name=\"课表.png\" size=\"500\" url=\"{base}/courseware/file/4\"/>"
              "</courseware>");
    QCOMPARE(fetchList(), QStringLiteral("finished"));
    QCOMPARE(describe(root()), QStringLiteral("zhaoqiang[语文[课表.png]]"));
    const QString otherFolder = teacherFolderOf(QStringLiteral("zhaoqiang"));
    QCOMPARE(root()->mLocalPath, otherFolder);
    QTRY_VERIFY_WITH_TIMEOUT(allDownloaded(), 5000);
    // The first teacher already had a file of this name, but in another folder, so it is fetched
    // once more for this one.
    QCOMPARE(readFile(otherFolder + QStringLiteral("/课表.png")), FakePlatform::courseWareFile(4, 500));
    QCOMPARE(old->mName, QStringLiteral("春.pptx"));
    QVERIFY(old->mDownloaded);
}

void TestPlatMgrCourseWare::cleanupRemovesOnlyUnlistedFiles()
{
    // The list decides what stays, so the tree must be filled before the clean-up runs.
    QCOMPARE(fetchList(), QStringLiteral("finished"));
    QTRY_VERIFY_WITH_TIMEOUT(allDownloaded(), 5000);
    const QString files = DataDir::instance()->filesPath();
    // Four kinds of stray entry must go: an unlisted file, a partial one, a hidden one and a link.
    // A subfolder stays, together with what is in it.
    writeFile(mFolder + QStringLiteral("/old.pptx"), "gone from the list");
    writeFile(mFolder + QStringLiteral("/春.pptx.dlq"), "partial");
    writeFile(mFolder + QStringLiteral("/.hidden"), "hidden");
    writeFile(mFolder + QStringLiteral("/sub/inner.txt"), "in a folder");
    writeFile(files + QStringLiteral("/beside.txt"), "beside the folder");
    QVERIFY(QFile::link(files + QStringLiteral("/beside.txt"), mFolder + QStringLiteral("/link.txt")));

    mMgr->courseware()->cleanup_courseware_files();
    // Read straight after the call, so the clean-up has to do its work before it returns. The
    // Hidden flag makes a left-over .hidden show up. Both lists are sorted the same way, so the
    // order of the directory does not matter.
    QStringList left = QDir(mFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.sort();
    QStringList expected{QStringLiteral("sub"), QStringLiteral("加法 练习.pdf"), QStringLiteral("夏.docx"),
                         QStringLiteral("春.pptx"), QStringLiteral("课表.png")};
    expected.sort();
    QCOMPARE(left, expected);
    // Only the link may go. The file it pointed to lies outside the teacher's folder and must keep
    // its content.
    QCOMPARE(readFile(files + QStringLiteral("/beside.txt")), QByteArray("beside the folder"));
    QCOMPARE(readFile(mFolder + QStringLiteral("/sub/inner.txt")), QByteArray("in a folder"));
}

// Before any list the client knows no folder of the teacher's: the clean-up touches nothing,
// wherever the program happens to run.
void TestPlatMgrCourseWare::cleanupBeforeAnyList()
{
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath(QStringLiteral("precious.txt")), "keep");
    const QString cwd = QDir::currentPath();
    // An empty path given to QDir means the current directory. The root has no local path yet, so
    // a clean-up that did not check for this would delete the file here.
    QDir::setCurrent(elsewhere.path());
    mMgr->courseware()->cleanup_courseware_files();
    // Set back before the check, because a failing QCOMPARE leaves the function at once and later
    // tests would run in a directory that is gone.
    QDir::setCurrent(cwd);
    QCOMPARE(readFile(elsewhere.filePath(QStringLiteral("precious.txt"))), QByteArray("keep"));
}

// Pixmaps need a GUI application, so the variant without one does not do here.
QTEST_MAIN(TestPlatMgrCourseWare)
#include "tst_coursewareapi.moc"
