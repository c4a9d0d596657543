#pragma once

#include "cloud/team.h"
#include "shell/featureservices.h"

#include <QList>
#include <QObject>
#include <QString>

struct SeatGroup;

// The seat-chart wizard's exchange with the platform, without a screen: submitting a chart
// deletes the stored teams it drops, saves its teams one by one, reads the team list back, keeps
// the chart in the local seat file and uploads it. Each request goes out only after the previous
// answer succeeded. Answers the flow did not ask for (other windows use the same signals) are
// left alone.
//
// A chain that failed may have stored or removed teams: the team list is read again at once, and
// a submission before that list has come reads it first, so that it deletes what the failed
// chain stored.
class SeatManagerFlow : public QObject
{
    Q_OBJECT
public:
    explicit SeatManagerFlow(const FeatureServices &services, QObject *parent = nullptr);
    ~SeatManagerFlow() override;

    // The class and team type the wizard works on.
    void setClass(const QString &classGroupId, int teamType);
    // The teams the platform last listed for them.
    QList<Team> storedTeams() const;
    // The chart the platform last gave for them (the client's blocks: copy them to keep).
    QList<SeatGroup *> storedChart() const;

    // Starts the chain for the chart's teams, which the flow owns from here on. Nothing goes out
    // for an empty chart.
    void submit(const QList<SeatGroup *> &teams);

Q_SIGNALS:
    // The chain stopped: the failure's text for the teacher; `over` when the wizard has nothing
    // left to do and closes once the text is read.
    void failed(QString text, bool over);
    // The platform no longer knows the session: the teacher logs in again, the wizard stays.
    void session_lost();
    // The chart is stored and uploaded.
    void uploaded();
    // The teacher logged out of the platform.
    void logged_out();

private:
    // What the flow waits for from the shared cloud client.
    enum class Pending { None, Delete, Save, TeamList, Refresh, RefreshThenSubmit, Upload };

    void sendSubmission();
    void saveTeam(int index);
    void failChain(int code, const QString &text);
    void writeSeatFile(const QByteArray &document) const;
    void freeSubmitList();

    void onDeleteTeamResult(int code, const QString &msg);
    void onSaveTeamResult(int code, const QString &msg);
    void onGetTeamResult(int code, const QString &msg);
    void onUploadTeamSeatResult(int code, const QString &msg);

    FeatureServices mServices;
    QString mClassGroupId;
    int mTeamType = 0;
    QList<SeatGroup *> mSubmitList;
    int mSaveIndex = 0;
    Pending mPending = Pending::None;
    bool mTeamsStale = false;
};
