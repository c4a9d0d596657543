/*
 * Runs the submission of a seat chart as a chain of asynchronous requests to the shared cloud
 * client, with mPending naming the one answer being waited for. submit() leads to a delete or
 * straight to the first save, the saves advance through mSaveIndex, and the list read back
 * supplies the ids before the chart is written and uploaded. Result handlers return at once when
 * mPending does not match, then clear it before taking the next step. A failed delete or save sets
 * mTeamsStale, which makes the next submit() wait for a fresh team list.
 */
#include "roster/seatmanagerflow.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/seatlayout.h"
#include "foundation/storedfile.h"
#include "roster/seatteamsync.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

// The client's result signals carry no hint of who asked, so the handlers connected here rely on
// mPending to tell the flow's own answers from others.
SeatManagerFlow::SeatManagerFlow(const FeatureServices &services, QObject *parent)
    : QObject(parent), mServices(services)
{
    ClassDataApi *classes = mServices.platform.classes();
    connect(classes, &ClassDataApi::upload_team_seat_result, this, &SeatManagerFlow::onUploadTeamSeatResult);
    connect(classes, &ClassDataApi::save_team_result, this, &SeatManagerFlow::onSaveTeamResult);
    connect(classes, &ClassDataApi::delete_team_result, this, &SeatManagerFlow::onDeleteTeamResult);
    connect(classes, &ClassDataApi::get_team_result, this, &SeatManagerFlow::onGetTeamResult);
    connect(&mServices.platform, &PlatMgr::logout_platform, this, &SeatManagerFlow::logged_out);
}

SeatManagerFlow::~SeatManagerFlow()
{
    freeSubmitList();
}

void SeatManagerFlow::setClass(const QString &classGroupId, int teamType)
{
    mClassGroupId = classGroupId;
    mTeamType = teamType;
}

QList<Team> SeatManagerFlow::storedTeams() const
{
    return mServices.platform.classes()->team_data(mClassGroupId, mTeamType);
}

QList<SeatGroup *> SeatManagerFlow::storedChart() const
{
    return mServices.platform.classes()->team_seat_data(mClassGroupId, mTeamType);
}

// Blocks of a finished or failed chain stay here until the next submit() or the destructor frees
// them.
void SeatManagerFlow::freeSubmitList()
{
    for (SeatGroup *group : qAsConst(mSubmitList))
        freeSeatGroup(group);
    mSubmitList.clear();
}

// Ownership passes even when nothing is sent. The blocks must be new ones, because the previous
// list is freed before this one is taken.
void SeatManagerFlow::submit(const QList<SeatGroup *> &teams)
{
    freeSubmitList();
    mSubmitList = teams;
    // Saving nothing would delete every stored team and then wait for a save that is never asked
    // for.
    if (mSubmitList.isEmpty())
        return;
    if (mTeamsStale) {
        // A chain that failed may have stored teams that the cached list does not know yet;
        // without them the chart's new teams would be stored a second time.
        if (mPending != Pending::Refresh)
            mServices.platform.classes()->get_team(mClassGroupId, mTeamType);
        // A refresh already under way is reused: its answer now finds RefreshThenSubmit and starts
        // the submission.
        mPending = Pending::RefreshThenSubmit;
        return;
    }
    sendSubmission();
}

void SeatManagerFlow::sendSubmission()
{
    // Compares the client's cached list with the chart, so the cache has to be current at this
    // point; submit() sees to that.
    const QStringList deleteIds = SeatTeamSync::teamsToDelete(storedTeams(), mSubmitList);
    if (deleteIds.isEmpty()) {
        mSaveIndex = 0;
        saveTeam(0);
    } else {
        mPending = Pending::Delete;
        mServices.platform.classes()->delete_team(deleteIds, mTeamType);
    }
}

void SeatManagerFlow::saveTeam(int index)
{
    if (index < 0 || index >= mSubmitList.size())
        return;
    // Set before the request, so that the handler would accept an answer arriving during the call.
    mPending = Pending::Save;
    mServices.platform.classes()->save_team(mClassGroupId, mTeamType,
                                            SeatTeamSync::teamRecord(mSubmitList.at(index)));
}

void SeatManagerFlow::onDeleteTeamResult(int code, const QString &msg)
{
    if (mPending != Pending::Delete)
        return;
    mPending = Pending::None;
    if (code == 0) {
        mSaveIndex = 0;
        saveTeam(0);
        return;
    }
    failChain(code, QStringLiteral("删除原有小组数据失败:") + msg);
}

void SeatManagerFlow::onSaveTeamResult(int code, const QString &msg)
{
    if (mPending != Pending::Save)
        return;
    mPending = Pending::None;
    if (code != 0) {
        failChain(code, QStringLiteral("小组数据上传失败:") + msg);
        return;
    }
    // With three teams the index goes 1, 2, 3; at 3 the saving is done and the list is read back.
    ++mSaveIndex;
    if (mSaveIndex < mSubmitList.size()) {
        saveTeam(mSaveIndex);
        return;
    }
    mPending = Pending::TeamList;
    mServices.platform.classes()->get_team(mClassGroupId, mTeamType);
}

void SeatManagerFlow::failChain(int code, const QString &text)
{
    // Also set on a lost session, where no refresh is sent; the next submit() then asks for the
    // list itself.
    mTeamsStale = true;
    if (code == -2) {
        Q_EMIT session_lost();
        return;
    }
    // Read the list now, so that a retry deletes what this chain already stored.
    mPending = Pending::Refresh;
    mServices.platform.classes()->get_team(mClassGroupId, mTeamType);
    Q_EMIT failed(text, false);
}

void SeatManagerFlow::onGetTeamResult(int code, const QString &msg)
{
    // Kept in a copy, because mPending is cleared before the branches below look at it.
    const Pending pending = mPending;
    if (pending != Pending::TeamList && pending != Pending::Refresh && pending != Pending::RefreshThenSubmit)
        return;
    mPending = Pending::None;

    if (pending == Pending::Refresh) {
        if (code == 0)
            mTeamsStale = false;
        else
            qWarning().noquote() << QStringLiteral("SeatManagerWindow: team list not read again: ") + msg;
        // After a failed refresh mTeamsStale stays set, so the next submit() reads the list again.
        return;
    }
    if (pending == Pending::RefreshThenSubmit) {
        if (code != 0) {
            Q_EMIT failed(QStringLiteral("同步小组数据失败:") + msg, false);
            return;
        }
        mTeamsStale = false;
        sendSubmission();
        return;
    }

    if (code != 0) {
        Q_EMIT failed(QStringLiteral("同步小组数据失败:") + msg, true);
        return;
    }
    const QList<Team> stored = storedTeams();
    // Ids are taken over only when both lists are equally long; 6 chart teams against 7 stored
    // ones stop the chain here.
    if (stored.size() != mSubmitList.size()) {
        Q_EMIT failed(QStringLiteral("小组数据错误"), false);
        return;
    }
    // Comes before the conversion, since the seat file and the upload share the one document made
    // from these blocks.
    SeatTeamSync::takeStoredIds(mSubmitList, stored);
    const QByteArray document = seatLayoutToJson(mSubmitList);
    qDebug().noquote() << QString::fromUtf8(document);
    writeSeatFile(document);
    mPending = Pending::Upload;
    mServices.platform.classes()->upload_team_seat(mClassGroupId, mTeamType, document);
}

void SeatManagerFlow::writeSeatFile(const QByteArray &document) const
{
    const QString path = ClassDataApi::teamSeatFilePath(mClassGroupId, mTeamType);
    if (path.isEmpty()) {
        qWarning().noquote() << QStringLiteral("SeatManagerWindow: no seat file for class ") + mClassGroupId;
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The upload goes on whether or not the local copy could be written.
    QString why;
    if (!StoredFile::replace(path, document, &why)) {
        qWarning().noquote() << QStringLiteral("SeatManagerWindow: seat file not written ") + path;
        StoredFile::tellNotWritten(path, why);
    }
}

// A failure here does not mark the teams stale: they were saved and read back before the upload
// began.
void SeatManagerFlow::onUploadTeamSeatResult(int code, const QString &msg)
{
    if (mPending != Pending::Upload)
        return;
    mPending = Pending::None;
    if (code == 0)
        Q_EMIT uploaded();
    else
        Q_EMIT failed(QStringLiteral("座次表数据上传失败:") + msg, true);
}
