// The wizard's member page: seating students from the roster grid into the shown team, the
// grid's order and filters, and what the wizard calls on it.
#include "roster/seatmenu.h"
#include "roster/studentdisplayitem.h"
#include "roster/studentdisplaywidget.h"
#include "roster/teammemberdisplaywidget.h"
#include "roster/teammemberselectpage.h"
#include "seatchartfixture.h"
#include "testenv.h"

#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace SeatChartFixture;

// QVariant can hold this pointer only once its type is declared here, at global scope and ahead of
// its use. The scroll test depends on it when it reads a tapped item back with
// value<StudentDisplayItem *>().
Q_DECLARE_METATYPE(StudentDisplayItem *)

namespace {

// The event goes straight to the widget through sendEvent(), with no window system and no hit
// testing, so pos is in the widget's own coordinates. Delivery is synchronous: when this returns,
// the handlers have run and the test can check the result at once.
void memberPageMouse(QWidget *w, QEvent::Type type, const QPoint &pos)
{
    // buttons() describes the state after the event, so a release reports no button held, while a
    // press or a move reports the left one as down.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// Sids 1..8; 6 has no name, 9 starts with a sign that has no initial.
void loadMemberRoster(int extra = 0)
{
    // The second number is the sex, 1 for the male filter and 0 for the female one. The names are
    // picked so that initials repeat: 1 and 8 share Z, 3 and 4 share L, and 5 alone has C.
    const QList<QPair<QString, int>> people = {{"张伟", 1}, {"王芳", 0}, {"李娜", 0}, {"刘洋", 1},
                                               {"陈静", 0}, {"", 1},     {"杨磊", 1}, {"赵敏", 0}};
    QList<Student> students;
    for (int i = 0; i < people.size(); ++i) {
        Student s;
        s.sid = i + 1;
        s.empName = people.at(i).first;
        s.sex = people.at(i).second;
        students.append(s);
    }
    Student odd;
    odd.sid = 9;
    odd.empName = QStringLiteral("·明");
    odd.sex = 1;
    students.append(odd);
    // The extra students exist to fill more rows. Their sids start at 100, clear of 1..9, so tests
    // can still address the first nine by number.
    for (int i = 0; i < extra; ++i) {
        Student s;
        s.sid = 100 + i;
        s.empName = QStringLiteral("马%1").arg(i);
        students.append(s);
    }
    // Pages are built from this roster, so a test that wants extra students must load them before
    // it constructs its page.
    StudentData::instance()->setStudents(students);
}

// Keeps the display order, so one comparison checks the filter and the sorting together.
QList<int> shownSids(const TeamMemberSelectPage &page)
{
    QList<int> sids;
    for (const StudentDisplayItem *item : page.grid()->shownItems())
        sids << item->sid;
    return sids;
}

// Searches items() and not shownItems(), so a student hidden by a filter or seated in another team
// is found too. An unknown sid gives null, and several callers dereference the result directly, so
// pass a sid of the loaded roster.
StudentDisplayItem *itemOf(const TeamMemberSelectPage &page, int sid)
{
    for (StudentDisplayItem *item : page.grid()->items()) {
        if (item->sid == sid)
            return item;
    }
    return nullptr;
}

// One entry per desk in desk order. 0 stands for a desk without a student, whether free or marked
// as space; it can't be mistaken for a student because the roster's sids start at 1.
QList<int> seatedSids(const SeatGroup &team)
{
    QList<int> sids;
    for (const SeatDesk *d : team.desks)
        sids << (d->student ? d->student->sid : 0);
    return sids;
}

// A tap on the student's cell as the grid shows it.
void tapStudent(TeamMemberSelectPage &page, int sid)
{
    // A failed QVERIFY returns from this helper alone: the test is marked as failed, but the
    // caller's next lines still run.
    const StudentDisplayItem *item = itemOf(page, sid);
    QVERIFY(item);
    QVERIFY(page.grid()->shownItems().contains(const_cast<StudentDisplayItem *>(item)));
    // Item positions are in content coordinates, so the scroll offset is taken off to get a point
    // in the widget. The 30 and 40 land inside the 70 by 115 cell: the first cell, at (20, 20), is
    // tapped at (50, 60) when nothing is scrolled.
    const QPoint at(item->x + 30, item->y - page.grid()->scrollOffset() + 40);
    memberPageMouse(page.grid(), QEvent::MouseButtonPress, at);
    memberPageMouse(page.grid(), QEvent::MouseButtonRelease, at);
}

// Buttons and initials are matched by index. For an initial the roster lacks, indexOf() gives -1
// and value() then returns null.
QPushButton *initialButton(TeamMemberSelectPage &page, const QString &initial)
{
    return page.initialButtons().value(page.grid()->initials().indexOf(initial));
}

} // namespace

// The tests drive the page as the wizard does, with setSelectedStudents() and showTeam(), then tap
// the grid or the seat block. They compare the records that have to agree afterwards: the desks of
// the team, the selected flags of the grid items, and the flag carried by finished(). The page
// writes into the SeatGroup it was given, so the test's own team shows the seating.
class TestTeamMemberSelectPage : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        // Fixes the scale, so the pixel numbers expected below don't depend on the screen of the
        // machine.
        setScaleRates(96, 1920);
        // QSignalSpy can record an argument of this type only after it is registered, which
        // student_clicked needs.
        qRegisterMetaType<StudentDisplayItem *>();
    }

    // Runs before each data row as well as each plain test, so the larger rosters loaded by the
    // sizing and scrolling tests don't reach the next one.
    void init() { loadMemberRoster(); }

    void filterColumnFromTheRoster()
    {
        TeamMemberSelectPage page(*StudentData::instance(), 1360, 660);
        QCOMPARE(page.grid()->initials(), QStringList({"", "C", "L", "W", "Y", "Z"}));
        QStringList texts;
        for (QPushButton *b : page.initialButtons()) {
            texts << b->text();
            QVERIFY(b->isCheckable());
            QCOMPARE(b->size(), QSize(50, 50));
        }
        // The empty initial keeps its button, without text.
        QCOMPARE(texts, page.grid()->initials());
        QCOMPARE(page.findChild<QPushButton *>("btnMale")->text(), QStringLiteral("男"));
        QCOMPARE(page.findChild<QPushButton *>("btnFemale")->text(), QStringLiteral("女"));
        auto *area = page.findChild<QScrollArea *>("pyTouchArea");
        QVERIFY(area);
        // This is the layout before a team is shown. The frame spans 1360 - 300 = 1060; the filter
        // column takes the last 90 of it, which leaves 970 for the grid. showTeam() later replaces
        // these sizes.
        QCOMPARE(area->geometry(), QRect(970, 0, 90, 660));
        QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(page.findChild<QWidget *>("frame2")->geometry(), QRect(300, 0, 1060, 660));
        QCOMPARE(page.seatBlock()->geometry(), QRect(50, 0, 200, 660));
        QCOMPARE(page.grid()->geometry(), QRect(0, 0, 970, 660));
        QVERIFY(!page.isComplete());
    }

    void tapSeatsAtFirstFreeDeskWithAFlyingPhoto()
    {
        TeamMemberSelectPage page(*StudentData::instance(), 1360, 660);
        std::unique_ptr<SeatGroup> team(block(1, QStringLiteral("第1组"), 0, 0, {3}));
        team->desks.at(1)->space = true;
        page.setSelectedStudents({3});
        page.showTeam(team.get(), 2);
        QSignalSpy finished(&page, &TeamMemberSelectPage::finished);

        const StudentDisplayItem *item = itemOf(page, 1);
        // Taken before the tap, because the flight has to start where the cell was at that moment.
        const QRect cell(item->x, item->y, 70, 115);
        tapStudent(page, 1);
        // Desk 1 is taken and desk 2 left empty: the third desk gets the student.
        QCOMPARE(seatedSids(*team), QList<int>({3, 0, 1, 0, 0, 0}));
        QCOMPARE(team->desks.at(2)->student->name, QStringLiteral("张伟"));
        QVERIFY(item->selected);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), false);

        QList<QLabel *> labels;
        // Direct children only, since labels deeper in the page belong to other widgets. The page
        // has no QLabel of its own at this level until a photo flies.
        for (QLabel *label : page.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
            labels << label;
        QCOMPARE(labels.size(), 1);
        // The label is deleted when its flight ends. QPointer turns null then, which the wait
        // further down uses as its signal; a plain pointer would dangle.
        QPointer<QLabel> photo = labels.first();
        QVERIFY(photo->hasScaledContents());
        QVERIFY(!photo->pixmap(Qt::ReturnByValue).isNull());
        auto *flight = photo->findChild<QPropertyAnimation *>();
        QVERIFY(flight);
        QCOMPARE(flight->duration(), 800);
        QCOMPARE(flight->easingCurve().type(), QEasingCurve::OutQuad);
        QCOMPARE(flight->propertyName(), QByteArray("geometry"));
        const QWidget *frame = page.findChild<QWidget *>("frame2");
        // The cell can be mapped from the frame because the grid sits at the frame's (0, 0) and
        // isn't scrolled. The photo is 90 by 120 at both ends of the flight, not the size of the
        // cell.
        QCOMPARE(flight->startValue().toRect(), QRect(frame->mapTo(&page, cell.topLeft()), QSize(90, 120)));
        TeamMemberDisplayWidget *blockWidget = page.seatBlock();
        const SeatDesk *desk = team->desks.at(2);
        const QPoint deskAt(blockWidget->drawingOrigin() + QPoint(desk->x, desk->y));
        QCOMPARE(flight->endValue().toRect(), QRect(blockWidget->mapTo(&page, deskAt), QSize(90, 120)));
        QTRY_VERIFY_WITH_TIMEOUT(photo.isNull(), 10000);

        // The grid keeps its order until the next layout pass; then the new member leads.
        page.grid()->relayout();
        // Members are listed from the last desk to the first, so 1 at the third desk comes before
        // 3 at the first.
        QCOMPARE(shownSids(page).mid(0, 2), QList<int>({1, 3}));
    }

    void tapsThatDoNothing_data()
    {
        QTest::addColumn<int>("sid");
        QTest::addColumn<bool>("teamFull");
        QTest::newRow("student of another team") << 5 << false;
        QTest::newRow("team without free desks") << 1 << true;
    }
    void tapsThatDoNothing()
    {
        QFETCH(int, sid);
        QFETCH(bool, teamFull);
        TeamMemberSelectPage page(*StudentData::instance(), 1360, 660);
        std::unique_ptr<SeatGroup> shown(block(1, QStringLiteral("第1组"), 0, 0, {2, 4, 7}));
        std::unique_ptr<SeatGroup> other(block(2, QStringLiteral("第2组"), 0, 0, {5}));
        if (teamFull) {
            // Turns the three unoccupied desks into spaces, which leaves no desk that a tap could
            // fill.
            for (SeatDesk *d : shown->desks)
                d->space = !d->student;
        }
        // The page is not given the second team. It knows 5 merely as selected yet not seated in
        // the shown team, and that is what keeps 5 out of the grid.
        page.setSelectedStudents({2, 4, 7, 5});
        page.showTeam(shown.get(), 2);
        QSignalSpy finished(&page, &TeamMemberSelectPage::finished);
        StudentDisplayItem *item = itemOf(page, sid);
        const bool wasSelected = item->selected;
        // A student of another team is not listed at all: tap the cell as the wizard would get it.
        page.onStudentSelected(item, QRect(item->x, item->y, 70, 115));
        // Student 1 is still listed, so it also gets a real tap after the direct call. Student 5
        // is skipped here because tapStudent() requires a listed cell.
        if (!wasSelected)
            tapStudent(page, sid);
        QCOMPARE(seatedSids(*shown), QList<int>({2, 4, 7, 0, 0, 0}));
        QCOMPARE(seatedSids(*other), QList<int>({5, 0, 0, 0, 0, 0}));
        QCOMPARE(item->selected, wasSelected);
        QCOMPARE(finished.size(), 0);
        QVERIFY(page.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
    }

    void completeOnlyWhenTheLastStudentSits()
    {
        TeamMemberSelectPage page(*StudentData::instance(), 1360, 660);
        std::unique_ptr<SeatGroup> first(block(1, QStringLiteral("第1组"), 0, 0, {1, 2, 3, 4, 5, 6}));
        std::unique_ptr<SeatGroup> second(block(2, QStringLiteral("第2组"), 0, 0, {7}, 7));
        // Completion counts the selected students of the roster, not the desks of the shown team.
        // Seven of nine are selected here, so seating 8 still gives false and seating 9 gives
        // true.
        page.setSelectedStudents({1, 2, 3, 4, 5, 6, 7});
        page.showTeam(second.get(), 2);
        QSignalSpy finished(&page, &TeamMemberSelectPage::finished);
        tapStudent(page, 8);
        // takeFirst() empties the spy again, so the next check reads the signal of the next tap.
        QCOMPARE(finished.takeFirst().first().toBool(), false);
        QVERIFY(!page.isComplete());
        page.grid()->relayout();
        tapStudent(page, 9);
        QCOMPARE(finished.takeFirst().first().toBool(), true);
        QVERIFY(page.isComplete());
        QCOMPARE(seatedSids(*second), QList<int>({7, 8, 9, 0, 0, 0}));

        // Taking the leader off frees the desk, leader mark and all.
        page.grid()->relayout();
        tapStudent(page, 7);
        QCOMPARE(finished.takeFirst().first().toBool(), false);
        QVERIFY(!page.isComplete());
        QCOMPARE(seatedSids(*second), QList<int>({0, 8, 9, 0, 0, 0}));
        QCOMPARE(second->desks.first()->role, 0);
        QVERIFY(!itemOf(page, 7)->selected);
        // The freed desk is the first free one again.
        page.grid()->relayout();
        tapStudent(page, 7);
        QCOMPARE(finished.takeFirst().first().toBool(), true);
        QCOMPARE(seatedSids(*second), QList<int>({7, 8, 9, 0, 0, 0}));
    }

    void seatMenuTakesAStudentOffTheGrid()
    {
        TeamMemberSelectPage page(*StudentData::instance(), 1360, 660);
        std::unique_ptr<SeatGroup> team(block(1, QStringLiteral("第1组"), 0, 0, {1, 2, 3, 4, 5, 6}));
        std::unique_ptr<SeatGroup> rest(block(2, QStringLiteral("第2组"), 0, 0, {7, 8, 9}));
        page.setSelectedStudents({1, 2, 3, 4, 5, 6, 7, 8, 9});
        QVERIFY(page.isComplete());
        page.showTeam(team.get(), 2);
        // Created after setSelectedStudents(), which emits finished() itself and would spoil the
        // count of one below.
        QSignalSpy finished(&page, &TeamMemberSelectPage::finished);
        TeamMemberDisplayWidget *blockWidget = page.seatBlock();
        const SeatDesk *desk = team->desks.at(4);
        // Desk positions are relative to the drawing origin; the extra 20 puts the press inside
        // the desk. Index 4 is the desk of student 5.
        const QPoint at = blockWidget->drawingOrigin() + QPoint(desk->x + 20, desk->y + 20);
        memberPageMouse(blockWidget, QEvent::MouseButtonPress, at);
        memberPageMouse(blockWidget, QEvent::MouseButtonRelease, at);
        SeatMenu *menu = blockWidget->findChild<SeatMenu *>();
        QVERIFY(menu);
        for (QPushButton *b : menu->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("设为空位"))
                b->click();
        }
        QCOMPARE(seatedSids(*team), QList<int>({1, 2, 3, 4, 0, 6}));
        QVERIFY(team->desks.at(4)->space);
        QVERIFY(!itemOf(page, 5)->selected);
        QVERIFY(!page.isComplete());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        // Listed again, after the members.
        QCOMPARE(shownSids(page), QList<int>({6, 4, 3, 2, 1, 5}));
        // The empty seat is skipped: the student goes back to the first free desk only.
        tapStudent(page, 5);
        // Five desks are occupied and the sixth is a space, so the tap finds nothing free and no
        // further finished() is sent.
        QCOMPARE(seatedSids(*team), QList<int>({1, 2, 3, 4, 0, 6}));
        QCOMPARE(finished.size(), 1);
    }

    // The letters in gender are clicks on the two buttons, in order. Members 7 and 2 lead every
    // list whatever the filter, so 2 stays under "male" although she is female. 5 is missing
    // throughout.
    void gridOrderAndFilters_data()
    {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QStringList>("initials");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<bool>("male");
        QTest::addColumn<bool>("female");
        // The shown team holds 2 at desk 1 and 7 at desk 2; 5 sits in another team.
        QTest::newRow("no filter") << "" << QStringList() << QList<int>{7, 2, 1, 3, 4, 6, 8, 9} << false
                                   << false;
        QTest::newRow("male") << "M" << QStringList() << QList<int>{7, 2, 1, 4, 6, 9} << true << false;
        QTest::newRow("female") << "F" << QStringList() << QList<int>{7, 2, 3, 8} << false << true;
        QTest::newRow("female unchecks male")
            << "MF" << QStringList() << QList<int>{7, 2, 3, 8} << false << true;
        QTest::newRow("male unchecks female")
            << "FM" << QStringList() << QList<int>{7, 2, 1, 4, 6, 9} << true << false;
        QTest::newRow("male twice: no filter")
            << "MM" << QStringList() << QList<int>{7, 2, 1, 3, 4, 6, 8, 9} << false << false;
        QTest::newRow("initial L") << "" << QStringList{"L"} << QList<int>{7, 2, 3, 4} << false << false;
        QTest::newRow("initial L and male")
            << "M" << QStringList{"L"} << QList<int>{7, 2, 4} << true << false;
        // 5 is the one student with the initial C, and 5 sits in the other team.
        QTest::newRow("initial without matches: members only")
            << "" << QStringList{"C"} << QList<int>{7, 2} << false << false;
        QTest::newRow("another initial replaces the first")
            << "" << QStringList{"L", "Z"} << QList<int>{7, 2, 1, 8} << false << false;
        QTest::newRow("same initial twice: no filter")
            << "" << QStringList{"Z", "Z"} << QList<int>{7, 2, 1, 3, 4, 6, 8, 9} << false << false;
        // The empty initial doesn't narrow the list to 6 and 9, the two students without an
        // initial. It lets everybody through, and the gender filter still applies on top, as the
        // next row shows.
        QTest::newRow("empty initial lists everybody")
            << "" << QStringList{""} << QList<int>{7, 2, 1, 3, 4, 6, 8, 9} << false << false;
        QTest::newRow("empty initial and female")
            << "F" << QStringList{""} << QList<int>{7, 2, 3, 8} << false << true;
    }
    void gridOrderAndFilters()
    {
        QFETCH(QString, gender);
        QFETCH(QStringList, initials);
        QFETCH(QList<int>, shown);
        QFETCH(bool, male);
        QFETCH(bool, female);
        TeamMemberSelectPage page(*StudentData::instance(), 1360, 660);
        std::unique_ptr<SeatGroup> team(block(1, QStringLiteral("第1组"), 0, 0, {2, 7}));
        std::unique_ptr<SeatGroup> other(block(2, QStringLiteral("第2组"), 0, 0, {5}));
        page.setSelectedStudents({2, 7, 5});
        page.showTeam(team.get(), 2);
        auto *maleButton = page.findChild<QPushButton *>("btnMale");
        auto *femaleButton = page.findChild<QPushButton *>("btnFemale");
        for (QChar c : gender)
            (c == QLatin1Char('M') ? maleButton : femaleButton)->click();
        for (const QString &initial : initials) {
            QPushButton *button = initialButton(page, initial);
            QVERIFY(button);
            button->click();
        }
        QCOMPARE(shownSids(page), shown);
        QCOMPARE(maleButton->isChecked(), male);
        QCOMPARE(femaleButton->isChecked(), female);
        int checkedInitials = 0;
        for (QPushButton *b : page.initialButtons())
            checkedInitials += b->isChecked() ? 1 : 0;
        // Zero is allowed too: a second click on the same initial unchecks it.
        QVERIFY(checkedInitials <= 1);
        // Cells run in rows from the top left, 90 apart.
        for (int i = 0; i < page.grid()->shownItems().size(); ++i) {
            const StudentDisplayItem *item = page.grid()->shownItems().at(i);
            // At most eight students are listed here, so they stay in the first row; index 7
            // expects (650, 20).
            QCOMPARE(QPoint(item->x, item->y), QPoint(20 + 90 * (i % 10), 20 + 135 * (i / 10)));
        }
    }

    void wizardOperations()
    {
        TeamMemberSelectPage page(*StudentData::instance(), 1360, 660);
        std::unique_ptr<SeatGroup> team(block(1, QStringLiteral("第1组"), 0, 0, {1, 2, 3, 4, 5}));
        QSignalSpy finished(&page, &TeamMemberSelectPage::finished);
        // 42 is not in the roster and has no effect: the nine real students make the page
        // complete.
        page.setSelectedStudents({1, 2, 3, 4, 5, 6, 7, 8, 9, 42});
        QCOMPARE(finished.takeFirst().first().toBool(), true);
        QVERIFY(page.isComplete());
        page.showTeam(team.get(), 1);

        // Drops the selected flags and the shown team without sending finished(), and isComplete()
        // keeps its earlier answer. With no team, no members lead and the list returns to roster
        // order.
        page.clearSelection();
        QCOMPARE(finished.size(), 0);
        QVERIFY(page.isComplete());
        QVERIFY(!page.grid()->currentTeam());
        for (const StudentDisplayItem *item : page.grid()->items())
            QVERIFY(!item->selected);
        QCOMPARE(shownSids(page), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));

        page.findChild<QPushButton *>("btnFemale")->click();
        initialButton(page, "L")->click();
        // Both filters apply together: L matches 3 and 4, and of these 3 is female.
        QCOMPARE(shownSids(page), QList<int>({3}));
        page.resetFilters();
        QCOMPARE(shownSids(page), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QVERIFY(!page.findChild<QPushButton *>("btnFemale")->isChecked());
        for (QPushButton *b : page.initialButtons())
            QVERIFY(!b->isChecked());

        page.setSelectedStudents({1, 2});
        QCOMPARE(finished.takeFirst().first().toBool(), false);
        // With no team shown, selected students are left out of the grid altogether.
        QCOMPARE(shownSids(page), QList<int>({3, 4, 5, 6, 7, 8, 9}));
    }

    void showTeamSizesTheColumns_data()
    {
        QTest::addColumn<int>("teamWidth");
        QTest::addColumn<int>("teamHeight");
        QTest::addColumn<int>("blockWidth");
        QTest::addColumn<int>("offsetY");
        // The block is the team's width plus 20, where the width is raised to at least 220 and cut
        // to half the page: 150 gives 240, 300 gives 320, and 900 gives 680 + 20 = 700.
        QTest::newRow("narrow team gets 220") << 150 << 166 << 240 << 0;
        QTest::newRow("middle team gets its width") << 300 << 166 << 320 << 0;
        QTest::newRow("wide team gets half the page") << 900 << 166 << 700 << 0;
        // Drawing takes 70 more than the team's height, so 870 has to fit into 660 and the offset
        // becomes -105. The other teams need 236 and stay at 0.
        QTest::newRow("tall team shows its bottom") << 300 << 800 << 320 << (660 - 870) / 2;
    }
    void showTeamSizesTheColumns()
    {
        QFETCH(int, teamWidth);
        QFETCH(int, teamHeight);
        QFETCH(int, blockWidth);
        QFETCH(int, offsetY);
        // The 39 students fill more than one row even at the widest grid, so the wrapping check
        // has a second row to look at.
        loadMemberRoster(30);
        TeamMemberSelectPage page(*StudentData::instance(), 1360, 660);
        std::unique_ptr<SeatGroup> team(block(1, QStringLiteral("第1组"), 0, 0, {}));
        team->width = teamWidth;
        team->height = teamHeight;
        page.showTeam(team.get(), 3);
        QCOMPARE(page.currentTeam(), team.get());
        QCOMPARE(page.teamCount(), 3);
        QCOMPARE(page.seatBlock()->geometry(), QRect(20, 0, blockWidth, 660));
        const QWidget *frame = page.findChild<QWidget *>("frame2");
        QCOMPARE(frame->geometry(), QRect(blockWidth + 40, 0, 1360 - blockWidth - 60, 660));
        QCOMPARE(page.grid()->geometry(), QRect(0, 0, frame->width() - 90, 660));
        QCOMPARE(page.findChild<QWidget *>("pyTouchArea")->geometry(),
                 QRect(frame->width() - 90, 1, 88, 658));
        QCOMPARE(page.seatBlock()->teamWidth(), teamWidth);
        QCOMPARE(page.seatBlock()->drawingHeight(), teamHeight + 70);
        QCOMPARE(page.seatBlock()->offsetY(), offsetY);
        QCOMPARE(page.seatBlock()->desks(), team->desks);
        QCOMPARE(page.grid()->currentTeam(), team.get());
        // The grid wraps at its new width.
        const int perRow = (page.grid()->width() - 20 - 70) / 90 + 1;
        const QList<StudentDisplayItem *> &shown = page.grid()->shownItems();
        QCOMPARE(shown.at(perRow)->y, 155);
        QCOMPARE(shown.at(perRow - 1)->y, 20);
    }

    void pressThatMovesScrolls_data()
    {
        // Each move is a distance from the press point, not from the previous move. A scroll of -1
        // stands for the grid's maximum.
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<bool>("clicked");
        QTest::newRow("nine units still tap") << QList<int>{-9} << 0 << true;
        // Reaching ten units turns the press into a scroll without moving the content. The
        // following move then counts from the press point, so -40 scrolls by 40 and not by 30.
        QTest::newRow("ten units: the next move scrolls the whole way")
            << QList<int>{-10, -40} << 40 << false;
        QTest::newRow("ten units alone: no scroll, no tap") << QList<int>{-10} << 0 << false;
        QTest::newRow("held at the top") << QList<int>{-10, 300} << 0 << false;
        QTest::newRow("held at the bottom") << QList<int>{-10, -5000} << -1 << false;
    }
    void pressThatMovesScrolls()
    {
        QFETCH(QList<int>, moves);
        QFETCH(int, scroll);
        QFETCH(bool, clicked);
        loadMemberRoster(80);
        TeamMemberSelectPage page(*StudentData::instance(), 1360, 660);
        StudentDisplayWidget *grid = page.grid();
        QVERIFY(grid->maximumScroll() > 400);
        QSignalSpy taps(grid, &StudentDisplayWidget::student_clicked);
        // Lies in the first cell, which is student 1, so a press that still counts as a tap has a
        // student to report.
        const QPoint press(60, 60);
        memberPageMouse(grid, QEvent::MouseButtonPress, press);
        for (int dy : moves)
            memberPageMouse(grid, QEvent::MouseMove, press + QPoint(0, dy));
        memberPageMouse(grid, QEvent::MouseButtonRelease, press + QPoint(0, moves.last()));
        QCOMPARE(grid->scrollOffset(), scroll < 0 ? grid->maximumScroll() : scroll);
        QCOMPARE(taps.size(), clicked ? 1 : 0);
        // Holds for the row that does tap as well: no team is shown, so there is no desk to seat
        // the student at.
        QVERIFY(!itemOf(page, 1)->selected);

        // A tap after a scroll reports the cell where it is on screen.
        const int offset = grid->scrollOffset();
        // With ten cells per row, index 30 opens the fourth row at x 20 and y 20 + 3 * 135 = 425,
        // which is on screen both unscrolled and scrolled by 40.
        const StudentDisplayItem *target = grid->shownItems().at(30);
        const QPoint at(target->x + 10, target->y - offset + 10);
        memberPageMouse(grid, QEvent::MouseButtonPress, at);
        memberPageMouse(grid, QEvent::MouseButtonRelease, at);
        // At the bottom of the list this cell may have scrolled out above the grid. The tap then
        // has no visible cell to report, and the row ends here.
        if (target->y - offset + 10 < 0)
            return;
        QCOMPARE(taps.size(), (clicked ? 1 : 0) + 1);
        QCOMPARE(taps.last().at(0).value<StudentDisplayItem *>(), target);
        QCOMPARE(taps.last().at(1).toRect(), QRect(target->x, target->y - offset, 70, 115));
    }

    void uncheckedStudentIsListedAgain()
    {
        TeamMemberSelectPage page(*StudentData::instance(), 1360, 660);
        QSignalSpy finished(&page, &TeamMemberSelectPage::finished);
        page.setSelectedStudents({1, 2, 3, 4, 5, 6, 7, 8, 9});
        QCOMPARE(finished.takeFirst().first().toBool(), true);
        // Emitted by the test in place of the seat block, to check the page's reaction alone: 4
        // loses its flag and, with the other eight still selected, is the one student listed.
        emit page.seatBlock()->uncheck(4);
        QCOMPARE(finished.takeFirst().first().toBool(), false);
        QCOMPARE(shownSids(page), QList<int>({4}));
        QVERIFY(!page.grid()->allSelected());
    }
};

// Supplies the QApplication that the widgets need. The moc include follows because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestTeamMemberSelectPage)
#include "tst_teammemberselectpage.moc"
