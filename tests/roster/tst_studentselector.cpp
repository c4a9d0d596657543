#include "rosterfixture.h"

#include "cloud/badge.h"
#include "decodedpicture.h"
#include "foundation/datadir.h"
#include "foundation/pixmapcache.h"
#include "foundation/scale.h"
#include "foundation/scaledimage.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "foundation/toastwidget.h"
#include "largepng.h"
#include "logcapture.h"
#include "ownservices.h"
#include "roster/studentitem.h"
#include "roster/studentselector.h"
#include "testenv.h"
#include "testwaits.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// The empty initial's button (names without a pinyin initial) shows "#", as on the pet page.
const QString kNoInitial = QStringLiteral("#");

QList<QPushButton *> filterButtons(const StudentSelector &selector)
{
    QList<QPushButton *> buttons;
    QLayout *layout = selector.findChild<QWidget *>(QStringLiteral("pyContent"))->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (auto *button = qobject_cast<QPushButton *>(layout->itemAt(i)->widget()))
            buttons << button;
    }
    return buttons;
}

QPushButton *filterButton(const StudentSelector &selector, const QString &caption)
{
    for (QPushButton *button : filterButtons(selector)) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

QStringList captions(const QList<QPushButton *> &buttons, bool checkedOnly = false)
{
    QStringList out;
    for (QPushButton *button : buttons) {
        if (!checkedOnly || button->isChecked())
            out << button->text();
    }
    return out;
}

void tap(StudentSelector &selector, int position)
{
    QTest::mouseClick(selector.items().at(position), Qt::LeftButton);
}

QList<int> checkedPositions(const StudentSelector &selector)
{
    QList<int> out;
    for (int p = 0; p < selector.items().size(); ++p) {
        if (selector.items().at(p)->isChecked())
            out << p;
    }
    return out;
}

QList<int> sids(const QList<Student> &students)
{
    QList<int> out;
    for (const Student &s : students)
        out << s.sid;
    return out;
}

// The grid holds the visible cards row by row, `columns` a row; every other card is hidden
// and has no parent.
void verifyGrid(const StudentSelector &selector)
{
    auto *grid = selector.findChild<QGridLayout *>(QStringLiteral("studentLayout"));
    QVERIFY(grid);
    const QList<int> visible = selector.visiblePositions();
    const int columns = selector.columns();
    QVERIFY(columns >= 1);
    QCOMPARE(grid->count(), visible.size());
    for (int i = 0; i < visible.size(); ++i) {
        StudentItem *card = selector.items().at(visible.at(i));
        const int index = grid->indexOf(card);
        QVERIFY(index >= 0);
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(row, i / columns);
        QCOMPARE(column, i % columns);
        QVERIFY(!card->isHidden());
        QCOMPARE(card->size(), selector.tileSize());
    }
    for (int p = 0; p < selector.items().size(); ++p) {
        if (visible.contains(p))
            continue;
        QVERIFY(selector.items().at(p)->isHidden());
        QVERIFY(!selector.items().at(p)->parentWidget());
    }
}

QList<int> allPositions(int n)
{
    QList<int> out;
    for (int i = 0; i < n; ++i)
        out << i;
    return out;
}

} // namespace

class TestStudentSelector : public QObject
{
    Q_OBJECT
    TestEnv *mEnv = nullptr;

    int storedDisplaySize() const
    {
        QSettings ini(mEnv->dataFile(QStringLiteral("settings.ini")), QSettings::IniFormat);
        return ini.value(QStringLiteral("setting/student_display_size"), -1).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        qRegisterMetaType<QList<int>>();
        mEnv = new TestEnv(0);
        setScaleRates(96, 1920);
    }
    void cleanupTestCase()
    {
        // A picture read still on the pool after the last test would log while the test log closes.
        QVERIFY(ScaledImage::waitForIdle(60000));
        delete mEnv;
    }
    void init()
    {
        setScaleRates(96, 1920);
        StudentData::instance()->setStudents(fixtureClass());
        StudentData::instance()->hasMac = true;
        Settings::instance()->setStudentDisplaySize(1);
    }

    // 男 and 女, then one button per initial in plain string order: the empty initial (names
    // that give none), digits, letters; Latin and Chinese names share their letter.
    void initialButtons()
    {
        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        const QList<QPushButton *> buttons = filterButtons(selector);
        QCOMPARE(captions(buttons), QStringList({QStringLiteral("男"), QStringLiteral("女"), kNoInitial, "3",
                                                 "7", "A", "B", "L", "W", "Z"}));
        QCOMPARE(buttons.at(0)->objectName(), QStringLiteral("btnMale"));
        QCOMPARE(buttons.at(1)->objectName(), QStringLiteral("btnFemale"));
        for (QPushButton *button : buttons) {
            QVERIFY(button->isCheckable());
            QCOMPARE(button->size(), QSize(50, 50));
        }
    }

    // Initial and sex must both match; a second sex or initial replaces the first. all_selected: with cards
    // hidden, whether every shown card is checked (true when none is shown); with none hidden, whether every
    // card is selected.
    void filters_data()
    {
        QTest::addColumn<QList<int>>("tapped");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QList<int>>("visible");
        QTest::addColumn<bool>("allSelected");
        QTest::addColumn<QStringList>("checkedButtons");
        const QList<int> everyone = allPositions(12);
        const QList<int> boys = {0, 3, 5, 6, 8, 10};
        const QList<int> girls = {1, 2, 4, 7, 9, 11};
        QTest::newRow("boys") << QList<int>() << QStringList{"男"} << boys << false << QStringList{"男"};
        QTest::newRow("girls") << QList<int>() << QStringList{"女"} << girls << false << QStringList{"女"};
        QTest::newRow("女 replaces 男")
            << QList<int>() << QStringList{"男", "女"} << girls << false << QStringList{"女"};
        QTest::newRow("男 off again")
            << QList<int>() << QStringList{"男", "男"} << everyone << false << QStringList();
        QTest::newRow("L, Latin and Chinese")
            << QList<int>() << QStringList{"L"} << QList<int>{4, 5, 9} << false << QStringList{"L"};
        QTest::newRow("L and boys") << QList<int>() << QStringList{"L", "男"} << QList<int>{5} << false
                                    << QStringList{"男", "L"};
        QTest::newRow("girls and L") << QList<int>() << QStringList{"女", "L"} << QList<int>{4, 9} << false
                                     << QStringList{"女", "L"};
        QTest::newRow("W replaces L")
            << QList<int>() << QStringList{"L", "W"} << QList<int>{1} << false << QStringList{"W"};
        QTest::newRow("L off again") << QList<int>() << QStringList{"L", "L"} << everyone << false
                                     << QStringList();
        QTest::newRow("digit") << QList<int>() << QStringList{"3"} << QList<int>{6} << false
                               << QStringList{"3"};
        // "#": the names that start with no letter or digit (none, a symbol, a character without
        // pinyin), not everyone.
        QTest::newRow("# keeps the names without an initial")
            << QList<int>() << QStringList{kNoInitial} << QList<int>{7, 8, 11} << false
            << QStringList{kNoInitial};
        QTest::newRow("# off again") << QList<int>() << QStringList{kNoInitial, kNoInitial} << everyone
                                     << false << QStringList();
        QTest::newRow("nobody matches: all selected")
            << QList<int>() << QStringList{"A", "男"} << QList<int>() << true << QStringList{"男", "A"};
        QTest::newRow("every shown card checked") << QList<int>{4, 9, 0} << QStringList{"L", "女"}
                                                  << QList<int>{4, 9} << true << QStringList{"女", "L"};
        QTest::newRow("one shown card unchecked")
            << QList<int>{4} << QStringList{"L"} << QList<int>{4, 5, 9} << false << QStringList{"L"};
        QTest::newRow("unfiltered, all selected")
            << everyone << QStringList{"男", "男"} << everyone << true << QStringList();
        QTest::newRow("unfiltered, one missing")
            << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << QStringList{"Z", "Z"} << everyone << false
            << QStringList();
    }
    void filters()
    {
        QFETCH(QList<int>, tapped);
        QFETCH(QStringList, clicks);
        QFETCH(QList<int>, visible);
        QFETCH(bool, allSelected);
        QFETCH(QStringList, checkedButtons);

        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        selector.resize(1360, 680);
        selector.show();
        selector.setMultiSelectMode(true);
        for (int p : tapped)
            tap(selector, p);
        QCOMPARE(selector.selectedPositions(), tapped);

        QSignalSpy all(&selector, &StudentSelector::all_selected);
        for (const QString &caption : clicks) {
            QPushButton *button = filterButton(selector, caption);
            QVERIFY2(button, qPrintable(caption));
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(all.count(), clicks.size());
        QCOMPARE(all.last().at(0).toBool(), allSelected);
        QCOMPARE(selector.visiblePositions(), visible);
        QCOMPARE(captions(filterButtons(selector), true), checkedButtons);
        verifyGrid(selector);
        // Filters never touch the selection.
        QList<int> marked = tapped;
        std::sort(marked.begin(), marked.end());
        QCOMPARE(selector.selectedPositions(), tapped);
        QCOMPARE(checkedPositions(selector), marked);

        // Reset clears every filter and shows everyone again; the selection stays.
        selector.resetSelection();
        QCOMPARE(selector.visiblePositions(), allPositions(12));
        QCOMPARE(captions(filterButtons(selector), true), QStringList());
        QCOMPARE(selector.selectedPositions(), tapped);
        verifyGrid(selector);
    }

    // Select-all acts on the shown cards only but reports the whole selection, hidden cards
    // included.
    void selectAllUnderFilter()
    {
        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        selector.resize(1360, 680);
        selector.show();
        selector.setMultiSelectMode(true);
        tap(selector, 1); // a girl
        QTest::mouseClick(filterButton(selector, QStringLiteral("男")), Qt::LeftButton);
        QSignalSpy count(&selector, &StudentSelector::select_count_changed);
        selector.selectAll(true);
        QCOMPARE(count.count(), 1);
        QCOMPARE(count.last().at(0).toInt(), 7);
        QCOMPARE(selector.selectedPositions(), QList<int>({1, 0, 3, 5, 6, 8, 10}));
        QCOMPARE(checkedPositions(selector), QList<int>({0, 1, 3, 5, 6, 8, 10}));

        // Again: nothing is selected twice.
        selector.selectAll(true);
        QCOMPARE(count.last().at(0).toInt(), 7);

        QTest::mouseClick(filterButton(selector, QStringLiteral("女")), Qt::LeftButton);
        selector.selectAll(false);
        QCOMPARE(count.last().at(0).toInt(), 6);
        QCOMPARE(selector.selectedPositions(), QList<int>({0, 3, 5, 6, 8, 10}));
        QCOMPARE(checkedPositions(selector), QList<int>({0, 3, 5, 6, 8, 10}));
    }

    // With a limit of 6, a seventh card is refused with a toast and a log line; unchecking one
    // of the six still works and makes room again.
    void selectionLimit()
    {
        StudentSelector selector(FeatureServices::ofProgram(), {}, false);
        selector.resize(1360, 680);
        selector.show();
        selector.setMultiSelectMode(true);
        selector.setMaxSelectCount(6);
        for (int p = 0; p < 6; ++p)
            tap(selector, p);
        QCOMPARE(selector.selectedPositions(), allPositions(6));

        LogCapture log;
        QSignalSpy count(&selector, &StudentSelector::select_count_changed);
        QSignalSpy all(&selector, &StudentSelector::all_selected);
        tap(selector, 6);
        QCOMPARE(log.count(QStringLiteral("已达到最大选中个数")), 1);
        const QList<ToastWidget *> toasts = selector.findChildren<ToastWidget *>();
        QCOMPARE(toasts.size(), 1);
        QVERIFY(toasts.first()->isVisible());
        QCOMPARE(toasts.first()->findChild<QLabel *>()->text(), QStringLiteral("已达到最大选择个数"));
        QVERIFY(!selector.items().at(6)->isChecked());
        QCOMPARE(selector.selectedPositions(), allPositions(6));
        QCOMPARE(count.count(), 0);
        QCOMPARE(all.count(), 0);
        // The toast goes by itself.
        QTRY_VERIFY_WITH_TIMEOUT(selector.findChildren<ToastWidget *>().isEmpty(), 10000);

        tap(selector, 2);
        QCOMPARE(count.last().at(0).toInt(), 5);
        QVERIFY(!selector.items().at(2)->isChecked());
        tap(selector, 6);
        QCOMPARE(count.last().at(0).toInt(), 6);
        QCOMPARE(selector.selectedPositions(), QList<int>({0, 1, 3, 4, 5, 6}));
        QCOMPARE(log.count(QStringLiteral("已达到最大选中个数")), 1);

        // No limit: 0 or less.
        selector.setMaxSelectCount(0);
        tap(selector, 7);
        QCOMPARE(count.last().at(0).toInt(), 7);
    }

    // A tap outside multiple selection picks that one student: one id, no check mark.
    void singleSelection()
    {
        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        selector.resize(1360, 680);
        selector.show();
        QSignalSpy picked(&selector, &StudentSelector::students_selected);
        QSignalSpy count(&selector, &StudentSelector::select_count_changed);
        tap(selector, 4);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.first().at(0).value<QList<int>>(), QList<int>({5005}));
        QCOMPARE(selector.selectedPositions(), QList<int>({4}));
        QCOMPARE(checkedPositions(selector), QList<int>());
        QCOMPARE(count.count(), 0);
        tap(selector, 9);
        QCOMPARE(picked.count(), 2);
        QCOMPARE(picked.last().at(0).value<QList<int>>(), QList<int>({5010}));
        QCOMPARE(selector.selectedPositions(), QList<int>({9}));
    }

    // Filters, display sizes and resizes change what is shown, never what is selected.
    void selectionSurvives()
    {
        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        selector.resize(1360, 680);
        selector.show();
        selector.setMultiSelectMode(true);
        for (int p : {9, 2, 5})
            tap(selector, p);
        const QList<int> selected = {9, 2, 5};
        QTest::mouseClick(filterButton(selector, QStringLiteral("男")), Qt::LeftButton);
        selector.changeStudentSize(4);
        selector.resize(900, 500);
        QTRY_COMPARE(selector.width(), 900);
        QTest::mouseClick(filterButton(selector, QStringLiteral("L")), Qt::LeftButton);
        selector.changeStudentSize(2);
        selector.resetSelection();
        selector.resize(1200, 700);
        QTRY_COMPARE(selector.width(), 1200);
        QCOMPARE(selector.selectedPositions(), selected);
        QCOMPARE(checkedPositions(selector), QList<int>({2, 5, 9}));
        QCOMPARE(sids(selector.selectedStudents()), QList<int>({5010, 5003, 5006}));
        QSignalSpy picked(&selector, &StudentSelector::students_selected);
        selector.emitSelectedStudents();
        QCOMPARE(picked.first().at(0).value<QList<int>>(), QList<int>({5010, 5003, 5006}));
        verifyGrid(selector);
    }

    // Preselected students start checked and selected in roster order, each once.
    void preselected()
    {
        const QList<Student> roster = fixtureClass();
        Student unknown;
        unknown.sid = 9999;
        StudentSelector selector(FeatureServices::ofProgram(),
                                 {roster.at(5), roster.at(2), unknown, roster.at(5)}, false);
        selector.show();
        QCOMPARE(selector.selectedPositions(), QList<int>({2, 5}));
        QCOMPARE(checkedPositions(selector), QList<int>({2, 5}));
        QVERIFY(!selector.findChild<QToolButton *>(QStringLiteral("btnShake")));
    }

    // Leaving multiple selection unchecks the cards but keeps the selection list, which the
    // roster window clears itself.
    void multiSelectModeOff()
    {
        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        selector.show();
        selector.setMultiSelectMode(true);
        tap(selector, 0);
        tap(selector, 3);
        selector.setMultiSelectMode(false);
        QCOMPARE(checkedPositions(selector), QList<int>());
        QCOMPARE(selector.selectedPositions(), QList<int>({0, 3}));
        for (StudentItem *card : selector.items())
            QVERIFY(card->findChild<QLabel *>(QStringLiteral("studentCheckBox"))->isHidden());
        selector.clearSelection();
        QCOMPARE(selector.selectedPositions(), QList<int>());
    }

    // Card sizes of the display sizes and the columns they give in a selector 1360 wide on a
    // 1920 screen; a size without metrics is stored and changes nothing.
    void displaySizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QSize>("tile");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("columns");
        QTest::newRow("1") << 1 << QSize(68, 121) << 29 << 13;
        QTest::newRow("2") << 2 << QSize(76, 135) << 39 << 11;
        QTest::newRow("3") << 3 << QSize(90, 160) << 50 << 9;
        QTest::newRow("4") << 4 << QSize(108, 192) << 50 << 8;
        QTest::newRow("5") << 5 << QSize(131, 233) << 50 << 7;
        QTest::newRow("6 stored only") << 6 << QSize(68, 121) << 29 << 13;
        QTest::newRow("0 stored only") << 0 << QSize(68, 121) << 29 << 13;
    }
    void displaySizes()
    {
        QFETCH(int, size);
        QFETCH(QSize, tile);
        QFETCH(int, spacing);
        QFETCH(int, columns);
        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        selector.resize(1360, 680);
        selector.show();
        QTRY_COMPARE(selector.columns(), 13);
        selector.setMultiSelectMode(true);
        tap(selector, 3);
        selector.changeStudentSize(size);
        QCOMPARE(storedDisplaySize(), size);
        QCOMPARE(selector.tileSize(), tile);
        QCOMPARE(selector.tileSpacing(), spacing);
        QCOMPARE(selector.columns(), columns);
        verifyGrid(selector);
        QCOMPARE(selector.selectedPositions(), QList<int>({3}));
        QTRY_COMPARE(selector.items().at(3)->size(), tile);
    }

    // The size stored in the selector's settings is the one it starts with; the program's settings
    // (another size) play no part. Nothing is sent: the platform's address has no server.
    void storedSizeAtConstruction()
    {
        const QTemporaryDir dir;
        const OwnServices own(dir.path(), QStringLiteral("http://127.0.0.1:9"));
        own.roster().setStudents(fixtureClass());
        own.settings().setStudentDisplaySize(5);
        StudentSelector selector(own.bundle(), {}, true);
        QCOMPARE(selector.tileSize(), QSize(131, 233));
        // Built for a grid area 1270 wide.
        QCOMPARE(selector.columns(), 1270 / (131 + 50));
        QCOMPARE(selector.items().first()->size(), QSize(131, 233));
    }

    // Narrower than one card: one card per row, never a division by zero columns.
    void narrowSelector_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrower than a card") << 150;
        QTest::newRow("only the filter column") << 90;
        QTest::newRow("narrower than the filter column") << 40;
        QTest::newRow("no width") << 0;
    }
    void narrowSelector()
    {
        QFETCH(int, width);
        // Inside a window, as in the roster: a child may be narrower than any window.
        QWidget host;
        host.resize(400, 400);
        auto *hosted = new StudentSelector(FeatureServices::ofProgram(), {}, true, &host);
        StudentSelector &selector = *hosted;
        host.show();
        selector.setGeometry(0, 0, width, 400);
        QCOMPARE(selector.width(), width);
        QCOMPARE(selector.columns(), 1);
        verifyGrid(selector);
        selector.changeStudentSize(5);
        QCOMPARE(selector.columns(), 1);
        QTest::mouseClick(filterButton(selector, QStringLiteral("女")), Qt::LeftButton);
        verifyGrid(selector);
    }

    // Children follow the selector's size; the shake button keeps to the grid's lower right.
    void childGeometry()
    {
        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        QCOMPARE(selector.findChild<QWidget *>(QStringLiteral("studentArea"))->geometry(),
                 QRect(0, 0, 1270, 680));
        QCOMPARE(selector.findChild<QWidget *>(QStringLiteral("vline"))->geometry(), QRect(1265, 0, 5, 680));
        QCOMPARE(selector.findChild<QWidget *>(QStringLiteral("pyTouchArea"))->geometry(),
                 QRect(1270, 0, 90, 680));
        QCOMPARE(selector.findChild<QWidget *>(QStringLiteral("btnShake"))->geometry(),
                 QRect(1170, 580, 60, 60));
        selector.show();
        selector.resize(1000, 500);
        QTRY_COMPARE(selector.findChild<QWidget *>(QStringLiteral("studentArea"))->geometry(),
                     QRect(0, 0, 910, 500));
        QCOMPARE(selector.findChild<QWidget *>(QStringLiteral("vline"))->geometry(), QRect(905, 0, 5, 500));
        QCOMPARE(selector.findChild<QWidget *>(QStringLiteral("pyTouchArea"))->geometry(),
                 QRect(910, 0, 90, 500));
        QCOMPARE(selector.findChild<QWidget *>(QStringLiteral("btnShake"))->geometry(),
                 QRect(810, 400, 60, 60));
        QCOMPARE(selector.columns(), 910 / 97);

        QSignalSpy shake(&selector, &StudentSelector::shake_clicked);
        QTest::mouseClick(selector.findChild<QToolButton *>(QStringLiteral("btnShake")), Qt::LeftButton);
        QCOMPARE(shake.count(), 1);
    }

    // The shake button shows only when the class has students and one of them has a card.
    void shakeButton_data()
    {
        QTest::addColumn<bool>("students");
        QTest::addColumn<bool>("hasMac");
        QTest::addColumn<bool>("visible");
        QTest::newRow("students with cards") << true << true << true;
        QTest::newRow("students without cards") << true << false << false;
        QTest::newRow("empty roster") << false << true << false;
    }
    void shakeButton()
    {
        QFETCH(bool, students);
        QFETCH(bool, hasMac);
        QFETCH(bool, visible);
        StudentData::instance()->setStudents(students ? fixtureClass() : QList<Student>());
        StudentData::instance()->hasMac = hasMac;
        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        auto *shake = selector.findChild<QToolButton *>(QStringLiteral("btnShake"));
        QCOMPARE(!shake->isHidden(), visible);
        // The window asks again when it is restored.
        StudentData::instance()->hasMac = !hasMac;
        selector.updateShakeButton();
        QCOMPARE(!shake->isHidden(), students && !hasMac);
    }

    void emptyRoster()
    {
        StudentData::instance()->setStudents({});
        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        selector.resize(1360, 680);
        selector.show();
        QVERIFY(selector.items().isEmpty());
        QCOMPARE(captions(filterButtons(selector)),
                 QStringList({QStringLiteral("男"), QStringLiteral("女")}));
        QSignalSpy all(&selector, &StudentSelector::all_selected);
        QTest::mouseClick(filterButton(selector, QStringLiteral("男")), Qt::LeftButton);
        QCOMPARE(all.last().at(0).toBool(), true);
        selector.selectAll(true);
        selector.playBadgeIssueAnimation(Badge(), selector.mapToGlobal(QPoint(10, 10)));
        QVERIFY(selector.findChildren<QLabel *>(QStringLiteral("badgeFlight")).isEmpty());
    }

    // The roster singleton may change under a selector: positions it no longer has are
    // skipped, students past the last card are ignored.
    void rosterChangesUnderneath()
    {
        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        selector.show();
        selector.setMultiSelectMode(true);
        tap(selector, 1);
        tap(selector, 10);
        QList<Student> shorter = fixtureClass().mid(0, 5);
        StudentData::instance()->setStudents(shorter);
        QCOMPARE(sids(selector.selectedStudents()), QList<int>({5002}));
        QSignalSpy picked(&selector, &StudentSelector::students_selected);
        selector.emitSelectedStudents();
        QCOMPARE(picked.first().at(0).value<QList<int>>(), QList<int>({5002}));

        QList<Student> longer = fixtureClass();
        Student extra;
        extra.sid = 6000;
        longer << extra;
        StudentData::instance()->setStudents(longer);
        selector.onWillBadgeToStudents({6000, 5012});
        QCOMPARE(selector.selectedPositions(), QList<int>({11}));
    }

    // Roll call and shake pick hand their students over by id: they become the selection (in
    // roster order) for the flight, without marks or signals. A later tap on such a card does
    // not count it twice.
    void externalSelection()
    {
        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        selector.show();
        selector.setMultiSelectMode(true);
        tap(selector, 0);
        QSignalSpy count(&selector, &StudentSelector::select_count_changed);
        QSignalSpy all(&selector, &StudentSelector::all_selected);
        QSignalSpy picked(&selector, &StudentSelector::students_selected);
        selector.onWillBadgeToStudents({5010, 5003, 424242});
        QCOMPARE(selector.selectedPositions(), QList<int>({2, 9}));
        QCOMPARE(checkedPositions(selector), QList<int>({0}));
        QCOMPARE(count.count() + all.count() + picked.count(), 0);

        tap(selector, 2);
        QVERIFY(selector.items().at(2)->isChecked());
        QCOMPARE(selector.selectedPositions(), QList<int>({2, 9}));
        QCOMPARE(count.last().at(0).toInt(), 2);
    }

    // Flight time grows with the square of the distance and is held between 800 and 1200 ms;
    // far offsets do not overflow.
    void flightDuration_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<int>("ms");
        QTest::newRow("no move") << 1920 << QPoint(0, 0) << 800;
        QTest::newRow("588 px") << 1920 << QPoint(588, 0) << 800;
        QTest::newRow("650 px") << 1920 << QPoint(650, 0) << 977;
        QTest::newRow("650 px up and left") << 1920 << QPoint(0, -650) << 977;
        QTest::newRow("721 px") << 1920 << QPoint(721, 0) << 1200;
        QTest::newRow("3000, 3000 px") << 1920 << QPoint(3000, 3000) << 1200;
        QTest::newRow("largest offsets") << 1920 << QPoint(INT_MAX, INT_MIN) << 1200;
        // On a 1024 screen the same time covers three quarters of the distance.
        QTest::newRow("650 px at 1024") << 1024 << QPoint(650, 0) << 1200;
        QTest::newRow("570 px at 1024") << 1024 << QPoint(570, 0) << 1001;
    }
    void flightDuration()
    {
        QFETCH(int, screenWidth);
        QFETCH(QPoint, offset);
        QFETCH(int, ms);
        setScaleRates(96, screenWidth);
        QCOMPARE(StudentSelector::badgeFlightDuration(offset), ms);
    }

    // One badge flies onto each selected card on show (a card a filter hides gets none), from
    // 35 units up and left of the start point to a 70-unit square centred on the card; the
    // flights close themselves.
    void flights()
    {
        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        selector.resize(1360, 680);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector, kWindowWaitMs));
        selector.setMultiSelectMode(true);
        for (int p : {0, 5, 4})
            tap(selector, p);
        QTest::mouseClick(filterButton(selector, QStringLiteral("L")), Qt::LeftButton);

        LogCapture log;
        const QPoint from = selector.mapToGlobal(QPoint(700, 600));
        Badge badge; // no picture: the default badge flies
        selector.playBadgeIssueAnimation(badge, from);
        QVERIFY(log.contains(QStringLiteral("playBadgeIssueAnimation count: 3")));
        const QList<QLabel *> flights = selector.findChildren<QLabel *>(QStringLiteral("badgeFlight"));
        QCOMPARE(flights.size(), 2);
        const qint64 badgeKey =
            PixmapCache::instance()->get(QStringLiteral(":/images/badge_default.png"), QString())->cacheKey();
        QList<QRect> ends;
        for (QLabel *flight : flights) {
            QCOMPARE(flight->pixmap(Qt::ReturnByValue).cacheKey(), badgeKey);
            auto *animation = flight->findChild<QPropertyAnimation *>();
            QVERIFY(animation);
            QCOMPARE(animation->startValue().toRect(), QRect(665, 565, 70, 70));
            QCOMPARE(animation->easingCurve().type(), QEasingCurve::OutQuad);
            const QRect end = animation->endValue().toRect();
            QCOMPARE(animation->duration(),
                     StudentSelector::badgeFlightDuration(end.topLeft() - QPoint(665, 565)));
            ends << end;
        }
        for (int p : {5, 4}) {
            StudentItem *card = selector.items().at(p);
            QRect expected(0, 0, 70, 70);
            expected.moveCenter(card->rect().center());
            expected.moveTopLeft(card->mapTo(&selector, expected.topLeft()));
            QVERIFY2(ends.contains(expected), qPrintable(QString::number(p)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(selector.findChildren<QLabel *>(QStringLiteral("badgeFlight")).isEmpty(),
                                 10000);
    }

    // A badge picture that takes longer to decode than the selector waits for flies as the
    // default badge and turns into the picture once it is decoded.
    void flightTakesALatePicture()
    {
        StudentSelector selector(FeatureServices::ofProgram(), {}, true);
        selector.resize(1360, 680);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector, kWindowWaitMs));
        selector.setMultiSelectMode(true);
        for (int p : {0, 5})
            tap(selector, p);

        Badge badge;
        badge.imgUrl = QStringLiteral("http://127.0.0.1:9/upload/badge/slow_flight.png");
        const QString path = DataDir::instance()->badgePath(badge.imgUrl);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(LargePng::write(path, 4000, 4000));
        selector.playBadgeIssueAnimation(badge, selector.mapToGlobal(QPoint(700, 600)));
        const QList<QLabel *> flights = selector.findChildren<QLabel *>(QStringLiteral("badgeFlight"));
        QCOMPARE(flights.size(), 2);
        PixmapCache *cache = PixmapCache::instance();
        QVERIFY(cache->isPending(path));
        const qint64 fallbackKey =
            cache->get(QStringLiteral(":/images/badge_default.png"), QString())->cacheKey();
        // Held in the air until the picture is there, however long a loaded machine takes.
        for (QLabel *flight : flights) {
            QCOMPARE(flight->pixmap(Qt::ReturnByValue).cacheKey(), fallbackKey);
            flight->findChild<QPropertyAnimation *>()->pause();
        }
        QVERIFY(waitUntilDecoded(path));
        for (QLabel *flight : flights) {
            QCOMPARE(flight->pixmap(Qt::ReturnByValue).cacheKey(), cache->get(path, QString())->cacheKey());
            flight->findChild<QPropertyAnimation *>()->resume();
        }
        QTRY_VERIFY_WITH_TIMEOUT(selector.findChildren<QLabel *>(QStringLiteral("badgeFlight")).isEmpty(),
                                 10000);
    }

    // Hidden cards have no parent; the selector still deletes them.
    void ownsHiddenCards()
    {
        auto *selector = new StudentSelector(FeatureServices::ofProgram(), {}, true);
        selector->show();
        QTest::mouseClick(filterButton(*selector, QStringLiteral("男")), Qt::LeftButton);
        QPointer<StudentItem> hidden = selector->items().at(1);
        QPointer<StudentItem> shown = selector->items().at(0);
        QVERIFY(!hidden->parentWidget());
        delete selector;
        QVERIFY(hidden.isNull());
        QVERIFY(shown.isNull());
    }
};

QTEST_MAIN(TestStudentSelector)
#include "tst_studentselector.moc"
