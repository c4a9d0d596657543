/*
 * Shows the teacher how an award is going while the AwardFlow it owns does the sending. send()
 * passes the award to that flow and, if the style asks for it, puts a modal busy dialog over the
 * window. Nothing here connects to the flow's award_result, so the owner has to hand results on to
 * show(), which takes the dialog down on success or failure. Where no result will come, drop()
 * clears both the award and the dialog.
 */
#include "roster/awardrequest.h"

#include "foundation/autotimeoutmessagebox.h"
#include "foundation/progressdialog.h"
#include "foundation/textspeaker.h"

AwardRequest::AwardRequest(QWidget *window, BadgeApi &badges, BadgeHistoryApi &history,
                           const LessonApi &lessons)
    : AwardRequest(window, badges, history, lessons, Style())
{
}

AwardRequest::AwardRequest(QWidget *window, BadgeApi &badges, BadgeHistoryApi &history,
                           const LessonApi &lessons, const Style &style)
    : mWindow(window), mStyle(style), mFlow(badges, history, lessons)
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
    send(award);
}

void AwardRequest::send(const AwardFlow::Award &award)
{
    mFlow.send(award);
    if (!mStyle.busyDialog)
        return;
    // mBusyDialog can point to one dialog, so one left from an earlier send has to go first or
    // nothing could close it.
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

QString AwardRequest::failureText(const Style &style, const QString &msg)
{
    // An empty message leaves the prefix standing alone here; the fallback text belongs to the
    // other style.
    if (style.failureAsReason)
        return QStringLiteral("原因：") + msg;
    return msg.isEmpty() ? QStringLiteral("颁发失败") : msg;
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
        // The arguments are built before the box runs, and no member is read after it returns.
        AutoTimeoutMessageBox::warning(mWindow, mStyle.failureTitle, failureText(mStyle, msg),
                                       QMessageBox::Ok);
        return false;
    case AwardFlow::Notice:
        // The award is taken; the success itself follows, and may close the window while the
        // box runs.
        AutoTimeoutMessageBox::information(mWindow, mStyle.noticeTitle, msg, QMessageBox::Ok);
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
    // Deletion on close is deferred to the event loop, so the pointer is cleared by hand to make a
    // second call do nothing.
    mBusyDialog = nullptr;
}
