/*
 * Turns a seat chart's JSON document into blocks of desks and back, and compares, copies and
 * resizes such blocks. Reading checks the whole document against fixed bounds before it creates a
 * block, then rescales each length from the writer's screen width to the reader's. Writing stores
 * the pixels as they are, next to the width they belong to. The document holds the bare form, so a
 * block enlarged by growSeatGroup has to go through shrinkSeatGroup before it is written.
 */
#include "cloud/seatlayout.h"
#include "foundation/jsontext.h"

#include "foundation/scale.h"
#include "foundation/studentdata.h"

#include <QDebug>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace {

const int kDesignWidth = 1920;

int primaryScreenWidth()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : kDesignWidth;
}

// v x to / from, truncated toward zero. Worked in 64 bits so that large stored values cannot
// overflow on the way; a result beyond the int range is held at its end.
int rescale(int v, int to, int from)
{
    // The division needs a non-zero from: parseSeatLayout gets there only after chartProblem has
    // accepted the writer's width. With 1920 to 1280, 101 becomes 67 and -101 becomes -67.
    const qint64 r = qint64(v) * to / from;
    if (r > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (r < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(r);
}

int intOf(const QJsonObject &o, const char *key, int defaultValue = 0)
{
    // QJsonValue::toInt gives the default for a missing key and also for a value that is not a
    // whole number, such as the text "5" or 1.5.
    return o.value(QLatin1String(key)).toInt(defaultValue);
}

// What a classroom's chart can hold. A document past these bounds (a damaged file, a platform
// value gone wrong) would be drawn as one giant block over the view: it is read as no chart.
// Lengths are in the writer's pixels and bounded by its screen width.
const int kMinWriterWidth = 320;
const int kMaxWriterWidth = 16384;
const int kMaxGroups = 100;
// 30 rows of 30 desks.
const int kMaxDesksPerGroup = 900;
// Counted over the whole chart, so it can refuse blocks that each pass their own limit: six blocks
// of 900 desks make 5400.
const int kMaxDesks = 5000;
// A block and a place may lie that many screen widths out (the seat map scrolls); a desk is
// never larger than the screen.
const int kMaxScreensOut = 10;

bool inRange(int v, qint64 low, qint64 high)
{
    return v >= low && v <= high;
}

// Why the document is no usable chart; empty when it is one.
QString chartProblem(const QJsonObject &doc, int sw)
{
    // Checked first because the limits below are derived from this width.
    if (sw < kMinWriterWidth || sw > kMaxWriterWidth)
        return QStringLiteral("writer's screen width %1").arg(sw);
    // For a writer's width of 1920 this allows 19200 pixels to either side.
    const qint64 far = qint64(kMaxScreensOut) * sw;
    // Heights are held against the screen width as well, since the document carries no screen
    // height. Zero passes: seatLayoutToJson writes zero sizes for a chart without blocks.
    for (const char *key : {"dw", "dh"}) {
        if (!inRange(intOf(doc, key), 0, sw))
            return QStringLiteral("desk size %1 %2").arg(QLatin1String(key)).arg(intOf(doc, key));
    }
    for (const char *key : {"gw", "gh"}) {
        if (!inRange(intOf(doc, key), 0, far))
            return QStringLiteral("block size %1 %2").arg(QLatin1String(key)).arg(intOf(doc, key));
    }
    // A missing "gs" gives an empty array, which passes and later reads as a chart without blocks.
    const QJsonArray gs = doc.value(QLatin1String("gs")).toArray();
    if (gs.size() > kMaxGroups)
        return QStringLiteral("%1 blocks").arg(gs.size());
    int desks = 0;
    for (const QJsonValue &gv : gs) {
        const QJsonObject g = gv.toObject();
        if (!inRange(intOf(g, "x"), -far, far) || !inRange(intOf(g, "y"), -far, far))
            return QStringLiteral("block at %1, %2").arg(intOf(g, "x")).arg(intOf(g, "y"));
        const QJsonArray ds = g.value(QLatin1String("d")).toArray();
        desks += ds.size();
        if (ds.size() > kMaxDesksPerGroup || desks > kMaxDesks)
            return QStringLiteral("%1 desks in a block").arg(ds.size());
        for (const QJsonValue &dv : ds) {
            const QJsonObject d = dv.toObject();
            if (!inRange(intOf(d, "x"), -far, far) || !inRange(intOf(d, "y"), -far, far))
                return QStringLiteral("desk at %1, %2").arg(intOf(d, "x")).arg(intOf(d, "y"));
        }
    }
    return QString();
}

} // namespace

QList<SeatGroup *> parseSeatLayout(const QByteArray &json)
{
    return parseSeatLayout(json, primaryScreenWidth());
}

QList<SeatGroup *> parseSeatLayout(const QByteArray &json, int screenWidth)
{
    QList<SeatGroup *> groups;
    const QJsonObject doc = JsonText::parse(json).object();
    // A document without "sw" is read as written on a screen of the design width.
    const int sw = intOf(doc, "sw", kDesignWidth);
    // A writer's width of 0 or less would leave every position undefined, sizes past a classroom
    // would cover the view: no usable chart.
    const QString problem = chartProblem(doc, sw);
    if (!problem.isEmpty()) {
        if (!doc.isEmpty())
            qWarning().noquote() << "seat chart refused:" << problem;
        return groups;
    }
    // Heights and y positions use the ratio of the widths too, which keeps the chart's
    // proportions: from 1920 to 1280, a desk of 150 by 90 becomes 100 by 60.
    const auto s = [screenWidth, sw](int v) { return rescale(v, screenWidth, sw); };
    const int gw = s(intOf(doc, "gw"));
    const int gh = s(intOf(doc, "gh"));
    const int dw = s(intOf(doc, "dw"));
    const int dh = s(intOf(doc, "dh"));

    const QJsonArray gs = doc.value(QLatin1String("gs")).toArray();
    for (const QJsonValue &gv : gs) {
        const QJsonObject g = gv.toObject();
        auto *group = new SeatGroup;
        const QJsonArray ds = g.value(QLatin1String("d")).toArray();
        for (const QJsonValue &dv : ds) {
            const QJsonObject d = dv.toObject();
            const int sid = intOf(d, "s");
            auto *desk = new SeatDesk;
            desk->x = s(intOf(d, "x"));
            desk->y = s(intOf(d, "y"));
            desk->width = dw;
            desk->height = dh;
            // An id of 0 or less leaves the desk empty, and its role is then not read, so that a
            // desk without a student keeps role 0.
            if (sid > 0) {
                desk->student = new SeatStudent{sid, d.value(QLatin1String("n")).toString(), nullptr};
                desk->role = intOf(d, "r");
            }
            group->desks.append(desk);
        }
        group->width = gw;
        group->height = gh;
        group->teamId = intOf(g, "i");
        group->name = g.value(QLatin1String("n")).toString();
        group->x = s(intOf(g, "x"));
        group->y = s(intOf(g, "y"));
        groups.append(group);
    }
    return groups;
}

QByteArray seatLayoutToJson(const QList<SeatGroup *> &groups)
{
    return seatLayoutToJson(groups, primaryScreenWidth());
}

QByteArray seatLayoutToJson(const QList<SeatGroup *> &groups, int screenWidth)
{
    QJsonObject doc;
    // Nothing is rescaled here, so the width must be that of the screen the positions were made
    // for: x 200 written with 1280 is read as 300 on a screen 1920 wide.
    doc.insert(QLatin1String("sw"), screenWidth);
    const SeatGroup *first = groups.isEmpty() ? nullptr : groups.first();
    // One size stands for all: blocks or desks that differ from the first are read back with the
    // first one's size.
    const SeatDesk *firstDesk = first && !first->desks.isEmpty() ? first->desks.first() : nullptr;
    doc.insert(QLatin1String("gw"), first ? first->width : 0);
    doc.insert(QLatin1String("gh"), first ? first->height : 0);
    doc.insert(QLatin1String("dw"), firstDesk ? firstDesk->width : 0);
    doc.insert(QLatin1String("dh"), firstDesk ? firstDesk->height : 0);

    QJsonArray gs;
    for (const SeatGroup *group : groups) {
        QJsonObject g;
        g.insert(QLatin1String("i"), group->teamId);
        g.insert(QLatin1String("n"), group->name);
        g.insert(QLatin1String("x"), group->x);
        g.insert(QLatin1String("y"), group->y);
        QJsonArray ds;
        for (const SeatDesk *desk : group->desks) {
            QJsonObject d;
            d.insert(QLatin1String("x"), desk->x);
            d.insert(QLatin1String("y"), desk->y);
            // An empty desk gets no "s" key; parseSeatLayout reads the missing id as 0 and leaves
            // the desk empty again.
            if (desk->student) {
                d.insert(QLatin1String("s"), desk->student->sid);
                d.insert(QLatin1String("n"), desk->student->name);
                d.insert(QLatin1String("r"), desk->role);
            }
            ds.append(d);
        }
        g.insert(QLatin1String("d"), ds);
        gs.append(g);
    }
    doc.insert(QLatin1String("gs"), gs);
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

void freeSeatGroup(SeatGroup *group)
{
    delete group;
}

int compareSeatLayoutTeams(const QList<SeatGroup *> &groups, const QList<Team> &teams)
{
    // The numbers are compared before the ids, so four blocks against five teams give 1 even when
    // all four teams are known.
    if (groups.size() != teams.size())
        return 1;
    for (const SeatGroup *group : groups) {
        // A block whose team is not stored yet has id 0 and leads to 2, unless a team with id 0 is
        // in the list.
        const bool known = std::any_of(teams.cbegin(), teams.cend(),
                                       [group](const Team &team) { return team.id == group->teamId; });
        if (!known)
            return 2;
    }
    return 0;
}

SeatGroup *copySeatGroup(const SeatGroup *group, const StudentData &roster)
{
    if (!group)
        return nullptr;
    auto *copy = new SeatGroup;
    copy->teamId = group->teamId;
    copy->name = group->name;
    copy->x = group->x;
    copy->y = group->y;
    copy->width = group->width;
    copy->height = group->height;
    for (const SeatDesk *desk : group->desks) {
        auto *d = new SeatDesk;
        d->x = desk->x;
        d->y = desk->y;
        d->width = desk->width;
        d->height = desk->height;
        Student student;
        // The desk is copied even when its student is not found, so the block keeps its shape and
        // seat order. The role goes only with a student, and the photo starts as null for a view
        // to set.
        if (desk->student && roster.findBySid(desk->student->sid, student)) {
            d->student = new SeatStudent{student.sid, student.empName, nullptr};
            d->role = desk->role;
        }
        copy->desks.append(d);
    }
    return copy;
}

void growSeatGroup(SeatGroup *group)
{
    if (!group)
        return;
    // The 20 make a margin of 10 on both sides; the 70 are 10 above the desks, 10 below and 50 for
    // the name strip that SeatGroup::paint draws. The block does not record its form, so a second
    // call would enlarge it again.
    group->width += scaledInt(20);
    group->height += scaledInt(70);
    for (SeatDesk *desk : group->desks) {
        desk->x += scaledInt(10);
        desk->y += scaledInt(10);
    }
}

void shrinkSeatGroup(SeatGroup *group)
{
    if (!group)
        return;
    // Takes off the same scaled amounts that growSeatGroup adds, which restores the bare form
    // exactly as long as the scale has not changed in between.
    group->width -= scaledInt(20);
    group->height -= scaledInt(70);
    for (SeatDesk *desk : group->desks) {
        desk->x -= scaledInt(10);
        desk->y -= scaledInt(10);
    }
}
