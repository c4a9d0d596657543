/*
 * Checks seating charts from JSON text to painted pixels: parsing, writing, comparison with a team
 * list, copying, resizing and drawing. The tests get their groups from JSON or from the small
 * builders at the top, hand them to a Chart that frees them, then compare fields, bytes or single
 * pixels. A test with a matching _data slot runs once for each row of that table. The JSON tests
 * turn on two widths, the one stored in the document and the one passed to the parser, because
 * every place and size is rescaled between them. The painting tests depend on the scale that
 * initTestCase sets before them.
 */
#include "cloud/seatlayout.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "testenv.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <memory>

namespace {

// Frees a parsed chart when a test ends, whatever it checked.
struct Chart
{
    QList<SeatGroup *> groups;
    // Takes over the groups. They must not be freed elsewhere or given to a second Chart, since
    // the destructor frees each of them.
    explicit Chart(QList<SeatGroup *> g) : groups(std::move(g)) {}
    // QCOMPARE and QVERIFY return from the test as soon as they fail, so a freeing call at the end
    // of a test would be skipped. A destructor runs on that path too.
    ~Chart()
    {
        for (SeatGroup *g : groups)
            freeSeatGroup(g);
    }
    // The index must be below size(), as QList::at does not check it in release builds.
    SeatGroup *operator[](int i) const { return groups.at(i); }
    int size() const { return groups.size(); }
};

// Builds a desk for a test. A sid of 0 means nobody sits there: the student is left unset and any
// name or role passed in is dropped, so desk(100, 0, 100, 50) is an empty desk.
SeatDesk *desk(int x, int y, int w, int h, int sid = 0, const QString &name = QString(), int role = 0)
{
    auto *d = new SeatDesk;
    d->x = x;
    d->y = y;
    d->width = w;
    d->height = h;
    if (sid != 0) {
        d->student = new SeatStudent{sid, name, nullptr};
        d->role = role;
    }
    return d;
}

// Builds a group around desks that already exist. The size given is the block's own and the desks
// keep theirs, which lets a test mix desk sizes within one chart.
SeatGroup *group(int teamId, const QString &name, int x, int y, int w, int h, QList<SeatDesk *> desks)
{
    auto *g = new SeatGroup;
    g->teamId = teamId;
    g->name = name;
    g->x = x;
    g->y = y;
    g->width = w;
    g->height = h;
    g->desks = std::move(desks);
    return g;
}

// Sets just the id, because the comparison with the team list is tested on ids alone.
Team team(int id)
{
    Team t;
    t.id = id;
    return t;
}

// The name goes into empName, the roster field from which copied groups take their names.
Student student(int sid, const QString &name)
{
    Student s;
    s.sid = sid;
    s.empName = name;
    return s;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, with initTestCase first. It
// pairs a test with its table by name, so a test and its _data slot must be renamed together.
class TestSeatLayout : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        // Resources linked in from a static library are not registered by themselves; this call
        // makes them available before anything is painted.
        Q_INIT_RESOURCE(answer);
        // Held in a member so that the environment outlives this slot and is still there for the
        // later tests.
        mEnv = std::make_unique<TestEnv>(0);
        // One design unit is one pixel, so the painted places below are the numbers written.
        setScaleRates(96, 1920);
    }

    // Each expected number is the stored value times the reader's screen width, divided by sw and
    // cut toward zero. In the row of large values, 38400 * 1000000 is 38,400,000,000, past the int
    // limit of 2,147,483,647, yet dividing by 3840 gives 10,000,000. In the same row a stored 1
    // becomes 260.
    void geometryIsRescaledToTheReader_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("screen");
        // group x, y, width, height; desk x, y, width, height
        QTest::addColumn<QList<int>>("expected");

        // The %1 stands for the writer's screen width. QByteArray::replace changes the array it is
        // called on, so each row works on its own copy of this text.
        const QByteArray chart = R"({"gw":100,"gh":300,"dw":100,"dh":50,"gs":[{"x":100,"y":200,)"
                                 R"("d":[{"x":10,"y":100}]}],"sw":%1})";
        QTest::newRow("same width") << QByteArray(chart).replace("%1", "1920") << 1920
                                    << QList<int>{100, 200, 100, 300, 10, 100, 100, 50};
        // 100 * 1280 / 1920 is 66.67 and must give 66, while 10 gives 6 and 50 gives 33. Rounding
        // to nearest would give 67, 7 and 33, and fail here.
        QTest::newRow("1920 read at 1280 truncates")
            << QByteArray(chart).replace("%1", "1920") << 1280 << QList<int>{66, 133, 66, 200, 6, 66, 66, 33};
        // The text has no sw. Reading at 960 halves every value, which is right only if 1920 was
        // assumed.
        QTest::newRow("no sw counts as 1920")
            << QByteArray(
                   R"({"gw":100,"gh":300,"dw":100,"dh":50,"gs":[{"x":100,"y":200,"d":[{"x":10,"y":100}]}]})")
            << 960 << QList<int>{50, 100, 50, 150, 5, 50, 50, 25};
        QTest::newRow("written wider, read narrower")
            << QByteArray(chart).replace("%1", "3840") << 1920 << QList<int>{50, 100, 50, 150, 5, 50, 50, 25};
        QTest::newRow("missing sizes read as 0")
            << QByteArray(R"({"sw":1920,"gs":[{"d":[{}]}]})") << 1920 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
        // The product of a large stored value and the screen width no longer fits in 32 bits,
        // but the rescaled value does.
        QTest::newRow("large values rescaled exactly")
            << QByteArray(R"({"sw":3840,"gw":38400,"gh":1,"dw":3840,"dh":1,"gs":[{"x":38400,"y":-38400,)"
                          R"("d":[{"x":1,"y":1}]}]})")
            << 1000000 << QList<int>{10000000, -10000000, 10000000, 260, 260, 260, 1000000, 260};
        // Covers numbers beyond the int range, fractions, strings, null, booleans and arrays. None
        // is clamped, rounded or converted: 1.5 does not become 1 and "7" does not become 7.
        QTest::newRow("stored values that are no int read as 0")
            << QByteArray(R"({"sw":1920,"gw":3000000000,"gh":1.5,"dw":"7","dh":1e300,"gs":[{"x":-3000000000,)"
                          R"("y":null,"d":[{"x":true,"y":[1]}]}]})")
            << 1920 << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
    }
    void geometryIsRescaledToTheReader()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, screen);
        QFETCH(QList<int>, expected);
        const Chart chart(parseSeatLayout(json, screen));
        QCOMPARE(chart.size(), 1);
        const SeatGroup *g = chart[0];
        QCOMPARE(g->desks.size(), 1);
        const SeatDesk *d = g->desks.first();
        // The outer parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE((QList<int>{g->x, g->y, g->width, g->height, d->x, d->y, d->width, d->height}), expected);
    }

    void unusableTextReadsAsAnEmptyChart_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("<html>");
        QTest::newRow("array") << QByteArray(R"([{"gs":[{}]}])");
        QTest::newRow("no gs") << QByteArray(R"({"sw":1920,"gw":10})");
        QTest::newRow("gs not an array") << QByteArray(R"({"gs":{"i":1}})");
        QTest::newRow("empty gs") << QByteArray(R"({"gs":[]})");
        // This row and the next hold a block with a desk, so the chart can come out empty only
        // because of sw.
        QTest::newRow("sw zero") << QByteArray(R"({"sw":0,"gw":10,"gs":[{"i":1,"d":[{"x":5}]}]})");
        QTest::newRow("sw negative") << QByteArray(R"({"sw":-1920,"gs":[{"i":1,"d":[{"x":5}]}]})");
        // Sizes and counts past what a classroom holds: no chart rather than one giant block.
        const auto chart = [](const QByteArray &head, const QByteArray &group) {
            // Joins the top-level sizes to the content of gs. The second argument may be several
            // blocks separated by commas, as in the last row; within this lambda it hides the
            // group() builder.
            return "{" + head + R"(,"gs":[)" + group + "]}";
        };
        const QByteArray sizes = R"("sw":1920,"gw":300,"gh":200,"dw":100,"dh":50)";
        const QByteArray oneDesk = R"({"i":1,"x":10,"y":10,"d":[{"x":0,"y":0}]})";
        QTest::newRow("block 2,000,000,000 wide")
            << chart(R"("sw":1920,"gw":2000000000,"gh":200,"dw":100,"dh":50)", oneDesk);
        QTest::newRow("desk 2,000,000,000 high")
            << chart(R"("sw":1920,"gw":300,"gh":200,"dw":100,"dh":2000000000)", oneDesk);
        // One pixel more than the 1920 of both writer and reader. The scale is 1 here, so the desk
        // is refused at 1921 itself and not through rescaling.
        QTest::newRow("desk wider than the screen")
            << chart(R"("sw":1920,"gw":3000,"gh":200,"dw":1921,"dh":50)", oneDesk);
        QTest::newRow("negative desk size")
            << chart(R"("sw":1920,"gw":300,"gh":200,"dw":-100,"dh":50)", oneDesk);
        // Read at 1920, each stored unit counts 1920 times: the block would be 3,840,000,000 wide,
        // which no int holds.
        QTest::newRow("writer's screen 1 pixel wide")
            << chart(R"("sw":1,"gw":2000000,"gh":1,"dw":1,"dh":1)", oneDesk);
        // Rescaling would shrink these sizes to 5, 3, 1 and 0, so none of them is too large. It is
        // the stored screen width that rules the chart out.
        QTest::newRow("writer's screen 100000 pixels wide")
            << chart(R"("sw":100000,"gw":300,"gh":200,"dw":100,"dh":50)", oneDesk);
        // The sizes are ordinary in this row and the next; the position alone makes the chart
        // unusable, first the block's and then the desk's.
        QTest::newRow("block far off the view")
            << chart(sizes, R"({"i":1,"x":2000000000,"y":10,"d":[{"x":0,"y":0}]})");
        QTest::newRow("desk far off its block")
            << chart(sizes, R"({"i":1,"x":10,"y":10,"d":[{"x":0,"y":-2000000000}]})");
        QByteArray desks;
        // Puts 961 desks into a single block. The comma goes before every entry but the first,
        // since a trailing comma would make the text invalid JSON and the row would pass for the
        // wrong reason.
        for (int i = 0; i < 31 * 31; ++i)
            desks += QByteArray(i ? "," : "") + R"({"x":0,"y":0})";
        QTest::newRow("31 rows of 31 desks") << chart(sizes, R"({"i":1,"d":[)" + desks + "]}");
        QByteArray groups;
        for (int i = 0; i < 101; ++i)
            groups += QByteArray(i ? "," : "") + R"({"i":)" + QByteArray::number(i + 1) + "}";
        QTest::newRow("101 blocks") << chart(sizes, groups);
    }
    void unusableTextReadsAsAnEmptyChart()
    {
        QFETCH(QByteArray, json);
        const Chart chart(parseSeatLayout(json, 1920));
        QCOMPARE(chart.size(), 0);
    }

    // The sid decides whether a desk is taken. When s is zero, negative or absent, the name and
    // role beside it are ignored, so an empty desk cannot carry a leader's role.
    void studentsAndRolesAreReadOnlyForSeatedDesks_data()
    {
        QTest::addColumn<QByteArray>("deskJson");
        QTest::addColumn<bool>("seated");
        QTest::addColumn<int>("sid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("role");
        QTest::newRow("leader") << QByteArray(R"({"s":7,"n":"张三","r":1})") << true << 7 << "张三" << 1;
        QTest::newRow("member without r") << QByteArray(R"({"s":8,"n":"李四"})") << true << 8 << "李四" << 0;
        QTest::newRow("student without name") << QByteArray(R"({"s":9})") << true << 9 << "" << 0;
        QTest::newRow("s zero with name and role")
            << QByteArray(R"({"s":0,"n":"王五","r":1})") << false << 0 << "" << 0;
        QTest::newRow("s negative") << QByteArray(R"({"s":-4,"n":"王五","r":1})") << false << 0 << "" << 0;
        QTest::newRow("no s") << QByteArray(R"({"n":"王五","r":1})") << false << 0 << "" << 0;
    }
    void studentsAndRolesAreReadOnlyForSeatedDesks()
    {
        QFETCH(QByteArray, deskJson);
        QFETCH(bool, seated);
        const Chart chart(parseSeatLayout(R"({"gs":[{"d":[)" + deskJson + "]}]}", 1920));
        const SeatDesk *d = chart[0]->desks.first();
        QCOMPARE(d->student != nullptr, seated);
        // QTEST fetches the expected value from the named column itself, which is why role, sid
        // and name have no QFETCH.
        QTEST(d->role, "role");
        // An empty desk has a null student, so its fields may be read only for seated rows.
        if (seated) {
            QTEST(d->student->sid, "sid");
            QTEST(d->student->name, "name");
            QVERIFY(!d->student->photo);
        }
    }

    void groupsKeepTheirOrderTeamsAndNames()
    {
        // The second group lacks i and d and must still appear, with team 0 and no desks. Dropping
        // it would shift the groups after it.
        const Chart chart(parseSeatLayout(
            R"({"gs":[{"i":12,"n":"第一组","d":[{"x":1},{"x":2},{"x":3}]},{"n":"新组"},{"i":"x","n":5}]})",
            1920));
        QCOMPARE(chart.size(), 3);
        QCOMPARE(chart[0]->teamId, 12);
        QCOMPARE(chart[0]->name, QStringLiteral("第一组"));
        QCOMPARE(chart[0]->desks.size(), 3);
        QCOMPARE(chart[0]->desks.at(2)->x, 3);
        QCOMPARE(chart[1]->teamId, 0);
        QCOMPARE(chart[1]->desks.size(), 0);
        // Members of the wrong type take their defaults.
        QCOMPARE(chart[2]->teamId, 0);
        QCOMPARE(chart[2]->name, QString());
    }

    void writtenDocumentIsCompactWithSortedKeys()
    {
        const Chart chart(
            {group(31, "一组", 40, 60, 300, 200, {desk(0, 0, 100, 50, 5, "张三", 1), desk(100, 0, 100, 50)}),
             group(0, "二组", 400, 60, 300, 200, {desk(0, 0, 100, 50, 6, "李四", 0)})});
        // Compares exact bytes. Block and desk sizes stand once at the top level, not on each
        // entry. An empty desk writes x and y alone, while a seated member writes r even when it
        // is 0.
        QCOMPARE(
            seatLayoutToJson(chart.groups, 1920),
            QByteArray(
                R"({"dh":50,"dw":100,"gh":200,)"
                R"("gs":[{"d":[{"n":"张三","r":1,"s":5,"x":0,"y":0},{"x":100,"y":0}],"i":31,"n":"一组","x":40,"y":60},)"
                R"({"d":[{"n":"李四","r":0,"s":6,"x":0,"y":0}],"i":0,"n":"二组","x":400,"y":60}],)"
                R"("gw":300,"sw":1920})"));
    }

    void writingThenReadingOnTheSameScreenKeepsTheChart()
    {
        // This second group differs from the first in block size and desk sizes, and carries state
        // the document has no key for. It shows what a round trip loses.
        SeatGroup *odd =
            group(32, "二组", 400, 60, 500, 900, {desk(0, 0, 70, 70, 6, "李四", 1), desk(8, 9, 1, 1)});
        odd->desks.first()->space = true;
        odd->desks.first()->number = 3;
        odd->score = 9;
        odd->checked = true;
        const Chart written({group(31, "一组", 40, 60, 300, 200, {desk(0, 0, 100, 50, 5, "张三", 0)}), odd});
        // Writing and reading both use 1600, so the ratio is 1 and no place is changed by
        // truncation.
        const Chart read(parseSeatLayout(seatLayoutToJson(written.groups, 1600), 1600));
        QCOMPARE(read.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const SeatGroup *w = written[i];
            const SeatGroup *r = read[i];
            QCOMPARE(r->teamId, w->teamId);
            QCOMPARE(r->name, w->name);
            QCOMPARE(QPoint(r->x, r->y), QPoint(w->x, w->y));
            // One block size and one desk size for all: the first ones.
            QCOMPARE(QSize(r->width, r->height), QSize(300, 200));
            QCOMPARE(r->desks.size(), w->desks.size());
            for (int j = 0; j < r->desks.size(); ++j) {
                QCOMPARE(QPoint(r->desks[j]->x, r->desks[j]->y), QPoint(w->desks[j]->x, w->desks[j]->y));
                QCOMPARE(QSize(r->desks[j]->width, r->desks[j]->height), QSize(100, 50));
                QCOMPARE(r->desks[j]->role, w->desks[j]->role);
                QCOMPARE(r->desks[j]->student != nullptr, w->desks[j]->student != nullptr);
                if (r->desks[j]->student) {
                    QCOMPARE(r->desks[j]->student->sid, w->desks[j]->student->sid);
                    QCOMPARE(r->desks[j]->student->name, w->desks[j]->student->name);
                }
                // What the document does not hold comes back cleared.
                QVERIFY(!r->desks[j]->space);
                QCOMPARE(r->desks[j]->number, 0);
            }
            QCOMPARE(r->score, 0);
            QVERIFY(!r->checked);
        }
    }

    void writingWithoutBlocksOrDesksWritesZeroSizes()
    {
        QCOMPARE(seatLayoutToJson({}, 1920),
                 QByteArray(R"({"dh":0,"dw":0,"gh":0,"gs":[],"gw":0,"sw":1920})"));
        // A block without desks still supplies gw and gh; just the desk sizes fall back to 0.
        const Chart chart({group(3, "空", 1, 2, 30, 40, {})});
        QCOMPARE(
            seatLayoutToJson(chart.groups, 1920),
            QByteArray(
                R"({"dh":0,"dw":0,"gh":40,"gs":[{"d":[],"i":3,"n":"空","x":1,"y":2}],"gw":30,"sw":1920})"));
        // A document with a zero screen width is not written by us, but an empty chart written
        // on a screen reported as zero wide reads back empty rather than dividing by zero.
        const Chart none(parseSeatLayout(seatLayoutToJson(chart.groups, 0), 1920));
        QCOMPARE(none.size(), 0);
    }

    // The result is 0 when both lists hold the same ids in any order, 1 when the counts differ
    // though every group's id is known, and 2 when a group's id is not among the teams. Groups 1,
    // 2, 1 against teams 1, 2 give 1: a repeated id is known, but three groups face two teams.
    void chartIsComparedWithTheTeamList_data()
    {
        QTest::addColumn<QList<int>>("groupIds");
        QTest::addColumn<QList<int>>("teamIds");
        QTest::addColumn<int>("result");
        QTest::newRow("both empty") << QList<int>{} << QList<int>{} << 0;
        QTest::newRow("same teams in another order") << QList<int>{3, 1, 2} << QList<int>{1, 2, 3} << 0;
        QTest::newRow("more groups, ids all known") << QList<int>{1, 2, 1} << QList<int>{1, 2} << 1;
        QTest::newRow("fewer groups") << QList<int>{1} << QList<int>{1, 2} << 1;
        QTest::newRow("a group without a stored team") << QList<int>{1, 0} << QList<int>{1, 2} << 2;
        QTest::newRow("a team that was replaced") << QList<int>{1, 9} << QList<int>{1, 2} << 2;
    }
    void chartIsComparedWithTheTeamList()
    {
        QFETCH(QList<int>, groupIds);
        QFETCH(QList<int>, teamIds);
        QList<SeatGroup *> groups;
        for (int id : groupIds)
            groups << group(id, QString(), 0, 0, 0, 0, {});
        const Chart chart(groups);
        QList<Team> list;
        for (int id : teamIds)
            list << team(id);
        QTEST(compareSeatLayoutTeams(chart.groups, list), "result");
    }

    void copiesTakeTodaysRosterNames()
    {
        // The copy reads the roster it is given; the program's one differs (it still holds the
        // student who left and not the renamed one) and must play no part.
        StudentData roster;
        // Student 5 is here under a new name, 7 is unchanged and 6 is missing. Had the copy used
        // the program's roster instead, desk 0 would come out empty, desk 1 would keep its student
        // and desk 3 would read 李四四.
        roster.setStudents({student(5, "张三丰"), student(7, "李四")});
        StudentData::instance()->setStudents({student(6, "已转学"), student(7, "李四四")});
        QPixmap photo(4, 4);
        SeatGroup *source = group(31, "一组", 40, 60, 300, 200,
                                  {desk(0, 0, 100, 50, 5, "张三", 0), desk(100, 0, 100, 50, 6, "已转学", 1),
                                   desk(0, 50, 100, 50), desk(100, 50, 100, 50, 7, "李四", 1)});
        // Photo, selection, number, score and drag offset are set to values other than their
        // defaults, so the checks below can tell a cleared field from one that was copied.
        source->desks[0]->student->photo = &photo;
        source->desks[0]->selected = true;
        source->desks[0]->space = true;
        source->desks[0]->number = 4;
        source->pressed = true;
        source->showScore = true;
        source->score = 12;
        source->dragOffsetX = 8;
        // Owns source from here on. The raw pointer stays usable below because original lives to
        // the end of the test.
        const Chart original({source});

        // A copy is a separate group that its caller must free. The deleter does that even when a
        // check below fails early.
        const std::unique_ptr<SeatGroup, void (*)(SeatGroup *)> copy(copySeatGroup(source, roster),
                                                                     freeSeatGroup);
        QVERIFY(copy);
        QCOMPARE(copy->teamId, 31);
        QCOMPARE(copy->name, QStringLiteral("一组"));
        QCOMPARE(QRect(copy->x, copy->y, copy->width, copy->height), QRect(40, 60, 300, 200));
        QVERIFY(!copy->pressed && !copy->showScore);
        QCOMPARE(copy->score, 0);
        QCOMPARE(copy->dragOffsetX, 0);
        QCOMPARE(copy->desks.size(), 4);
        const SeatDesk *renamed = copy->desks[0];
        QVERIFY(renamed->student);
        QCOMPARE(renamed->student->name, QStringLiteral("张三丰"));
        QVERIFY(!renamed->student->photo);
        QVERIFY(!renamed->selected && !renamed->space);
        QCOMPARE(renamed->number, 0);
        // A leader who left the class leaves an empty desk with role 0.
        QVERIFY(!copy->desks[1]->student);
        QCOMPARE(copy->desks[1]->role, 0);
        QVERIFY(!copy->desks[2]->student);
        QCOMPARE(copy->desks[3]->role, 1);
        QVERIFY(copy->desks[3]->student);
        QCOMPARE(copy->desks[3]->student->name, QStringLiteral("李四"));
        QCOMPARE(QRect(copy->desks[3]->x, copy->desks[3]->y, copy->desks[3]->width, copy->desks[3]->height),
                 QRect(100, 50, 100, 50));
        // The copy shares nothing with its source.
        QVERIFY(copy->desks[3]->student != source->desks[3]->student);
        QVERIFY(!copySeatGroup(nullptr, roster));
        // Freeing the source leaves the photo to its owner (the pixmap is still usable after).
    }

    // The pixmap lives on the stack, so a desk may point to it but must not delete it. Reading a
    // red pixel after the group is gone shows that it was left alone.
    void freeingLeavesPhotosAndIgnoresNull()
    {
        QPixmap photo(4, 4);
        photo.fill(Qt::red);
        SeatGroup *g = group(1, "x", 0, 0, 10, 10, {desk(0, 0, 5, 5, 3, "a")});
        g->desks.first()->student->photo = &photo;
        freeSeatGroup(g);
        freeSeatGroup(nullptr);
        QCOMPARE(photo.toImage().pixelColor(1, 1), QColor(Qt::red));
    }

    // Growing adds 20 to the width and 70 to the height and moves the desks by 10 both ways, so
    // the desk at 100, 50 lands on 110, 60. The block's own corner stays put. Shrinking must
    // reverse exactly these amounts, or a block would creep each time it is framed.
    void framingIsUndoneByShrinking()
    {
        const Chart chart({group(1, "x", 40, 60, 300, 200, {desk(0, 0, 100, 50), desk(100, 50, 100, 50)})});
        SeatGroup *g = chart[0];
        growSeatGroup(g);
        QCOMPARE(QRect(g->x, g->y, g->width, g->height), QRect(40, 60, 320, 270));
        QCOMPARE(QPoint(g->desks[1]->x, g->desks[1]->y), QPoint(110, 60));
        shrinkSeatGroup(g);
        QCOMPARE(QRect(g->x, g->y, g->width, g->height), QRect(40, 60, 300, 200));
        QCOMPARE(QPoint(g->desks[0]->x, g->desks[0]->y), QPoint(0, 0));
        growSeatGroup(nullptr);
        shrinkSeatGroup(nullptr);
    }

    // The rows pile states up one at a time to fix their order of precedence: highlighted,
    // pressed, selected, leader, plain.
    void deskFillShowsItsState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("plain") << "" << QColor(179, 210, 202);
        QTest::newRow("leader") << "leader" << QColor(238, 235, 223);
        QTest::newRow("selected beats leader") << "selected leader" << QColor("#00BA7C");
        QTest::newRow("pressed beats selected") << "pressed selected leader" << QColor(155, 225, 207);
        QTest::newRow("highlighted beats all") << "highlighted pressed selected leader" << QColor("#0F995C");
    }
    void deskFillShowsItsState()
    {
        QFETCH(QString, state);
        QFETCH(QColor, fill);
        // The role must be set through a seated desk, since the builder drops it for an empty one.
        SeatDesk *d = desk(20, 20, 200, 60, 5, "张", state.contains("leader") ? 1 : 0);
        d->selected = state.contains("selected");
        d->pressed = state.contains("pressed");
        d->highlighted = state.contains("highlighted");
        const Chart chart({group(1, QString(), 0, 0, 300, 200, {d})});
        const QImage image = paint(chart[0]);
        // Inside the desk, away from its centred name.
        QCOMPARE(image.pixelColor(30, 50), fill);
        // The leader's orange frame on the desk's edge.
        QCOMPARE(image.pixelColor(20, 50) == QColor(255, 187, 69), state.contains("leader"));
    }

    // Three desks stand below each other: one seated in photo mode, one empty in photo mode and
    // one empty without it. The middle one must leave the white background showing, while the last
    // is still drawn in the plain fill.
    void photoModeDrawsPhotosAndLeavesEmptyDesksOut()
    {
        QPixmap photo(30, 40);
        photo.fill(Qt::blue);
        SeatDesk *seated = desk(20, 20, 200, 80, 5, "张三");
        seated->student->photo = &photo;
        seated->photoMode = true;
        SeatDesk *empty = desk(20, 110, 200, 80);
        empty->photoMode = true;
        SeatDesk *emptyListed = desk(20, 200, 200, 80);
        const Chart chart({group(1, QString(), 0, 0, 300, 400, {seated, empty, emptyListed})});
        const QImage image = paint(chart[0]);
        // The photo fills the left three quarters of the desk height: 60 pixels of 80.
        QCOMPARE(image.pixelColor(25, 60), QColor(Qt::blue));
        // The photo spans x 20 to 79, so 78 is just inside its right edge and 85 in the next check
        // is past it, on the desk's own fill.
        QCOMPARE(image.pixelColor(78, 60), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(85, 30), QColor(179, 210, 202));
        QCOMPARE(image.pixelColor(40, 150), QColor(Qt::white));
        QCOMPARE(image.pixelColor(40, 240), QColor(179, 210, 202));
    }

    // Paints the same block twice, at rest and then pressed, scored and dragged, so the first
    // image proves that the green fill and the score come from the changed fields.
    void blockShowsPressStripAndScore()
    {
        const Chart chart({group(1, "一组", 10, 10, 300, 200, {desk(10, 10, 100, 50)})});
        SeatGroup *g = chart[0];
        QImage image = paint(g);
        QCOMPARE(image.pixelColor(200, 100), QColor(Qt::white));
        // The top line of the name strip, 50 units above the bottom.
        QCOMPARE(image.pixelColor(200, 10 + 150), QColor("#00BA7C"));
        QVERIFY(!hasDarkPixel(image, QRect(10 + 230, 10 + 155, 65, 40)));

        g->pressed = true;
        g->showScore = true;
        g->score = 12;
        g->dragOffsetX = 100;
        // The drag moves the block to x 110 to 409. The usual 400 pixel image would cut off its
        // right edge and part of the area searched for the score.
        image = paint(g, 500);
        QCOMPARE(image.pixelColor(300, 100), QColor(0, 255, 0));
        // Dragging moves the block; the place it left is empty.
        QCOMPARE(image.pixelColor(50, 100), QColor(Qt::white));
        // The score sits right-aligned in the strip in dark grey.
        QVERIFY(hasDarkPixel(image, QRect(110 + 230, 10 + 155, 65, 40)));
    }

    void checkableBlockDrawsItsTickBox()
    {
        const Chart chart({group(1, "一组", 0, 0, 400, 200, {})});
        SeatGroup *g = chart[0];
        const QImage plain = paint(g);
        g->checkable = true;
        const QImage unticked = paint(g);
        g->checked = true;
        const QImage ticked = paint(g);
        // The box stands left of the name in the strip; a tick is mostly green, an empty box white.
        const QRect strip(0, 151, 200, 48);
        // Colours are counted rather than probed at one point, so the test does not depend on the
        // exact place of the box. The strip area starts at 151 to leave out the green line at 150,
        // which is the same in all three images.
        QVERIFY(countColour(unticked, strip, QColor(0, 186, 124)) >
                countColour(plain, strip, QColor(0, 186, 124)));
        // The margin of 400 pixels asks for a largely filled box; a thin mark inside the outline
        // would not reach it.
        QVERIFY(countColour(ticked, strip, QColor(0, 186, 124)) >
                countColour(unticked, strip, QColor(0, 186, 124)) + 400);
    }

private:
    // Draws the group on a white 400 pixel high image at its own coordinates, so a pixel still
    // white was either left unpainted or painted white. The width has to cover the block plus any
    // drag offset.
    static QImage paint(const SeatGroup *g, int width = 400)
    {
        QImage image(width, 400, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        g->paint(&painter);
        return image;
    }
    // Dark means a grey value below 110. The strip's green, #00BA7C, comes to 112 in qGray, so the
    // line and tick colour do not count as text.
    static bool hasDarkPixel(const QImage &image, const QRect &area)
    {
        // QRect::bottom() and right() are the last row and column inside the area, hence the <= in
        // both loops. The area must lie within the image.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 110)
                    return true;
        return false;
    }
    // Counts exact matches only, so blended pixels on smoothed edges are left out.
    static int countColour(const QImage &image, const QRect &area, const QColor &colour)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    }
};

// Supplies main() with the application object that QPixmap and text drawing need. The moc include
// after it is required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestSeatLayout)
#include "tst_seatlayout.moc"
