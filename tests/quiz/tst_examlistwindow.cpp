/*
 * Opens the real paper list window, works its filters and cells as a teacher would, and compares
 * what left for the platform and what appeared on screen. Each test runs between init(), which
 * resets answers, recorded requests, remembered choices, boxes and log, and cleanup(), which ends
 * a running test and waits until the windows are destroyed. In between, openList() returns once no
 * request is pending, so the checks after it read a settled window. The filter lists outlive a
 * window once they have arrived, so basicInfoOnFirstOpeningOnly() has to stay the first test: it
 * needs a program that has not loaded them yet. The station and the running exam are shared by the
 * tests as well.
 */
#include "classtestrig.h"
#include "courseware/localpageprocess.h"
#include "fakestation.h"
#include "foundation/progressdialog.h"
#include "foundation/services.h"
#include "logcapture.h"
#include "messageboxwatcher.h"
#include "quiz/examitemmodel.h"
#include "quiz/examlistwindow.h"
#include "quiz/exampreviewer.h"
#include "quiz/examprocessor.h"
#include "quiz/examquestionlistbase.h"
#include "quiz/quizfeatures.h"
#include "quiz/texamfloatwindow.h"
#include "quiz/texamstartwindow.h"
#include "quiz/tikupageaddress.h"
#include "shell/featureregistry.h"
#include "shell/pcclass.h"
#include "shell/tmainwindow.h"
#include "station/r2208comunicator.h"
#include "station/socketwrapper.h"
#include "station/transportfactory.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// These paths serve twice: as keys for the answers and faults given to the fake platform, and to
// look up what was requested. A path that differs from the one the window uses would leave a fault
// without effect and sent() without results.
const QString kBasicInfo = QStringLiteral("/tiku/basicinfo.htm");
const QString kTextbooks = QStringLiteral("/tiku/textbooks.htm");
const QString kExamList = QStringLiteral("/tiku/exam/list.htm");
const QString kDetail = QStringLiteral("/tiku/exam/detail.htm");
const QString kHistory = QStringLiteral("/tiku/exam/his/detail.htm");

// The vocabulary names its entries under different keys ("subject", "level", "name"), so the key
// is a parameter. The order of the pairs is the order the combo boxes are later expected to show.
QJsonArray options(const QString &nameKey, const QList<QPair<int, QString>> &items)
{
    QJsonArray out;
    for (const auto &item : items)
        out.append(QJsonObject{{QStringLiteral("id"), item.first}, {nameKey, item.second}});
    return out;
}

// The sample school's vocabulary with grades among the levels, as some schools' platforms list
// them: the teacher's own textbook is primary-school maths.
QByteArray basicInfoWithGrades()
{
    // Ids and places differ on purpose here: there is no level 4, so 五年级 is the fourth level but
    // has id 5. The teacher's textbook names 数学 and 小学, which gives subjectId 2 and levelId 1 in
    // the requests when nothing else decides the opening choice. Changing these values changes the
    // expectations of most filter tests below.
    const QJsonObject datas{
        {QStringLiteral("subjects"),
         options(QStringLiteral("subject"),
                 {{1, QStringLiteral("语文")}, {2, QStringLiteral("数学")}, {3, QStringLiteral("英语")}})},
        {QStringLiteral("levels"), options(QStringLiteral("level"), {{1, QStringLiteral("小学")},
                                                                     {2, QStringLiteral("初中")},
                                                                     {3, QStringLiteral("三年级")},
                                                                     {5, QStringLiteral("五年级")}})},
        {QStringLiteral("tags"), options(QStringLiteral("name"), {{11, QStringLiteral("单元测试")},
                                                                  {12, QStringLiteral("期中")},
                                                                  {13, QStringLiteral("期末")}})},
        {QStringLiteral("userTextbookInfo"),
         QJsonObject{{QStringLiteral("userTextbookGradeId"), 3},
                     {QStringLiteral("userTextbookSubjectId"), 2},
                     {QStringLiteral("userTextbookId"), 21},
                     {QStringLiteral("userTextbookSubject"), QStringLiteral("数学")},
                     {QStringLiteral("userTextbookLevel"), QStringLiteral("小学")},
                     {QStringLiteral("userTextbookName"), QStringLiteral("三年级上册（人教版）")}}}};
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                     {QStringLiteral("msg"), QString()},
                                     {QStringLiteral("datas"), datas}})
        .toJson();
}

QStringList items(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Finds windows by type among all top-level widgets, hidden ones included. An empty result
// therefore means that the windows are destroyed and not merely closed, which is what the waits in
// cleanup() and the preview tests rely on.
template <class W> QList<W *> topLevels()
{
    QList<W *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *typed = qobject_cast<W *>(w))
            out << typed;
    }
    return out;
}

} // namespace

// The question-bank paper list against the fake platform and the fake station: the filters and
// the query they send, the error boxes, starting a test, the preview and composition windows.
// Pages are not shown here (no web engine under the offscreen platform): the previews open
// without it and are checked for their title and address.
class TestExamListWindow : public QObject, public ClassTestRig
{
    Q_OBJECT

private:
    // Holds what was sent since init() cleared the record, so the counts in a test include the
    // requests of every window that test opened.
    QList<FakePlatform::Request> sent(const QString &path)
    {
        return platform().requests(FakePlatform::Platform, path);
    }

    // Opens the list and waits until every request it sent has been answered.
    QPointer<ExamListWindow> openList()
    {
        // The window destroys itself after closing, so callers hold a QPointer: it turns null at
        // that moment, and tests wait for that with QTRY_VERIFY(!window).
        QPointer<ExamListWindow> window = new ExamListWindow(FeatureServices::ofProgram());
        window->show();
        // The QTRY macros leave the enclosing function with a plain return when they fail, which
        // does not compile in a function that returns a value. The lambda takes that return; after
        // a timeout the test is marked as failed, but the window is still handed back.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(window->pendingRequests(), 0, 15000); }();
        return window;
    }

    // Looks up a widget by its object name and gives null if there is none of that name and type.
    // Callers use the result unchecked, so renaming a widget in the window crashes the test
    // instead of failing a comparison.
    template <class W = QComboBox> W *child(ExamListWindow *window, const char *name)
    {
        return window->findChild<W *>(QLatin1String(name));
    }

    QTableView *table(ExamListWindow *window) { return window->findChild<QTableView *>(); }

    // Clicks the cell of the paper with the id in the column.
    bool clickPaper(ExamListWindow *window, int examId, int column)
    {
        // The row is found by the paper's id and not by its position, because the rows depend on
        // the filters and on the served catalogue. visualRect() answers in viewport coordinates,
        // hence the click goes to the viewport and not to the view itself. False means the paper
        // is not listed; callers wrap the call in QVERIFY.
        QTableView *view = table(window);
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            const QModelIndex index = view->model()->index(row, column);
            if (index.data(ExamItemModel::kIdRole).toInt() == examId) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
                return true;
            }
        }
        return false;
    }

    // Every paper of the catalogue in the list, whatever the filters: the sample papers of other
    // sources too.
    void serveWholeCatalogue()
    {
        // The fixture holds {base} where the address of the running platform belongs, and that is
        // known only at run time. The fixed body replaces the filtered answer for the list path,
        // so it has to be set before the window asks for its list.
        QByteArray body = FakePlatform::fixture(QStringLiteral("tiku_exams.json"));
        body.replace("{base}", platform().baseUrl().toUtf8());
        platform().setBody(FakePlatform::Platform, kExamList, body);
    }

    // State 2 is the connected one and 0 the disconnected one, as the waits show. Nothing happens
    // if the station is already in the wanted state. The station is a single shared object and
    // cleanup() leaves its state alone, so a test that depends on it has to call this itself,
    // whatever ran before.
    void connectStation(bool connected)
    {
        R2208Comunicator *station = R2208Comunicator::instance();
        if (connected && station->connectState() != 2) {
            station->connectDevice(QString());
            QTRY_COMPARE_WITH_TIMEOUT(station->connectState(), 2, 10000);
        } else if (!connected && station->connectState() != 0) {
            station->disconnectDevice();
            QTRY_COMPARE_WITH_TIMEOUT(station->connectState(), 0, 10000);
        }
    }

    // The running test belongs to no list window, since the list goes once a test has started. It
    // is reached through the static runningExam() and ended with onExit(), and the wait makes sure
    // that the next start finds none left.
    void endRunningExam()
    {
        if (ExamProcessor *running = ExamListWindow::runningExam())
            running->onExit();
        QTRY_VERIFY_WITH_TIMEOUT(!ExamListWindow::runningExam(), 10000);
    }

private Q_SLOTS:
    // Q_INIT_RESOURCE registers the resources by hand, which is needed when they are linked in
    // from a static library. A failed check inside setUpRig() returns from that function alone, so
    // the failure has to be asked for here; going on would use a rig that is only partly set up.
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        setUpRig();
        if (QTest::currentTestFailed())
            return;
        // The provider is a function and not a fixed id, so Settings asks for the logged-in user
        // at the time it needs one.
        Settings::setLoginUserIdProvider([] { return PlatMgr::instance()->login_user_id(); });
        // The paper page would open in the courseware viewer: only noted here.
        TestPaperViewer &viewer = providePaperViewer();
        viewer.makesShows = true;
        // No page viewer here: previews say that they cannot show the page.
        LocalPageProcess::setProgram(mCloud->env().appDir() + QStringLiteral("/no-viewer/LocalPageViewer"));
    }

    void cleanupTestCase()
    {
        // The program-wide hooks are taken out first, while the station and the cloud still exist;
        // then the station goes, and the cloud last.
        clearViewerHooks();
        Settings::setLoginUserIdProvider(nullptr);
        mStation.reset();
        mCloud.reset();
    }

    void init()
    {
        // The vocabulary is set after clearFaults(), so that the clearing cannot remove it, and
        // before each test, so that a test run on its own gets the same lists as in a full run.
        platform().clearFaults();
        platform().setBody(FakePlatform::Platform, kBasicInfo, basicInfoWithGrades());
        platform().clearRequests();
        // With nothing remembered and a class name that yields no grade, the opening choice falls
        // through to the teacher's textbook: 数学 and 小学. Tests that expect other defaults set their
        // own values before opening the window. The class id 101 comes back as groupId when a test
        // is started.
        Settings::instance()->setLevelAndSubject(QString(), QString());
        PcClass(*Settings::instance())
            .set(QStringLiteral("三年级一班"), QStringLiteral("101"), PcClass::AtThePc);
        // Boxes and log are cleared last, so that a test's counts start from zero after all the
        // setting up.
        mBoxes->clear();
        mLog->clear();
    }

    // Qt Test calls this after a failed test too, so a window or a running exam left behind by an
    // early return does not reach the next test. The exam is ended before the windows are closed.
    // Closing does not destroy a window at once, hence the wait at the end.
    void cleanup()
    {
        endRunningExam();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<ExamListWindow *>(w) || qobject_cast<ExamPreviewer *>(w))
                w->close();
        }
        QTRY_VERIFY(topLevels<ExamListWindow>().isEmpty() && topLevels<ExamPreviewer>().isEmpty());
    }

    // The filter lists are asked for until the platform has given them once; a failure says so.
    void basicInfoOnFirstOpeningOnly()
    {
        // The failure has to come before any successful load: once the lists are in, a new window
        // no longer asks for them and this answer would not be seen.
        platform().setCode(FakePlatform::Platform, kBasicInfo, 1003, QStringLiteral("服务器忙"));
        QPointer<ExamListWindow> failed = openList();
        QCOMPARE(mBoxes->count(), 1);
        QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
        QCOMPARE(mBoxes->last().message, QStringLiteral("获取信息失败，服务器忙"));
        // After a failure the box is quite empty; even the entry 全部 comes only with the lists.
        QCOMPARE(child(failed, "combox_subject")->count(), 0);
        failed->close();

        platform().clearFaults();
        platform().setBody(FakePlatform::Platform, kBasicInfo, basicInfoWithGrades());
        // Two requests are expected in both rounds: the failed opening sent the first, round one
        // sends the second, and round two finds the lists kept and adds none.
        for (int opening = 0; opening < 2; ++opening) {
            QPointer<ExamListWindow> window = openList();
            QCOMPARE(sent(kBasicInfo).size(), 2);
            // 全部 stands before the platform's entries, so entry n of a list sits at place n + 1,
            // counted from zero. The source box further down has no such entry, because a query
            // always names a source.
            QCOMPARE(items(child(window, "combox_subject")), (QStringList{"全部", "语文", "数学", "英语"}));
            QCOMPARE(items(child(window, "combox_level")),
                     (QStringList{"全部", "小学", "初中", "三年级", "五年级"}));
            QCOMPARE(items(child(window, "combox_tag")), (QStringList{"全部", "单元测试", "期中", "期末"}));
            QCOMPARE(child(window, "combox_tag")->currentText(), QStringLiteral("全部"));
            QCOMPARE(items(child(window, "combox_type")), (QStringList{"我的题库", "学校题库", "系统题库"}));
            QVERIFY(!window->findChild<ProgressDialog *>()->isVisible());
            window->close();
        }
        QCOMPARE(mBoxes->count(), 1);
    }

    // The grade level shown first: the teacher's remembered one, else the grade of the PC's class
    // name, else the level of the teacher's textbook.
    void defaultLevel_data()
    {
        // The rows go down the ladder one rung at a time. A name counts only if it is among the
        // listed levels: 九年级 is remembered but not listed, so 三(2)班 decides and gives 三年级. 四(1)班
        // gives a grade that is not listed either, which leaves the textbook's 小学.
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("level");
        QTest::newRow("remembered") << "五年级"
                                    << "三(2)班"
                                    << "五年级";
        QTest::newRow("remembered not listed: class grade") << "九年级"
                                                            << "三(2)班"
                                                            << "三年级";
        QTest::newRow("nothing remembered: class grade") << ""
                                                         << "三(12)班"
                                                         << "三年级";
        QTest::newRow("grade not listed: textbook level") << "九年级"
                                                          << "四(1)班"
                                                          << "小学";
        // The grade is read only from names such as 三(2)班. 三年级一班 gives none, although 三年级 is a
        // listed level, and this is also why init() uses it as the neutral class name.
        QTest::newRow("class name without grade: textbook level") << ""
                                                                  << "三年级一班"
                                                                  << "小学";
        QTest::newRow("grade beyond six: textbook level") << ""
                                                          << "七(1)班"
                                                          << "小学";
    }

    void defaultLevel()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, className);
        QFETCH(QString, level);
        // Both settings have to be in place before the window opens, since it picks its defaults
        // while opening. The subject is the same in each row, so only the level varies.
        Settings::instance()->setLevelAndSubject(remembered, QStringLiteral("数学"));
        PcClass(*Settings::instance()).set(className, QStringLiteral("101"), PcClass::AtThePc);
        QPointer<ExamListWindow> window = openList();
        QCOMPARE(child(window, "combox_level")->currentText(), level);
        QCOMPARE(child(window, "combox_subject")->currentText(), QStringLiteral("数学"));
    }

    // The query the filters make: always page 1 of 100 papers of a source 1 to 3; textbook and
    // unit only with a subject and a level; the teacher's choice remembered with both.
    void filtersAndQuery()
    {
        QPointer<ExamListWindow> window = openList();
        QComboBox *subject = child(window, "combox_subject");
        QComboBox *level = child(window, "combox_level");
        QComboBox *textbook = child(window, "combox_textbook");
        QComboBox *unit = child(window, "combox_unit");
        QCOMPARE(subject->currentText(), QStringLiteral("数学"));
        QCOMPARE(level->currentText(), QStringLiteral("小学"));

        // Opening asks for the textbooks once, and the first one queries once.
        QCOMPARE(sent(kTextbooks).size(), 1);
        // The places chosen are turned into ids: 数学 and 小学 go out as 2 and 1. The whole map is
        // compared, so an extra parameter would fail as well as a wrong one.
        QCOMPARE(sent(kTextbooks).first().query,
                 (QMap<QString, QString>{{"subjectId", "2"}, {"levelId", "1"}}));
        QCOMPARE(items(textbook), (QStringList{"三年级上册（人教版）", "三年级下册（人教版）"}));
        QCOMPARE(items(unit), (QStringList{"全部", "第一单元 时、分、秒", "第六单元 多位数乘一位数"}));
        QCOMPARE(sent(kExamList).size(), 1);
        // Unit and tag stand at 全部 and are left out of the request altogether, not sent as an
        // empty or negative id. 21 is the id of the first textbook.
        QCOMPARE(sent(kExamList).first().query, (QMap<QString, QString>{{"page", "1"},
                                                                        {"pageSize", "100"},
                                                                        {"type", "1"},
                                                                        {"subjectId", "2"},
                                                                        {"levelId", "1"},
                                                                        {"textbookId", "21"}}));
        // init() emptied both settings, so these values were written by the window during its
        // opening, with a subject and a level both chosen.
        QCOMPARE(Settings::instance()->level(), QStringLiteral("小学"));
        QCOMPARE(Settings::instance()->subject(), QStringLiteral("数学"));
        QCOMPARE(table(window)->model()->rowCount(), 1);

        // Another textbook only refills the units; the first one queries again.
        textbook->setCurrentIndex(1);
        // The second textbook has no units, so just 全部 remains. This is checked without a wait:
        // the units come from the textbooks already received.
        QCOMPARE(items(unit), QStringList{"全部"});
        textbook->setCurrentIndex(0);
        QTRY_COMPARE(window->pendingRequests(), 0);
        // One query from the opening and one from going back to the first textbook make two. A
        // query sent for the second textbook would have made three.
        QCOMPARE(sent(kExamList).size(), 2);

        // Unit, tag and each source.
        unit->setCurrentIndex(2);
        child(window, "combox_tag")->setCurrentIndex(2);
        // The source box has no 全部, so place 0 to 2 becomes type 1 to 3. The loop leaves the box
        // at place 2, which is why the query further down carries type 3.
        for (int source = 0; source < 3; ++source) {
            child(window, "combox_type")->setCurrentIndex(source);
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnQuery")), Qt::LeftButton);
            QTRY_COMPARE(window->pendingRequests(), 0);
            QCOMPARE(platform().last(FakePlatform::Platform, kExamList).query,
                     (QMap<QString, QString>{{"page", "1"},
                                             {"pageSize", "100"},
                                             {"type", QString::number(source + 1)},
                                             {"subjectId", "2"},
                                             {"levelId", "1"},
                                             {"textbookId", "21"},
                                             {"unitId", "212"},
                                             {"tagId", "12"}}));
        }

        // "全部" as subject: no textbooks, so neither textbook nor unit goes out, and nothing is
        // remembered.
        Settings::instance()->setLevelAndSubject(QStringLiteral("初中"), QStringLiteral("英语"));
        const int textbookRequests = sent(kTextbooks).size();
        subject->setCurrentIndex(0);
        QCOMPARE(textbook->count(), 0);
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnQuery")), Qt::LeftButton);
        QTRY_COMPARE(window->pendingRequests(), 0);
        QCOMPARE(sent(kTextbooks).size(), textbookRequests);
        // Level and tag are still chosen and go out as before; only the filters that hang on the
        // subject are missing.
        QCOMPARE(platform().last(FakePlatform::Platform, kExamList).query,
                 (QMap<QString, QString>{
                     {"page", "1"}, {"pageSize", "100"}, {"type", "3"}, {"levelId", "1"}, {"tagId", "12"}}));
        QCOMPARE(Settings::instance()->level(), QStringLiteral("初中"));
        QCOMPARE(Settings::instance()->subject(), QStringLiteral("英语"));

        // "全部" as level with a subject chosen: the same.
        level->setCurrentIndex(0);
        subject->setCurrentIndex(2);
        QTRY_COMPARE(window->pendingRequests(), 0);
        QCOMPARE(sent(kTextbooks).size(), textbookRequests);
        QCOMPARE(textbook->count(), 0);
        QCOMPARE(mBoxes->count(), 0);
    }

    // Every failure shows its box; every reply, good or bad, lowers the count of waiting requests.
    void errorBoxes_data()
    {
        // The fault column is a path that answers with an error code, the marker "empty detail"
        // for a good answer without questions, or empty for no fault at all. An examId of 0 means
        // that nothing is clicked. Paper 8003 needs no fault: the catalogue lists it, but the
        // platform has no detail for it.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("examId");
        QTest::addColumn<QString>("text");
        QTest::newRow("textbooks") << kTextbooks << 0 << "获取教材失败，服务器忙";
        QTest::newRow("paper list") << kExamList << 0 << "查询试卷列表失败，服务器忙";
        QTest::newRow("paper detail") << kDetail << 8001 << "获取试卷数据失败，服务器忙";
        QTest::newRow("no such paper") << QString() << 8003 << "获取试卷数据失败，试卷不存在";
        QTest::newRow("paper without questions")
            << QStringLiteral("empty detail") << 8001 << "启动测验失败，该试卷中无题目";
    }

    void errorBoxes()
    {
        QFETCH(QString, fault);
        QFETCH(int, examId);
        QFETCH(QString, text);
        // The station has to be connected before the click, or the start would end with the
        // station's warning and no paper would be asked for.
        connectStation(true);
        if (fault == QLatin1String("empty detail"))
            platform().setBody(FakePlatform::Platform, kDetail,
                               R"({"code":0,"msg":"","datas":{"id":8001,"questionDetail":[]}})");
        else if (!fault.isEmpty())
            platform().setCode(FakePlatform::Platform, fault, 1003, QStringLiteral("服务器忙"));
        // Paper 0: the opening's own requests fail.
        if (examId != 0)
            serveWholeCatalogue();
        QPointer<ExamListWindow> window = openList();
        if (examId != 0) {
            QVERIFY(clickPaper(window, examId, ExamItemModel::kStartColumn));
            QTRY_COMPARE_WITH_TIMEOUT(window->pendingRequests(), 0, 15000);
            // The class's earlier answering is asked for only after the paper itself has arrived
            // with questions, so in each of these rows that request must be missing.
            QCOMPARE(sent(kHistory).size(), 0);
        }
        QTRY_COMPARE(mBoxes->count(), 1);
        QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
        QCOMPARE(mBoxes->last().message, text);
        QCOMPARE(mBoxes->last().icon, QMessageBox::Warning);
        // After a failure the list stays open, so the teacher can choose another paper; it goes
        // only when a test or a page window takes over.
        QVERIFY(window);
        QVERIFY(!window->findChild<ProgressDialog *>()->isVisible());
        QVERIFY(!ExamListWindow::runningExam());
    }

    // Without a connected station a test cannot start: the warning, and nothing asked.
    void startWithoutStation()
    {
        // Tests before this one may have left the station connected, so it is disconnected
        // explicitly. Paper 8001 is in the list that the default filters give, so the whole
        // catalogue is not needed.
        connectStation(false);
        QPointer<ExamListWindow> window = openList();
        QVERIFY(clickPaper(window, 8001, ExamItemModel::kStartColumn));
        QTRY_COMPARE(mBoxes->count(), 1);
        QCOMPARE(mBoxes->last().title, QStringLiteral("警告"));
        QCOMPARE(mBoxes->last().message, QStringLiteral("当前未连接数据基站，无法进行课堂测验"));
        QCOMPARE(sent(kDetail).size() + sent(kHistory).size(), 0);
        QCOMPARE(window->pendingRequests(), 0);
        QVERIFY(window->isVisible());
    }

    // Starting: the paper's questions, then the class's earlier answering, then the test runs
    // and the list goes. A failed record request starts afresh; a second start ends the first test.
    void startExam()
    {
        connectStation(true);
        // The answer is queued before the click because the question about going on with the
        // earlier answering comes up while the test is being started, when the test code is
        // waiting and cannot reply.
        mBoxes->answerNext(QMessageBox::No);
        QPointer<ExamListWindow> window = openList();
        QVERIFY(clickPaper(window, 8001, ExamItemModel::kStartColumn));
        QTRY_VERIFY_WITH_TIMEOUT(!window, 15000);
        QCOMPARE(sent(kDetail).size(), 1);
        QCOMPARE(sent(kDetail).first().query.value("examId"), QStringLiteral("8001"));
        QCOMPARE(sent(kHistory).size(), 1);
        QCOMPARE(sent(kHistory).first().query,
                 (QMap<QString, QString>{{"examId", "8001"}, {"groupId", "101"}}));
        // A QPointer is kept so that the second half can see the first test being destroyed and
        // not just replaced.
        QPointer<ExamProcessor> first = ExamListWindow::runningExam();
        QVERIFY(first);
        QCOMPARE(first->exam().id, 8001);
        QCOMPARE(first->exam().questions.size(), 3);
        QVERIFY(mLog->contains(QStringLiteral("startExam: 8001")));
        // The earlier answering 6001 was handed over: the processor asked whether to go on with it.
        QVERIFY(mLog->contains(QStringLiteral("examRecordId: 6001")));

        // The record request fails: the next paper starts all the same, and the first test ends.
        platform().setStatus(FakePlatform::Platform, kHistory, 500);
        // The default filters list a single paper, 8001, so 8002 can be clicked only with the
        // whole catalogue served. The log is cleared next, so that a record id found later belongs
        // to the second start.
        serveWholeCatalogue();
        mLog->clear();
        window = openList();
        QVERIFY(clickPaper(window, 8002, ExamItemModel::kStartColumn));
        QTRY_VERIFY_WITH_TIMEOUT(!window, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!first, 10000);
        QPointer<ExamProcessor> second = ExamListWindow::runningExam();
        QVERIFY(second);
        QCOMPARE(second->exam().id, 8002);
        // Record id -1 stands for no earlier answering. Compare 6001 above: the failed request is
        // treated like a class that has not answered this paper yet, and it shows no box.
        QVERIFY(mLog->contains(QStringLiteral("examRecordId: -1")));
        QCOMPARE(mBoxes->count(), 0);
    }

    // "预览" opens the paper's page with all its questions, "组卷" the platform's composition page;
    // each in a maximised window of its own, and the list closes.
    void previewAndComposition()
    {
        const QString base = platform().baseUrl();
        QPointer<ExamListWindow> window = openList();
        QVERIFY(clickPaper(window, 8001, ExamItemModel::kPreviewColumn));
        QTRY_VERIFY(!window);
        QList<ExamPreviewer *> previews = topLevels<ExamPreviewer>();
        QCOMPARE(previews.size(), 1);
        QCOMPARE(previews.first()->windowTitle(), QStringLiteral("时、分、秒 单元测试"));
        // The paper's address already has a query, so the extra parameter is joined with an
        // ampersand.
        QCOMPARE(previews.first()->url(), base + QStringLiteral("/tiku/exam/page.htm?examId=8001&showAll=1"));
        QVERIFY(previews.first()->windowState() & Qt::WindowMaximized);
        QVERIFY(mLog->contains(QStringLiteral("startPreview: 8001 ") + base +
                               QStringLiteral("/tiku/exam/page.htm?examId=8001")));
        // The first preview has to be gone before the second half, which again expects exactly one
        // window of this type.
        previews.first()->close();
        QTRY_VERIFY(topLevels<ExamPreviewer>().isEmpty());

        window = openList();
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnNew")), Qt::LeftButton);
        QTRY_VERIFY(!window);
        previews = topLevels<ExamPreviewer>();
        QCOMPARE(previews.size(), 1);
        QCOMPARE(previews.first()->windowTitle(), QStringLiteral("自动组卷"));
        QCOMPARE(previews.first()->url(),
                 QStringLiteral("http://127.0.0.1:%1/edu/quindo/query/school/tiku/exam/autogenerateexam.htm")
                     .arg(platform().port()));
        QVERIFY(previews.first()->windowState() & Qt::WindowMaximized);
        // Without the page viewer the window says so.
        QTRY_VERIFY(previews.first()->findChild<QLabel *>(QStringLiteral("engine_missing")));
        QVERIFY(previews.first()->isVisible());
    }

    // A paper whose page is no web address is not previewed.
    void previewRefusesOtherAddresses()
    {
        // The paper is taken whole from the fixture and only its page address is changed, so the
        // refusal can come from nothing else. The first paper there is 8001, the one clicked
        // below.
        QJsonObject paper = FakePlatform::fixtureObject(QStringLiteral("tiku_exams.json"))
                                .value(QLatin1String("datas"))
                                .toArray()
                                .first()
                                .toObject();
        paper.insert(QStringLiteral("tikuExamUrl"), QStringLiteral("file:///etc/passwd"));
        platform().setBody(FakePlatform::Platform, kExamList,
                           QJsonDocument(QJsonObject{{"code", 0}, {"datas", QJsonArray{paper}}}).toJson());
        QPointer<ExamListWindow> window = openList();
        QVERIFY(clickPaper(window, 8001, ExamItemModel::kPreviewColumn));
        QTRY_COMPARE(mBoxes->count(), 1);
        QCOMPARE(mBoxes->last().message, QStringLiteral("预览试卷失败，试卷地址无效"));
        // The refused preview opens no window and keeps the list, whereas a successful one closes
        // it.
        QVERIFY(topLevels<ExamPreviewer>().isEmpty());
        QVERIFY(window);
    }

    void addresses_data()
    {
        // The flag chooses the function: false adds the parameter that shows all questions to a
        // paper's address, true derives the composition page from the platform's base address.
        // Both work on text alone, without a window or a request.
        QTest::addColumn<bool>("composition");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("paper with query") << false << "http://p.edu/tiku/page.htm?examId=1"
                                          << "http://p.edu/tiku/page.htm?examId=1&showAll=1";
        QTest::newRow("paper without query") << false << "http://p.edu/tiku/8001"
                                             << "http://p.edu/tiku/8001?showAll=1";
        // A fragment ends an address, so the parameter has to go in before the # or it would
        // become part of the fragment.
        QTest::newRow("paper with fragment") << false << "http://p.edu/tiku/8001#top"
                                             << "http://p.edu/tiku/8001?showAll=1#top";
        // The rest of the address must stay as written, character for character. %E4 alone is not
        // valid UTF-8 and could be changed by decoding and encoding it again, and the empty value
        // of y has to survive too.
        QTest::newRow("paper, text kept") << false << "https://p.edu/a%20b?x=%E4&y="
                                          << "https://p.edu/a%20b?x=%E4&y=&showAll=1";
        QTest::newRow("default base")
            << true << "http://localhost:8086/edu/quindo/client"
            << "http://localhost:8086/edu/quindo/query/school/tiku/exam/autogenerateexam.htm";
        // Only the client at the end of the path is replaced; the same word at the start of the
        // host must be left alone.
        QTest::newRow("host beginning with client")
            << true << "https://client.school.cn/edu/quindo/client"
            << "https://client.school.cn/edu/quindo/query/school/tiku/exam/"
               "autogenerateexam.htm";
        // Here client occurs in the host but there is no path to replace, so the address comes
        // back unchanged.
        QTest::newRow("host and port only") << true << "http://clienthost:80"
                                            << "http://clienthost:80";
    }

    void addresses()
    {
        QFETCH(bool, composition);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QCOMPARE(composition ? TikuPageAddress::compositionUrl(from) : TikuPageAddress::previewUrl(from), to);
    }

    // The expand buttons hide and show the second row of filters.
    void expandButtons()
    {
        QPointer<ExamListWindow> window = openList();
        QWidget *line2 = window->findChild<QWidget *>(QStringLiteral("line2"));
        auto *expand = window->findChild<QPushButton *>(QStringLiteral("btnExpand"));
        auto *arrow = window->findChild<QPushButton *>(QStringLiteral("btnExpand2"));
        QVERIFY(line2->isVisible());
        QCOMPARE(expand->text(), QStringLiteral("收起"));
        QCOMPARE(arrow->property("picture").toString(), QStringLiteral(":/images/green_arrow_up.png"));
        // The table's top edge is measured in window coordinates. Hiding the row moves the table
        // up only when the layout is done again in the event loop, so the comparison after the
        // click has to wait.
        const int tableTop = table(window)->mapTo(window, QPoint()).y();
        QTest::mouseClick(expand, Qt::LeftButton);
        QVERIFY(!line2->isVisible());
        QCOMPARE(expand->text(), QStringLiteral("展开"));
        QCOMPARE(arrow->property("picture").toString(), QStringLiteral(":/images/green_arrow_down.png"));
        QTRY_VERIFY(table(window)->mapTo(window, QPoint()).y() < tableTop);
        // The second button opens what the first one closed: both work on one state, and text and
        // arrow follow whichever was clicked.
        QTest::mouseClick(arrow, Qt::LeftButton);
        QVERIFY(line2->isVisible());
        QCOMPARE(expand->text(), QStringLiteral("收起"));
        QCOMPARE(arrow->property("picture").toString(), QStringLiteral(":/images/green_arrow_up.png"));
    }

    // The panel's question-bank class test opens the list, which closes with the panel's other
    // feature windows.
    void panelOpensList()
    {
        // The feature has to be installed before the registry can find it. open() is called here
        // as the panel would call it, with the panel's own context, which ties the new list to
        // this panel's signal.
        QuizFeatures::install(*FeatureRegistry::instance());
        TMainWindow panel(FeatureServices::ofProgram());
        QVERIFY(FeatureRegistry::instance()->find(FeatureId::kClassTest));
        FeatureRegistry::instance()->find(FeatureId::kClassTest)->open(panel.featureContext());
        // The window is created inside the feature, so it is picked up from the top-level widgets.
        // Exactly one is expected, which holds because cleanup() left none from earlier tests.
        QList<ExamListWindow *> lists = topLevels<ExamListWindow>();
        QCOMPARE(lists.size(), 1);
        QPointer<ExamListWindow> window = lists.first();
        QVERIFY(window->isVisible());
        // The requests of the opening are waited for first, so that the closing is tried on a
        // settled window.
        QTRY_COMPARE_WITH_TIMEOUT(window->pendingRequests(), 0, 15000);
        Q_EMIT panel.close_old_win();
        QTRY_VERIFY(!window);
    }
};

// The macro creates the QApplication that widgets need and runs the slots in the order they are
// declared, on which the first test depends. The include after it is needed because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestExamListWindow)
#include "tst_examlistwindow.moc"
