// The fake platform's class data: the sample school's class queries and stations, teams kept per
// class and kind (saved, deleted and read back), user data (the seat charts), the school
// configuration and the team points of group competitions.
#include "fakeplatform.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace {

QList<QPair<QString, QString>> decodedPairs(const QByteArray &encoded)
{
    QList<QPair<QString, QString>> pairs;
    for (const QByteArray &pair : encoded.split('&')) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        const auto decode = [](QByteArray text) {
            text.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
        };
        pairs.append(
            {decode(eq < 0 ? pair : pair.left(eq)), decode(eq < 0 ? QByteArray() : pair.mid(eq + 1))});
    }
    return pairs;
}

QString teamKey(const QString &classId, const QString &kind)
{
    return QStringLiteral("team_%1_%2").arg(classId, kind);
}

// The sample school's students of a class: sid -> name.
QMap<int, QString> studentNames(int classId)
{
    QMap<int, QString> names;
    const QJsonArray datas = FakePlatform::fixtureObject(QStringLiteral("students_%1.json").arg(classId))
                                 .value(QLatin1String("datas"))
                                 .toArray();
    for (const QJsonValue &v : datas)
        names.insert(v[QLatin1String("sid")].toInt(), v[QLatin1String("empName")].toString());
    return names;
}

const QStringList kSampleClasses{QStringLiteral("101"), QStringLiteral("102")};

} // namespace

QList<QPair<QString, QString>> FakePlatform::Request::pairs() const
{
    QList<QPair<QString, QString>> all = decodedPairs(rawQuery);
    if (headers.value("content-type").startsWith("application/x-www-form-urlencoded"))
        all += decodedPairs(body);
    return all;
}

QStringList FakePlatform::Request::values(const QString &name) const
{
    QStringList found;
    for (const auto &pair : pairs()) {
        if (pair.first == name)
            found.append(pair.second);
    }
    return found;
}

void FakePlatform::setTeams(const QString &classId, int kind, const QJsonArray &teams)
{
    mTeams.insert(teamKey(classId, QString::number(kind)), teams);
}

QJsonArray FakePlatform::teams(const QString &classId, int kind) const
{
    return mTeams.value(teamKey(classId, QString::number(kind)));
}

void FakePlatform::addClassData()
{
    mTeams.insert(teamKey(QStringLiteral("101"), QStringLiteral("0")),
                  QJsonDocument::fromJson(fixture(QStringLiteral("teams_101_0.json"))).array());
    mTerminalGroups.insert(QStringLiteral("R2208-0001"), 101);

    // Class queries. The station's class and a class's school are asked before any login.
    route(CmdClient, QStringLiteral("/classinfo/query.htm"), [](const Request &r) {
        QJsonArray datas;
        if (kSampleClasses.contains(r.value(QStringLiteral("groupId"))))
            datas.append(QJsonObject{{QStringLiteral("schoolgid"), 9}});
        return Reply::code(0, QString(), {{QStringLiteral("datas"), datas}});
    });
    route(CmdClient, QStringLiteral("/getgroup.htm"), [this](const Request &r) {
        const int groupId = mTerminalGroups.value(r.value(QStringLiteral("terminalId")));
        QJsonObject obj;
        if (groupId > 0) {
            obj.insert(QStringLiteral("groupId"), groupId);
            obj.insert(QStringLiteral("showName"),
                       groupId == 101 ? QStringLiteral("三年级一班") : QStringLiteral("三年级二班"));
        }
        return Reply::code(0, QString(), {{QStringLiteral("obj"), obj}});
    });
    route(
        Platform, QStringLiteral("/group/assign.htm"),
        [this](const Request &r) {
            const int groupId = r.value(QStringLiteral("assignGroupId")).toInt();
            if (!kSampleClasses.contains(QString::number(groupId)))
                return Reply::code(1010, QStringLiteral("班级不存在"));
            for (const QString &terminal :
                 r.value(QStringLiteral("terminalIds")).split(QLatin1Char(','), Qt::SkipEmptyParts))
                mTerminalGroups.insert(terminal, groupId);
            return Reply::code(0);
        },
        true);
    route(
        Platform, QStringLiteral("/schoolinform/groups4412.htm"),
        [](const Request &) {
            return Reply::code(
                0, QString(),
                {{QStringLiteral("groups4412"), QJsonArray{QJsonObject{{QStringLiteral("isR4412"), 0}}}}});
        },
        true);
    routeFixture(Platform, QStringLiteral("/school/config.htm"), QStringLiteral("schoolconfig.json"), true);

    // Teams of a class and kind.
    route(
        Platform, QStringLiteral("/class/student/team.htm"),
        [this](const Request &r) {
            const QJsonArray teams =
                mTeams.value(teamKey(r.value(QStringLiteral("groupId")), r.value(QStringLiteral("type"))));
            return Reply::code(0, QString(), {{QStringLiteral("datas"), teams}});
        },
        true);
    route(
        Platform, QStringLiteral("/class/student/teamsave.htm"),
        [this](const Request &r) {
            const QString classId = r.value(QStringLiteral("groupId"));
            const QStringList sids = r.values(QStringLiteral("sid"));
            const QStringList roles = r.values(QStringLiteral("role"));
            if (sids.size() != roles.size())
                return Reply::code(1011, QStringLiteral("参数错误"));
            const QMap<int, QString> names = studentNames(classId.toInt());
            QJsonArray members;
            for (int i = 0; i < sids.size(); ++i) {
                members.append(QJsonObject{{QStringLiteral("sid"), sids.at(i).toInt()},
                                           {QStringLiteral("studentName"), names.value(sids.at(i).toInt())},
                                           {QStringLiteral("role"), roles.at(i).toInt()}});
            }
            QJsonArray &teams = mTeams[teamKey(classId, r.value(QStringLiteral("type")))];
            const int id = r.value(QStringLiteral("teamId")).toInt();
            for (int i = 0; id > 0 && i < teams.size(); ++i) {
                QJsonObject team = teams.at(i).toObject();
                if (team.value(QLatin1String("id")).toInt() != id)
                    continue;
                if (r.query.contains(QStringLiteral("teamName")) ||
                    r.form.contains(QStringLiteral("teamName")))
                    team.insert(QStringLiteral("name"), r.value(QStringLiteral("teamName")));
                team.insert(QStringLiteral("member"), members);
                teams.replace(i, team);
                return Reply::code(0);
            }
            if (id > 0)
                return Reply::code(1012, QStringLiteral("小组不存在"));
            teams.append(QJsonObject{{QStringLiteral("id"), mNextTeamId++},
                                     {QStringLiteral("name"), r.value(QStringLiteral("teamName"))},
                                     {QStringLiteral("member"), members}});
            return Reply::code(0);
        },
        true);
    route(
        Platform, QStringLiteral("/class/student/teamdel.htm"),
        [this](const Request &r) {
            const QStringList ids =
                r.value(QStringLiteral("ids")).split(QLatin1Char(','), Qt::SkipEmptyParts);
            const QString suffix = QLatin1Char('_') + r.value(QStringLiteral("type"));
            for (auto it = mTeams.begin(); it != mTeams.end(); ++it) {
                if (!it.key().endsWith(suffix))
                    continue;
                QJsonArray kept;
                for (const QJsonValue &team : qAsConst(it.value())) {
                    if (!ids.contains(QString::number(team[QLatin1String("id")].toInt())))
                        kept.append(team);
                }
                it.value() = kept;
            }
            return Reply::code(0);
        },
        true);

    // User data: a GET reads a key, a POST stores its "data".
    route(
        Platform, QStringLiteral("/user/data.htm"),
        [this](const Request &r) {
            const QString key = r.value(QStringLiteral("key"));
            if (key.isEmpty())
                return Reply::code(1013, QStringLiteral("缺少key"));
            if (r.method == "POST") {
                mUserData.insert(key, r.value(QStringLiteral("data")));
                return Reply::code(0);
            }
            return Reply::code(
                0, QString(),
                {{QStringLiteral("datas"), QJsonObject{{QStringLiteral("data"), mUserData.value(key)}}}});
        },
        true);

    // Team points: one record per class, day and lesson holding the teams' totals; each uploaded
    // competition adds its scores to them, and the record last added to is listed first.
    route(
        Platform, QStringLiteral("/class/student/match/save.htm"),
        [this](const Request &r) {
            const int classId = r.value(QStringLiteral("groupId")).toInt();
            const QString day = r.value(QStringLiteral("day"));
            const int lesson = r.value(QStringLiteral("lesson")).toInt();
            const QStringList teamIds = r.values(QStringLiteral("teamId"));
            const QStringList scores = r.values(QStringLiteral("score"));
            if (teamIds.size() != scores.size())
                return Reply::code(1011, QStringLiteral("参数错误"));
            QJsonObject entry{{QStringLiteral("groupId"), classId},
                              {QStringLiteral("day"), day},
                              {QStringLiteral("lesson"), lesson},
                              {QStringLiteral("teacherUserId"), 0}};
            for (int i = 0; i < mTeamPoints.size(); ++i) {
                const QJsonObject kept = mTeamPoints.at(i).toObject();
                if (kept[QLatin1String("groupId")].toInt() == classId &&
                    kept[QLatin1String("day")].toString() == day &&
                    kept[QLatin1String("lesson")].toInt() == lesson) {
                    entry = kept;
                    mTeamPoints.removeAt(i);
                    break;
                }
            }
            entry.insert(QStringLiteral("course"), r.value(QStringLiteral("course")));
            QJsonArray teams = entry.value(QLatin1String("teams")).toArray();
            for (int i = 0; i < teamIds.size(); ++i) {
                const int teamId = teamIds.at(i).toInt();
                int at = 0;
                while (at < teams.size() && teams.at(at)[QLatin1String("id")].toInt() != teamId)
                    ++at;
                if (at == teams.size()) {
                    QString name;
                    for (auto it = mTeams.cbegin(); it != mTeams.cend(); ++it) {
                        for (const QJsonValue &t : it.value()) {
                            if (t[QLatin1String("id")].toInt() == teamId)
                                name = t[QLatin1String("name")].toString();
                        }
                    }
                    teams.append(QJsonObject{{QStringLiteral("id"), teamId},
                                             {QStringLiteral("name"), name},
                                             {QStringLiteral("bonusPoint"), 0}});
                }
                QJsonObject team = teams.at(at).toObject();
                team.insert(QStringLiteral("bonusPoint"),
                            team.value(QLatin1String("bonusPoint")).toInt() + scores.at(i).toInt());
                teams.replace(at, team);
            }
            entry.insert(QStringLiteral("teams"), teams);
            mTeamPoints.prepend(entry);
            return Reply::code(
                0, QString(),
                {{QStringLiteral("datas"), QJsonObject{{QStringLiteral("taskId"), mNextTaskId++}}}});
        },
        true);
    route(
        Platform, QStringLiteral("/class/student/team/bonuspointlist.htm"),
        [this](const Request &r) {
            const int classId = r.value(QStringLiteral("groupId")).toInt();
            const QString day = r.value(QStringLiteral("day"));
            const int lesson = r.value(QStringLiteral("lesson")).toInt();
            QJsonArray datas;
            for (const QJsonValue &entry : qAsConst(mTeamPoints)) {
                if (entry[QLatin1String("groupId")].toInt() == classId &&
                    entry[QLatin1String("day")].toString() == day &&
                    (lesson <= 0 || entry[QLatin1String("lesson")].toInt() == lesson))
                    datas.append(entry);
            }
            return Reply::code(0, QString(), {{QStringLiteral("datas"), datas}});
        },
        true);
}
