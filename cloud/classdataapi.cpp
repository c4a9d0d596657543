// Class data: the classes of the teacher's group tree and the small class queries (the school of
// a class, the class a station is assigned to, assigning stations, the R4412 query), the roster
// files and the school's badge words; the teams and seat charts and the team scores are requests
// of their own (ClassTeamRequests, TeamScoreRequests) that it hands on.
#include "cloud/classdataapi.h"

#include "cloud/classdatastore.h"
#include "cloud/classteamrequests.h"
#include "cloud/platformarea.h"
#include "cloud/platmgr.h"
#include "cloud/teacherinfo.h"
#include "cloud/teamscorerequests.h"
#include "foundation/datadir.h"
#include "foundation/jsontext.h"
#include "foundation/logging.h"
#include "foundation/qreplytimeout.h"
#include "foundation/storedfile.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Leaves of these education stages are classes.
bool isClassStage(int eduCatalog)
{
    return eduCatalog == 2 || eduCatalog == 13 || eduCatalog == 15 || eduCatalog == 16;
}

} // namespace

ClassDataApi::ClassDataApi(PlatMgr &client)
    : mArea(std::make_unique<PlatformArea>(client, *this)), mClassData(std::make_unique<ClassDataStore>()),
      mTeams(std::make_unique<ClassTeamRequests>(*this, *mArea, *mClassData)),
      mTeamScores(std::make_unique<TeamScoreRequests>(*this, *mArea, *mClassData))
{
}

ClassDataApi::~ClassDataApi() = default;

bool ClassDataApi::outcomeUncertain() const
{
    return mArea->outcomeUncertain();
}

const QList<ClassGroup> &ClassDataApi::classGroups() const
{
    return mClassData->classGroups;
}

void ClassDataApi::get_group_list(int parent)
{
    const QString u = mArea->url(
        PlatformArea::Base::Platform, QStringLiteral("/group/list.htm"),
        parent > 0 ? PlatformParams{{QStringLiteral("parent"), QString::number(parent)}} : PlatformParams{});
    qDebug().noquote() << u;
    mArea->sendGet(u, &ClassDataApi::onGetGroupListFinished);
}

void ClassDataApi::onGetGroupListFinished(QReplyTimeout *guard)
{
    if (guard->isTimeout()) {
        Q_EMIT get_group_list_result(ReplyCode::Timeout, QStringLiteral("网络超时"));
        return;
    }
    mClassData->classGroups.clear();
    const QByteArray body = guard->readAll();
    // A list cut off on its way may still parse, as a shorter list.
    switch (mArea->checkTransfer(guard, QStringLiteral("group list"))) {
    case PlatformArea::Transfer::Whole:
        break;
    case PlatformArea::Transfer::Broken:
        Q_EMIT get_group_list_result(ReplyCode::Failed, QStringLiteral("网络连接失败"));
        return;
    case PlatformArea::Transfer::HttpError:
        Q_EMIT get_group_list_result(ReplyCode::Failed, mArea->httpErrorText(guard));
        return;
    }
    parseGroupList(body);
}

void ClassDataApi::parseGroupList(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = JsonText::parse(body, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << QStringLiteral("group list parse json error: ") + error.errorString();
        qDebug().noquote() << QStringLiteral("data: ") + replyExcerpt(body);
        Q_EMIT get_group_list_result(ReplyCode::Failed, body.isEmpty() ? QStringLiteral("网络连接失败")
                                                                       : QStringLiteral("数据格式错误"));
        return;
    }
    if (document.isObject()) {
        // An object is only the envelope of a failure (or of no classes at all).
        const QJsonObject object = document.object();
        const int code = readReplyCode(object.value(QLatin1String("code")));
        if (mArea->checkSessionInvalid(code)) {
            qDebug() << "session invalid";
            return;
        }
        const QString msg = object.value(QLatin1String("msg")).toString();
        if (code != ReplyCode::Success)
            qDebug().noquote().nospace() << "code: " << code << " " << msg;
        // Code 0 too gets its answer, so that no caller waits for ever.
        Q_EMIT get_group_list_result(code, code == ReplyCode::Success ? QString() : msg);
        return;
    }
    const QJsonArray nodes = document.array();
    for (const QJsonValue &node : nodes)
        collectClassGroups(node.toObject());
    Q_EMIT get_group_list_result(ReplyCode::Success, QString());
}

void ClassDataApi::collectClassGroups(const QJsonObject &node)
{
    const QJsonArray children = node.value(QLatin1String("children")).toArray();
    if (!children.isEmpty()) {
        for (const QJsonValue &child : children)
            collectClassGroups(child.toObject());
        return;
    }
    const int eduCatalog = node.value(QLatin1String("eduCatalog")).toInt();
    if (!isClassStage(eduCatalog))
        return;
    mClassData->classGroups.append({node.value(QLatin1String("id")).toInt(),
                                    node.value(QLatin1String("showName")).toString(), eduCatalog});
}

void ClassDataApi::group_ids(QStringList &out)
{
    for (const ClassGroup &group : qAsConst(mClassData->classGroups))
        out.append(QString::number(group.id));
    mClassData->groupIds = out;
}

void ClassDataApi::group_names(QStringList &out) const
{
    for (const ClassGroup &group : mClassData->classGroups)
        out.append(group.showName);
}

bool ClassDataApi::is_head_teacher(const QString &classId) const
{
    return mArea->client().mTeacherInfo->headTeacherClasses.contains(classId);
}

void ClassDataApi::query_class_info(const QString &classId)
{
    const QString u = mArea->url(PlatformArea::Base::CmdClient, QStringLiteral("/classinfo/query.htm"),
                                 {{QStringLiteral("groupId"), classId}});
    qDebug().noquote() << u;
    mArea->sendGet(u, [this, classId](QReplyTimeout *guard) { onGetClassInfoFinished(guard, classId); });
}

void ClassDataApi::onGetClassInfoFinished(QReplyTimeout *guard, const QString &classId)
{
    if (guard->isTimeout()) {
        Q_EMIT query_class_info_result(ReplyCode::Failed, QStringLiteral("网络连接超时"), 0, classId);
        return;
    }
    PlatformArea::ReplyRules rules{QStringLiteral("query class info")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(
            guard, rules,
            [this, classId](int code, const QString &msg) {
                Q_EMIT query_class_info_result(code, msg, 0, classId);
            },
            &reply))
        return;
    const QJsonArray datas = reply.object.value(QLatin1String("datas")).toArray();
    const int schoolId =
        datas.isEmpty() ? 0 : datas.first().toObject().value(QLatin1String("schoolgid")).toInt();
    Q_EMIT query_class_info_result(ReplyCode::Success, QString(), schoolId, classId);
}

void ClassDataApi::get_terminal_groupid(const QString &terminalId)
{
    const QString u = mArea->url(PlatformArea::Base::CmdClient, QStringLiteral("/getgroup.htm"),
                                 {{QStringLiteral("terminalId"), terminalId}});
    qDebug().noquote() << u;
    mArea->sendGet(u, &ClassDataApi::onGetTerminalGroupIdFinished);
}

void ClassDataApi::onGetTerminalGroupIdFinished(QReplyTimeout *guard)
{
    PlatformArea::ReplyRules rules{QStringLiteral("get termianl group")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(
            guard, rules,
            [this](int code, const QString &msg) { Q_EMIT get_terminal_groupid_result(code, msg, 0); },
            &reply))
        return;
    const QJsonObject obj = reply.object.value(QLatin1String("obj")).toObject();
    // On success the message carries the class's display name.
    Q_EMIT get_terminal_groupid_result(ReplyCode::Success, obj.value(QLatin1String("showName")).toString(),
                                       obj.value(QLatin1String("groupId")).toInt());
}

void ClassDataApi::group_assign(int assignGroupId, const QStringList &terminalIds)
{
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/group/assign.htm"),
                                 {{QStringLiteral("assignGroupId"), QString::number(assignGroupId)},
                                  {QStringLiteral("terminalIds"), terminalIds.join(QLatin1Char(','))}});
    qDebug().noquote() << u;
    mArea->sendGet(u, &ClassDataApi::onAssignGroupFinished);
}

void ClassDataApi::onAssignGroupFinished(QReplyTimeout *guard)
{
    PlatformArea::ReplyRules rules{QStringLiteral("group assign")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, rules, &ClassDataApi::group_assign_result, &reply))
        return;
    Q_EMIT group_assign_result(ReplyCode::Success, QString());
}

void ClassDataApi::r4412_query(const QString &groupIds)
{
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/schoolinform/groups4412.htm"),
                                 {{QStringLiteral("groupIds"), groupIds}});
    qDebug().noquote() << u;
    mArea->sendGet(u, &ClassDataApi::onQueryR5530Finished);
}

void ClassDataApi::onQueryR5530Finished(QReplyTimeout *guard)
{
    PlatformArea::ReplyRules rules{QStringLiteral("query r4412")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(
            guard, rules, [this](int code, const QString &msg) { Q_EMIT r4412_query_result(code, msg, 0); },
            &reply))
        return;
    const QJsonArray groups = reply.object.value(QLatin1String("groups4412")).toArray();
    const int result =
        groups.isEmpty() ? 0 : groups.first().toObject().value(QLatin1String("isR4412")).toInt();
    Q_EMIT r4412_query_result(ReplyCode::Success, QString(), result);
}

// Student list: one class's roster kept as the platform's reply, byte for byte, in
// "<data>/Info/students/<class id>.txt", which the roster store reads.
QString ClassDataApi::studentListPath(const QString &classId)
{
    // The class id is read as a number, so the name can only ever be digits.
    return DataDir::instance()->path + QStringLiteral("/Info/students/%1.txt").arg(classId.toInt());
}

QByteArray ClassDataApi::unstoredRoster(const QString &classId) const
{
    return mClassData->unstoredRosters.value(classId);
}

void ClassDataApi::get_student_list(const QString &classId, int source, int classOrSocietyId)
{
    // Only classes the teacher is linked with are fetched; for any other the stored list stands.
    const TeacherInfo &t = *mArea->client().mTeacherInfo;
    const bool linked = t.groupIds.contains(classId) || t.headTeacherClasses.contains(classId) ||
                        t.schoolMedalGroups.contains(classId) || t.teacherclasses.contains(classId) ||
                        mClassData->groupIds.contains(classId);
    if (!linked) {
        qDebug().noquote() << QStringLiteral("非该班老师，不从平台下载学生列表 groupId: ") + classId;
        Q_EMIT get_student_list_result(ReplyCode::Success, studentListPath(classId), false, classId);
        return;
    }

    PlatformParams form{{QStringLiteral("page"), QStringLiteral("1")},
                        {QStringLiteral("pageSize"), QStringLiteral("999")}};
    if (!classId.isEmpty()) {
        form.append({QStringLiteral("groupIds"), classId});
    } else {
        form.append({QStringLiteral("source"), QString::number(source)});
        form.append({QStringLiteral("commonclassorsocietyId"), QString::number(classOrSocietyId)});
    }
    for (const char *name : {"queryStudentTeam", "queryBadge", "queryAppraise", "queryCardTrade", "queryTag"})
        form.append({QLatin1String(name), QStringLiteral("0")});

    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/student/list.htm"));
    const QByteArray body = encodeParams(form);
    qDebug().noquote() << u;
    if (Logging::wireOn())
        qDebug().noquote() << QString::fromUtf8(body);
    mArea->sendPost(
        u, body, [this, classId](QReplyTimeout *guard) { onGetStudentListRequestFinished(guard, classId); });
}

void ClassDataApi::onGetStudentListRequestFinished(QReplyTimeout *guard, const QString &classId)
{
    if (guard->isTimeout()) {
        Q_EMIT get_student_list_result(ReplyCode::Timeout, QStringLiteral("网络超时"), false, classId);
        return;
    }
    const QByteArray body = guard->readAll();
    // Any answer but a whole 2xx one is a network failure here: a roster cut off on its way
    // would otherwise replace the class's list.
    if (mArea->checkTransfer(guard, QStringLiteral("get student list")) != PlatformArea::Transfer::Whole) {
        qWarning().nospace() << "get student list network error: " << int(guard->error());
        Q_EMIT get_student_list_result(ReplyCode::Failed, QStringLiteral("取数据失败"), false, classId);
        return;
    }

    // The body is stored as it came, but only when it is a student list: a failure reply must
    // neither replace the class's roster nor pass for one.
    QJsonParseError error;
    const QJsonObject object = JsonText::parse(body, &error).object();
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << QStringLiteral("get student list parse json error: ") + error.errorString();
        qDebug().noquote() << QStringLiteral("data: ") + replyExcerpt(body);
        Q_EMIT get_student_list_result(
            1, body.isEmpty() ? QStringLiteral("网络连接失败") : QStringLiteral("数据格式错误"), false,
            classId);
        return;
    }
    const int code = readReplyCode(object.value(QLatin1String("code")));
    if (code != ReplyCode::Success) {
        const QString msg = object.value(QLatin1String("msg")).toString();
        qWarning().noquote().nospace() << "get student list failed, code: " << code << " " << msg;
        Q_EMIT get_student_list_result(code, msg, false, classId);
        return;
    }

    QDir().mkpath(DataDir::instance()->path + QStringLiteral("/Info/students/"));
    const QString path = studentListPath(classId);
    qDebug().noquote() << path;

    const QByteArray newDigest = QCryptographicHash::hash(body, QCryptographicHash::Md5);
    QByteArray oldDigest;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly))
        oldDigest = QCryptographicHash::hash(old.readAll(), QCryptographicHash::Md5);
    old.close();

    bool changed = false;
    mClassData->unstoredRosters.remove(classId);
    if (newDigest != oldDigest) {
        // Written whole and checked on disk, so a failed write leaves the previous roster as it was.
        // The list received still serves this session: it is the class's roster now.
        QString why;
        if (!StoredFile::replace(path, body, &why)) {
            qWarning().noquote() << QStringLiteral("write student list failed, kept for this session: ") +
                                        path;
            mClassData->unstoredRosters.insert(classId, body);
            StoredFile::tellNotWritten(path, why,
                                       QStringLiteral("本次上课仍使用平台的学生列表，但未能保存到本机"));
        }
        changed = true;
    }
    qInfo().nospace() << "file changed: " << changed;
    Q_EMIT get_student_list_result(ReplyCode::Success, path, changed, classId);
}

// School configuration: the school's own words for praise and needs-improvement badges.
QString ClassDataApi::positiveBadgeAlias() const
{
    return mClassData->positiveBadgeAlias;
}

QString ClassDataApi::negativeBadgeAlias() const
{
    return mClassData->negativeBadgeAlias;
}

void ClassDataApi::get_school_config(const QString &classId)
{
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/school/config.htm"),
                                 {{QStringLiteral("groupId"), classId}});
    qDebug().noquote() << u;
    mArea->sendGet(u, &ClassDataApi::onGetSchoolConfigFinished);
}

void ClassDataApi::onGetSchoolConfigFinished(QReplyTimeout *guard)
{
    PlatformArea::ReplyRules rules{QStringLiteral("get school config")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, rules, &ClassDataApi::get_school_config_result, &reply))
        return;
    const QJsonObject config =
        reply.object.value(QLatin1String("datas")).toObject().value(QLatin1String("config")).toObject();
    // Both are always set: a word the school left out brings back the default.
    mClassData->positiveBadgeAlias = config.value(QLatin1String("positiveBadgeAlias")).toString().trimmed();
    mClassData->negativeBadgeAlias = config.value(QLatin1String("negativeBadgeAlias")).toString().trimmed();
    Q_EMIT get_school_config_result(ReplyCode::Success, QString());
}

// Teams and seat charts.
void ClassDataApi::get_team(const QString &classId, int kind)
{
    mTeams->get_team(classId, kind);
}

void ClassDataApi::save_team(const QString &classId, int kind, const Team &team)
{
    mTeams->save_team(classId, kind, team);
}

void ClassDataApi::delete_team(const QStringList &teamIds, int kind)
{
    mTeams->delete_team(teamIds, kind);
}

void ClassDataApi::get_team_seat(const QString &classId, int kind)
{
    mTeams->get_team_seat(classId, kind);
}

void ClassDataApi::upload_team_seat(const QString &classId, int kind, const QByteArray &layout)
{
    mTeams->upload_team_seat(classId, kind, layout);
}

QList<Team> ClassDataApi::team_data(const QString &classId, int kind, bool *found) const
{
    return mTeams->team_data(classId, kind, found);
}

QList<Team> ClassDataApi::current_team_data() const
{
    return mTeams->current_team_data();
}

QList<SeatGroup *> ClassDataApi::team_seat_data(const QString &classId, int kind, bool *found) const
{
    return mTeams->team_seat_data(classId, kind, found);
}

QList<SeatGroup *> ClassDataApi::current_team_seat_data() const
{
    return mTeams->current_team_seat_data();
}

QString ClassDataApi::teamSeatFilePath(const QString &classId, int kind)
{
    return ClassTeamRequests::teamSeatFilePath(classId, kind);
}

// Team scores.
int ClassDataApi::get_team_compete(const QString &classId, const QString &teamType, QString lesson,
                                   const QString &day)
{
    return mTeamScores->get_team_compete(classId, teamType, lesson, day);
}

QString ClassDataApi::teamTypeOf(const ClassContext &context)
{
    return TeamScoreRequests::teamTypeOf(context);
}

void ClassDataApi::upload_team_compete_scores(const QString &classId, QString lesson, QString course,
                                              const QString &day, QString totalTime, QList<TeamInfo *> teams)
{
    mTeamScores->upload_team_compete_scores(classId, lesson, course, day, totalTime, teams);
}

const QList<TeamCompeteResult> &ClassDataApi::team_compete_results() const
{
    return mTeamScores->team_compete_results();
}
