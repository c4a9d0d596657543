#pragma once

// Teams of the sample class 101 for the team view, loaded into the cloud client through the fake
// platform, and team points served as the platform would report them.

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "fakeplatform.h"

#include <QByteArray>
#include <QSignalSpy>
#include <QString>

namespace TeamFixture {

inline const QString kTeamPath = QStringLiteral("/class/student/team.htm");
inline const QString kPointsPath = QStringLiteral("/class/student/team/bonuspointlist.htm");

// 甲组 (11): five members, all in the roster. 乙组 (12): 101006, 999001 (left the school),
// 101007. 丙组 (13): two members, neither in the roster.
inline QByteArray threeTeams()
{
    return R"json({"code":0,"msg":"","datas":[
        {"id":11,"name":"甲组","member":[
            {"sid":101001,"studentName":"刘佳怡","role":1},{"sid":101002,"studentName":"黄可馨","role":0},
            {"sid":101003,"studentName":"周欣怡","role":0},{"sid":101004,"studentName":"马一诺","role":0},
            {"sid":101005,"studentName":"郭天佑","role":0}]},
        {"id":12,"name":"乙组","member":[
            {"sid":101006,"studentName":"林梓轩","role":1},{"sid":999001,"studentName":"转学生","role":0},
            {"sid":101007,"studentName":"李俊杰","role":0}]},
        {"id":13,"name":"丙组","member":[
            {"sid":999002,"studentName":"离校甲","role":0},{"sid":999003,"studentName":"离校乙","role":0}]}
    ]})json";
}

inline QByteArray noTeams()
{
    return R"json({"code":0,"msg":"","datas":[]})json";
}

// Two lessons' results; only the first counts. It lists 丙组 first under another name, a team the
// class no longer has (99), 甲组 twice (the first entry holds) and leaves 乙组 out.
inline QByteArray points()
{
    return R"json({"code":0,"msg":"","datas":[
        {"groupId":101,"day":"2026-12-14","lesson":3,"course":"","teacherUserId":0,"teams":[
            {"id":13,"name":"丙组(改名)","bonusPoint":7},{"id":99,"name":"旧组","bonusPoint":5},
            {"id":11,"name":"甲组","bonusPoint":12},{"id":11,"name":"甲组重复","bonusPoint":99}]},
        {"groupId":101,"day":"2026-12-14","lesson":2,"course":"","teacherUserId":0,"teams":[
            {"id":12,"name":"乙组","bonusPoint":50}]}
    ]})json";
}

inline bool loadTeams(FakePlatform &platform, const QByteArray &body)
{
    platform.setBody(FakePlatform::Platform, kTeamPath, body);
    PlatMgr *mgr = PlatMgr::instance();
    QSignalSpy result(mgr->classes(), &ClassDataApi::get_team_result);
    mgr->classes()->get_team(QStringLiteral("101"), 0);
    return result.wait(15000) && result.first().at(0).toInt() == 0;
}

// Asks for the lesson's points with the platform answering body (or as its faults say, for an
// empty body); returns the result code, or -100 without an answer.
inline int loadPoints(FakePlatform &platform, const QByteArray &body)
{
    if (!body.isEmpty())
        platform.setBody(FakePlatform::Platform, kPointsPath, body);
    PlatMgr *mgr = PlatMgr::instance();
    QSignalSpy result(mgr->classes(), &ClassDataApi::get_team_compete_result);
    mgr->classes()->get_team_compete(QStringLiteral("101"), QStringLiteral("1"), QStringLiteral("3"),
                                     QStringLiteral("2026-12-14"));
    return result.wait(15000) ? result.first().at(0).toInt() : -100;
}

} // namespace TeamFixture
