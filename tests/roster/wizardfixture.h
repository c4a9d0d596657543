#pragma once

// The seat-chart wizard against the fake platform: a roster of n students for a class, teams
// stored on the platform through the real client, and the steps driven through the wizard's
// own buttons and its pages' slots.

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/seatgroup.h"
#include "cloud/team.h"
#include "foundation/studentdata.h"
#include "roster/seatmanagerwindow.h"
#include "roster/studentdisplayitem.h"
#include "roster/studentdisplaywidget.h"
#include "roster/teamcountselectpage.h"
#include "roster/teammemberselectpage.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace WizardFixture {

// Students sid base+1 .. base+n, named "生<n>".
inline void setRoster(int n, int base = 500000)
{
    QList<Student> students;
    for (int i = 1; i <= n; ++i) {
        Student s;
        s.sid = base + i;
        s.empName = QStringLiteral("生%1").arg(i);
        s.sex = i % 2;
        students.append(s);
    }
    StudentData::instance()->setStudents(students);
}

// Stores one team on the platform (id 0: a new one); true when the platform took it.
inline bool storeTeam(const QString &classId, int type, const QString &name, const QList<int> &sids,
                      int leader = -1)
{
    Team team;
    team.name = name;
    for (int sid : sids)
        team.members.append(TeamMember{sid, QStringLiteral("生%1").arg(sid % 1000), sid == leader ? 1 : 0});
    PlatMgr *mgr = PlatMgr::instance();
    QSignalSpy result(mgr->classes(), &ClassDataApi::save_team_result);
    mgr->classes()->save_team(classId, type, team);
    return result.wait(15000) && result.first().at(0).toInt() == 0;
}

// Reads the class's teams into the client's cache.
inline bool readTeams(const QString &classId, int type)
{
    PlatMgr *mgr = PlatMgr::instance();
    QSignalSpy result(mgr->classes(), &ClassDataApi::get_team_result);
    mgr->classes()->get_team(classId, type);
    return result.wait(15000) && result.first().at(0).toInt() == 0;
}

inline QPushButton *button(SeatManagerWindow *w, const char *name)
{
    return w->findChild<QPushButton *>(QLatin1String(name));
}

inline void next(SeatManagerWindow *w)
{
    button(w, "btnNext")->click();
}

// Sets the count page to n teams with its own buttons.
inline void chooseTeamCount(SeatManagerWindow *w, int n)
{
    TeamCountSelectPage *page = w->teamCountPage();
    while (page->teamCount > n)
        page->onSubClicked();
    while (page->teamCount < n)
        page->onAddClicked();
}

inline StudentDisplayItem *gridItem(SeatManagerWindow *w, int sid)
{
    for (StudentDisplayItem *item : w->memberSelectPage()->grid()->items()) {
        if (item->sid == sid)
            return item;
    }
    return nullptr;
}

// Seats the students at the shown team in that order by tapping them in the roster grid.
inline void tapStudents(SeatManagerWindow *w, const QList<int> &sids)
{
    for (int sid : sids)
        w->memberSelectPage()->onStudentSelected(gridItem(w, sid), QRect(0, 0, 10, 10));
}

// The shown team's first seated desk leads.
inline void makeFirstLeader(SeatManagerWindow *w)
{
    for (SeatDesk *desk : w->memberSelectPage()->currentTeam()->desks) {
        if (desk->student) {
            desk->role = 1;
            return;
        }
    }
}

// From step 3: each team gets its sids with the first as leader, moving on with "下一组".
inline void fillTeams(SeatManagerWindow *w, const QList<QList<int>> &teams)
{
    for (int i = 0; i < teams.size(); ++i) {
        tapStudents(w, teams.at(i));
        if (!teams.at(i).isEmpty())
            makeFirstLeader(w);
        if (i + 1 < teams.size())
            button(w, "btnNextTeam")->click();
    }
}

inline QList<int> sidsOf(const SeatGroup *g)
{
    QList<int> sids;
    for (const SeatDesk *d : g->desks)
        sids.append(d->student ? d->student->sid : 0);
    return sids;
}

} // namespace WizardFixture
