/*
 * Tests the seat chart view against a faked platform: what it copies from a chart, which signals a
 * press raises, how ticks are kept, and where things are painted. A test builds bare blocks, hands
 * them to the view, turns names such as "A3" into widget points, and sends mouse events there. A
 * signal log and small readers of the view's blocks then give plain lines and lists to compare.
 * The login and roster are set up once and shared, while points and platform faults are reset
 * before each test. The geometry helpers work out positions on their own, so the view's scaling is
 * checked against separate arithmetic.
 */
#include "cloud/teamcompeteresult.h"
#include "decodedpicture.h"
#include "foundation/datadir.h"
#include "largepng.h"
#include "mouseinput.h"
#include "roster/rosterrefreshflow.h"
#include "roster/teamselector.h"
#include "rostercloud.h"
#include "seatchartfixture.h"
#include "teamfixture.h"
#include "testwaits.h"

#include <QDir>
#include <QImage>
#include <QScreen>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace SeatChartFixture;

namespace {

// Blocks 甲组, 乙组, 丙组 (teams 11, 12, 13) side by side in bare form:
//   A: 1001..1006, 1001 leads;
//   B: 2001, an empty desk, 2003 (leader), 99001 (no longer on the roster), 2005, 2006;
//   C: 3001..3004 and two empty desks.
// Framed, each block is 291 × 236; the drawing is 916 × 306 with the podium.
QList<SeatGroup *> threeBlocks()
{
    // The bare blocks are 271 wide and the framed ones 291, so a step of 311 leaves a gap of 20
    // between frames. The last argument is the leader's sid; 丙组 is given none, which covers a
    // block without a leader. The sids rise along the chart, and multipleSelection relies on that
    // when it sorts them.
    return {block(11, QStringLiteral("甲组"), 0, 0, {1001, 1002, 1003, 1004, 1005, 1006}, 1001),
            block(12, QStringLiteral("乙组"), 311, 0, {2001, 0, 2003, 99001, 2005, 2006}, 2003),
            block(13, QStringLiteral("丙组"), 622, 0, {3001, 3002, 3003, 3004, 0, 0})};
}

// Every signal of the selector as one line each, in emission order.
struct SignalLog
{
    QStringList lines;
    // The connections capture this, so a log must stay at one address and must not be copied, and
    // no watched signal may come after it is gone. Create it after the chart is loaded if the
    // signals of loading are not wanted in it.
    explicit SignalLog(TeamSelector *s)
    {
        QObject::connect(s, &TeamSelector::select_count_changed,
                         [this](int n) { lines << QStringLiteral("count %1").arg(n); });
        QObject::connect(s, &TeamSelector::all_selected,
                         [this](bool all) { lines << QStringLiteral("all %1").arg(int(all)); });
        QObject::connect(s, qOverload<QList<int>>(&TeamSelector::students_selected),
                         [this](const QList<int> &sids) {
                             QStringList parts;
                             for (int sid : sids)
                                 parts << QString::number(sid);
                             lines << QStringLiteral("students ") + parts.join(QLatin1Char(','));
                         });
        // No test expects this line. It is recorded so that an emission of this overload breaks
        // the exact comparisons instead of passing unseen.
        QObject::connect(
            s, qOverload<Team, QList<int>, bool>(&TeamSelector::students_selected),
            [this](const Team &, const QList<int> &, bool) { lines << QStringLiteral("team students"); });
        QObject::connect(s, &TeamSelector::teams_selected, [this](const QList<Team> &teams) {
            for (const Team &t : teams) {
                QStringList members;
                for (const TeamMember &m : t.members) {
                    // A member's name is the roster's name of today.
                    Student st;
                    // A member the roster does not know, or knows by another name, gets a "?"
                    // behind the role. The expected lines contain none, so comparing them also
                    // checks each member's name.
                    const bool known =
                        StudentData::instance()->findBySid(m.sid, st) && st.empName == m.studentName;
                    members << QStringLiteral("%1:%2%3").arg(m.sid).arg(m.role).arg(known ? "" : "?");
                }
                // One emission gives one line per team, such as "team 12 乙组
                // 2001:0,2003:1,2005:0,2006:0". Name and members are filled in by a single arg
                // call, so a percent sign in a name would not be taken for a place marker.
                lines
                    << QStringLiteral("team %1 %2 %3").arg(t.id).arg(t.name, members.join(QLatin1Char(',')));
            }
        });
    }
    // Hands over the lines and empties the log, so each comparison sees only what was emitted
    // since the previous take. Forgetting a take after a preparing tap makes the next comparison
    // fail.
    QStringList take()
    {
        QStringList out = lines;
        lines.clear();
        return out;
    }
};

// "A3" names desk 3 of the first block, "B" the second block's name strip, "gap" a point inside
// the first block between its desks, "out" a point outside every block: content points.
QPoint target(const TeamSelector &s, const QString &name)
{
    // The two words must be tried before the letter, since their first character would otherwise
    // be turned into a block index. The point (301, 10) lies between the first frame, which ends
    // at 291, and the second, which starts at 311; it holds for the three-block chart only.
    if (name == QLatin1String("out"))
        return QPoint(301, 10);
    if (name == QLatin1String("gap"))
        return QPoint(s.groups().first()->x + 145, s.groups().first()->y + 60);
    // "A" gives index 0, "B" 1 and so on. Nothing checks the range, so a name must fit the loaded
    // chart. Positions come from the view's framed copies, so the chart has to be loaded first.
    const SeatGroup *g = s.groups().at(name.at(0).unicode() - 'A');
    if (name.size() == 1)
        return QPoint(g->x + g->width / 2, g->y + g->height - 25);
    const SeatDesk *d = g->desks.at(name.mid(1).toInt());
    // Desk positions are relative to their block, so both offsets are added before going to the
    // desk's middle.
    return QPoint(g->x + d->x + d->width / 2, g->y + d->y + d->height / 2);
}

// The widget point where a content point is drawn: centred, and shrunk about the widget centre
// when the widget is smaller than the drawing.
QPointF drawnAt(QSize widget, QSize content, QPointF q, double *scaleOut = nullptr)
{
    const int w = widget.width();
    const int h = widget.height();
    // The scale only ever shrinks. For a 458 × 400 widget and 916 × 306 content the ratios are 0.5
    // and about 1.31, and the smaller one, 0.5, is taken so that both sides fit.
    double s = 1.0;
    if (w < content.width() || h < content.height())
        s = std::min(double(w) / content.width(), double(h) / content.height());
    if (scaleOut)
        *scaleOut = s;
    // Whole-number halves are used on purpose of matching whole pixels. With 458 × 400 the centre
    // is (229, 200) and the offset (-229, 47), so content point (0, 0) lands at (0, 123.5) and
    // (916, 306) at (458, 276.5): the full width is used and the height is centred.
    const QPointF c(w / 2, h / 2);
    const QPointF offset((w - content.width()) / 2, (h - content.height()) / 2);
    return c + (q + offset - c) * s;
}

// Takes the sizes from the view itself, so call it only after the final resize and after the chart
// is loaded; a point worked out earlier is stale.
QPoint drawnAt(const TeamSelector &s, QPoint q)
{
    return drawnAt(s.size(), QSize(s.contentWidth(), s.contentHeight()), q).toPoint();
}

// An empty second name means the release happens where the press did. The move is sent in either
// case, so every tap also shows that a move does not disturb the result.
void tap(TeamSelector &s, const QString &from, const QString &to = QString())
{
    MouseInput::press(&s, drawnAt(s, target(s, from)));
    // Moves between press and release are not the view's business.
    MouseInput::move(&s, drawnAt(s, target(s, to.isEmpty() ? from : to)));
    MouseInput::release(&s, drawnAt(s, target(s, to.isEmpty() ? from : to)));
}

QString checkedBlocks(const TeamSelector &s)
{
    QString out;
    for (int i = 0; i < s.groups().size(); ++i) {
        if (s.groups().at(i)->checked)
            out += QChar('A' + i);
    }
    return out;
}

// The sids whose desks show as ticked, in chart order.
QList<int> tickedDesks(const TeamSelector &s)
{
    QList<int> out;
    for (const SeatGroup *g : s.groups()) {
        for (const SeatDesk *d : g->desks) {
            // A ticked desk without a student is listed as -1. No expected list holds that value,
            // so such a tick makes the comparison fail instead of being skipped.
            if (d->selected)
                out << (d->student ? d->student->sid : -1);
        }
    }
    return out;
}

// Looks for a pressed mark on blocks and desks alike. After a release none may remain, also when
// the pointer was let go over something other than what was pressed.
bool pressLeftTraces(const TeamSelector &s)
{
    for (const SeatGroup *g : s.groups()) {
        if (g->pressed)
            return true;
        for (const SeatDesk *d : g->desks) {
            if (d->pressed)
                return true;
        }
    }
    return false;
}

// Allows a difference of up to 11 in each colour channel and ignores alpha, which leaves room for
// smoothing when the chart is drawn scaled.
bool near(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) < 12 && std::abs(qGreen(a) - b.green()) < 12 &&
           std::abs(qBlue(a) - b.blue()) < 12;
}

QList<int> scores(const TeamSelector &s)
{
    QList<int> out;
    for (const SeatGroup *g : s.groups())
        out << g->score;
    return out;
}

} // namespace

class TestTeamSelector : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;

private Q_SLOTS:
    void initTestCase()
    {
        // Registers the resource collection by hand. Qt needs this where resources come in through
        // a static library, because the linker may otherwise drop them.
        Q_INIT_RESOURCE(answer);
        mCloud = std::make_unique<RosterCloud>();
        QVERIFY(mCloud->login(false));
        loadRoster(*StudentData::instance());
    }

    // Qt Test runs this before every test function and every data row. Faults are cleared first,
    // since one left behind by a row that set or failed on it would make the loading of points
    // below fail too.
    void init()
    {
        mCloud->platform().clearFaults();
        // No lesson points unless a test asks for them.
        QCOMPARE(TeamFixture::loadPoints(mCloud->platform(), R"({"code":0,"msg":"","datas":[]})"), 0);
    }

    // The view shows framed copies with today's roster, photos and points; the caller's chart is
    // left as it was.
    void loadingMakesFramedCopies()
    {
        // A photo on disk for 1002; everyone else falls back to the default picture.
        const QString photo = StudentData::instance()->imagePathBySid(1002);
        QVERIFY(QDir().mkpath(QFileInfo(photo).path()));
        QImage red(30, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(photo, "PNG"));

        Chart chart(threeBlocks());
        TeamSelector s{FeatureServices::ofProgram()};
        s.setTeamSeatList(chart.groups);
        QCOMPARE(s.groups().size(), 3);
        // The last block starts at 622 and is 291 wide when framed, plus 3 at the right: 916. The
        // height is the frame's 236 plus 70, which makes 306. Both numbers return as the content
        // size in the scaling tests.
        QCOMPARE(s.contentWidth(), 622 + 291 + 3);
        QCOMPARE(s.contentHeight(), 236 + 70);

        const SeatGroup *b = s.groups().at(1);
        QCOMPARE(QRect(b->x, b->y, b->width, b->height), QRect(311, 0, 291, 236));
        QCOMPARE(QPoint(b->desks.at(0)->x, b->desks.at(0)->y), QPoint(10, 120));
        QVERIFY(b->showScore);
        QCOMPARE(b->score, 0);
        // The student who left the class leaves an empty member's desk.
        QVERIFY(!b->desks.at(3)->student);
        QCOMPARE(b->desks.at(3)->role, 0);
        QCOMPARE(b->desks.at(2)->role, 1);
        // The caller's desk still holds student 99001 and its block is still 271 wide, though the
        // view's copy has dropped the one and widened the other. Tests that load the same chart
        // twice depend on this.
        QVERIFY(chart[1]->desks.at(3)->student);
        QCOMPARE(chart[1]->x, 311);
        QCOMPARE(chart[1]->width, 271);

        const QImage fallback = QPixmap(QStringLiteral(":/images/student_default.png")).toImage();
        // Decoding goes on in the background, so the wait has to come before the loop; without it
        // the desk of 1002 could still show the default picture.
        QVERIFY(waitUntilDecoded(photo));
        for (const SeatGroup *g : s.groups()) {
            for (const SeatDesk *d : g->desks) {
                QVERIFY(d->photoMode);
                QCOMPARE(d->group, g);
                if (!d->student)
                    continue;
                Student st;
                QVERIFY(StudentData::instance()->findBySid(d->student->sid, st));
                QCOMPARE(d->student->name, st.empName);
                QVERIFY(d->student->photo && !d->student->photo->isNull());
                if (d->student->sid == 1002)
                    QCOMPARE(d->student->photo->toImage().pixelColor(5, 5), QColor(Qt::red));
                else
                    QCOMPARE(d->student->photo->toImage(), fallback);
            }
        }
    }

    void singleSelection_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("release");
        // The trailing underscore is needed because signals is a macro in Qt, and QFETCH declares
        // a variable with exactly the column's name.
        QTest::addColumn<QStringList>("signals_");
        const QString teamA = QStringLiteral("team 11 甲组 1001:1,1002:0,1003:0,1004:0,1005:0,1006:0");
        // Six desks give four members: the empty desk and the desk of 99001, who is not on the
        // roster, are left out. The 1 behind 2003 marks the leader.
        const QString teamB = QStringLiteral("team 12 乙组 2001:0,2003:1,2005:0,2006:0");
        QTest::newRow("seated desk") << "A1"
                                     << "" << QStringList{"students 1002"};
        QTest::newRow("leader's desk") << "B2"
                                       << "" << QStringList{"students 2003"};
        QTest::newRow("empty desk") << "B1"
                                    << "" << QStringList{};
        QTest::newRow("desk of a student who left") << "B3"
                                                    << "" << QStringList{};
        QTest::newRow("name strip") << "B"
                                    << "" << QStringList{teamB};
        QTest::newRow("strip of a block with a leader") << "A"
                                                        << "" << QStringList{teamA};
        QTest::newRow("between desks") << "gap"
                                       << "" << QStringList{};
        QTest::newRow("outside every block") << "out"
                                             << "" << QStringList{};
        // The rows from here on press one thing and release over another. What was pressed decides
        // the signal, and a press on nothing stays nothing wherever it is released.
        QTest::newRow("desk, released over another desk") << "A0"
                                                          << "C3" << QStringList{"students 1001"};
        QTest::newRow("strip, released over a desk") << "B"
                                                     << "A0" << QStringList{teamB};
        QTest::newRow("desk, released over a strip") << "C0"
                                                     << "A" << QStringList{"students 3001"};
        QTest::newRow("nothing, released over a desk") << "out"
                                                       << "A0" << QStringList{};
    }
    // The view is never put into multiple selection here, so this covers the mode it starts in: a
    // press reports a student or a team at once and leaves no tick behind.
    void singleSelection()
    {
        QFETCH(QString, press);
        QFETCH(QString, release);
        QFETCH(QStringList, signals_);
        Chart chart(threeBlocks());
        TeamSelector s{FeatureServices::ofProgram()};
        s.resize(1200, 600);
        s.setTeamSeatList(chart.groups);
        SignalLog log(&s);
        tap(s, press, release);
        QCOMPARE(log.take(), signals_);
        QVERIFY(!pressLeftTraces(s));
        QVERIFY(s.selectedSids().isEmpty());
        QVERIFY(tickedDesks(s).isEmpty());
        QCOMPARE(checkedBlocks(s), QString());
    }

    void multipleSelection_data()
    {
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QList<int>>("sids");
        QTest::addColumn<QString>("blocks");
        // all_selected then select_count_changed after each tap, as "all/count".
        QTest::addColumn<QStringList>("reports");
        const QList<int> a{1001, 1002, 1003, 1004, 1005, 1006};
        const QList<int> b{2001, 2003, 2005, 2006};
        const QList<int> c{3001, 3002, 3003, 3004};
        QTest::newRow("one desk") << QStringList{"B5"} << QList<int>{2006} << "" << QStringList{"0/1"};
        // The expected sids are in ticking order, so 1006 comes first. The sixth tap also ticks
        // the block, without any press on its strip.
        QTest::newRow("every student of a block, one by one")
            << QStringList{"A5", "A0", "A1", "A2", "A3", "A4"}
            << QList<int>{1006, 1001, 1002, 1003, 1004, 1005} << "A"
            << QStringList{"0/1", "0/2", "0/3", "0/4", "0/5", "0/6"};
        QTest::newRow("a block's seated students tick it; empty desks do not count")
            << QStringList{"B0", "B2", "B4", "B5"} << b << "B" << QStringList{"0/1", "0/2", "0/3", "0/4"};
        QTest::newRow("untick one student of a ticked block")
            << QStringList{"A", "A2"} << QList<int>{1001, 1002, 1004, 1005, 1006} << ""
            << QStringList{"0/6", "0/5"};
        // Three strips give 6, then 6 + 4 = 10, then 10 + 4 = 14, which is everybody. Taking 2003
        // out turns "all" back to 0, leaves 13 and unticks only block B.
        QTest::newRow("untick one student when all are ticked")
            << QStringList{"A", "B", "C", "B2"} << (a + QList<int>{2001, 2005, 2006} + c) << "AC"
            << QStringList{"0/6", "0/10", "1/14", "0/13"};
        // Ticking the strip takes the block's earlier ticks out and appends all its students in
        // chart order. 1004 and 1002 were ticked first, yet the result is 2001 followed by 1001 to
        // 1006, and the count is 1 + 6 = 7 with nobody counted twice.
        QTest::newRow("tick a partly ticked block")
            << QStringList{"B0", "A3", "A1", "A"} << (QList<int>{2001} + a) << "A"
            << QStringList{"0/1", "0/2", "0/3", "0/7"};
        QTest::newRow("every block by its strip")
            << QStringList{"A", "B", "C"} << (a + b + c) << "ABC" << QStringList{"0/6", "0/10", "1/14"};
        QTest::newRow("the last student completes every block")
            << QStringList{"A", "B", "C2", "C0", "C3", "C1"} << (a + b + QList<int>{3003, 3001, 3004, 3002})
            << "ABC" << QStringList{"0/6", "0/10", "0/11", "0/12", "0/13", "1/14"};
        // The first press on the strip finds one of four students ticked and completes the block;
        // only the second press, on a full block, clears it.
        QTest::newRow("untick a block")
            << QStringList{"C1", "C", "C"} << QList<int>{} << "" << QStringList{"0/1", "0/4", "0/0"};
        QTest::newRow("tick and untick one desk")
            << QStringList{"A4", "A4"} << QList<int>{} << "" << QStringList{"0/1", "0/0"};
        // Six taps but three reports: the last three hit desks without a student and must not emit
        // anything, not even an unchanged count.
        QTest::newRow("empty desks and the left student's desk change nothing")
            << QStringList{"A", "B", "C", "B1", "B3", "C5"} << (a + b + c) << "ABC"
            << QStringList{"0/6", "0/10", "1/14"};
        QTest::newRow("moved pointer: the pressed desk is ticked")
            << QStringList{"A0>C0", "B>A1"} << (QList<int>{1001} + b) << "B" << QStringList{"0/1", "0/5"};
    }
    void multipleSelection()
    {
        QFETCH(QStringList, taps);
        QFETCH(QList<int>, sids);
        QFETCH(QString, blocks);
        QFETCH(QStringList, reports);
        Chart chart(threeBlocks());
        TeamSelector s{FeatureServices::ofProgram()};
        s.resize(1200, 600);
        s.setTeamSeatList(chart.groups);
        SignalLog log(&s);
        s.setMultiSelectMode(true);
        QVERIFY(log.take().isEmpty());
        QStringList seen;
        for (const QString &t : taps) {
            const QStringList ends = t.split(QLatin1Char('>'));
            tap(s, ends.first(), ends.size() > 1 ? ends.last() : QString());
            const QStringList lines = log.take();
            // A tap that changes nothing adds no entry, so the reports column can be shorter than
            // the taps. A tap that does change something must give exactly two lines, first "all",
            // then "count".
            if (lines.isEmpty())
                continue;
            QCOMPARE(lines.size(), 2);
            QVERIFY(lines.at(0).startsWith(QLatin1String("all ")));
            QVERIFY(lines.at(1).startsWith(QLatin1String("count ")));
            // Cuts off the words and joins the values: "all 0" and "count 6" become "0/6".
            seen << lines.at(0).mid(4) + QLatin1Char('/') + lines.at(1).mid(6);
        }
        QCOMPARE(seen, reports);
        QCOMPARE(s.selectedSids(), sids);
        QCOMPARE(checkedBlocks(s), blocks);
        // tickedDesks reads in chart order while the expected sids are in ticking order. Sorting
        // by number gives chart order only because the sids of threeBlocks rise from desk to desk
        // and block to block.
        QList<int> sorted = sids;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(tickedDesks(s), sorted);
        QVERIFY(!pressLeftTraces(s));

        // The award asks for the ticks in ticking order.
        s.emitSelectedStudents();
        QStringList expected;
        for (int sid : sids)
            expected << QString::number(sid);
        // Where every tick was taken back, the expected line is "students " with nothing behind
        // it: the signal is still emitted, with an empty list.
        QCOMPARE(log.take(), QStringList{QStringLiteral("students ") + expected.join(QLatin1Char(','))});
    }

    // Select all ticks every block and every seated student, reports only the count; switching the
    // mode or reloading clears every tick without a word.
    void selectAllAndModeSwitch()
    {
        Chart chart(threeBlocks());
        TeamSelector s{FeatureServices::ofProgram()};
        s.resize(1200, 600);
        s.setTeamSeatList(chart.groups);
        SignalLog log(&s);
        s.setMultiSelectMode(true);
        // One tick is set beforehand so that select-all starts from a partial selection. 3002 must
        // then appear at its chart place, not in front as the first one ticked.
        tap(s, "C1");
        log.take();

        s.selectAll(true);
        const QList<int> all{1001, 1002, 1003, 1004, 1005, 1006, 2001,
                             2003, 2005, 2006, 3001, 3002, 3003, 3004};
        QCOMPARE(log.take(), QStringList{"count 14"});
        QCOMPARE(s.selectedSids(), all);
        QCOMPARE(tickedDesks(s), all);
        QCOMPARE(checkedBlocks(s), QStringLiteral("ABC"));
        for (const SeatGroup *g : s.groups())
            QVERIFY(g->checkable);

        // Unticking one student after select-all reports "not all".
        tap(s, "A0");
        QCOMPARE(log.take(), (QStringList{"all 0", "count 13"}));

        s.selectAll(false);
        QCOMPARE(log.take(), QStringList{"count 0"});
        QVERIFY(s.selectedSids().isEmpty());
        QVERIFY(tickedDesks(s).isEmpty());
        QCOMPARE(checkedBlocks(s), QString());

        // With true the mode is set to the value it already has, and the ticks must go all the
        // same; with false the tick boxes must go as well. Neither case may emit a signal.
        for (bool on : {true, false}) {
            s.setMultiSelectMode(true);
            tap(s, "A");
            tap(s, "B5");
            QVERIFY(!s.selectedSids().isEmpty());
            log.take();
            s.setMultiSelectMode(on);
            QVERIFY(log.take().isEmpty());
            QVERIFY(s.selectedSids().isEmpty());
            QVERIFY(tickedDesks(s).isEmpty());
            QCOMPARE(checkedBlocks(s), QString());
            for (const SeatGroup *g : s.groups())
                QCOMPARE(g->checkable, on);
        }

        // A reload in multiple selection keeps the tick boxes but no tick.
        s.setMultiSelectMode(true);
        s.selectAll(true);
        log.take();
        s.setTeamSeatList(chart.groups);
        QVERIFY(log.take().isEmpty());
        QVERIFY(s.selectedSids().isEmpty());
        QVERIFY(tickedDesks(s).isEmpty());
        for (const SeatGroup *g : s.groups())
            QVERIFY(g->checkable && !g->checked);
    }

    // At every scale a press at a desk's drawn centre lands on that desk: checked against the
    // painted pixels and the picked student.
    void pressesLandOnDrawnDesks_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("scale");
        // The expected scales follow from the 916 × 306 content: 687 / 916 = 0.75, 458 / 916 = 0.5
        // and 153 / 306 = 0.5. An exact fit is not shrunk.
        QTest::newRow("room to spare") << QSize(1200, 500) << 1.0;
        QTest::newRow("exact fit") << QSize(916, 306) << 1.0;
        QTest::newRow("three quarters") << QSize(687, 600) << 0.75;
        QTest::newRow("half, by width") << QSize(458, 400) << 0.5;
        QTest::newRow("half, by height") << QSize(1500, 153) << 0.5;
    }
    void pressesLandOnDrawnDesks()
    {
        QFETCH(QSize, size);
        QFETCH(double, scale);
        Chart chart(threeBlocks());
        TeamSelector s{FeatureServices::ofProgram()};
        s.resize(size);
        s.setTeamSeatList(chart.groups);
        QCOMPARE(s.scale(), scale);
        // Painted once before any press, so the colours compared below are those of desks at rest.
        // Pixels are looked up by widget coordinates, which needs a device pixel ratio of 1.
        const QImage image = s.grab().toImage();
        SignalLog log(&s);
        for (const SeatGroup *g : s.groups()) {
            for (const SeatDesk *d : g->desks) {
                if (!d->student)
                    continue;
                // The desk's own colour near its right end, clear of the name and the photo.
                const QPointF fillAt = drawnAt(
                    size, QSize(916, 306), QPointF(g->x + d->x + d->width - 10, g->y + d->y + d->height / 2));
                // A leader's desk has another colour than a member's, so the role picks the
                // expected fill.
                const QColor fill = d->role == 1 ? QColor(238, 235, 223) : QColor(179, 210, 202);
                QVERIFY2(near(image.pixel(fillAt.toPoint()), fill),
                         qPrintable(QStringLiteral("desk of %1 not drawn at %2,%3")
                                        .arg(d->student->sid)
                                        .arg(fillAt.x())
                                        .arg(fillAt.y())));
                const QPoint centre =
                    drawnAt(size, QSize(916, 306),
                            QPointF(g->x + d->x + d->width / 2, g->y + d->y + d->height / 2))
                        .toPoint();
                MouseInput::press(&s, centre);
                MouseInput::release(&s, centre);
                QCOMPARE(log.take(), QStringList{QStringLiteral("students %1").arg(d->student->sid)});
            }
            // The strip's lower corner, inside the frame.
            const QPoint strip =
                drawnAt(size, QSize(916, 306), QPointF(g->x + 20, g->y + g->height - 10)).toPoint();
            MouseInput::press(&s, strip);
            MouseInput::release(&s, strip);
            const QStringList lines = log.take();
            QCOMPARE(lines.size(), 1);
            // The space behind the number keeps team 11 from matching a longer id that begins with
            // the same digits.
            QVERIFY(lines.first().startsWith(QStringLiteral("team %1 ").arg(g->teamId)));
        }
    }

    // A narrower chart after a wider one is centred by its own width, podium included.
    void narrowerChartCentredByItsOwnWidth()
    {
        Chart wide(threeBlocks());
        Chart narrow({block(21, QStringLiteral("独组"), 0, 0, {1001, 1002})});
        TeamSelector s{FeatureServices::ofProgram()};
        s.resize(1200, 500);
        s.setTeamSeatList(wide.groups);
        // Paints the wide chart once, so that any size remembered from loading or painting it
        // would show up in the narrow chart's position.
        s.grab();
        s.setTeamSeatList(narrow.groups);
        QCOMPARE(s.contentWidth(), 291 + 3);
        const QImage image = s.grab().toImage();
        // The block's green frame: its outermost columns sit symmetric about the widget centre.
        int left = image.width();
        int right = -1;
        // 118 is half the frame's height of 236, a row that crosses both upright sides of the
        // frame. In a widget 500 high the content starts at (500 - 306) / 2 = 97, so the row read
        // is 215.
        const int row = drawnAt(s, QPoint(0, 118)).y();
        for (int x = 0; x < image.width(); ++x) {
            if (near(image.pixel(x, row), QColor(0x00, 0xBA, 0x7C))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        // The bounds start at the image's width and -1, so a picture without any frame colour
        // fails here instead of passing the centre check by chance.
        QVERIFY(right > left);
        // The content is 294 wide and starts at 453, so the frame covers 453 to 743 with its
        // middle at 598. The 3 extra columns at the right shift the frame, hence (1200 - 3) / 2.
        QVERIFY2(std::abs((left + right) / 2 - (1200 - 3) / 2) <= 2,
                 qPrintable(QStringLiteral("frame spans %1..%2").arg(left).arg(right)));
        SignalLog log(&s);
        tap(s, "A1");
        QCOMPARE(log.take(), QStringList{"students 1002"});
    }

    // After the widget grows back to where no scaling is needed, taps still land under the finger,
    // even before the view has painted at the new size.
    void tapsLandAfterGrowingBack()
    {
        Chart chart(threeBlocks());
        TeamSelector s{FeatureServices::ofProgram()};
        s.resize(458, 400);
        s.setTeamSeatList(chart.groups);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s, kWindowWaitMs));
        s.repaint();
        QCOMPARE(s.scale(), 0.5);
        // Nothing waits or repaints between this resize and the press, so the last picture painted
        // is the one at half scale. A view that took its scale from the last painting would pick
        // the wrong desk.
        s.resize(1300, 700);
        SignalLog log(&s);
        const QPoint at = drawnAt(QSize(1300, 700), QSize(916, 306), QPointF(target(s, "C2"))).toPoint();
        MouseInput::press(&s, at);
        MouseInput::release(&s, at);
        QCOMPARE(log.take(), QStringList{"students 3003"});
        QCOMPARE(s.scale(), 1.0);
    }

    void emptyChart()
    {
        Chart none;
        TeamSelector s{FeatureServices::ofProgram()};
        s.resize(800, 400);
        s.setEmptyText(QStringLiteral("当前班级还没有座位表"));
        s.setTeamSeatList(none.groups);
        QCOMPARE(s.contentWidth(), 3);
        QCOMPARE(s.contentHeight(), 71);
        QCOMPARE(s.scale(), 1.0);
        const QImage image = s.grab().toImage();
        // The grey text shows around the middle, and nothing green or brown.
        int grey = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                QVERIFY(!near(p, QColor(0x00, 0xBA, 0x7C)) && !near(p, QColor(197, 127, 75)));
                if (near(p, QColor(204, 204, 204))) {
                    ++grey;
                    // Keeps the text within 320 pixels of the middle column and below row 150. The
                    // count after the loops makes sure that there was text at all, since an empty
                    // picture would pass every check in here.
                    QVERIFY(std::abs(x - 400) < 320 && y > 150);
                }
            }
        }
        QVERIFY(grey > 50);
        SignalLog log(&s);
        MouseInput::press(&s, QPoint(400, 200));
        MouseInput::release(&s, QPoint(400, 200));
        QVERIFY(log.take().isEmpty());
    }

    // Points come from the first lesson result; a block its team is missing from shows 0, and a
    // later answer changes only the blocks it lists; failures change nothing.
    void points_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<int>("platformCode");
        QTest::addColumn<QList<int>>("after");
        // A 0 for status and platform code means that no fault is set. Each row starts from 12, 0,
        // 7; here only 甲组 is listed, so it becomes 20 and the others keep 0 and 7.
        QTest::newRow("one team listed") << QByteArray(R"({"code":0,"msg":"","datas":[
            {"groupId":101,"day":"2026-12-14","lesson":3,"teams":[{"id":11,"name":"甲组","bonusPoint":20}]}]})")
                                         << 0 << 0 << QList<int>{20, 0, 7};
        QTest::newRow("the missing team arrives") << QByteArray(R"({"code":0,"msg":"","datas":[
            {"groupId":101,"day":"2026-12-14","lesson":3,"teams":[{"id":12,"name":"乙组","bonusPoint":5},
             {"id":13,"name":"丙组","bonusPoint":-2}]}]})")
                                                  << 0 << 0 << QList<int>{12, 5, -2};
        QTest::newRow("no results") << QByteArray(R"({"code":0,"msg":"","datas":[]})") << 0 << 0
                                    << QList<int>{12, 0, 7};
        QTest::newRow("platform error") << QByteArray() << 0 << 500 << QList<int>{12, 0, 7};
        QTest::newRow("http error") << QByteArray() << 503 << 0 << QList<int>{12, 0, 7};
    }
    void points()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QFETCH(int, platformCode);
        QFETCH(QList<int>, after);
        Chart chart(threeBlocks());
        // The points reach the views as the roster passes them on.
        RosterRefreshFlow refresh(FeatureServices::ofProgram());
        // This view is loaded before there are points and gets them through the signal, whereas
        // the second one is created later and must find them while loading its chart. Both have to
        // end with the same scores.
        TeamSelector before{FeatureServices::ofProgram()};
        connect(&refresh, &RosterRefreshFlow::team_points_changed, &before, &TeamSelector::showTeamPoints);
        before.setTeamSeatList(chart.groups);
        QCOMPARE(scores(before), (QList<int>{0, 0, 0}));

        QCOMPARE(TeamFixture::loadPoints(mCloud->platform(), TeamFixture::points()), 0);
        // A view loaded after the points takes them at once; 乙组 is not in the first result.
        TeamSelector s{FeatureServices::ofProgram()};
        connect(&refresh, &RosterRefreshFlow::team_points_changed, &s, &TeamSelector::showTeamPoints);
        s.setTeamSeatList(chart.groups);
        QCOMPARE(scores(s), (QList<int>{12, 0, 7}));
        // Shown as "0'" like any other score.
        QVERIFY(s.groups().at(1)->showScore);
        QCOMPARE(scores(before), (QList<int>{12, 0, 7}));
        const QImage shown = s.grab().toImage();

        // The faults are set only after the first points have loaded, so the failing request meets
        // a view that already has scores to lose.
        if (httpStatus)
            mCloud->platform().setStatus(FakePlatform::Platform, TeamFixture::kPointsPath, httpStatus);
        if (platformCode)
            mCloud->platform().setCode(FakePlatform::Platform, TeamFixture::kPointsPath, platformCode,
                                       QStringLiteral("系统错误"));
        const int code = TeamFixture::loadPoints(mCloud->platform(), body);
        // Only the rows with a body are answered successfully; the two fault rows have an empty
        // one and must return a code other than 0.
        QCOMPARE(code == 0, body.size() > 0);
        QCOMPARE(scores(s), after);
        // Where the scores stay the same, the painted picture must stay the same too, pixel for
        // pixel.
        if (after == QList<int>{12, 0, 7})
            QCOMPARE(s.grab().toImage(), shown);
    }

    // A photo that takes longer to decode than the view waits for: its desk shows the default
    // photo meanwhile and, on the screen, the photo once it is decoded; also where the chart was
    // loaded again meanwhile (the desks the photo was asked for are gone by then).
    void slowPhoto_data()
    {
        QTest::addColumn<int>("sid");
        QTest::addColumn<bool>("reloaded");
        // Each row uses its own sid and therefore its own photo. The picture cache is shared by
        // the whole program, and a photo decoded for the first row would no longer be pending in
        // the second.
        QTest::newRow("chart as shown") << 12001 << false;
        QTest::newRow("chart loaded again") << 12002 << true;
    }
    void slowPhoto()
    {
        QFETCH(int, sid);
        QFETCH(bool, reloaded);
        const QString photo = StudentData::instance()->imagePathBySid(sid);
        QVERIFY(QDir().mkpath(QFileInfo(photo).path()));
        // Soft colour bands, (127, 127, 160) in the middle; far too large to decode at once.
        QVERIFY(LargePng::write(photo, 4000, 4000));
        TeamSelector s{FeatureServices::ofProgram()};
        s.resize(800, 400);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s, kWindowWaitMs));
        {
            // The inner scope ends the chart's life right after loading, so from here on the view
            // has to manage with its own copies.
            Chart chart({block(41, QStringLiteral("丁组"), 0, 0, {sid, 12003})});
            s.setTeamSeatList(chart.groups);
        }
        PixmapCache *cache = PixmapCache::instance();
        // The rest only means something while the photo is still being decoded; this stops the
        // test if decoding was quicker than the loading of the chart.
        QVERIFY(cache->isPending(photo));
        const QPixmap *fallback = cache->get(QStringLiteral(":/images/student_default.png"), QString());
        QCOMPARE(s.groups().first()->desks.first()->student->photo, fallback);
        if (reloaded) {
            Chart chart({block(42, QStringLiteral("戊组"), 0, 0, {12004, sid})});
            s.setTeamSeatList(chart.groups);
        }
        const SeatGroup *g = s.groups().first();
        const SeatDesk *d = g->desks.at(reloaded ? 1 : 0);
        QCOMPARE(d->student->sid, sid);
        QCOMPARE(d->student->photo, fallback);

        QVERIFY(waitUntilDecoded(photo));
        // The pointers are compared: the desk must now refer to the cache's own picture for this
        // path. The desk pointer taken above is still good because the chart was not loaded again
        // since.
        QCOMPARE(d->student->photo, cache->get(photo, QString()));
        const QPoint middle =
            drawnAt(s, QPoint(g->x + d->x + d->height * 3 / 8, g->y + d->y + d->height / 2));
        const auto shown = [&s, middle] {
            // Reads the window from the screen. A grab of the widget would paint it afresh and so
            // hide a view that never asked for a repaint once the photo had arrived.
            return QGuiApplication::primaryScreen()->grabWindow(s.winId()).toImage().pixel(middle);
        };
        // The repaint arrives through the event loop after decoding, so the pixel is read again
        // and again until it matches or the time runs out.
        QTRY_VERIFY2(near(shown(), QColor(127, 127, 160)), qPrintable(QColor(shown()).name()));
    }
};

QTEST_MAIN(TestTeamSelector)
#include "tst_teamselector.moc"
