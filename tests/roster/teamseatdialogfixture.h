#pragma once

// Teams and seat charts of a class kept on the fake platform, so that the cloud client fetches
// them as it would from the real one: team ids <kind>0<n> per class, each team's block in the
// chart carrying that id, students taken from the seat-chart fixture's roster.

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "fakeplatform.h"
#include "roster/teamseatmanageoperateselectdialog.h"
#include "roster/teamseatmanagetypeselectdialog.h"
#include "seatchartfixture.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

namespace TeamSeatDialogFixture {

inline int teamId(const QString &classId, int kind, int n)
{
    return classId.toInt() * 1000 + kind * 100 + n;
}

// teams teams on the platform and a chart of blocks blocks (block i for team i; past the teams,
// blocks of teams the platform does not know), either possibly 0.
inline void storeOnPlatform(FakePlatform &platform, const QString &classId, int kind, int teams, int blocks)
{
    QJsonArray list;
    for (int n = 1; n <= teams; ++n) {
        QJsonArray members;
        for (int seat = 1; seat <= 3; ++seat)
            members.append(QJsonObject{{QStringLiteral("sid"), n * 1000 + seat},
                                       {QStringLiteral("studentName"), QStringLiteral("学生%1").arg(seat)},
                                       {QStringLiteral("role"), seat == 1 ? 1 : 0}});
        list.append(QJsonObject{{QStringLiteral("id"), teamId(classId, kind, n)},
                                {QStringLiteral("name"), QStringLiteral("第%1组").arg(n)},
                                {QStringLiteral("member"), members}});
    }
    platform.setTeams(classId, kind, list);
    QList<SeatGroup *> chart;
    for (int n = 1; n <= blocks; ++n)
        chart.append(SeatChartFixture::block(teamId(classId, kind, n), QStringLiteral("第%1组").arg(n),
                                             300 * n, 200, {n * 1000 + 1, n * 1000 + 2, n * 1000 + 3},
                                             n * 1000 + 1));
    platform.setUserData(QStringLiteral("seat_%1_%2").arg(classId).arg(kind),
                         blocks > 0 ? QString::fromUtf8(seatLayoutToJson(chart)) : QString());
    for (SeatGroup *g : chart)
        freeSeatGroup(g);
}

// Has the cloud client read the kind's teams and chart, as any window of the program might.
inline bool fetch(const QString &classId, int kind)
{
    PlatMgr *mgr = PlatMgr::instance();
    QSignalSpy teams(mgr->classes(), &ClassDataApi::get_team_result);
    QSignalSpy seats(mgr->classes(), &ClassDataApi::get_team_seat_result);
    mgr->classes()->get_team(classId, kind);
    mgr->classes()->get_team_seat(classId, kind);
    return (teams.count() > 0 || teams.wait(15000)) && (seats.count() > 0 || seats.wait(15000)) &&
           teams.first().at(0).toInt() == 0 && seats.first().at(0).toInt() == 0;
}

template <class T> QList<T *> topLevels()
{
    QList<T *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && w->isVisible())
            found.append(t);
    }
    return found;
}

} // namespace TeamSeatDialogFixture
