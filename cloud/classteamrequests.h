#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class ClassDataApi;
class ClassDataStore;
class PlatformArea;
class QReplyTimeout;

struct SeatGroup;
struct Team;

// The class data's teams and seat charts: a class's teams of one kind (0 public, 1 and 4 the
// teacher's own), saved and deleted one by one, and the seat chart of each kind, kept on the
// platform as user data and, for the public teams, in a local file as a fallback. ClassDataApi
// holds it and hands its requests on; the results go out through ClassDataApi's signals.
class ClassTeamRequests
{
public:
    ClassTeamRequests(ClassDataApi &api, PlatformArea &area, ClassDataStore &store)
        : mApi(api), mArea(area), mStore(store)
    {
    }

    void get_team(const QString &classId, int kind);
    void save_team(const QString &classId, int kind, const Team &team);
    void delete_team(const QStringList &teamIds, int kind);
    void get_team_seat(const QString &classId, int kind);
    void upload_team_seat(const QString &classId, int kind, const QByteArray &layout);
    QList<Team> team_data(const QString &classId, int kind, bool *found = nullptr) const;
    QList<Team> current_team_data() const;
    QList<SeatGroup *> team_seat_data(const QString &classId, int kind, bool *found = nullptr) const;
    QList<SeatGroup *> current_team_seat_data() const;
    static QString teamSeatFilePath(const QString &classId, int kind);

private:
    void onTeamRequestFinished(QReplyTimeout *guard, const QString &classId, int kind);
    void onSaveTeamFinished(QReplyTimeout *guard);
    void onDeleteTeamFinished(QReplyTimeout *guard);
    void onGetTeamSeatFinished(QReplyTimeout *guard, const QString &classId, int kind);
    void onUploadTeamSeatFinished(QReplyTimeout *guard);

    ClassDataApi &mApi;
    PlatformArea &mArea;
    ClassDataStore &mStore;
};
