// The member page's seat block with its seat menu, and the wizard's desk editor page.
#include "roster/groupeditor.h"
#include "roster/seatmenu.h"
#include "roster/teammemberdisplaywidget.h"
#include "roster/teamseateditpage.h"
#include "seatchartfixture.h"
#include "testenv.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace SeatChartFixture;

namespace {

// Builds the mouse event by hand and delivers it with sendEvent, which returns only after the
// widget's handler has run. The tests can therefore check the desk state on the very next line,
// and the block need not be shown first.
void seatBlockMouse(QWidget *w, QEvent::Type type, const QPoint &pos)
{
    const Qt::MouseButton button = Qt::LeftButton;
    // The buttons argument is the state after the event: a release of the left button leaves none
    // held, while a press or a move still has it down.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// One letter per desk: F free, O occupied, L leader, S marked empty.
QString deskStates(const SeatGroup &team)
{
    // Besides the four normal letters, '?' stands for a desk marked empty that still has a
    // student, and '!' for a leader's role left on a desk without one. No expected string contains
    // either, so a half-done state change fails the comparison.
    QString out;
    for (const SeatDesk *d : team.desks) {
        if (d->space)
            out += d->student ? QLatin1Char('?') : QLatin1Char('S');
        else if (!d->student)
            out += d->role == 1 ? QLatin1Char('!') : QLatin1Char('F');
        else
            out += d->role == 1 ? QLatin1Char('L') : QLatin1Char('O');
    }
    return out;
}

// The block is the parent of its menus, so they are found as its children even though each is a
// popup window. Children are listed in order of creation, so the last one belongs to the latest
// tap. Returns null when no menu was opened.
SeatMenu *openMenu(TeamMemberDisplayWidget &block)
{
    const QList<SeatMenu *> menus = block.findChildren<SeatMenu *>();
    return menus.isEmpty() ? nullptr : menus.last();
}

// Finds the button by the caption the teacher reads, so the tests need no object names. Returns
// null when no button has that text; callers must check before clicking.
QPushButton *menuButton(SeatMenu *menu, const QString &text)
{
    for (QPushButton *b : menu->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

// Drives the seat block through sent mouse events and reads the result from the SeatDesk objects
// themselves, because the block works on the team's own desks and not on copies. Each test
// declares the team before the block, so the block is destroyed first and never outlives the desks
// it points to.
class TestTeamSeatBlock : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

    // Leader 1001 at desk 1, 1002 at desk 2, desk 3 free, desk 4 marked empty, desks 5 and 6 free.
    static SeatGroup *sampleTeam()
    {
        // The caller owns the returned team and wraps it in a unique_ptr. In the letters of
        // deskStates it reads "LOFSFF", the state from which the menu rows start.
        SeatGroup *team = block(1, QStringLiteral("第1组"), 0, 0, {1001, 1002}, 1001);
        team->desks.at(3)->space = true;
        return team;
    }

    // Desk coordinates are relative to the drawing, so the drawing origin is added to get a point
    // in the widget. The origin moves with the pan, so a point worked out earlier no longer hits
    // the desk centre after a drag.
    static QPoint deskCentre(const TeamMemberDisplayWidget &block, const SeatDesk *d)
    {
        return block.drawingOrigin() + QPoint(d->x + d->width / 2, d->y + d->height / 2);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Resources linked in from a static library are not registered by themselves; this call
        // does it before any widget asks for an image.
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        // Fixed rates keep the literal sizes in the tests, such as the 200 by 142 menu and the pan
        // limits, independent of the screen the test runs on.
        setScaleRates(96, 1920);
    }

    // Crosses the four kinds of desk with the three menu choices, giving twelve rows. The last
    // column is the id of the student who loses the seat, or 0 when the uncheck signal must not be
    // sent.
    void seatMenuMovesDesksBetweenStates_data()
    {
        QTest::addColumn<int>("desk");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("unchecked");
        const QString leader = QStringLiteral("设为组长");
        const QString space = QStringLiteral("设为空位");
        const QString reset = QStringLiteral("重置");
        // Before every row: "LOFSFF".
        QTest::newRow("free, leader: nothing") << 2 << leader << "LOFSFF" << 0;
        QTest::newRow("free, empty seat") << 2 << space << "LOSSFF" << 0;
        QTest::newRow("free, reset") << 2 << reset << "LOFSFF" << 0;
        // Leadership moves and nobody loses a seat: 1001 goes from L to O while 1002 goes from O
        // to L, so "LO" becomes "OL" and no student is unchecked.
        QTest::newRow("occupied, leader moves here") << 1 << leader << "OLFSFF" << 0;
        // Marking an occupied desk empty first puts its student out. 1002 is reported through
        // uncheck, so that whoever listens can take the student off the selection.
        QTest::newRow("occupied, empty seat") << 1 << space << "LSFSFF" << 1002;
        QTest::newRow("occupied, reset") << 1 << reset << "LFFSFF" << 1002;
        QTest::newRow("leader, leader again") << 0 << leader << "LOFSFF" << 0;
        // No other student is promoted when the leader is put out: 1002 stays an ordinary member
        // at desk 2.
        QTest::newRow("leader, empty seat leaves no leader") << 0 << space << "SOFSFF" << 1001;
        QTest::newRow("leader, reset") << 0 << reset << "FOFSFF" << 1001;
        QTest::newRow("marked empty, leader: nothing") << 3 << leader << "LOFSFF" << 0;
        // Marking is not a toggle. Choosing it again keeps the mark, and in this table only the
        // reset row turns S back into F.
        QTest::newRow("marked empty, empty seat") << 3 << space << "LOFSFF" << 0;
        QTest::newRow("marked empty, reset frees it") << 3 << reset << "LOFFFF" << 0;
    }
    void seatMenuMovesDesksBetweenStates()
    {
        QFETCH(int, desk);
        QFETCH(QString, choice);
        QFETCH(QString, after);
        QFETCH(int, unchecked);
        std::unique_ptr<SeatGroup> team(sampleTeam());
        TeamMemberDisplayWidget block;
        block.resize(400, 400);
        // The 70 added to the team's height is room for the podium, so the drawing is higher than
        // the desks alone.
        block.setTeam(team.get(), team->desks, team->width, team->height + 70);
        QSignalSpy uncheck(&block, &TeamMemberDisplayWidget::uncheck);
        QCOMPARE(deskStates(*team), QStringLiteral("LOFSFF"));

        const QPoint at = deskCentre(block, team->desks.at(desk));
        seatBlockMouse(&block, QEvent::MouseButtonPress, at);
        // The press only highlights the desk. The target is set and the menu opened by the
        // release, because until then the gesture may still become a drag.
        QVERIFY(team->desks.at(desk)->pressed);
        seatBlockMouse(&block, QEvent::MouseButtonRelease, at);
        QVERIFY(!team->desks.at(desk)->pressed);
        QCOMPARE(block.targetDesk(), team->desks.at(desk));
        QVERIFY(team->desks.at(desk)->selected);
        // The menu deletes itself after a choice, so it is held in a QPointer, which turns null at
        // that moment instead of dangling.
        QPointer<SeatMenu> menu = openMenu(block);
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        QVERIFY(menu->windowFlags() & Qt::Popup);
        // A popup is a window of its own, so its position is in screen coordinates and has to be
        // compared with the mapped release point.
        QCOMPARE(menu->pos(), block.mapToGlobal(at));

        QPushButton *button = menuButton(menu, choice);
        QVERIFY(button);
        button->click();
        // The deletion is deferred to the event loop, hence the retrying check. Once the menu is
        // gone the choice has been applied, and the target and selection can be checked as well.
        QTRY_VERIFY(menu.isNull());
        QCOMPARE(deskStates(*team), after);
        QCOMPARE(uncheck.size(), unchecked ? 1 : 0);
        if (unchecked)
            QCOMPARE(uncheck.first().first().toInt(), unchecked);
        QVERIFY(!block.targetDesk());
        for (const SeatDesk *d : team->desks)
            QVERIFY(!d->selected);
    }

    void seatMenuLayout()
    {
        std::unique_ptr<SeatGroup> team(sampleTeam());
        TeamMemberDisplayWidget block;
        block.resize(400, 400);
        block.setTeam(team.get(), team->desks, team->width, team->height + 70);
        // Made directly rather than by a tap, so the block has no target desk and none of its
        // slots are connected to this menu.
        QPointer<SeatMenu> menu(new SeatMenu(&block));
        QCOMPARE(menu->size(), QSize(200, 142));
        QStringList order;
        QList<QPushButton *> buttons = menu->findChildren<QPushButton *>();
        // findChildren returns the buttons in child order, which need not be their order on
        // screen. Sorting by y makes both the captions and the index used for the click below
        // follow what the teacher sees.
        std::sort(buttons.begin(), buttons.end(),
                  [](QPushButton *a, QPushButton *b) { return a->y() < b->y(); });
        QList<int> tops;
        for (QPushButton *b : buttons) {
            order << b->text();
            tops << b->y();
            QCOMPARE(b->size(), QSize(180, 40));
        }
        QCOMPARE(order, QStringList({"设为组长", "设为空位", "重置"}));
        // The heights add up to the menu's 142: 10 above, three buttons of 40 with a gap of 1
        // between them (10, 51, 92), and 10 below the last one, which ends at 132.
        QCOMPARE(tops, QList<int>({10, 51, 92}));
        // A choice without a target changes nothing and still closes the menu.
        QSignalSpy uncheck(&block, &TeamMemberDisplayWidget::uncheck);
        menu->show();
        // Connected by hand, since it is the block that normally does this when it opens a menu.
        // After sorting, button 1 is the one that marks a seat empty.
        connect(menu.data(), &SeatMenu::set_as_space, &block, &TeamMemberDisplayWidget::onSetAsSpace);
        buttons.at(1)->click();
        QTRY_VERIFY(menu.isNull());
        QCOMPARE(deskStates(*team), QStringLiteral("LOFSFF"));
        QCOMPARE(uncheck.size(), 0);
    }

    // The moves are offsets from the press point, not steps from one move to the next. firstShift
    // is the pan expected after the first move, offset the pan after the last, and menu tells
    // whether the release still counts as a tap.
    void panning_data()
    {
        QTest::addColumn<QSize>("blockSize");
        QTest::addColumn<QList<QPoint>>("moves");
        QTest::addColumn<QPoint>("firstShift");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("menu");
        // The team is 271 wide and, with the podium, 236 high.
        const QSize narrow(200, 400); // 71 too narrow: 35 either way
        const QSize low(400, 150);    // 86 too low: 43 either way
        const QSize roomy(400, 400);
        QTest::newRow("wide team follows from the first move")
            << narrow << QList<QPoint>{{-20, 0}, {-30, 0}} << QPoint(-20, 0) << QPoint(-30, 0) << false;
        // The second move asks for -300, but the pan stops at half of the 71 excess, rounded down
        // to 35, so the team's far edge can be reached and no further.
        QTest::newRow("held at half the excess to the left")
            << narrow << QList<QPoint>{{-20, 0}, {-300, 0}} << QPoint(-20, 0) << QPoint(-35, 0) << false;
        // The vertical 5 is dropped because 236 fits into a height of 400; an axis pans only when
        // the team is larger than the block along it.
        QTest::newRow("held at half the excess to the right")
            << narrow << QList<QPoint>{{300, 5}} << QPoint(35, 0) << QPoint(35, 0) << false;
        QTest::newRow("tall team pans up and down only")
            << low << QList<QPoint>{{50, -200}} << QPoint(0, -43) << QPoint(0, -43) << false;
        // Nothing moves, yet no menu opens either: the finger travelled too far for a tap, whether
        // or not there was anything to pan.
        QTest::newRow("team that fits never pans")
            << roomy << QList<QPoint>{{30, 40}, {-60, -10}} << QPoint(0, 0) << QPoint(0, 0) << false;
        // The distance is the sum of both axes, 5 + 3 = 8, and it counts the vertical part even
        // though this block cannot pan that way. The team has already followed by 5 and keeps that
        // shift although the gesture ends as a tap.
        QTest::newRow("eight units still tap")
            << narrow << QList<QPoint>{{5, 3}} << QPoint(5, 0) << QPoint(5, 0) << true;
        // One unit more, 5 + 4 = 9, passes the limit and makes the release the end of a drag.
        QTest::newRow("nine units drag")
            << narrow << QList<QPoint>{{5, 4}} << QPoint(5, 0) << QPoint(5, 0) << false;
        QTest::newRow("release without a move taps")
            << narrow << QList<QPoint>{} << QPoint() << QPoint() << true;
    }
    void panning()
    {
        QFETCH(QSize, blockSize);
        QFETCH(QList<QPoint>, moves);
        QFETCH(QPoint, firstShift);
        QFETCH(QPoint, offset);
        QFETCH(bool, menu);
        std::unique_ptr<SeatGroup> team(sampleTeam());
        TeamMemberDisplayWidget block;
        block.resize(blockSize);
        block.setTeam(team.get(), team->desks, team->width, team->height + 70);
        SeatDesk *free = team->desks.at(2);
        // Taken before the press, so that every later shift is measured against the drawing's
        // unpanned position.
        const QPoint origin = block.drawingOrigin();
        const QPoint press = deskCentre(block, free);
        seatBlockMouse(&block, QEvent::MouseButtonPress, press);
        for (int i = 0; i < moves.size(); ++i) {
            // Each position is counted from the press. In the first row -20 and then -30 must end
            // at -30; adding the moves up would give -50 and hit the limit at -35.
            seatBlockMouse(&block, QEvent::MouseMove, press + moves.at(i));
            if (i == 0)
                QCOMPARE(block.drawingOrigin() - origin, firstShift);
        }
        const QPoint release = press + (moves.isEmpty() ? QPoint() : moves.last());
        seatBlockMouse(&block, QEvent::MouseButtonRelease, release);
        QCOMPARE(QPoint(block.offsetX(), block.offsetY()), offset);
        QCOMPARE(block.drawingOrigin() - origin, offset);
        SeatMenu *opened = openMenu(block);
        QCOMPARE(opened != nullptr, menu);
        // The desk under the press stays selected only if its menu opened; a drag must leave it
        // neither selected nor pressed.
        QCOMPARE(free->selected, menu);
        QVERIFY(!free->pressed);
        if (opened) {
            QCOMPARE(opened->pos(), block.mapToGlobal(release));
            opened->close();
        }
        // The pan is kept for the next gesture, which starts from it.
        if (offset.x() != 0) {
            // Only rows with a sideways pan get here. Starting from 35, a move of -1000 must end
            // at -35, which shows that the limit holds for the total pan and not for the shift of
            // a single gesture.
            seatBlockMouse(&block, QEvent::MouseButtonPress, press);
            seatBlockMouse(&block, QEvent::MouseMove, press + QPoint(-1000, 0));
            seatBlockMouse(&block, QEvent::MouseButtonRelease, press + QPoint(-1000, 0));
            QCOMPARE(block.offsetX(), -35);
        }
    }

    void pressOutsideDesksOpensNothing()
    {
        std::unique_ptr<SeatGroup> team(sampleTeam());
        TeamMemberDisplayWidget block;
        block.resize(400, 400);
        block.setTeam(team.get(), team->desks, team->width, team->height + 70);
        // A point in the corner of the widget, off the desks, so the release has no desk to offer
        // a menu for.
        seatBlockMouse(&block, QEvent::MouseButtonPress, QPoint(2, 2));
        seatBlockMouse(&block, QEvent::MouseButtonRelease, QPoint(2, 2));
        QVERIFY(!openMenu(block));
        QVERIFY(!block.targetDesk());
        // The next press drops the previous target's mark.
        const QPoint at = deskCentre(block, team->desks.at(1));
        seatBlockMouse(&block, QEvent::MouseButtonPress, at);
        seatBlockMouse(&block, QEvent::MouseButtonRelease, at);
        QVERIFY(team->desks.at(1)->selected);
        // Closed without a choice, so no menu action has run on the desk when the next press
        // clears its mark.
        openMenu(block)->close();
        seatBlockMouse(&block, QEvent::MouseButtonPress, QPoint(2, 2));
        QVERIFY(!team->desks.at(1)->selected);
        seatBlockMouse(&block, QEvent::MouseButtonRelease, QPoint(2, 2));
    }

    // The round style takes its number of desks from the members and ignores rows and columns. The
    // grid does the opposite: 3 by 2 gives 6 desks although there are 7 members, and 1 by 4 gives
    // 4 although there are 2.
    void deskEditorPage_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("desks");
        QTest::newRow("round desk for 7") << 1 << 3 << 2 << 7 << 7;
        QTest::newRow("3 rows by 2 columns") << 0 << 3 << 2 << 7 << 6;
        QTest::newRow("1 row of 4") << 0 << 1 << 4 << 2 << 4;
    }
    void deskEditorPage()
    {
        QFETCH(int, style);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, members);
        QFETCH(int, desks);
        TeamSeatEditPage page(1360, 660);
        // The editor takes the full width and leaves the bottom 70 of the page's 660 free.
        QCOMPARE(page.groupEditor()->geometry(), QRect(0, 0, 1360, 590));
        // Without a layout there is nothing to build a group from, so the result is null and
        // callers have to check it.
        QVERIFY(!page.createSeatGroup());

        page.setDeskLayout(style, rows, columns, members);
        std::unique_ptr<SeatGroup> group(page.createSeatGroup());
        QVERIFY(group);
        QCOMPARE(group->desks.size(), desks);
        // The result is a shape and not yet a team, so it has neither an id nor a name.
        QCOMPARE(group->teamId, 0);
        QVERIFY(group->name.isEmpty());
        QCOMPARE(group->width, page.groupEditor()->contentWidth());
        QCOMPARE(group->height, page.groupEditor()->contentHeight());
        int minX = INT_MAX;
        int minY = INT_MAX;
        for (const SeatDesk *d : group->desks) {
            // The group belongs to the caller, so its desks must be copies. If they were shared
            // with the editor, freeing the group would leave the editor with dangling pointers.
            QVERIFY(!page.groupEditor()->desks().contains(const_cast<SeatDesk *>(d)));
            minX = std::min(minX, d->x);
            minY = std::min(minY, d->y);
        }
        // Positions are shifted so that the smallest x and the smallest y are both 0. In a ring
        // these two may come from different desks, so they are tracked separately.
        QCOMPARE(QPoint(minX, minY), QPoint(0, 0));

        if (style == 0) {
            // Rows of `columns` desks.
            QMap<int, int> perRow;
            // Desks of one row share exactly the same y, so counting by y gives one entry per row.
            for (const SeatDesk *d : group->desks)
                ++perRow[d->y];
            QCOMPARE(perRow.size(), rows);
            for (int n : perRow)
                QCOMPARE(n, columns);
        } else {
            // Every desk centre is as far from the ring's centre as the others.
            QPointF centre;
            for (const SeatDesk *d : group->desks)
                centre += QPointF(d->x + d->width / 2.0, d->y + d->height / 2.0);
            // For desks spaced evenly on a ring, the mean of their centres is the ring's centre,
            // so the test needs no knowledge of where the editor put it.
            centre /= group->desks.size();
            QList<double> radii;
            for (const SeatDesk *d : group->desks)
                radii << QLineF(centre, QPointF(d->x + d->width / 2.0, d->y + d->height / 2.0)).length();
            const auto [lo, hi] = std::minmax_element(radii.cbegin(), radii.cend());
            // Desk positions are whole numbers, so the distances differ slightly through rounding;
            // a spread below 2 allows for that.
            QVERIFY2(*hi - *lo < 2.0, qPrintable(QStringLiteral("radii %1..%2").arg(*lo).arg(*hi)));
            // Desks piled on one spot would also have equal distances, so the radius must be a
            // real one too.
            QVERIFY(*lo > 50);
        }
    }

    void deskEditorPageTakesATemplate()
    {
        TeamSeatEditPage page(1360, 660);
        std::unique_ptr<SeatGroup> team(sampleTeam());
        page.setTemplateGroup(team.get());
        // A null template is ignored and the one set before stays in use, as the comparison with
        // the team below shows.
        page.setTemplateGroup(nullptr);
        std::unique_ptr<SeatGroup> copy(page.createSeatGroup());
        QVERIFY(copy);
        QCOMPARE(copy->desks.size(), team->desks.size());
        for (int i = 0; i < copy->desks.size(); ++i) {
            QCOMPARE(QRect(copy->desks.at(i)->x, copy->desks.at(i)->y, copy->desks.at(i)->width,
                           copy->desks.at(i)->height),
                     QRect(team->desks.at(i)->x, team->desks.at(i)->y, team->desks.at(i)->width,
                           team->desks.at(i)->height));
            // Shapes only: nobody sits in a template.
            QVERIFY(!copy->desks.at(i)->student);
        }
    }
};

QTEST_MAIN(TestTeamSeatBlock)
#include "tst_teamseatblock.moc"
