#include "courseware/pptfileoperator.h"

#include "courseware/kbdsender.h"
#include "courseware/pptcontroller.h"

#include <QDebug>
#include <QPointer>

PPTFileOperator::PPTFileOperator(const QString &path, QObject *parent)
    : ShellFileOperator(path, parent), mShowKeys(new KbdSender(this)), mController(new PPTController(this))
{
}

bool PPTFileOperator::play()
{
    qInfo().noquote() << QStringLiteral("PPTFileOperator::play ") + mPath;
    mController->Create(nullptr);
    if (PPTController::isValid()) {
        qInfo().noquote() << QStringLiteral("MS powerpoint is valid");
        mController->Open(mPath);
        return true;
    }
    // The desktop's start lets the executor's commands run meanwhile, which may dispose of this.
    QPointer<PPTFileOperator> alive(this);
    ShellFileOperator::play();
    if (!alive)
        return true;
    // F5 goes to whatever window is in front: without an opened file it would be some other
    // program's, so the show is only started for a file the desktop took.
    if (!mOpened) {
        qWarning().noquote() << QStringLiteral("PPTFileOperator: no slide show for ") + mPath;
        return true;
    }
    QPointer<PPTFileOperator> self(this);
    waitWithEvents(kShowStartDelayMs);
    if (self)
        mShowKeys->sendF5();
    return true;
}

bool PPTFileOperator::close()
{
    if (PPTController::isValid()) {
        mController->Close();
    } else {
        QPointer<PPTFileOperator> self(this);
        ShellFileOperator::close();
        waitWithEvents(kSecondCloseDelayMs);
        if (!self)
            return true;
        ShellFileOperator::close();
    }
    emit closed_by_user(mPath);
    return true;
}

void PPTFileOperator::page_down()
{
    if (PPTController::isValid())
        mController->NextPage();
    else
        ShellFileOperator::page_down();
}

void PPTFileOperator::page_up()
{
    if (PPTController::isValid())
        mController->PrevPage();
    else
        ShellFileOperator::page_up();
}

void PPTFileOperator::goto_page(int page)
{
    if (PPTController::isValid())
        mController->goToPage(page);
}

void PPTFileOperator::resume()
{
    if (PPTController::isValid())
        mController->Play();
    else
        mShowKeys->sendF5();
}

void PPTFileOperator::pause()
{
    if (PPTController::isValid())
        mController->Pause();
    else
        ShellFileOperator::close();
}
