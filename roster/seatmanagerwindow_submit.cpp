// The wizard's submission chain: delete the teams the chart drops, save its teams one by one,
// read the team list back, keep the chart in the local seat file and upload it. Each request
// goes out only after the previous reply succeeded.
#include "roster/seatmanagerwindow.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/seatlayout.h"
#include "foundation/modalquestion.h"
#include "foundation/progressdialog.h"
#include "foundation/storedfile.h"
#include "roster/seatteamsync.h"
#include "roster/teameditpage.h"
#include "shell/loginwindow.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

void SeatManagerWindow::submit()
{
    mTeamEditPage->commitNameEdit();
    freeGroups(mSubmitList);
    mSubmitList = mTeamEditPage->seatGroups();
    freeWorkingTeams();
    mWorkingTeams = mTeamEditPage->seatGroups();
    mSubmitted = true;

    if (mSubmitList.isEmpty()) {
        // Saving nothing would delete every stored team and then wait for a save that is never
        // asked for.
        ModalQuestion::ask(this, QMessageBox::Information, QStringLiteral("提示"),
                           QStringLiteral("座次表中没有小组，无法提交"));
        return;
    }
    if (!checkTeams())
        return;

    showProgress();
    if (mTeamsStale) {
        // A chain that failed may have stored teams that the cached list does not know yet;
        // without them the chart's new teams would be stored a second time.
        if (mPending != Pending::Refresh)
            mServices.platform.classes()->get_team(mClassGroupId, mTeamType);
        mPending = Pending::RefreshThenSubmit;
        return;
    }
    sendSubmission();
}

void SeatManagerWindow::sendSubmission()
{
    const QStringList deleteIds = SeatTeamSync::teamsToDelete(
        mServices.platform.classes()->team_data(mClassGroupId, mTeamType), mSubmitList);
    if (deleteIds.isEmpty()) {
        mSaveIndex = 0;
        saveTeam(0);
    } else {
        mPending = Pending::Delete;
        mServices.platform.classes()->delete_team(deleteIds, mTeamType);
    }
}

void SeatManagerWindow::saveTeam(int index)
{
    if (index < 0 || index >= mSubmitList.size())
        return;
    mPending = Pending::Save;
    mServices.platform.classes()->save_team(mClassGroupId, mTeamType,
                                            SeatTeamSync::teamRecord(mSubmitList.at(index)));
}

void SeatManagerWindow::onDeleteTeamResult(int code, QString msg)
{
    if (mPending != Pending::Delete)
        return;
    mPending = Pending::None;
    if (code == 0) {
        mSaveIndex = 0;
        saveTeam(0);
        return;
    }
    failChain(code, QStringLiteral("错误"), QStringLiteral("删除原有小组数据失败:") + msg);
}

void SeatManagerWindow::onSaveTeamResult(int code, QString msg)
{
    if (mPending != Pending::Save)
        return;
    mPending = Pending::None;
    if (code != 0) {
        failChain(code, QStringLiteral("错误"), QStringLiteral("小组数据上传失败:") + msg);
        return;
    }
    ++mSaveIndex;
    if (mSaveIndex < mSubmitList.size()) {
        saveTeam(mSaveIndex);
        return;
    }
    mPending = Pending::TeamList;
    mServices.platform.classes()->get_team(mClassGroupId, mTeamType);
}

void SeatManagerWindow::failChain(int code, const QString &title, const QString &text)
{
    closeProgress();
    mTeamsStale = true;
    if (code == -2) {
        // The platform no longer knows the session: the teacher logs in again on top of the
        // wizard, which stays for another try.
        openLoginWindow();
        return;
    }
    // Read the list now, so that a retry deletes what this chain already stored.
    mPending = Pending::Refresh;
    mServices.platform.classes()->get_team(mClassGroupId, mTeamType);
    ModalQuestion::ask(this, QMessageBox::Critical, title, text);
}

void SeatManagerWindow::onGetTeamResult(int code, QString msg)
{
    const Pending pending = mPending;
    if (pending != Pending::TeamList && pending != Pending::Refresh && pending != Pending::RefreshThenSubmit)
        return;
    mPending = Pending::None;

    if (pending == Pending::Refresh) {
        if (code == 0)
            mTeamsStale = false;
        else
            qWarning().noquote() << QStringLiteral("SeatManagerWindow: team list not read again: ") + msg;
        return;
    }
    if (pending == Pending::RefreshThenSubmit) {
        if (code != 0) {
            closeProgress();
            ModalQuestion::ask(this, QMessageBox::Critical, QStringLiteral("错误"),
                               QStringLiteral("同步小组数据失败:") + msg);
            return;
        }
        mTeamsStale = false;
        sendSubmission();
        return;
    }

    if (code != 0) {
        closeProgress();
        if (ModalQuestion::ask(this, QMessageBox::Critical, QStringLiteral("错误"),
                               QStringLiteral("同步小组数据失败:") + msg) == ModalQuestion::Gone)
            return;
        close();
        return;
    }
    const QList<Team> stored = mServices.platform.classes()->team_data(mClassGroupId, mTeamType);
    if (stored.size() != mSubmitList.size()) {
        closeProgress();
        ModalQuestion::ask(this, QMessageBox::Critical, QStringLiteral("错误"),
                           QStringLiteral("小组数据错误"));
        return;
    }
    SeatTeamSync::takeStoredIds(mSubmitList, stored);
    const QByteArray document = seatLayoutToJson(mSubmitList);
    qDebug().noquote() << QString::fromUtf8(document);
    writeSeatFile(document);
    mPending = Pending::Upload;
    mServices.platform.classes()->upload_team_seat(mClassGroupId, mTeamType, document);
}

void SeatManagerWindow::writeSeatFile(const QByteArray &document) const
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

void SeatManagerWindow::onUploadTeamSeatResult(int code, QString msg)
{
    if (mPending != Pending::Upload)
        return;
    mPending = Pending::None;
    closeProgress();
    const int shown = code == 0 ? ModalQuestion::ask(this, QMessageBox::Information, QStringLiteral("提示"),
                                                     QStringLiteral("座次表数据上传完成"))
                                : ModalQuestion::ask(this, QMessageBox::Critical, QStringLiteral("错误"),
                                                     QStringLiteral("座次表数据上传失败:") + msg);
    // A logout may have closed the window while the box was up.
    if (shown != ModalQuestion::Gone)
        close();
}

void SeatManagerWindow::showProgress()
{
    closeProgress();
    mProgress = new ProgressDialog(this, Qt::FramelessWindowHint);
    mProgress->setObjectName(QStringLiteral("submitProgress"));
    mProgress->setModal(true);
    mProgress->setCancelButtonVisible(false);
    mProgress->setText(QStringLiteral("正在提交小组座次表配置"));
    mProgress->show();
}

void SeatManagerWindow::closeProgress()
{
    if (!mProgress)
        return;
    mProgress->close();
    mProgress->deleteLater();
    mProgress = nullptr;
}

void SeatManagerWindow::openLoginWindow()
{
    auto *login = new LoginWindow(mServices, false, true, nullptr);
    login->fillDefaultAccount();
    login->setWindowFlags(login->windowFlags() | Qt::WindowStaysOnTopHint);
    login->show();
}

ProgressDialog *SeatManagerWindow::progressDialog() const
{
    return mProgress.data();
}
