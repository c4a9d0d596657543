// The class choice against the fake platform: the rows it offers and checks, the team rows, the
// confirm that writes the current class and asks for its data, the close once every counted
// answer is in, and the answers that must change nothing.
#include "shell/pcclass.h"
#include "logintest.h"

#include "cloud/badgeapi.h"
#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"

#include "foundation/classcontext.h"
#include "foundation/progressbar.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "foundation/touchscrollarea.h"
#include "sampleschool.h"
#include "shell/classdataload.h"
#include "shell/classitem.h"
#include "shell/tclassselectwindow.h"
#include "testwaits.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

// The rows as "name:stage", and the checked one.
QStringList offeredRows(const TClassSelectWindow *window)
{
    QStringList out;
    const QList<ClassGroup> classes = window->classes();
    for (const ClassGroup &c : classes)
        out.append(QStringLiteral("%1:%2").arg(c.showName).arg(c.eduCatalog));
    return out;
}

QList<int> checkedRows(const QList<ClassItem *> &items)
{
    QList<int> out;
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i)->isChecked())
            out.append(i);
    }
    return out;
}

// The three team rows, in their order.
QList<ClassItem *> teamRows(const TClassSelectWindow *window)
{
    QList<ClassItem *> out;
    for (ClassItem *item : window->findChildren<ClassItem *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (item->isRadioStyle())
            out.append(item);
    }
    return out;
}

// A tap on a row's text, as a finger gives it.
void tap(ClassItem *item)
{
    QTest::mouseClick(item->findChild<QLabel *>(QStringLiteral("text")), Qt::LeftButton);
}

} // namespace

class TestClassSelectWindow : public QObject, private LoginRig
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rowsOffered_data();
    void rowsOffered();
    void choosingRows();
    void confirm_data();
    void confirm();
    void failingAnswers_data();
    void failingAnswers();
    void answersThatChangeNothing();
    void rosterFailsAfterClose();
    void noClassToConfirm();
    void smallScreenScrolls();

private:
    // The sample teacher logged in, with the classes of `school` (a class list of `body` when one
    // is given) kept by the cloud client.
    void loadClasses(int school, const QByteArray &body = QByteArray());
    QPointer<TClassSelectWindow> openWindow(int maxHeight = 800);
};

void TestClassSelectWindow::initTestCase()
{
    startRig();
}

void TestClassSelectWindow::init()
{
    clearRig();
    StudentData::instance()->r4412School = true;
}

void TestClassSelectWindow::cleanup()
{
    mTest->reset();
}

void TestClassSelectWindow::loadClasses(int school, const QByteArray &body)
{
    PlatMgr *mgr = PlatMgr::instance();
    QVERIFY(logInSampleTeacher(mgr, 20000));
    if (!body.isNull())
        mTest->platform.setBody(FakePlatform::Platform, QStringLiteral("/group/list.htm"), body);
    QSignalSpy classes(mgr->classes(), &ClassDataApi::get_group_list_result);
    mgr->classes()->get_group_list(school);
    QVERIFY(classes.wait(20000));
    QCOMPARE(classes.first().at(0).toInt(), 0);
    // The teacher's classes count as the teacher's for the roster request, as after a login.
    QStringList ids;
    mgr->classes()->group_ids(ids);
    QTest::qWait(100);
    mTest->platform.clearFaults();
    mTest->platform.clearRequests();
    mTest->sent->clear();
}

QPointer<TClassSelectWindow> TestClassSelectWindow::openWindow(int maxHeight)
{
    auto *window = new TClassSelectWindow(FeatureServices::ofProgram(), maxHeight, nullptr);
    window->move(100, 100);
    window->show();
    return window;
}

// ---- Rows ---------------------------------------------------------------------------------------

void TestClassSelectWindow::rowsOffered_data()
{
    QTest::addColumn<QString>("configuredId");
    QTest::addColumn<QString>("configuredName");
    QTest::addColumn<int>("school");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("checked");

    const QStringList campus{"四年级一班:13", "四年级二班:13", "书法兴趣班:15", "合唱团:16", "数学走班:2"};
    const QStringList special{"书法兴趣班:15", "合唱团:16", "数学走班:2"};
    QTest::newRow("no class configured: every stage") << ""
                                                      << "" << 10 << "" << campus << QList<int>();
    QTest::newRow("no class configured, the current class checked")
        << ""
        << "" << 10 << "212" << campus << QList<int>{3};
    QTest::newRow("configured class first, the teacher's regular classes left out")
        << "101"
        << "三年级一班" << 10 << "101" << QStringList{"三年级一班:13"} + special << QList<int>{0};
    QTest::newRow("configured class of another stage, offered once")
        << "211"
        << "书法兴趣班" << 10 << "211" << QStringList{"书法兴趣班:15", "合唱团:16", "数学走班:2"}
        << QList<int>{0};
    QTest::newRow("configured class, regular classes only")
        << "101"
        << "三年级一班" << 9 << "" << QStringList{"三年级一班:13"} << QList<int>();
    QTest::newRow("no class at all") << ""
                                     << "" << -1 << "" << QStringList() << QList<int>();
}

void TestClassSelectWindow::rowsOffered()
{
    QFETCH(QString, configuredId);
    QFETCH(QString, configuredName);
    QFETCH(int, school);
    QFETCH(QString, current);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, checked);

    if (school < 0)
        loadClasses(9, "[]");
    else
        loadClasses(school);
    if (!configuredId.isEmpty())
        PcClass(*Settings::instance()).set(configuredName, configuredId, PcClass::AtThePc);
    ClassContext::instance()->classId = current;

    QPointer<TClassSelectWindow> window = openWindow();
    QCOMPARE(offeredRows(window), rows);
    QCOMPARE(checkedRows(window->classItems()), checked);
    QStringList shown;
    for (ClassItem *item : window->classItems())
        shown.append(item->text() + QLatin1Char(':') + QString::number(item->isVisible()));
    QCOMPARE(shown.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(shown.at(i), rows.at(i).section(QLatin1Char(':'), 0, 0) + QStringLiteral(":1"));
    // Checked rows show their tick in green; the others are white and bare.
    for (int i = 0; i < window->classItems().size(); ++i) {
        ClassItem *item = window->classItems().at(i);
        const bool on = checked.contains(i);
        QCOMPARE(item->findChild<QLabel *>(QStringLiteral("icon"))->isVisible(), on);
        QCOMPARE(item->findChild<QLabel *>(QStringLiteral("text"))
                     ->styleSheet()
                     .contains(QLatin1String("#00BA7C")),
                 on);
    }
    delete window;
}

// A tapped class row is the only checked one; so is a tapped team row among the team rows, which
// open on the current team view.
void TestClassSelectWindow::choosingRows()
{
    loadClasses(10);
    ClassContext::instance()->classId = QStringLiteral("201");
    ClassContext::instance()->setGroupType(ClassContext::MyGroup2);
    QPointer<TClassSelectWindow> window = openWindow();
    const QList<ClassItem *> classes = window->classItems();
    const QList<ClassItem *> teams = teamRows(window);
    QCOMPARE(teams.size(), 3);
    QCOMPARE(teams.at(0)->text(), QStringLiteral("公共小组"));
    QCOMPARE(checkedRows(teams), QList<int>{2});
    QCOMPARE(checkedRows(classes), QList<int>{0});

    tap(classes.at(3));
    QCOMPARE(checkedRows(classes), QList<int>{3});
    QVERIFY(mLog->contains(QStringLiteral("onClassMapped: 3")));
    // A checked row stays checked when tapped again.
    tap(classes.at(3));
    QCOMPARE(checkedRows(classes), QList<int>{3});

    tap(teams.at(1));
    QCOMPARE(checkedRows(teams), QList<int>{1});
    tap(teams.at(0));
    QCOMPARE(checkedRows(teams), QList<int>{0});
    tap(teams.at(2));
    QCOMPARE(checkedRows(teams), QList<int>{2});
    delete window;
}

// ---- Confirm ------------------------------------------------------------------------------------

void TestClassSelectWindow::confirm_data()
{
    QTest::addColumn<int>("school");
    QTest::addColumn<int>("contextType");
    QTest::addColumn<int>("tapRow");
    QTest::addColumn<int>("tapTeam");
    QTest::addColumn<int>("storedSchool");
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("eduCatalog");
    QTest::addColumn<int>("groupType");
    QTest::addColumn<QStringList>("burst");

    const auto burst = [](const QString &id, int type, bool roster, int usedSchool) {
        QStringList out;
        if (roster)
            out << QStringLiteral("/student/list.htm");
        out << QStringLiteral("/badge/list.htm") << QStringLiteral("/class/student/team.htm")
            << QStringLiteral("/user/data.htm?key=seat_%1_%2").arg(id).arg(type)
            << QStringLiteral("/timetable/class.htm") << QStringLiteral("/student/badgecount.htm")
            << QStringLiteral("/schoolinform/groups4412.htm");
        if (usedSchool > 0)
            out << QStringLiteral("/user/data.htm?key=badge%1").arg(usedSchool);
        out << QStringLiteral("/school/config.htm");
        return out;
    };
    QTest::newRow("first class by default, no team row: the view is kept")
        << 9 << 4 << -1 << -1 << 9 << "101"
        << "三年级一班" << 13 << 4 << burst("101", 4, true, 9);
    QTest::newRow("a tapped class, the public team, no school: used badges counted at once")
        << 9 << 1 << 1 << 0 << -1 << "102"
        << "三年级二班" << 13 << 0 << burst("102", 0, true, 0);
    QTest::newRow("a special class and my team 1") << 10 << -1 << 3 << 1 << 10 << "212"
                                                   << "合唱团" << 16 << 1 << burst("212", 1, true, 10);
    QTest::newRow("my team 2 is view 4") << 10 << 0 << 2 << 2 << 10 << "211"
                                         << "书法兴趣班" << 15 << 4 << burst("211", 4, true, 10);
}

void TestClassSelectWindow::confirm()
{
    QFETCH(int, school);
    QFETCH(int, contextType);
    QFETCH(int, tapRow);
    QFETCH(int, tapTeam);
    QFETCH(int, storedSchool);
    QFETCH(QString, classId);
    QFETCH(QString, className);
    QFETCH(int, eduCatalog);
    QFETCH(int, groupType);
    QFETCH(QStringList, burst);

    loadClasses(school);
    Settings::instance()->setSchoolId(storedSchool);
    ClassContext::instance()->setGroupType(contextType);
    QPointer<TClassSelectWindow> window = openWindow();
    if (tapRow >= 0)
        tap(window->classItems().at(tapRow));
    if (tapTeam >= 0)
        tap(teamRows(window).at(tapTeam));
    QSignalSpy selected(window.data(), &TClassSelectWindow::current_select);
    // The context is written before the strip hears of the class.
    QString contextAtSelect;
    QObject watch;
    connect(window.data(), &TClassSelectWindow::current_select, &watch,
            [&] { contextAtSelect = ClassContext::instance()->classId; });
    const QString previousClass = ClassContext::instance()->classId;

    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnConfirm")), Qt::LeftButton);
    // Until its roster is in, the class is not switched to.
    QVERIFY(window->findChild<ProgressBar *>(QStringLiteral("progressBar"))->isVisible());
    QCOMPARE(window->taskMask(), 0);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(ClassContext::instance()->classId, previousClass);

    QTRY_VERIFY_WITH_TIMEOUT(!window, 20000);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().at(0).toString(), className);
    QCOMPARE(contextAtSelect, classId);
    ClassContext *context = ClassContext::instance();
    QCOMPARE(context->classId, classId);
    QCOMPARE(context->className, className);
    QCOMPARE(context->eduCatalog, eduCatalog);
    QCOMPARE(context->groupType(), groupType);
    QVERIFY(mLog->contains(QStringLiteral("checkTaskMask: 111111011110")));
    QCOMPARE(mBoxes->count(), 0);
    const QStringList sent = mTest->sentPaths();
    QCOMPARE(sent.mid(0, burst.size()), burst);
    // The team points of the current lesson follow the timetable.
    QCOMPARE(sent.mid(burst.size()), QStringList{QStringLiteral("/class/student/team/bonuspointlist.htm")});
    const FakePlatform::Request points = mTest->platform.last(
        FakePlatform::Platform, QStringLiteral("/class/student/team/bonuspointlist.htm"));
    QCOMPARE(points.value(QStringLiteral("lesson")), QStringLiteral("3"));
    QCOMPARE(points.value(QStringLiteral("day")), QStringLiteral("2024-03-05"));
    QCOMPARE(mTest->platform.last(FakePlatform::Platform, QStringLiteral("/class/student/team.htm"))
                 .value(QStringLiteral("type")),
             QString::number(groupType));
    // The sample school takes no part in the R4412 query.
    QCOMPARE(StudentData::instance()->r4412School, false);
}

void TestClassSelectWindow::failingAnswers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("missing");

    // Without its roster the class is not taken: nothing else of it is asked for.
    QTest::newRow("roster") << "/student/list.htm"
                            << "错误"
                            << "学生列表更新失败: 出错了" << TClassSelectWindow::kAllTasks;
    QTest::newRow("badge list") << "/badge/list.htm"
                                << "错误"
                                << "更新数据失败:出错了" << (0x4 | 0x8);
    QTest::newRow("badge pictures") << ""
                                    << "错误"
                                    << "下载数据时发生错误" << 0x8;
    QTest::newRow("teams") << "/class/student/team.htm"
                           << "登录"
                           << "获取小组数据失败:出错了" << 0x10;
    // The seat chart and the used badges share a route; only the seat chart fails the choice
    // (no school stored: no used-badge request).
    QTest::newRow("seat chart") << "/user/data.htm"
                                << "登录"
                                << "获取座次表数据失败:出错了" << 0x800;
}

// A failed answer shows its message, hides the busy indicator and keeps the pop-up open with its
// bit clear; the other answers still count. Confirming again starts over.
void TestClassSelectWindow::failingAnswers()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, missing);

    loadClasses(9);
    if (path.isEmpty()) {
        // The cloud client reports its picture downloads as done whatever became of them: the
        // failure comes as the client would send one, while the pop-up waits for the pictures.
        for (const char *picture : {"praise_listen.png", "praise_speak.png", "praise_help.png",
                                    "improve_talk.png", "improve_homework.png"})
            mTest->platform.setDelay(FakePlatform::Platform,
                                     QStringLiteral("/upload/badge/") + QLatin1String(picture), 1500);
        QDir(mTest->env.dataFile(QStringLiteral("badge"))).removeRecursively();
    } else {
        mTest->platform.setCode(FakePlatform::Platform, path, 1010, QStringLiteral("出错了"));
    }
    QPointer<TClassSelectWindow> window = openWindow();
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnConfirm")), Qt::LeftButton);
    auto *busy = window->findChild<ProgressBar *>(QStringLiteral("progressBar"));
    if (path.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(window->taskMask() & 0x4, 20000);
        Q_EMIT PlatMgr::instance()->badges()->badge_image_download_result(false);
    }

    QVERIFY(mBoxes->waitForBoxes(1, 20000));
    QCOMPARE(mBoxes->last().title, title);
    QCOMPARE(mBoxes->last().message, text);
    QVERIFY(!busy->isVisible());
    QVERIFY(!busy->isTurning());
    QTRY_COMPARE_WITH_TIMEOUT(window->taskMask(), TClassSelectWindow::kAllTasks & ~missing, 20000);
    // The late real end of the picture downloads is not taken for a second answer.
    QTest::qWait(path.isEmpty() ? 2500 : 300);
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->taskMask(), TClassSelectWindow::kAllTasks & ~missing);
    QCOMPARE(mBoxes->count(), 1);

    // Mended, the next confirm loads the class and closes the pop-up.
    mTest->platform.clearFaults();
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnConfirm")), Qt::LeftButton);
    QVERIFY(busy->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!window, 20000);
    QCOMPARE(mBoxes->count(), 1);
}

// The pop-up is closed (a tap beside it) while the chosen class's roster is on its way: a roster
// that then fails is still told, with the class kept; nothing else comes of it.
void TestClassSelectWindow::rosterFailsAfterClose()
{
    loadClasses(9);
    const QString roster = QStringLiteral("/student/list.htm");
    mTest->platform.setCode(FakePlatform::Platform, roster, 1010, QStringLiteral("出错了"));
    mTest->platform.setDelay(FakePlatform::Platform, roster, 1500);
    QPointer<TClassSelectWindow> window = openWindow();
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnConfirm")), Qt::LeftButton);
    window->close();
    QTRY_VERIFY(!window);
    QVERIFY(mBoxes->waitForBoxes(1, 20000));
    QCOMPARE(mBoxes->last().title, QStringLiteral("错误"));
    QVERIFY(mBoxes->last().message.startsWith(QStringLiteral("学生列表更新失败: 出错了")));
    QVERIFY(mBoxes->last().message.endsWith(ClassDataLoad::keptClassNote(*ClassContext::instance())));
    // A later roster answer of another window is not told again.
    Q_EMIT PlatMgr::instance()->classes()->get_student_list_result(1010, QStringLiteral("x"), false,
                                                                   QStringLiteral("102"));
    QTest::qWait(200);
    QCOMPARE(mBoxes->count(), 1);
}

// Answers before the confirm, and second answers once a bit is set, neither close the pop-up nor
// show a failure.
void TestClassSelectWindow::answersThatChangeNothing()
{
    loadClasses(9);
    QPointer<TClassSelectWindow> window = openWindow();
    PlatMgr *mgr = PlatMgr::instance();
    const auto everyAnswer = [mgr](int code) {
        Q_EMIT mgr->classes()->get_student_list_result(code, QStringLiteral("x"), true,
                                                       QStringLiteral("102"));
        Q_EMIT mgr->badges()->get_badge_list_result(code, QStringLiteral("x"));
        Q_EMIT mgr->badges()->badge_image_download_result(code == 0);
        Q_EMIT mgr->classes()->get_team_result(code, QStringLiteral("x"));
        Q_EMIT mgr->timetable()->get_class_timetable_result(code, QStringLiteral("x"));
        Q_EMIT mgr->badges()->get_used_badge_result(code, QStringLiteral("x"));
        Q_EMIT mgr->badges()->get_badge_count_result(code, QStringLiteral("x"));
        Q_EMIT mgr->classes()->get_team_compete_result(code, QStringLiteral("x"), 0);
        Q_EMIT mgr->classes()->r4412_query_result(code, QStringLiteral("x"), 1);
        Q_EMIT mgr->classes()->get_team_seat_result(code, QStringLiteral("x"));
    };
    everyAnswer(0);
    everyAnswer(1010);
    QTest::qWait(200);
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->taskMask(), 0);
    QCOMPARE(mBoxes->count(), 0);
    QCOMPARE(mTest->sentPaths(), QStringList());
    QCOMPARE(StudentData::instance()->r4412School, true);

    // The teams answer slowly; everything else is in when a failure of the teams comes after
    // their success: it is a second answer and changes nothing.
    const QString teams = QStringLiteral("/class/student/team.htm");
    mTest->platform.setDelay(FakePlatform::Platform, teams, 1500);
    Settings::instance()->setSchoolId(9);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnConfirm")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(window->taskMask(), TClassSelectWindow::kAllTasks & ~0x10, 20000);
    Q_EMIT mgr->badges()->get_badge_list_result(1010, QStringLiteral("x"));
    Q_EMIT mgr->classes()->get_team_seat_result(1010, QStringLiteral("x"));
    QCOMPARE(mBoxes->count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!window, 20000);
    QCOMPARE(mBoxes->count(), 0);
}

void TestClassSelectWindow::noClassToConfirm()
{
    loadClasses(9, "[]");
    QPointer<TClassSelectWindow> window = openWindow();
    QVERIFY(window->classes().isEmpty());
    QSignalSpy selected(window.data(), &TClassSelectWindow::current_select);
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("btnConfirm")), Qt::LeftButton);
    QTest::qWait(300);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(mTest->sentPaths(), QStringList());
    QVERIFY(!window->findChild<ProgressBar *>(QStringLiteral("progressBar"))->isVisible());
    QCOMPARE(ClassContext::instance()->classId, QString());
    QVERIFY(window->isVisible());
    delete window;
}

// The pop-up's geometry follows the room it is given: a list taller than the room shows whole
// rows, scrolls with a bar in sight and opens with the checked class whole in sight; the team rows
// and the button sit under it.
void TestClassSelectWindow::smallScreenScrolls()
{
    loadClasses(10);
    // Room for two and a half rows of five; the last row is the current class.
    const int room = scaledInt(85);
    const int maxHeight = room + 3 * scaledInt(30) + scaledInt(35) + scaledInt(20);
    QPointer<TClassSelectWindow> window = openWindow(maxHeight);
    QCOMPARE(window->classes().size(), 5);
    ClassContext::instance()->classId = QString::number(window->classes().last().id);
    delete window;
    window = openWindow(maxHeight);
    QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
    auto *area = window->findChild<TouchScrollArea *>(QStringLiteral("scrollArea"));
    const int listHeight = scaledInt(10) + 2 * scaledInt(30);
    // Under the top margin, two rows high; the rows scroll without margins of their own.
    QCOMPARE(area->geometry(), QRect(0, scaledInt(10), scaledInt(150), 2 * scaledInt(30)));
    QCOMPARE(area->widget()->height(), 5 * scaledInt(30));
    QVERIFY(area->verticalScrollBar()->maximum() > 0);
    QVERIFY(area->verticalScrollBar()->isVisible());
    QVERIFY(area->widget()->width() + area->verticalScrollBar()->width() <= area->width());
    ClassItem *checked = window->classItems().last();
    QVERIFY(checked->isChecked());
    const QRect inSight(checked->mapTo(area->viewport(), QPoint(0, 0)), checked->size());
    QVERIFY2(inSight.top() >= 0 && inSight.bottom() < area->viewport()->height(),
             qPrintable(QStringLiteral("checked row at %1..%2 of %3")
                            .arg(inSight.top())
                            .arg(inSight.bottom())
                            .arg(area->viewport()->height())));
    const QList<ClassItem *> teams = teamRows(window);
    QCOMPARE(teams.at(0)->geometry().top(), listHeight);
    QCOMPARE(teams.at(2)->geometry().top(), listHeight + 2 * scaledInt(30));
    auto *button = window->findChild<QPushButton *>(QStringLiteral("btnConfirm"));
    QCOMPARE(button->geometry(), QRect(scaledInt(30), listHeight + 3 * scaledInt(30) + scaledInt(20),
                                       scaledInt(90), scaledInt(35)));
    QCOMPARE(window->size(), QSize(scaledInt(150), button->geometry().top() + scaledInt(50)));
    area->verticalScrollBar()->setValue(0);

    // A checked class in the middle of the list is in sight too, and no row is cut at the list's
    // top or bottom edge.
    ClassContext::instance()->classId = QString::number(window->classes().at(2).id);
    delete window;
    window = openWindow(maxHeight);
    QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
    area = window->findChild<TouchScrollArea *>(QStringLiteral("scrollArea"));
    QVERIFY(area->verticalScrollBar()->value() > 0);
    for (ClassItem *item : window->classItems()) {
        const QRect at(item->mapTo(area->viewport(), QPoint(0, 0)), item->size());
        const int height = area->viewport()->height();
        const bool whole = at.top() >= 0 && at.bottom() < height;
        QVERIFY2(whole || at.bottom() < 0 || at.top() >= height,
                 qPrintable(QStringLiteral("%1 cut: %2..%3 of %4")
                                .arg(item->text())
                                .arg(at.top())
                                .arg(at.bottom())
                                .arg(area->viewport()->height())));
        if (item->isChecked())
            QVERIFY(whole);
    }

    // Dragged by the finger, the list shows its last row.
    QWidget *viewport = area->viewport();
    for (int drag = 0; drag < 2; ++drag) {
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(60, listHeight - 3));
        QTest::mouseMove(viewport, QPoint(60, listHeight / 2));
        QTest::mouseMove(viewport, QPoint(60, 2));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(60, 2));
    }
    QCOMPARE(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());

    // With room to spare the list is as tall as its rows.
    delete window;
    window = openWindow(1000);
    QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
    area = window->findChild<TouchScrollArea *>(QStringLiteral("scrollArea"));
    QCOMPARE(area->height(), area->widget()->height());
    QCOMPARE(area->verticalScrollBar()->maximum(), 0);
    QVERIFY(!area->verticalScrollBar()->isVisible());
    delete window;
}

QTEST_MAIN(TestClassSelectWindow)
#include "tst_classselectwindow.moc"
