#pragma once

// Seat charts in bare form for the seat map and the wizard's pages: blocks of the 2-column,
// 3-row desk template (271 × 166 units, desks 130 × 45 units, desk 1 at the bottom left), with
// students of a small roster. Sizes are design units; the tests run at one unit per pixel
// unless they say otherwise.

#include "cloud/seatlayout.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace SeatChartFixture {

// Desk places of the template, in seat order.
inline QList<QPoint> templateDesks()
{
    return {{0, 110}, {140, 110}, {0, 55}, {140, 55}, {0, 0}, {140, 0}};
}

// A bare block: sids in seat order (0 an empty desk); the desk whose sid is leader gets role 1.
inline SeatGroup *block(int teamId, const QString &name, int x, int y, const QList<int> &sids, int leader = 0)
{
    auto *g = new SeatGroup;
    g->teamId = teamId;
    g->name = name;
    g->x = scaledInt(x);
    g->y = scaledInt(y);
    g->width = scaledInt(271);
    g->height = scaledInt(166);
    const QList<QPoint> places = templateDesks();
    for (int i = 0; i < places.size(); ++i) {
        auto *d = new SeatDesk;
        d->x = scaledInt(places.at(i).x());
        d->y = scaledInt(places.at(i).y());
        d->width = scaledInt(130);
        d->height = scaledInt(45);
        const int sid = i < sids.size() ? sids.at(i) : 0;
        if (sid > 0) {
            d->student = new SeatStudent{sid, QStringLiteral("学生%1").arg(sid), nullptr};
            d->role = sid == leader ? 1 : 0;
        }
        g->desks.append(d);
    }
    return g;
}

// Fills the roster the copies of the map look names up in with every sid the fixture charts use.
inline void loadRoster(StudentData &roster)
{
    const QStringList names = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊", "赵敏", "黄勇",
                               "周杰", "吴霞", "徐涛", "孙丽", "马超", "朱琳", "胡斌", "郭婷"};
    QList<Student> students;
    for (int team = 1; team <= 12; ++team) {
        for (int seat = 1; seat <= 6; ++seat) {
            Student s;
            s.sid = team * 1000 + seat;
            s.empName = names.at((team * 6 + seat) % names.size());
            students.append(s);
        }
    }
    roster.setStudents(students);
}

// n teams in bare form at the origin (for an automatic layout), each with its sids team*1000+1
// to +5, the first one leading, and the sixth desk empty.
inline QList<SeatGroup *> teams(int n)
{
    QList<SeatGroup *> list;
    for (int t = 1; t <= n; ++t) {
        QList<int> sids;
        for (int seat = 1; seat <= 5; ++seat)
            sids.append(t * 1000 + seat);
        list.append(block(t, QStringLiteral("第%1组").arg(t), 0, 0, sids, t * 1000 + 1));
    }
    return list;
}

// Frees a chart whatever a test checked.
struct Chart
{
    QList<SeatGroup *> groups;
    explicit Chart(QList<SeatGroup *> g = {}) : groups(std::move(g)) {}
    ~Chart()
    {
        for (SeatGroup *g : groups)
            freeSeatGroup(g);
    }
    Chart(const Chart &) = delete;
    Chart &operator=(const Chart &) = delete;
    SeatGroup *operator[](int i) const { return groups.at(i); }
    int size() const { return groups.size(); }
};

} // namespace SeatChartFixture
