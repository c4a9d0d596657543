// The hidden hub with both phone servers running on loopback: what the phone's heartbeats,
// install, student-list push and login make of it, the pairing window it keeps single, its
// menus, the restart after a data-directory change and a clean end with both threads running.
#include "foundation/datadir.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "logcapture.h"
#include "loopback.h"
#include "messageboxwatcher.h"
#include "rawhttpclient.h"
#include "remote/floatwindow.h"
#include "remote/mainwindow.h"
#include "remote/msgserver.h"
#include "remote/qrcodewindow.h"
#include "remote/traymenu.h"
#include "shell/loginwindow.h"
#include "shell/pcclass.h"
#include "shell/tsettingwindow.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

#include <malloc.h>

namespace {

using PhoneRequest::form;
using PhoneRequest::get;
using PhoneRequest::pct;

// Creates the parent directory first, because QFile::open does not. True means every byte was
// taken; the file is closed when the function returns, so a caller can have it read at once.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Builds the phone's JSON by hand, numbering the students from 100: two names get sid 100 and 101.
// Names go in unescaped, so they must hold no quote or backslash.
QByteArray studentList(const QStringList &names)
{
    QByteArray out = R"({"code":0,"msg":"","datas":[)";
    for (int i = 0; i < names.size(); ++i) {
        if (i)
            out += ',';
        out += R"({"empName":")" + names.at(i).toUtf8() + R"(","sid":)" + QByteArray::number(100 + i) + '}';
    }
    return out + "]}";
}

QStringList rosterNames()
{
    QStringList names;
    for (const Student &s : StudentData::instance()->students)
        names << s.empName;
    return names;
}

// Fills only empName and leaves the other Student fields at their defaults. The roster outlives
// each hub, so a test that compares it sets it first.
void setRoster(const QStringList &names)
{
    QList<Student> list;
    for (const QString &name : names) {
        Student s;
        s.empName = name;
        list << s;
    }
    StudentData::instance()->setStudents(list);
}

// A window that was closed but not yet deleted is hidden and so not counted. The pointers are
// plain ones; a caller that keeps one across event processing puts it in a QPointer.
template <typename T> QList<T *> visibleTopLevels()
{
    QList<T *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            out << t;
    }
    return out;
}

// The hub and its button are spared because the hub's owner destroys them. Windows that delete
// themselves on closing do so through a deferred event, so the list stays valid during the loop;
// the last line then runs those deletions now instead of leaving them to a later event loop.
void closeTopLevels()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !qobject_cast<MainWindow *>(w) && !qobject_cast<FloatWindow *>(w))
            w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Each test gets a new hub from init(), while the environment, the settings and the roster last
// for the whole run. A test that changes those puts them back or relies on the next one setting
// its own. Tests run in the order they are declared.
class TestHub : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> mEnv;
    // A place outside the data directory, holding a readable student list that a push must not
    // reach.
    QTemporaryDir mOutside;
    MessageBoxWatcher *mBoxes = nullptr;
    // Declared after mEnv, so it would be destroyed before the data directory it works in. Tests
    // may reset or replace it; cleanup() accepts a null one.
    std::unique_ptr<MainWindow> mHub;
    // Both ports are set by each makeHub() call and describe the newest hub only.
    quint16 mDiscoveryPort = 0;
    quint16 mFirstPort = 0;

    QString data() const { return mEnv->dataDir(); }
    // Asks the hub for its port on every call, so it follows a replaced hub. The tests take an
    // empty result as no answer.
    QByteArray exchange(const QByteArray &request)
    {
        return RawHttpClient::exchange(quint16(mHub->httpPort()), request);
    }

    // A hub on loopback, returned once its command server answers.
    std::unique_ptr<MainWindow> makeHub(quint16 discoveryPort = 0)
    {
        MainWindow::Endpoints endpoints;
        endpoints.discoveryAddress = QHostAddress::LocalHost;
        // Zero means any free port; a caller passes a real one to make the hub meet a port already
        // in use.
        endpoints.discoveryPort = discoveryPort ? discoveryPort : freeUdpPort();
        endpoints.commandAddress = QHostAddress::LocalHost;
        mDiscoveryPort = endpoints.discoveryPort;
        mFirstPort = freeTcpPort();
        endpoints.firstCommandPort = mFirstPort;
        // The sum is made as an int and capped before the cast. From 65530 it would be 65570,
        // which as a quint16 wraps to 34 and puts the end of the range below its start.
        endpoints.lastCommandPort = quint16(qMin(65535, mFirstPort + 40));
        auto hub = std::make_unique<MainWindow>(FeatureServices::ofProgram(), endpoints);
        QElapsedTimer clock;
        clock.start();
        // Events are processed while waiting, so whatever the server threads post to the GUI
        // thread can arrive. When the 15 seconds run out the hub is returned all the same, and
        // init() checks its port.
        while (clock.elapsed() < 15000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            // A value below the first port counts as not listening yet. The probe then proves that
            // the port really accepts a connection.
            if (hub->httpPort() >= mFirstPort) {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, quint16(hub->httpPort()));
                if (probe.waitForConnected(1000))
                    break;
            }
        }
        return hub;
    }

    // Everything the requests so far posted to the GUI thread has run: a relayed login, sent
    // last, arrives after them.
    bool settle()
    {
        // The spy has to exist before the request goes out, or a login relayed early would be
        // missed.
        QSignalSpy marker(mHub.get(), &MainWindow::user_login);
        if (exchange(form("/user_login", "userName=marker&userPasswd=x")).isEmpty())
            return false;
        // wait() only notices a signal that comes after it is called. The second test covers a
        // marker that already arrived while exchange() was running.
        return marker.wait(15000) || !marker.isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Registers the resource explicitly, which Qt needs when it is compiled into a static
        // library.
        Q_INIT_RESOURCE(answer);
        // The environment has to stand before anything asks for the data directory; the next check
        // confirms that the program's singleton uses it.
        mEnv = std::make_unique<TestEnv>();
        QCOMPARE(DataDir::instance()->path, data());
        // The start-up version check goes to a closed loopback port.
        mEnv->setAppIni(QStringLiteral("version.ini"), QStringLiteral("upgrade/url"),
                        QStringLiteral("http://127.0.0.1:%1/appversion.htm").arg(freeTcpPort()));
        QVERIFY(mOutside.isValid());
        mBoxes = new MessageBoxWatcher(this);
    }

    void init()
    {
        // Cleared before the hub is built, so that a box raised during construction counts for
        // this test.
        mBoxes->clear();
        mHub = makeHub();
        QVERIFY(mHub->httpPort() >= mFirstPort);
    }

    void cleanup()
    {
        // The hub goes first, which stops its servers, so no late request can open another window
        // after the sweep.
        mHub.reset();
        closeTopLevels();
    }

    void builtAsPlaced()
    {
        const Settings *settings = Settings::instance();
        FloatWindow *button = mHub->floatWindow();
        QVERIFY(!button->isVisible());
        QVERIFY(!mHub->isVisible());
        // The hidden button still has its place: against the right edge and halfway down the
        // usable height. A button 60 wide on a screen of 1920 would stand at x = 1860.
        QCOMPARE(button->pos(), QPoint(settings->screenWidth() - button->width(),
                                       (settings->usableScreenHeight() - button->height()) / 2));
        QCOMPARE(button->menu, mHub->floatMenu());
        QCOMPARE(mHub->trayIcon()->toolTip(), QStringLiteral("Tavoro"));
        QCOMPARE(mHub->trayIcon()->contextMenu(), mHub->trayMenu());
        QVERIFY(mHub->trayIcon()->isVisible());
        QCOMPARE(mHub->objectName(), QStringLiteral("MainWindow"));
    }

    // Signals follow changes of state, not single heartbeats: active, active, deactive, deactive
    // gives one connect and one disconnect. A new hub starts disconnected, so a first deactive has
    // nothing to end, and an unknown word changes nothing.
    void heartbeats_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<int>("connects");
        QTest::addColumn<int>("disconnects");
        QTest::addColumn<QColor>("dot");
        QTest::newRow("two actives, deactive twice")
            << QStringList{"active", "active", "deactive", "deactive"} << 1 << 1 << QColor(Qt::gray);
        QTest::newRow("deactive first") << QStringList{"deactive"} << 0 << 0 << QColor(Qt::gray);
        QTest::newRow("active stays")
            << QStringList{"active", "active", "active"} << 1 << 0 << QColor(Qt::green);
        QTest::newRow("back and forth")
            << QStringList{"active", "deactive", "active", "deactive"} << 2 << 2 << QColor(Qt::gray);
        QTest::newRow("unknown word") << QStringList{"sleep"} << 0 << 0 << QColor(Qt::gray);
    }
    void heartbeats()
    {
        QFETCH(QStringList, types);
        QFETCH(int, connects);
        QFETCH(int, disconnects);
        QFETCH(QColor, dot);
        QSignalSpy connected(mHub.get(), &MainWindow::connected);
        QSignalSpy disconnected(mHub.get(), &MainWindow::disconnected);
        for (const QString &type : types)
            QVERIFY(!exchange(get("/heartbeat?type=" + type.toLatin1())).isEmpty());
        // An answered request may still have work queued on the GUI thread, so the counts are read
        // only after settle().
        QVERIFY(settle());
        QCOMPARE(connected.size(), connects);
        QCOMPARE(disconnected.size(), disconnects);
        // The dot follows the state even though the button is never shown.
        QCOMPARE(mHub->floatWindow()->dotColor(), dot);
        QVERIFY(!mHub->floatWindow()->isVisible());
    }

    void pairingWindowStaysSingleAndClosesOnActivity()
    {
        mHub->showQRencodeWindow();
        // value(0) gives null when no window is there, where at(0) would assert. The QPointer also
        // turns null if closing deletes the window, so the checks below accept either a deleted or
        // a hidden one.
        QPointer<QRcodeWindow> first = visibleTopLevels<QRcodeWindow>().value(0);
        QVERIFY(first);
        // The tray menu's entry opens the next one; the first goes.
        mHub->trayMenu()->actions().at(2)->trigger();
        QTRY_VERIFY(first.isNull() || !first->isVisible());
        QCOMPARE(visibleTopLevels<QRcodeWindow>().size(), 1);
        QPointer<QRcodeWindow> second = visibleTopLevels<QRcodeWindow>().value(0);

        QVERIFY(!exchange(get("/heartbeat?type=active")).isEmpty());
        QTRY_VERIFY(second.isNull() || !second->isVisible());
        QVERIFY(visibleTopLevels<QRcodeWindow>().isEmpty());
    }

    void installConfiguresTheClass()
    {
        mHub->showQRencodeWindow();
        QPointer<QRcodeWindow> pairing = visibleTopLevels<QRcodeWindow>().value(0);
        QVERIFY(pairing);
        // Created before the request, since the signal comes out of the request's handling.
        QSignalSpy installed(mHub.get(), &MainWindow::installed);

        const QString name = QStringLiteral("三年级二班");
        // The Chinese name is percent-encoded to fit in a query; the box, the stored value and the
        // button must all show it decoded.
        QVERIFY(!exchange(get("/install?name=" + pct(name) + "&groupId=77")).isEmpty());
        QVERIFY(mBoxes->waitForBoxes(1, 15000));
        const SeenMessageBox box = mBoxes->last();
        QCOMPARE(box.title, QStringLiteral("安装成功"));
        QCOMPARE(box.message, QStringLiteral("已成功设置为： ") + name);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(box.modal);
        // This box waits for an answer, unlike the hints and errors checked elsewhere, which time
        // out by themselves.
        QVERIFY(!box.autoTimeout);
        QCOMPARE(installed.size(), 1);
        QTRY_VERIFY(pairing.isNull() || !pairing->isVisible());

        // A key not yet stored gives an empty string, so QTRY_COMPARE can go on polling until the
        // value is there.
        const auto stored = [this](const char *key) {
            return QSettings(mEnv->dataFile(QStringLiteral("install_info.conf")), QSettings::IniFormat)
                .value(QLatin1String(key))
                .toString();
        };
        QTRY_COMPARE(stored("install/name"), name);
        QCOMPARE(stored("install/groupId"), QStringLiteral("77"));
        // The discovery server announced the name to the floating button.
        const auto buttonShowsName = [this, &name] {
            for (const QLabel *label : mHub->floatWindow()->findChildren<QLabel *>()) {
                if (label->text() == name)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(buttonShowsName());
    }

    // A peer's install requests, however many, leave one box up (the newest name in it), and the
    // GUI thread goes on serving meanwhile: nothing waits for the box to be answered.
    void installRequestsLeaveOneBox()
    {
        // The watcher must leave boxes alone here, or they would be gone before they are counted.
        mBoxes->setAnswering(false);
        // A failed QVERIFY returns from the function at once; the guard still switches answering
        // back on for the next test.
        const auto restore = qScopeGuard([this] { mBoxes->setAnswering(true); });
        QSignalSpy installed(mHub.get(), &MainWindow::installed);
        constexpr int kRequests = 50;
        for (int i = 0; i < kRequests; ++i)
            QVERIFY(!exchange(get("/install?name=class" + QByteArray::number(i) + "&groupId=77")).isEmpty());
        // Every request is reported, even though only one box remains for all of them.
        QTRY_COMPARE(installed.size(), kRequests);
        QVERIFY(settle());
        const QList<QMessageBox *> boxes = visibleTopLevels<QMessageBox>();
        QCOMPARE(boxes.size(), 1);
        // The count starts at class0, so the fiftieth and newest name is class49.
        QCOMPARE(boxes.first()->text(), QStringLiteral("已成功设置为： class%1").arg(kRequests - 1));
        QVERIFY(boxes.first()->isModal());
        // Nobody answers the box in this test, so it has to be closed by hand.
        closeTopLevels();
    }

    // What a peer's requests leave behind: twenty requests as large as each route takes (a form
    // body of nearly 1 MiB, a query of nearly 60 KiB) leave the program's resident memory where it
    // was, give or take the allocator's slack; the badge list once kept every id it named.
    void largeRequestsLeaveNoMemoryBehind_data()
    {
        QTest::addColumn<QByteArray>("request");
        // Appends numbered items until the list reaches the wanted size, so it may run over by
        // part of one item. With an empty item it gives 0,1,2 and so on; the modulo keeps the
        // numbers to five digits.
        const auto listOf = [](const QByteArray &item, int bytes) {
            QByteArray list;
            for (int i = 0; list.size() < bytes; ++i)
                list += (i ? "," : "") + item + QByteArray::number(i % 100000);
            return list;
        };
        // 1,000,000 bytes stay just under 1 MiB (1,048,576), and 60,000 just under 60 KiB
        // (61,440), which leaves room for the field names and headers.
        const int formBytes = 1000 * 1000;
        const int query = 60 * 1000;
        QTest::newRow("/badge/issue.htm")
            << form("/badge/issue.htm", "badgeId=1&count=1&studentIds=" + listOf("", formBytes - 100));
        // Half the size before encoding, because percent-encoding makes three bytes of each quote,
        // brace or comma: a quote becomes %22.
        QTest::newRow("/iqa_result") << form(
            "/iqa_result",
            "uploadTime=1&rightAnswer=A&question_type=single_choice&show_type=&studentAnswerInfo=" +
                pct(QString::fromLatin1("[" + listOf("{\"sid\":1,\"answer\":\"A\",\"x\":", formBytes / 2) +
                                        "]")));
        QTest::newRow("/group_info") << form(
            "/group_info", "type=group_answer&teamInfos=" +
                               pct(QString::fromLatin1("[" + listOf("{\"teamId\":", formBytes / 2) + "]")));
        QTest::newRow("/group_result")
            << form("/group_result", "teamId=1&rank=1&totalScore=1&currentScore=1&hasCompleted=1&type=" +
                                         QByteArray(formBytes - 100, 'x'));
        QTest::newRow("/playtext") << get("/playtext?content=" + QByteArray(query, 'a'));
        QTest::newRow("/install") << get("/install?groupId=1&name=" + QByteArray(query, 'n'));
        QTest::newRow("/show_result_view") << get("/show_result_view?result=" + QByteArray(query, 'r'));
        QTest::newRow("/examination") << get("/examination?question_id=1&filename=" + QByteArray(query, 'e'));
    }
    void largeRequestsLeaveNoMemoryBehind()
    {
        QFETCH(QByteArray, request);
        // Boxes raised by a request stay up during the measurement; the guard below closes them
        // once answering is on again.
        mBoxes->setAnswering(false);
        const auto restore = qScopeGuard([this] {
            mBoxes->setAnswering(true);
            closeTopLevels();
        });
        setRoster({QStringLiteral("张三"), QStringLiteral("李四")});
        // Runs pending deletions and has the allocator hand free memory back to the system first,
        // so that the figure shows what is still held. From a line such as "VmRSS: 123456 kB" it
        // cuts the label and takes 123456, in KiB.
        const auto residentKib = [] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ::malloc_trim(0);
            QFile status(QStringLiteral("/proc/self/status"));
            if (!status.open(QIODevice::ReadOnly))
                return qint64(-1);
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmRSS:"))
                    return line.mid(6).trimmed().split(' ').first().toLongLong();
            }
            return qint64(-1);
        };
        // The first request warms what every later one reuses.
        QVERIFY(!exchange(request).isEmpty());
        // The GUI work of the warming request has to be finished too, or it would count as growth.
        QVERIFY(settle());
        const qint64 before = residentKib();
        for (int i = 0; i < 20; ++i)
            QVERIFY(!exchange(request).isEmpty());
        QVERIFY(settle());
        const qint64 after = residentKib();
        qInfo() << QTest::currentDataTag() << ": resident" << before / 1024 << "MB before 20 requests,"
                << after / 1024 << "MB after";
        // Both figures are in KiB, so the limit is 48 MiB over all twenty requests. A smaller
        // figure afterwards passes as well.
        QVERIFY2(after - before < 48 * 1024, qPrintable(QStringLiteral("%1 KiB more").arg(after - before)));
    }

    // The words in angle brackets are filled in by the test, as the real directories are
    // temporary. Only a value that names a readable list inside the data directory may replace the
    // roster.
    void studentListPush_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("under the data directory") << "/Info/students/phone.txt" << true;
        // The test encodes every value once more before sending, so one decoding still leaves %2F
        // in this one. It has to be accepted all the same.
        QTest::newRow("escaped slashes") << "%2FInfo%2Fstudents%2Fphone.txt" << true;
        QTest::newRow("given whole, inside") << "<data>/Info/students/phone.txt" << true;
        QTest::newRow("given whole, outside") << "<outside>/list.txt" << false;
        // Info/../.. leads from the data directory to its parent, where the outside directory's
        // name is then looked for.
        QTest::newRow("climbing out") << "/Info/../../<outsideName>/list.txt" << false;
        QTest::newRow("climbing out of a whole path") << "<data>/../<outsideName>/list.txt" << false;
        // The name lies inside the data directory and only the link's target is outside, so the
        // text of the path alone cannot tell.
        QTest::newRow("a link leading out") << "/Info/students/link.txt" << false;
        QTest::newRow("not a student list") << "/Info/students/broken.txt" << false;
        QTest::newRow("missing file") << "/Info/students/none.txt" << false;
        QTest::newRow("no leading slash") << "Info/students/phone.txt" << false;
        QTest::newRow("empty") << "" << false;
    }
    void studentListPush()
    {
        QFETCH(QString, value);
        QFETCH(bool, replaced);
        // In the roster's order (Chinese collation).
        const QStringList pushed{QStringLiteral("韩梅梅"), QStringLiteral("李雷")};
        QVERIFY(writeFile(data() + QStringLiteral("/Info/students/phone.txt"), studentList(pushed)));
        QVERIFY(writeFile(data() + QStringLiteral("/Info/students/broken.txt"), "{\"datas\": [ not json"));
        QVERIFY(
            writeFile(mOutside.filePath(QStringLiteral("list.txt")), studentList({QStringLiteral("外人")})));
        // QFile::link fails when the name is taken, and the row before this one left its link
        // there.
        QFile::remove(data() + QStringLiteral("/Info/students/link.txt"));
        QVERIFY(QFile::link(mOutside.filePath(QStringLiteral("list.txt")),
                            data() + QStringLiteral("/Info/students/link.txt")));
        const QStringList before{QStringLiteral("原来的学生")};
        // A roster unlike any pushed list, so that an untouched roster can be told from a replaced
        // one.
        setRoster(before);

        value.replace(QLatin1String("<data>"), data())
            .replace(QLatin1String("<outsideName>"), QFileInfo(mOutside.path()).fileName())
            .replace(QLatin1String("<outside>"), mOutside.path());
        // Has to be in place before the request, whose refusal it is to record.
        LogCapture log;
        QVERIFY(!exchange(form("/Info/students", "filename=" + pct(value))).isEmpty());
        QVERIFY(settle());
        QCOMPARE(rosterNames(), replaced ? pushed : before);
        // A refused push must leave a trace in the log; either of the two messages will do,
        // depending on where it was turned down.
        if (!replaced)
            QVERIFY2(log.count(QStringLiteral("student list")) +
                             log.count(QStringLiteral("write file open failed")) >
                         0,
                     qPrintable(log.lines().join('\n')));
        // Neither outcome may bother the user with a box.
        QCOMPARE(mBoxes->count(), 0);
    }

    // An empty result means refused. Accepted values come out as one whole path under the data
    // directory, whether given whole, from its root or with a doubled slash.
    void studentListPath_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("named under") << "/Info/students/a.txt"
                                     << "<data>/Info/students/a.txt";
        QTest::newRow("doubled slash") << "//Info/students/a.txt"
                                       << "<data>/Info/students/a.txt";
        QTest::newRow("whole") << "<data>/Info/students/a.txt"
                               << "<data>/Info/students/a.txt";
        QTest::newRow("an upload folder") << "/files/txt/a.txt"
                                          << "<data>/files/txt/a.txt";
        // Being inside the data directory is not enough: Info/students and files/txt are accepted,
        // but Info itself is not.
        QTest::newRow("no upload folder") << "/Info/a.txt"
                                          << "";
        QTest::newRow("the settings") << "<data>/settings.ini"
                                      << "";
        QTest::newRow("the upload ledger") << "/phone_uploads.ledger"
                                           << "";
        QTest::newRow("data directory itself") << "<data>/"
                                               << "";
        // Dot parts are refused outright, even where the cleaned path would stay inside the data
        // directory.
        QTest::newRow("dot part") << "/Info/./a.txt"
                                  << "";
        QTest::newRow("dot-dot") << "/Info/../a.txt"
                                 << "";
        QTest::newRow("relative") << "a.txt"
                                  << "";
    }
    // Calls the static function directly, without a request, and this test creates no a.txt: the
    // path is judged without the file being there.
    void studentListPath()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        value.replace(QLatin1String("<data>"), data());
        expected.replace(QLatin1String("<data>"), data());
        QCOMPARE(MainWindow::studentListPath(data(), value), expected);
    }

    // The phone's login is passed on, and that is all it does.
    void userLoginIsRelayedOnly()
    {
        const QStringList roster{QStringLiteral("原来的学生")};
        setRoster(roster);
        const QList<QWidget *> windowsBefore = QApplication::topLevelWidgets();
        QSignalSpy login(mHub.get(), &MainWindow::user_login);
        QSignalSpy issue(mHub.get(), &MainWindow::start_issue_from_menu);
        QSignalSpy connected(mHub.get(), &MainWindow::connected);
        QVERIFY(
            !exchange(form("/user_login", "userName=" + pct(QStringLiteral("王老师")) + "&userPasswd=s3cret"))
                 .isEmpty());
        QVERIFY(login.wait(15000) || !login.isEmpty());
        // Counted before settle(), whose marker login comes through the same signal and would make
        // it two.
        QCOMPARE(login.size(), 1);
        QCOMPARE(login.at(0), (QVariantList{QStringLiteral("王老师"), QStringLiteral("s3cret")}));
        QVERIFY(settle());
        QCOMPARE(issue.size(), 0);
        QCOMPARE(connected.size(), 0);
        QCOMPARE(mHub->connectState(), 0);
        QCOMPARE(rosterNames(), roster);
        QCOMPARE(mBoxes->count(), 0);
        // Compares only the number of windows; the pointers taken earlier are never followed.
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore.size());
    }

    // The rows show the order of the float menu's checks: class first, then students, then login.
    // Without a class the box speaks of the class although students exist. The tray menu skips all
    // three and issues even with neither.
    void badgeEntries_data()
    {
        QTest::addColumn<bool>("trayMenu");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<bool>("students");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("login");
        QTest::addColumn<int>("issues");
        QTest::newRow("tray: always the panel's badges") << true << "" << false << "" << false << 1;
        QTest::newRow("float: no class")
            << false << "" << true << "当前未设置班级，请先设置班级" << false << 0;
        QTest::newRow("float: no students") << false << "12" << false << "当前班级下无学生" << false << 0;
        QTest::newRow("float: login first") << false << "12" << true << "" << true << 0;
    }
    void badgeEntries()
    {
        QFETCH(bool, trayMenu);
        QFETCH(QString, groupId);
        QFETCH(bool, students);
        QFETCH(QString, box);
        QFETCH(bool, login);
        QFETCH(int, issues);
        PcClass(*Settings::instance()).set(QStringLiteral("一班"), groupId, PcClass::AtThePc);
        setRoster(students ? QStringList{QStringLiteral("李雷")} : QStringList());
        QSignalSpy issue(mHub.get(), &MainWindow::start_issue_from_menu);

        TrayMenu *menu = trayMenu ? mHub->trayMenu() : mHub->floatMenu();
        // Index 4 is the badge entry in both menus, so both have to keep that order.
        menu->actions().at(4)->trigger();
        if (!box.isEmpty()) {
            QVERIFY(mBoxes->waitForBoxes(1));
            QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
            QCOMPARE(mBoxes->last().message, box);
            QVERIFY(mBoxes->last().autoTimeout);
        } else {
            QCOMPARE(mBoxes->count(), 0);
        }
        QCOMPARE(visibleTopLevels<LoginWindow>().size(), login ? 1 : 0);
        QCOMPARE(issue.size(), issues);
        // The class is kept in the settings, which outlive the hub, so it is emptied again for the
        // tests after this one.
        PcClass(*Settings::instance()).set(QString(), QString(), PcClass::AtThePc);
    }

    void trayIconClickOpensTheMenuBesideThePointer()
    {
        QCursor::setPos(300, 20);
        // A context activation must not open the menu through this slot; only a plain click does.
        mHub->onSysTrayActivated(QSystemTrayIcon::Context);
        QVERIFY(!mHub->trayMenu()->isVisible());
        mHub->onSysTrayActivated(QSystemTrayIcon::Trigger);
        QTRY_VERIFY(mHub->trayMenu()->isVisible());
        // The menu opens two pixels right of and below the pointer: for a pointer at (300, 20)
        // that is (302, 22).
        QCOMPARE(mHub->trayMenu()->pos(), QCursor::pos() + QPoint(2, 2));
        mHub->trayMenu()->hide();
    }

    // The tray's settings are the panel's window (asked for, not made here); a size changed there
    // moves the anchor.
    void screenSizeChangeMovesTheAnchor()
    {
        QSignalSpy asked(mHub.get(), &MainWindow::settings_asked);
        mHub->showSettingWindow();
        QCOMPARE(asked.size(), 1);
        QVERIFY(visibleTopLevels<TSettingWindow>().isEmpty());
        {
            // The inner block matters: QSettings writes its changes out when destroyed, so the
            // file is complete before the hub is told to read it.
            QSettings file(mEnv->dataFile(QStringLiteral("settings.ini")), QSettings::IniFormat);
            file.setValue(QStringLiteral("screen/width"), 1280);
            file.setValue(QStringLiteral("screen/height"), 720);
        }
        mHub->onScreenSizeChanged();
        FloatWindow *button = mHub->floatWindow();
        QCOMPARE(Settings::instance()->screenWidth(), 1280);
        // The usable height is the screen less a scaled 40. If that scales to 40 and the button is
        // 60 by 60, it stands at (1220, 310), since (720 - 40 - 60) / 2 = 310.
        QCOMPARE(button->pos(), QPoint(1280 - button->width(), (720 - scaledInt(40) - button->height()) / 2));
        QVERIFY(!button->isVisible());

        // Removes the size and has it read again, so that later tests find the default screen.
        QSettings(mEnv->dataFile(QStringLiteral("settings.ini")), QSettings::IniFormat)
            .remove(QStringLiteral("screen"));
        mHub->onScreenSizeChanged();
    }

    // What a phone's search is answered: the PC's class as it now is, whoever changed it (a
    // settings window, 清除班级, a phone's /install).
    QByteArray discoveryAnswer() { return ::discoveryAnswer(mDiscoveryPort); }
    // Changes the class in three ways and asks again after each. The answers are polled, because
    // the discovery server learns of a change a little later. A cleared class keeps its fields in
    // the answer, only empty.
    void discoveryTellsThePcsClass()
    {
        const QByteArray port = QByteArray::number(mHub->httpPort());
        FeatureServices::ofProgram().pcClass.set(QStringLiteral("四年级一班"), QStringLiteral("104"), PcClass::AtThePc);
        QTRY_COMPARE(discoveryAnswer(),
                     "VESMAL:name=" + QStringLiteral("四年级一班").toUtf8() + "&groupId=104&port=" + port);
        FeatureServices::ofProgram().pcClass.clear();
        QTRY_COMPARE(discoveryAnswer(), "VESMAL:name=&groupId=&port=" + port);
        QVERIFY(
            !exchange(get("/install?name=" + pct(QStringLiteral("三年级二班")) + "&groupId=77")).isEmpty());
        QTRY_COMPARE(discoveryAnswer(),
                     "VESMAL:name=" + QStringLiteral("三年级二班").toUtf8() + "&groupId=77&port=" + port);
        QCOMPARE(Settings::instance()->groupId(), QStringLiteral("77"));
    }

    void discoveryPortInUseIsReported()
    {
        QUdpSocket holder;
        // Bound without address sharing, so the hub's own bind to this port has to fail. The
        // socket must live until the end of the test.
        QVERIFY(holder.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress));
        // The hub from init() is dropped and its boxes forgotten, so that only the second hub's
        // report is counted.
        mHub.reset();
        mBoxes->clear();
        mHub = makeHub(holder.localPort());
        QVERIFY(mBoxes->waitForBoxes(1, 15000));
        QCOMPARE(mBoxes->last().title, QStringLiteral("错误"));
        QCOMPARE(mBoxes->last().message, QStringLiteral("设备发现功能启动失败"));
        QVERIFY(mBoxes->last().autoTimeout);
        // The command server serves without discovery.
        QVERIFY(settle());
        QCOMPARE(mBoxes->count(), 1);
    }

    // Destroying the hub while both servers run, with a phone connection open and requests in
    // flight, stops both threads: the servers are gone and the port is closed.
    void destroyedWithBothThreadsRunning()
    {
        // The first round takes the hub from init(); the later ones build their own, which shows
        // that the program can start again after each end.
        for (int round = 0; round < 3; ++round) {
            if (!mHub)
                mHub = makeHub();
            const quint16 port = quint16(mHub->httpPort());
            // Turns null when the server object is destroyed, which is how the test sees that it
            // is gone.
            const QPointer<MsgServer> server = mHub->msgServer();
            QVERIFY(server);
            RawHttpClient idle;
            QVERIFY(idle.connectTo(port));
            // The request is cut off in the middle of its first line, so the server is still
            // waiting for the rest when the hub is destroyed.
            idle.send("GET /heartbeat?type=act");
            for (int i = 0; i < 5; ++i)
                QVERIFY(!exchange(get("/heartbeat?type=active")).isEmpty());
            mHub.reset();
            QVERIFY(!server);
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(!probe.waitForConnected(2000));
            // Runs events left over from the dead hub now, so that one still reaching for it would
            // show up in this round.
            QCoreApplication::processEvents();
        }
    }

    // Last of all: once the application was told to exit, no later event loop runs in this process.
    void exitEntryEndsTheEventLoop()
    {
        QEventLoop loop;
        // The hub is the timer's context, so the call is dropped if the hub goes first. It fires
        // only once loop.exec() runs, and index 5 must stay the exit entry.
        QTimer::singleShot(0, mHub.get(), [this] { mHub->trayMenu()->actions().at(5)->trigger(); });
        QTimer guard;
        guard.setSingleShot(true);
        bool timedOut = false;
        // Telling the application to exit also ends this local loop. The guard ends it after ten
        // seconds if that never happens, and the flag tells the two endings apart.
        connect(&guard, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.exit(1);
        });
        guard.start(10000);
        loop.exec();
        QVERIFY(!timedOut);
    }
};

QTEST_MAIN(TestHub)
#include "tst_hub.moc"
