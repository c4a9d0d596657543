// The courseware browser over the cloud client's real tree: a list served by the fake platform,
// files in a real teacher folder, clicks through the tree and the desktop's opener replaced by a
// recorder.
#include "cloud/courseware.h"
#include "cloud/coursewareapi.h"
#include "cloud/platmgr.h"
#include "copyof.h"
#include "courseware/coursewarefeatures.h"
#include "courseware/coursewareicons.h"
#include "courseware/coursewarerun.h"
#include "courseware/mycourseware.h"
#include "fakeplatform.h"
#include "foundation/datadir.h"
#include "foundation/scale.h"
#include "messageboxwatcher.h"
#include "platform/shellopen.h"
#include "sampleschool.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"
#include "shell/tmainwindow.h"
#include "testenv.h"
#include "testwaits.h"
#include "testzip.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// The smallest OpenXML package: the desktop's opener is given only office files that are what
// their name says.
QByteArray officePackage()
{
    // One content types entry and one docProps part. The same bytes stand in for docx, pptx and
    // xlsx files in the tests below.
    TestZip zip;
    zip.add(QStringLiteral("[Content_Types].xml"), "<?xml version=\"1.0\"?><Types/>");
    zip.add(QStringLiteral("docProps/app.xml"), "<Properties/>");
    return zip.bytes();
}

// A real PNG encoded in memory, so that the content of a .PNG file in the list matches its name.
// The format is named in save() because a buffer has no file suffix to take it from.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

using namespace std::chrono_literals;

namespace {

// The candidates pictureOf() compares with, in this order. The first match wins, and an icon made
// from a picture that is not listed here comes out as "?".
const QStringList kPictures{
    ":/images/icon_word.png",
    ":/images/icon_ppt.png",
    ":/images/icon_excel.png",
    ":/images/icon_exe.png",
    ":/images/icon_apk.png",
    ":/images/icon_audio.png",
    ":/images/icon_jpg.png",
    ":/images/icon_pdf.png",
    ":/images/icon_text.png",
    ":/images/icon_video.png",
    ":/images/icon_archive.png",
    ":/images/icon_unknown.png",
    ":/images/icon_folder.png",
    ":/images/icon_file_downloaded.png",
    ":/images/icon_file_downloading.png",
    ":/images/icon_file_none.png",
    ":/images/icon_downloading.png",
    ":/images/answer_right.png",
    ":/images/answer_wrong.png",
};

// Which resource picture an item's icon shows ("word", "file_none", ...), "-" for none.
QString pictureOf(const QIcon &icon)
{
    if (icon.isNull())
        return QStringLiteral("-");
    // A QIcon cannot be asked which resource it was made from, so both sides are rendered at 30x30
    // and compared pixel by pixel.
    const QImage shown = icon.pixmap(30, 30).toImage();
    for (const QString &picture : kPictures) {
        // icon_file_none.png gives "file_none", while answer_right.png has no such prefix and
        // stays "answer_right".
        if (QIcon(picture).pixmap(30, 30).toImage() == shown)
            return QFileInfo(picture).baseName().remove(QStringLiteral("icon_"));
    }
    // Kept apart from "-", so a failed comparison tells an unexpected picture from a missing icon.
    return QStringLiteral("?");
}

// The browser's tree as text: "name/type/state" per item, children in brackets.
QString describe(const QTreeWidgetItem *item)
{
    // Column 0 carries the name and the type picture, column 1 the download state. A collapsed
    // folder with one file reads "unit/folder/-[a.txt/text/file_downloaded]", since the children
    // are visited whether or not they are expanded.
    QString text = item->text(0) + QLatin1Char('/') + pictureOf(item->icon(0)) + QLatin1Char('/') +
                   pictureOf(item->icon(1));
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i)
        children << describe(item->child(i));
    return children.isEmpty() ? text
                              : text + QLatin1Char('[') + children.join(QLatin1Char(' ')) + QLatin1Char(']');
}

// Searches the whole tree, collapsed folders included, for the exact text in column 0. With equal
// names the first one found is returned, and null when there is none.
QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &name)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.first();
}

// Appends a node before its children, depth first, so the last entry is the end of the last
// branch. closingLetsGoOfTheNodes() picks its slow file that way. The node must not be null.
void collectNodes(CourseWare *node, QList<CourseWare *> &nodes)
{
    nodes << node;
    for (CourseWare *child : qAsConst(node->mChildren))
        collectNodes(child, nodes);
}

// The folder is named by the hex MD5 of the user name in UTF-8. It has to be the folder the client
// itself uses, or files written as Present would not count as downloaded.
QString teacherFolderOf(const QString &user)
{
    return DataDir::instance()->filesPath() + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Md5).toHex());
}

// One file of a served list: where it sits, its bytes and how it comes: already in the teacher's
// folder before the list, downloaded slowly, or not found on the platform.
enum class Served { Present, Slow, NotFound };
// `dir` is the chain of folders: "/top/a" puts the file in a, inside top, and an empty one puts it
// directly under the user's root item.
struct ListFile
{
    QString dir;
    QString name;
    QByteArray bytes;
    Served served;
};

// What the desktop's opener was asked to start, from whichever thread.
struct StartRecorder
{
    // Guards `starts` while the opener may be called from a pool thread. The tests read the list
    // without it only after the thread pool has been waited for.
    QMutex lock;
    QList<QPair<QString, QStringList>> starts;

    int count()
    {
        QMutexLocker locker(&lock);
        return starts.size();
    }
};

} // namespace

// The tests share one fake platform and one login. Each serves a list under a user name of its
// own, which keeps its teacher folder apart from the others, then builds a browser over the parsed
// nodes and checks items, boxes or recorded starts.
class TestMyCourseWare : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void showsTheTree();
    void laterChanges();
    void folderClicksAreDebounced();
    void fileClicks_data();
    void fileClicks();
    void activityRestartsTheTimer_data();
    void activityRestartsTheTimer();
    void fileTheDesktopCannotOpenShowsAToast();
    void escapeKeepsItOpen();
    void closingLetsGoOfTheNodes();
    void openedByThePanelHook();

private:
    // Serves `files` as the list of `user` (with a route for each file), writes those present
    // into the teacher folder and waits for the list to be parsed.
    bool serveList(const QString &user, const QList<ListFile> &files, int slowMs = 0);
    // A failed check in here returns from this helper only. The test is marked as failed, but its
    // caller carries on with the next statement.
    void clickItem(MyCourseWare &browser, const QString &name);

    // Declared before the platform, so it is destroyed after it.
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<FakePlatform> mPlatform;
    // Shared with the starter installed in init(), so a start that comes late still writes to the
    // recorder of its own test.
    std::shared_ptr<StartRecorder> mRecorder;
    // Never reset, so no two served files share a route and a delay or 404 set for one file cannot
    // reach a later one.
    int mRouteNumber = 0;
};

void TestMyCourseWare::initTestCase()
{
    // Qt needs this explicit call when a resource file is linked from a static library, where the
    // linker may leave out its automatic registration.
    Q_INIT_RESOURCE(answer);
    mEnv = std::make_unique<TestEnv>();
    mPlatform = std::make_unique<FakePlatform>();
    QVERIFY(mPlatform->listen());
    // The address is written once the platform is listening and before this function first asks
    // for PlatMgr and logs in.
    mEnv->setAppIni(QStringLiteral("server.ini"), QStringLiteral("url/base_url"), mPlatform->baseUrl());
    PlatMgr *mgr = PlatMgr::instance();
    mgr->setReplyTimeout(10s);
    // Longer than the slowest reply served here, 4000 ms in showsTheTree(), so a slow download is
    // not taken for a stalled one.
    mgr->courseware()->setCourseWareStallTimeout(10s);
    // An hour outlasts the tests, so a file answered with 404 keeps its failed state while a test
    // looks at it.
    mgr->courseware()->setCourseWareRetryDelay(1h);
    QVERIFY(logInSampleTeacher(mgr));
    CoursewareFeatures::install(*FeatureRegistry::instance());
}

void TestMyCourseWare::cleanupTestCase()
{
    // Both hooks are process-wide, so they are taken out again when the last test is done.
    ShellOpen::setStarter(nullptr);
    FeatureRegistry::instance()->provide<CoursewareBrowser>(nullptr);
}

void TestMyCourseWare::init()
{
    // init() also runs before each data row, so every row starts counting from zero.
    mRecorder = std::make_shared<StartRecorder>();
    ShellOpen::setStarter([recorder = mRecorder](const QString &program, const QStringList &arguments) {
        QMutexLocker locker(&recorder->lock);
        recorder->starts.append({program, arguments});
        // Reports a successful start although no program runs.
        return true;
    });
}

void TestMyCourseWare::cleanup()
{
    // Lets work queued by this test finish, for up to ten seconds, before the next init() replaces
    // the starter.
    QThreadPool::globalInstance()->waitForDone(10000);
}

// Routes and local files are prepared first and the list is requested last, so the client finds
// both in place when it parses. True means the list was parsed; slow downloads may still be
// running. False means a local file could not be written or no parse was reported within 15 s.
bool TestMyCourseWare::serveList(const QString &user, const QList<ListFile> &files, int slowMs)
{
    const QString folder = teacherFolderOf(user);
    QDir().mkpath(folder);
    QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<courseware username=\"" + user.toUtf8() + "\">\n";
    for (int i = 0; i < files.size(); ++i) {
        const ListFile &file = files.at(i);
        const QString path = QStringLiteral("/courseware/file/t%1").arg(++mRouteNumber);
        // The route is called after this loop has moved on, so the handler holds the bytes by
        // value instead of referring to `files`.
        const QByteArray bytes = file.bytes;
        mPlatform->route(FakePlatform::Platform, path, [bytes](const FakePlatform::Request &) {
            FakePlatform::Reply reply;
            reply.contentType = "application/octet-stream";
            reply.body = bytes;
            return reply;
        });
        if (file.served == Served::Slow)
            mPlatform->setDelay(FakePlatform::Platform, path, slowMs);
        if (file.served == Served::NotFound)
            mPlatform->setStatus(FakePlatform::Platform, path, 404);
        // The local path leaves out `dir`: files of all folders lie side by side in the teacher's
        // folder, so names within one list must differ.
        const QString local = folder + QLatin1Char('/') + file.name;
        // An earlier call for the same user may have left this file, as with each row of
        // fileClicks(). A Slow or NotFound file must start out missing.
        QFile::remove(local);
        if (file.served == Served::Present) {
            // Leaving this block closes the file, so its bytes are on disk before the list is
            // requested.
            QFile out(local);
            if (!out.open(QIODevice::WriteOnly))
                return false;
            out.write(file.bytes);
        }
        // "加法 & 练习 'a'.docx" gets &amp; for its ampersand. The single quotes stay, which is valid
        // inside a double-quoted attribute. `dir` is not escaped, so test folders need plain
        // names.
        QString escaped = file.name.toHtmlEscaped();
        document += "  <file dir=\"" + file.dir.toUtf8() + "\" name=\"" + escaped.toUtf8() + "\" size=\"" +
                    QByteArray::number(file.bytes.size()) + "\" url=\"" +
                    mPlatform->url(FakePlatform::Platform, path).toUtf8() + "\"/>\n";
    }
    document += "</courseware>\n";
    mPlatform->setBody(FakePlatform::Platform, QStringLiteral("/courseware.htm"),
                       document + FakePlatform::courseWareTrailer());
    // wait() runs the event loop and counts only signals that arrive while it runs. The spy has to
    // be connected before the request is made.
    QSignalSpy finished(PlatMgr::instance()->courseware(), &CourseWareApi::finished_parse_courseware);
    PlatMgr::instance()->courseware()->get_my_courseware();
    return finished.wait(15000);
}

// Sends a real mouse click to the viewport, so the browser's own click handling runs as it does
// for a teacher.
void TestMyCourseWare::clickItem(MyCourseWare &browser, const QString &name)
{
    QTreeWidget *tree = browser.treeWidget();
    QTreeWidgetItem *item = findItem(tree, name);
    QVERIFY2(item, qPrintable(name));
    // An item inside a collapsed folder has no rectangle to click, so every folder above it is
    // opened first.
    for (QTreeWidgetItem *above = item->parent(); above; above = above->parent())
        above->setExpanded(true);
    // Scrolling moves the items, so it comes before the rectangle is read. visualItemRect()
    // answers in viewport coordinates, which is why the click goes to the viewport.
    tree->scrollToItem(item);
    const QRect rect = tree->visualItemRect(item);
    QVERIFY2(rect.isValid(), qPrintable(name));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

void TestMyCourseWare::showsTheTree()
{
    // The content need not fit the file names, since nothing is opened in this test.
    const QByteArray doc(300, 'd');
    // Folders a, b and c are made in that order; the files of "top" follow them in list order.
    // One file downloads slowly, another one is not found.
    QVERIFY(serveList(QStringLiteral("teacher-tree"),
                      {{"/top/a", "a1.txt", doc, Served::Present},
                       {"/top/b", "b1.txt", doc, Served::Present},
                       {"/top/c", "c1.txt", doc, Served::Present},
                       {"/top", "课件.DOCX", doc, Served::Present},
                       {"/top", "show.pps", doc, Served::Present},
                       {"/top", "notes", doc, Served::Present},
                       {"", "lesson.mp4", doc, Served::Slow},
                       {"", "later.pdf", doc, Served::NotFound}},
                      4000));

    // Built while the 4000 ms delay still holds lesson.mp4 back, so the first description can show
    // it as downloading.
    MyCourseWare browser(FeatureServices::ofProgram());
    // Folders stand before files with the latest made first, hence c, b, a, while files keep list
    // order. The suffix is matched in any case (.DOCX is word); .pps and a name without a dot are
    // unknown.
    QCOMPARE(
        describe(browser.treeWidget()->topLevelItem(0)),
        QStringLiteral(
            "teacher-tree/folder/-["
            "top/folder/-[c/folder/-[c1.txt/text/file_downloaded] b/folder/-[b1.txt/text/file_downloaded] "
            "a/folder/-[a1.txt/text/file_downloaded] 课件.DOCX/word/file_downloaded "
            "show.pps/unknown/file_downloaded notes/unknown/file_downloaded] "
            "lesson.mp4/video/file_downloading later.pdf/pdf/file_none]"));
    QVERIFY(browser.treeWidget()->topLevelItem(0)->isExpanded());
    QCOMPARE(browser.treeWidget()->columnCount(), 2);
    QVERIFY(browser.treeWidget()->header()->isHidden());
    // Sized in pixels as the other texts are, not in points that grow with the desktop's dpi.
    QCOMPARE(browser.treeWidget()->font().pixelSize(), scaledFontPixelSize(16));
    QCOMPARE(browser.windowTitle(), QStringLiteral("课件浏览"));
    QCOMPARE(browser.inactivityTimer()->interval(), 10000);
    QVERIFY(browser.inactivityTimer()->isActive());

    // The download ends while the window is open: its item says so without a new window.
    QTreeWidgetItem *lesson = findItem(browser.treeWidget(), QStringLiteral("lesson.mp4"));
    // A download that ends while the window is open shows answer_right, whereas a file present
    // before the list shows file_downloaded. The item pointer stays usable because the item is
    // updated in place.
    QTRY_COMPARE_WITH_TIMEOUT(pictureOf(lesson->icon(1)), QStringLiteral("answer_right"), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(pictureOf(findItem(browser.treeWidget(), QStringLiteral("later.pdf"))->icon(1)),
                              QStringLiteral("answer_wrong"), 15000);
}

void TestMyCourseWare::laterChanges()
{
    // two.xlsx is clicked below, so its content has to be a real package for the opener to be
    // called.
    const QByteArray doc = officePackage();
    QVERIFY(serveList(QStringLiteral("teacher-later"), {{"/plan", "one.pptx", doc, Served::Present}}));
    // On the heap so that it can be deleted at a chosen moment, after the second browser exists.
    auto *first = new MyCourseWare(FeatureServices::ofProgram());
    QVERIFY(serveList(QStringLiteral("teacher-later"), {{"/plan", "one.pptx", doc, Served::Present},
                                                        {"/plan", "two.xlsx", doc, Served::Present}}));
    // An open browser keeps the items it was built with; a newly parsed list adds none to it.
    QCOMPARE(findItem(first->treeWidget(), QStringLiteral("two.xlsx")), nullptr);

    // A new browser shows the new file; the old one closing after it was built leaves the new
    // one's items in place, so clicks still reach its nodes.
    MyCourseWare second(FeatureServices::ofProgram());
    QTreeWidgetItem *two = findItem(second.treeWidget(), QStringLiteral("two.xlsx"));
    QVERIFY(two);
    QCOMPARE(pictureOf(two->icon(0)), QStringLiteral("excel"));
    delete first;
    QList<CourseWare *> nodes;
    // A node points to one tree item at a time, and the browser built last has taken the pointers
    // over. The first browser's end must leave alone those that no longer point to its own items.
    collectNodes(PlatMgr::instance()->courseware()->courseWare(), nodes);
    for (CourseWare *node : qAsConst(nodes))
        QVERIFY2(node->mTreeItem && node->mTreeItem->treeWidget() == second.treeWidget(),
                 qPrintable(node->mName));

    // Created before the click so that a box opened by it is counted.
    MessageBoxWatcher boxes;
    second.show();
    clickItem(second, QStringLiteral("two.xlsx"));
    QTRY_COMPARE_WITH_TIMEOUT(mRecorder->count(), 1, 10000);
    QCOMPARE(boxes.count(), 0);
}

void TestMyCourseWare::folderClicksAreDebounced()
{
    const QByteArray doc(50, 'f');
    QVERIFY(serveList(QStringLiteral("teacher-folders"), {{"/unit", "a.txt", doc, Served::Present}}));
    MyCourseWare browser(FeatureServices::ofProgram());
    browser.show();
    QTreeWidgetItem *unit = findItem(browser.treeWidget(), QStringLiteral("unit"));
    QVERIFY(unit);
    QVERIFY(!unit->isExpanded());

    clickItem(browser, QStringLiteral("unit"));
    QVERIFY(unit->isExpanded());
    // This click falls within 2 s of the one before and is ignored, so the folder stays open.
    clickItem(browser, QStringLiteral("unit"));
    QVERIFY(unit->isExpanded());
    // Just over the 2 s in which a repeated click is ignored, so the next click counts again.
    QTest::qWait(2100);
    clickItem(browser, QStringLiteral("unit"));
    QVERIFY(!unit->isExpanded());

    // A double click as the window system gives it (press, release, double click, release)
    // toggles the folder once.
    QTest::qWait(2100);
    // The events go straight to the viewport because clickItem() can only make single clicks.
    QWidget *viewport = browser.treeWidget()->viewport();
    const QPoint at = browser.treeWidget()->visualItemRect(unit).center();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    // The folder was closed before, so one toggle leaves it open and a second one would have
    // closed it again.
    QVERIFY(unit->isExpanded());
}

void TestMyCourseWare::fileClicks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("present");
    // The text of the message box expected after the click. Empty means that the file is opened
    // and no box appears.
    QTest::addColumn<QString>("box");

    const QString cannotOpen = QStringLiteral("这个文件类型无法打开！");
    QTest::newRow("no dot") << "notes" << QByteArray("plain words\n") << true << cannotOpen;
    QTest::newRow("not downloaded") << "missing.pdf" << QByteArray(40, 'p') << false
                                    << QStringLiteral("这个文件还没有下载完毕！");
    // The name checks the escaping in the list and that the path reaches the opener as one
    // argument, not split at its spaces.
    QTest::newRow("spaces and ampersand") << "加法 & 练习 'a'.docx" << officePackage() << true << QString();
    QTest::newRow("picture") << "课表.PNG" << pngBytes() << true << QString();
    QTest::newRow("script") << "setup.sh" << QByteArray("#!/bin/sh\necho hi\n") << true << cannotOpen;
    // The name says text, so only the content can give the program away. The literal is split
    // because the E would otherwise be read as another hex digit after \x7f; the length covers 1 +
    // 3 + 3 bytes.
    QTest::newRow("program binary") << "tool.txt"
                                    << QByteArray("\x7f"
                                                  "ELF\x02\x01\x01",
                                                  7)
                                    << true << cannotOpen;
    QTest::newRow("desktop launcher")
        << "lesson.desktop" << QByteArray("[Desktop Entry]\nType=Application\nExec=sh\n") << true
        << cannotOpen;
    // The length is given because the bytes contain zeros; without it the array would end after
    // the third byte.
    QTest::newRow("windows program") << "player.exe" << QByteArray("MZ\x90\0\x03\0\0\0", 8) << true
                                     << cannotOpen;
}

void TestMyCourseWare::fileClicks()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, present);
    QFETCH(QString, box);

    QVERIFY(serveList(QStringLiteral("teacher-clicks"),
                      {{"/docs", "first.txt", QByteArray(10, 't'), Served::Present},
                       {"/docs", name, bytes, present ? Served::Present : Served::NotFound}}));
    MyCourseWare browser(FeatureServices::ofProgram());
    browser.show();
    MessageBoxWatcher boxes;
    QElapsedTimer sinceClick;
    // Started before the click, so the measured time is never shorter than the real age of the
    // click.
    sinceClick.start();
    clickItem(browser, name);

    const QString local = teacherFolderOf(QStringLiteral("teacher-clicks")) + QLatin1Char('/') + name;
    if (box.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(mRecorder->count(), 1, 10000);
        // Waiting for the pool after the first start gives a second, unwanted one the chance to
        // show up in the count.
        QThreadPool::globalInstance()->waitForDone(10000);
        // One start of the opener, with the whole path as its one argument.
        QCOMPARE(mRecorder->count(), 1);
        QCOMPARE(mRecorder->starts.first().first, QStringLiteral("xdg-open"));
        QCOMPARE(mRecorder->starts.first().second.size(), 1);
        // The opener is expected to get a copy of the teacher's file, so the test does not compare
        // the path itself.
        QVERIFY(isCopyOf(mRecorder->starts.first().second.first(), local));
        QCOMPARE(boxes.count(), 0);
    } else {
        QVERIFY(boxes.waitForBoxes(1, 10000));
        QCOMPARE(boxes.last().text, box);
        QCOMPARE(boxes.last().title, QString());
        QVERIFY(boxes.last().modal);
        QCOMPARE(boxes.last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The box alone does not prove that nothing was started, so pending work is finished
        // before the count is read.
        QThreadPool::globalInstance()->waitForDone(10000);
        QCOMPARE(mRecorder->count(), 0);
    }
    // A second click within 2 s is the same click (a loaded machine may have taken longer already).
    const bool withinDebounce = sinceClick.elapsed() < 1800;
    // The limit of 1800 ms leaves 200 ms for this click to arrive within the 2 s. On a slower run
    // it is still made, but its result is not compared.
    clickItem(browser, name);
    // Gives a click that was accepted after all time to show its box or queue its work.
    QTest::qWait(100);
    QThreadPool::globalInstance()->waitForDone(10000);
    // One box and no start, or no box and one start: the sum is 1 for every row.
    if (withinDebounce)
        QCOMPARE(boxes.count() + mRecorder->count(), 1);
}

// The desktop's opener runs and reports that it cannot open the file (no program for the type): the
// teacher reads it in a toast rather than nothing happening. The opener here is a real program on
// the PATH that answers as xdg-open does for a type without a program.
void TestMyCourseWare::fileTheDesktopCannotOpenShowsAToast()
{
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString opener = bin.path() + QStringLiteral("/xdg-open");
    QFile script(opener);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Writes its first argument to a file "asked" beside itself, then exits with 3, so the test
    // can check both the path and the reaction to the failure.
    script.write("#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/asked\"\nexit 3\n");
    // The text must be flushed and the file closed before it is run as a program.
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // Placed in front, so this script is found before an installed xdg-open.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    // Removes the recorder set by init(), so that a real process is started.
    ShellOpen::setStarter(nullptr);

    QVERIFY(serveList(QStringLiteral("teacher-unopenable"),
                      {{"/docs", "lesson.xyz", QByteArray(20, 'x'), Served::Present}}));
    MyCourseWare browser(FeatureServices::ofProgram());
    browser.show();
    clickItem(browser, QStringLiteral("lesson.xyz"));
    // Looks for the toast among the top-level windows by its object name and returns the text of
    // its first label. The empty string while there is none keeps the wait below polling.
    const auto toastText = [] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("coursewareOpenFailedToast") && top->isVisible()) {
                for (QLabel *label : top->findChildren<QLabel *>())
                    return label->text();
            }
        }
        return QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(toastText(), CourseWareRun::cannotOpenText(), 10000);
    QThreadPool::globalInstance()->waitForDone(10000);
    // Put back once the pool is idle, so that no start still under way looks for the opener on the
    // old path.
    qputenv("PATH", path);
    const QString local =
        teacherFolderOf(QStringLiteral("teacher-unopenable")) + QStringLiteral("/lesson.xyz");
    QFile asked(bin.path() + QStringLiteral("/asked"));
    QVERIFY(asked.open(QIODevice::ReadOnly));
    // trimmed() takes off the line end that echo adds after the path.
    QVERIFY(isCopyOf(QString::fromLocal8Bit(asked.readAll()).trimmed(), local));
}

void TestMyCourseWare::activityRestartsTheTimer_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("click") << "click";
    QTest::newRow("selection") << "selection";
    QTest::newRow("expansion") << "expand";
    QTest::newRow("collapse") << "collapse";
}

void TestMyCourseWare::activityRestartsTheTimer()
{
    QFETCH(QString, action);
    QVERIFY(serveList(QStringLiteral("teacher-timer"),
                      {{"/u1/u2", "x.txt", QByteArray(5, 'x'), Served::Present}}));
    MyCourseWare browser(FeatureServices::ofProgram());
    browser.show();
    QTreeWidgetItem *u1 = findItem(browser.treeWidget(), QStringLiteral("u1"));
    QVERIFY(u1);
    // Collapsing a folder that is already closed emits no signal, so it has to be opened first.
    if (action == QLatin1String("collapse"))
        u1->setExpanded(true);
    // Stopped after that preparation, because expanding starts the timer too. From here on only
    // the action under test can make it active.
    browser.inactivityTimer()->stop();

    // u1 lies directly under the root, which is already expanded. clickItem() therefore changes no
    // folder on the way, and the restart comes from the click.
    if (action == QLatin1String("click"))
        clickItem(browser, QStringLiteral("u1"));
    else if (action == QLatin1String("selection"))
        browser.treeWidget()->setCurrentItem(u1);
    else if (action == QLatin1String("expand"))
        u1->setExpanded(true);
    else
        u1->setExpanded(false);
    QVERIFY(browser.inactivityTimer()->isActive());
    // More than half of the 10000 ms must remain, which shows a fresh full interval and leaves
    // room for a slow machine.
    QVERIFY(browser.inactivityTimer()->remainingTime() > 5000);
}

void TestMyCourseWare::escapeKeepsItOpen()
{
    QVERIFY(
        serveList(QStringLiteral("teacher-escape"), {{"", "a.txt", QByteArray(5, 'a'), Served::Present}}));
    // The browser deletes itself when closed, so it lives on the heap and the QPointer turns null
    // once it is gone.
    QPointer<MyCourseWare> browser = new MyCourseWare(FeatureServices::ofProgram());
    browser->show();
    QVERIFY(QTest::qWaitForWindowExposed(browser, kWindowWaitMs));
    // Sent to the window and then to the tree, since either may have the keyboard focus.
    QTest::keyClick(browser, Qt::Key_Escape);
    QTest::keyClick(browser->treeWidget(), Qt::Key_Escape);
    // Lets a pending close or deferred deletion run before the window is checked.
    QTest::qWait(50);
    QVERIFY(browser);
    QVERIFY(browser->isVisible());
    browser->close();
    // The deletion after close() happens in the event loop, so it is waited for.
    QTRY_VERIFY(browser.isNull());
}

void TestMyCourseWare::closingLetsGoOfTheNodes()
{
    // A slow download runs on while the window closes; another teacher's list takes the shown
    // nodes out of the tree meanwhile.
    QVERIFY(serveList(QStringLiteral("teacher-close"),
                      {{"/f", "a.txt", QByteArray(20, 'a'), Served::Present},
                       {"/f", "slow.mp3", QByteArray(20, 's'), Served::Slow}},
                      1500));
    // Collected now because the next list replaces the tree behind courseWare(). The test reads
    // these nodes until its end, so it relies on replaced nodes staying alive.
    QList<CourseWare *> shown;
    collectNodes(PlatMgr::instance()->courseware()->courseWare(), shown);
    QPointer<MyCourseWare> browser = new MyCourseWare(FeatureServices::ofProgram());
    browser->show();
    for (CourseWare *node : qAsConst(shown))
        QVERIFY(node->mTreeItem);
    QVERIFY(
        serveList(QStringLiteral("teacher-close-2"), {{"", "b.txt", QByteArray(5, 'b'), Served::Present}}));
    browser->close();
    QTRY_VERIFY(browser.isNull());

    QList<CourseWare *> nodes;
    collectNodes(PlatMgr::instance()->courseware()->courseWare(), nodes);
    // Covers both trees: the new nodes never had a browser, and the old ones must have let go of
    // their items when the window was destroyed.
    for (CourseWare *node : qAsConst(nodes) + shown)
        QVERIFY2(!node->mTreeItem, qPrintable(node->mName));
    // The download ends with no window: it touches no item.
    CourseWare *slow = shown.last();
    QCOMPARE(slow->mName, QStringLiteral("slow.mp3"));
    // The replaced node's download still runs to its end and marks the node, although its list and
    // its window are gone.
    QTRY_VERIFY_WITH_TIMEOUT(slow->mDownloaded, 15000);
    QVERIFY(!slow->mTreeItem);
}

void TestMyCourseWare::openedByThePanelHook()
{
    QVERIFY(serveList(QStringLiteral("teacher-panel"), {{"", "a.txt", QByteArray(5, 'a'), Served::Present}}));
    TMainWindow panel(FeatureServices::ofProgram());
    QWidget *window = featureInterface<CoursewareBrowser>()->create(panel, FeatureServices::ofProgram());
    auto *browser = qobject_cast<MyCourseWare *>(window);
    QVERIFY(browser);
    // As a child of the panel the browser is deleted along with it, so the test does not delete
    // it.
    QCOMPARE(browser->parentWidget(), &panel);
    QVERIFY(browser->testAttribute(Qt::WA_DeleteOnClose));

    // The inactivity timer hides the panel.
    QSignalSpy hidden(&panel, &TMainWindow::hide_main);
    // Restarts the timer with 10 ms in place of its 10000, so the timeout comes at once.
    browser->inactivityTimer()->start(10);
    QVERIFY(hidden.wait(10000));
}

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMyCourseWare)
#include "tst_mycourseware.moc"
