#include "roster/awardrequest.h"

#include "cloud/badge.h"
#include "cloud/badgeapi.h"
#include "cloud/lessonapi.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/progressdialog.h"
#include "foundation/textspeaker.h"

void AwardRequest::send(const QString &studentIds, const Badge &badge, const BadgeRes &res, int count,
                        const QString &sentence)
{
    mAward.send(studentIds, badge.id, count, sentence);
    LessonApi *lessonApi = LessonApi::instance();
    BadgeApi::instance()->badge_issue(studentIds, badge, res, 0, lessonApi->current_lesson(), count,
                                      QString());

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

bool AwardRequest::take(int code, const QString &msg)
{
    switch (mAward.take(code)) {
    case RosterAward::Ignored:
        // The answer to another window's award.
        return false;
    case RosterAward::Failure:
        // Nothing was awarded: the teacher sees why and may try again from the window.
        closeBusyDialog();
        AutoTimeoutMessageBox::warning(mWindow, QStringLiteral("颁发失败"), QStringLiteral("原因：") + msg,
                                       QMessageBox::Ok);
        return false;
    case RosterAward::Notice:
        // The award is taken; the success itself follows, and may close the window while the
        // box runs.
        AutoTimeoutMessageBox::information(mWindow, QStringLiteral("颁发成功"), msg, QMessageBox::Ok);
        return false;
    case RosterAward::Success:
        break;
    }
    const QString sentence = mAward.takeSentence();
    if (!sentence.isEmpty())
        TextSpeaker::instance()->Speak(sentence);
    closeBusyDialog();
    return true;
}

void AwardRequest::drop()
{
    mAward.drop();
    closeBusyDialog();
}

void AwardRequest::closeBusyDialog()
{
    if (mBusyDialog)
        mBusyDialog->close();
    mBusyDialog = nullptr;
}
