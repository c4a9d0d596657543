/*
 * Sends each command for a Word document down one of two routes: the automation controller, or the
 * key strokes and desktop opening inherited from the shell operator. The route is not stored; the
 * controller's isValid is asked at every call, so play, which tries to start Word, has to come
 * first.
 */
#include "courseware/wordfileoperator.h"

#include "courseware/wordcontroller.h"
#include "platform/syntheticinput.h"

#include <QDebug>
#include <QThread>

WordFileOperator::WordFileOperator(const QString &path, QObject *parent)
    : ShellFileOperator(path, parent), mController(new WordController(this))
{
}

bool WordFileOperator::play()
{
    qInfo().noquote() << QStringLiteral("WordFileOperator::play ") + mPath;
    mController->Create(nullptr);
    if (!mController->isValid())
        return ShellFileOperator::play();
    qInfo().noquote() << QStringLiteral("MS word is valid");
    // Open reports failures only in the log, so true means that Word was there to take the file,
    // not that the document opened.
    mController->Open(mPath);
    return true;
}

bool WordFileOperator::close()
{
    if (!mController->isValid())
        return ShellFileOperator::close();
    mController->Close();
    // Sent after the controller has let the document go; directly connected slots run before this
    // function returns.
    emit closed_by_user(mPath);
    return true;
}

void WordFileOperator::page_down()
{
    if (mController->isValid())
        mController->PageDown();
    else
        ShellFileOperator::page_down();
}

void WordFileOperator::page_up()
{
    if (mController->isValid())
        mController->PageUp();
    else
        ShellFileOperator::page_up();
}

void WordFileOperator::zoom_in()
{
    if (mController->isValid())
        mController->ZoomIn();
    else
        ctrlWheel(true);
}

void WordFileOperator::zoom_out()
{
    if (mController->isValid())
        mController->ZoomOut();
    else
        ctrlWheel(false);
}

void WordFileOperator::resume()
{
    // Activate also reopens a document that was closed inside Word.
    if (mController->isValid())
        mController->Activate();
}

void WordFileOperator::pause() {}

void WordFileOperator::ctrlWheel(bool towardsUser)
{
    using SyntheticInput::Key;
    SyntheticInput::sendKeys({{Key::ControlLeft, true}});
    // A plain sleep: the program in front must see Ctrl held before the wheel turns, and no
    // other command should slip in between.
    QThread::msleep(kCtrlWheelDelayMs);
    SyntheticInput::turnWheel(towardsUser ? -1 : 1);
    // Without this release Ctrl would stay down for the whole desktop, and the next keys typed
    // would act as shortcuts.
    SyntheticInput::sendKeys({{Key::ControlLeft, false}});
}
