// The wizard's submission: the chart's checks, the progress while the flow stores and uploads the
// chart, and what the teacher is shown of its outcome.
#include "roster/seatmanagerwindow.h"

#include "foundation/modalquestion.h"
#include "foundation/progressdialog.h"
#include "roster/seatmanagerflow.h"
#include "roster/teameditpage.h"
#include "shell/loginwindow.h"

#include <QMessageBox>

void SeatManagerWindow::submit()
{
    mTeamEditPage->commitNameEdit();
    QList<SeatGroup *> chart = mTeamEditPage->seatGroups();
    freeWorkingTeams();
    mWorkingTeams = mTeamEditPage->seatGroups();
    mSubmitted = true;

    if (chart.isEmpty()) {
        ModalQuestion::ask(this, QMessageBox::Information, QStringLiteral("提示"),
                           QStringLiteral("座次表中没有小组，无法提交"));
        return;
    }
    if (!checkTeams()) {
        freeGroups(chart);
        return;
    }
    showProgress();
    mFlow->submit(chart);
}

void SeatManagerWindow::onSubmitFailed(const QString &text, bool over)
{
    closeProgress();
    const int shown = ModalQuestion::ask(this, QMessageBox::Critical, QStringLiteral("错误"), text);
    // A logout may have closed the window while the box was up.
    if (over && shown != ModalQuestion::Gone)
        close();
}

void SeatManagerWindow::onUploaded()
{
    closeProgress();
    const int shown = ModalQuestion::ask(this, QMessageBox::Information, QStringLiteral("提示"),
                                         QStringLiteral("座次表数据上传完成"));
    if (shown != ModalQuestion::Gone)
        close();
}

void SeatManagerWindow::onSessionLost()
{
    // The teacher logs in again on top of the wizard, which stays for another try.
    closeProgress();
    auto *login = new LoginWindow(mServices, false, true, nullptr);
    login->fillDefaultAccount();
    login->setWindowFlags(login->windowFlags() | Qt::WindowStaysOnTopHint);
    login->show();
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

ProgressDialog *SeatManagerWindow::progressDialog() const
{
    return mProgress.data();
}
