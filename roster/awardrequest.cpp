#include "roster/awardrequest.h"

#include "foundation/autotimeoutmessagebox.h"
#include "foundation/progressdialog.h"
#include "foundation/textspeaker.h"

AwardRequest::AwardRequest(QWidget *window, BadgeApi &badges, BadgeHistoryApi &history,
                           const LessonApi &lessons)
    : mWindow(window), mFlow(badges, history, lessons)
{
    mFlow.listen();
}

void AwardRequest::send(const QString &studentIds, const Badge &badge, const BadgeRes &res, int count,
                        const QString &sentence)
{
    AwardFlow::Award award;
    award.studentIds = studentIds;
    award.badge = badge;
    award.reason = res;
    award.count = count;
    award.sentence = sentence;
    mFlow.send(award);

    closeBusyDialog();
    auto *dialog = new ProgressDialog(mWindow, Qt::FramelessWindowHint);
    dialog->setObjectName(QStringLiteral("issueProgress"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setCancelButtonVisible(false);
    dialog->setText(QStringLiteral("正在颁发"));
    dialog->show();
    mBusyDialog = dialog;
}

bool AwardRequest::show(AwardFlow::Outcome outcome, const QString &msg, const QString &sentence)
{
    switch (outcome) {
    case AwardFlow::Ignored:
        // The answer to another window's award.
        return false;
    case AwardFlow::Failure:
        // Nothing was awarded: the teacher sees why and may try again from the window.
        closeBusyDialog();
        AutoTimeoutMessageBox::warning(mWindow, QStringLiteral("颁发失败"), QStringLiteral("原因：") + msg,
                                       QMessageBox::Ok);
        return false;
    case AwardFlow::Notice:
        // The award is taken; the success itself follows, and may close the window while the
        // box runs.
        AutoTimeoutMessageBox::information(mWindow, QStringLiteral("颁发成功"), msg, QMessageBox::Ok);
        return false;
    case AwardFlow::Success:
        break;
    }
    if (!sentence.isEmpty())
        TextSpeaker::instance()->Speak(sentence);
    closeBusyDialog();
    return true;
}

void AwardRequest::drop()
{
    mFlow.drop();
    closeBusyDialog();
}

void AwardRequest::closeBusyDialog()
{
    if (mBusyDialog)
        mBusyDialog->close();
    mBusyDialog = nullptr;
}
