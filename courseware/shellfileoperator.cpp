#include "courseware/shellfileoperator.h"

#include "common/peertext.h"
#include "courseware/kbdsender.h"
#include "courseware/openedcopies.h"
#include "foundation/datadir.h"
#include "foundation/toastwidget.h"
#include "platform/openablefile.h"
#include "platform/shellopen.h"
#include "platform/windowcontrol.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QThreadPool>
#include <QTimer>

#include <utility>

ShellFileOperator::ShellFileOperator(const QString &path, QObject *parent)
    : FileOperator(path, parent), mKeys(new KbdSender(this))
{
    // Read for every operator: a changed file applies to the next file opened.
    QSettings ini(DataDir::instance()->path + QStringLiteral("/file_operator.ini"), QSettings::IniFormat);
    mUseRememberedWindow = ini.value(QStringLiteral("op/use_hwnd"), false).toBool();
    bool isNumber = false;
    const int waitMs = ini.value(QStringLiteral("op/elapsed_time"), 1000).toInt(&isNumber);
    mWaitMs = isNumber ? waitMs : 1000;
}

ShellFileOperator::~ShellFileOperator()
{
    OpenedCopies::release(mCopy);
}

QString ShellFileOperator::cannotOpenText()
{
    return QStringLiteral("文件无法打开");
}

// Waits in an event loop of its own, so that phone commands, timers and windows go on meanwhile.
void ShellFileOperator::waitWithEvents(int ms)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(int(ms - elapsed.elapsed()), &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void ShellFileOperator::tellCannotOpen()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    auto *toast = new ToastWidget(cannotOpenText());
    toast->setObjectName(QStringLiteral("shellOpenFailedToast"));
    toast->showShort();
}

bool ShellFileOperator::play()
{
    qInfo().noquote() << QStringLiteral("ShellFileOperator::play ") + mPath;
    mOpened = false;
    if (mPath.isEmpty()) {
        qWarning().noquote() << QStringLiteral("ShellFileOperator: no file to open");
        return false;
    }
    // The desktop judges the file's type again seconds later: what it gets is a copy that nobody
    // else writes, checked as it is handed on.
    QString why;
    // The executor may dispose of this operator while the copy lets its commands run: the copy
    // then goes with it.
    QPointer<ShellFileOperator> alive(this);
    const QString copy = checkedCopy(mPath, &OpenableFile::isOpenable, &why);
    if (!alive) {
        OpenedCopies::release(copy);
        return false;
    }
    // The copy of an earlier play is this one while the file is unchanged, and goes otherwise.
    OpenedCopies::release(std::exchange(mCopy, copy));
    if (copy.isEmpty()) {
        qWarning().noquote() << QStringLiteral("ShellFileOperator: refused to open %1: %2").arg(mPath, why);
        tellCannotOpen();
        return false;
    }
    // The opener starts here; its answer (no program for the type, say) is waited for away from
    // the GUI thread, and the teacher told when the desktop could not open the file.
    ShellOpen::Answer answer = ShellOpen::startOpener(copy);
    const int play = ++mPlays;
    QThreadPool::globalInstance()->start([answer = std::move(answer), alive, play, path = mPath] {
        if (answer())
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, play, path] {
                qWarning().noquote() << QStringLiteral("ShellFileOperator: the desktop could not open ") + path;
                if (alive && alive->mPlays == play)
                    alive->mOpened = false;
                tellCannotOpen();
            },
            Qt::QueuedConnection);
    });
    const bool opened = true;
    mOpened = opened;
    if (!mUseRememberedWindow || !opened)
        return opened;

    // The executor may dispose of this operator while the wait lets its commands run.
    QPointer<ShellFileOperator> self(this);
    waitWithEvents(mWaitMs);
    if (!self)
        return opened;
    mRememberedWindow = WindowControl::activeWindow();
    qInfo().noquote()
        << QStringLiteral("ShellFileOperator: remembered window %1").arg(mRememberedWindow, 0, 16);
    return opened;
}

bool ShellFileOperator::close()
{
    // The program it was opened with is done with it: the copy goes (a later play makes one
    // again).
    const QString copy = std::exchange(mCopy, QString());
    const auto letGo = qScopeGuard([copy] { OpenedCopies::release(copy); });
    if (!mOpened) {
        qInfo().noquote() << QStringLiteral("ShellFileOperator::close: %1 was not opened").arg(mPath);
        return true;
    }
    const quint32 target = mUseRememberedWindow ? mRememberedWindow : WindowControl::activeWindow();
    qInfo().noquote()
        << QStringLiteral("ShellFileOperator::close %1 window %2").arg(mPath).arg(target, 0, 16);
    if (target == 0)
        return true;
    // Only a window that shows this file: the one in front may be the teacher's other work by
    // now. Programs name the file they show in their title (often without its suffix).
    const QString title = WindowControl::windowTitle(target);
    const QString name = QFileInfo(mPath).completeBaseName();
    if (name.isEmpty() || !title.contains(name, Qt::CaseInsensitive)) {
        qWarning().noquote() << QStringLiteral(
                                    "ShellFileOperator::close: window %1 (%2) does not show %3; left open")
                                    .arg(target, 0, 16)
                                    .arg(peerText(title.left(200)), QFileInfo(mPath).fileName());
        return false;
    }
    WindowControl::closeWindow(target);
    return true;
}

void ShellFileOperator::page_down()
{
    mKeys->sendPageDown();
}

void ShellFileOperator::page_up()
{
    mKeys->sendPageUp();
}

// The phone's "in" is the keypad minus and its "out" the plus: the words map to the keys this
// way round.
void ShellFileOperator::zoom_in()
{
    mKeys->sendCtrlMinus();
}

void ShellFileOperator::zoom_out()
{
    mKeys->sendCtrlPlus();
}

void ShellFileOperator::resume()
{
    play();
}

void ShellFileOperator::pause()
{
    mKeys->sendMediaPlayPause();
}

void ShellFileOperator::volume_up()
{
    mKeys->sendVolumeUp();
}

void ShellFileOperator::volume_down()
{
    mKeys->sendVolumeDown();
}
