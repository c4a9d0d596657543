#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class ClassContext;
class PlatMgr;
class PlatformArea;
class QReplyTimeout;

struct ClassGroup;
struct SeatGroup;
struct Team;
struct TeamCompeteResult;
struct TeamInfo;

class ClassDataStore;
class ClassTeamRequests;
class TeamScoreRequests;

// Class data: the classes of the teacher's group tree and the small class queries, the roster
// files, teams and seat charts, the school's badge words and the team scores. The lists read here
// are the store's own, valid until the next reply of the same request (or a logout) changes them;
// callers copy what they keep.
class ClassDataApi : public QObject
{
    Q_OBJECT
public:
    explicit ClassDataApi(PlatMgr &client);
    ~ClassDataApi() override;

    // While a failure of a request is emitted: whether the platform may have acted on it all the
    // same (PlatMgr::outcomeUncertain()).
    bool outcomeUncertain() const;

    // Classes of the teacher's group tree.
    void get_group_list(int parent);
    void group_ids(QStringList &out);
    void group_names(QStringList &out) const;
    const QList<ClassGroup> &classGroups() const;
    bool is_head_teacher(const QString &classId) const;
    void query_class_info(const QString &classId);
    void get_terminal_groupid(const QString &terminalId);
    void group_assign(int assignGroupId, const QStringList &terminalIds);
    void r4412_query(const QString &groupIds);

    // The roster file "<data>/Info/students/<class id>.txt".
    void get_student_list(const QString &classId, int source, int classOrSocietyId);
    static QString studentListPath(const QString &classId);
    // The class's roster as the platform last sent it when it could not be stored (a full disk, a
    // folder in the file's place); empty once a roster of the class is stored, or after a logout.
    QByteArray unstoredRoster(const QString &classId) const;

    // Teams and seat charts per class and team kind (0 public, 1 and 4 the teacher's own).
    void get_team(const QString &classId, int kind);
    void save_team(const QString &classId, int kind, const Team &team);
    void delete_team(const QStringList &teamIds, int kind);
    void get_team_seat(const QString &classId, int kind);
    void upload_team_seat(const QString &classId, int kind, const QByteArray &layout);
    QList<Team> team_data(const QString &classId, int kind, bool *found = nullptr) const;
    QList<Team> current_team_data() const;
    // The stored chart, empty unless it still fits the stored teams of the same class and kind.
    // The blocks stay owned by the client and valid until the chart is replaced or the teacher
    // logs out; callers copy them.
    QList<SeatGroup *> team_seat_data(const QString &classId, int kind, bool *found = nullptr) const;
    QList<SeatGroup *> current_team_seat_data() const;
    // "<data>/seat/seat_<class id>_<kind>.config"; empty when the class id would lead out of the
    // seat folder.
    static QString teamSeatFilePath(const QString &classId, int kind);

    // The school's own words for praise and needs-improvement badges; empty: the default words.
    void get_school_config(const QString &classId);
    QString positiveBadgeAlias() const;
    QString negativeBadgeAlias() const;

    // Team points of a class's day and lesson, and the upload of a finished group competition.
    // The request's number is returned and its result carries it: a caller waiting for its own
    // points takes only that answer.
    // `teamType` is the class's (teamTypeOf its context).
    int get_team_compete(const QString &classId, const QString &teamType, QString lesson, const QString &day);
    // The kind of teams a class's points are kept under: by school stage for some stages, else the
    // team kind in use.
    static QString teamTypeOf(const ClassContext &context);
    void upload_team_compete_scores(const QString &classId, QString lesson, QString course,
                                    const QString &day, QString totalTime, QList<TeamInfo *> teams);
    const QList<TeamCompeteResult> &team_compete_results() const;

Q_SIGNALS:
    void get_group_list_result(int code, QString msg);
    // Answers carry the class they were asked for: only the class in use may take them.
    void query_class_info_result(int code, QString msg, int schoolId, QString classId);
    void get_terminal_groupid_result(int code, QString msg, int groupId);
    void group_assign_result(int code, QString msg);
    void r4412_query_result(int code, QString msg, int result);
    void get_student_list_result(int code, QString path, bool changed, QString classId);
    void get_team_result(int code, QString msg);
    void save_team_result(int code, QString msg);
    void delete_team_result(int code, QString msg);
    void get_team_seat_result(int code, QString msg);
    void upload_team_seat_result(int code, QString msg);
    void get_school_config_result(int code, QString msg);
    // team_compete_results() holds the points of the request numbered `request` while it is emitted.
    void get_team_compete_result(int code, QString msg, int request);
    void upload_team_compete_scores_result(int code, QString msg, int taskId);

private:
    // Builds, sends and takes the family's requests (cloud/platformarea.h).
    const std::unique_ptr<PlatformArea> mArea;
    friend class PlatMgr;

    void onGetGroupListFinished(QReplyTimeout *guard);
    void parseGroupList(const QByteArray &body);
    void collectClassGroups(const QJsonObject &node);
    void onGetClassInfoFinished(QReplyTimeout *guard, const QString &classId);
    void onGetTerminalGroupIdFinished(QReplyTimeout *guard);
    void onAssignGroupFinished(QReplyTimeout *guard);
    void onQueryR5530Finished(QReplyTimeout *guard);
    void onGetStudentListRequestFinished(QReplyTimeout *guard, const QString &classId);
    void onGetSchoolConfigFinished(QReplyTimeout *guard);

    const std::unique_ptr<ClassDataStore> mClassData;
    // The teams and seat charts, and the team scores: requests of their own over the same store.
    const std::unique_ptr<ClassTeamRequests> mTeams;
    const std::unique_ptr<TeamScoreRequests> mTeamScores;
};
