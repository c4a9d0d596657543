#include "updater/updaterprogram.h"

#include "updater/mainwindow.h"
#include "updater/updaterlog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMessageBox>

#include <cstdio>

UpdaterProgram::UpdaterProgram(const AnswerStarter &starter)
    : mStarter(starter), mOwnInstallation(ownInstallation())
{
}

UpdaterProgram::~UpdaterProgram() = default;

QString UpdaterProgram::ownInstallation()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
}

bool UpdaterProgram::start(const QStringList &arguments)
{
    // Before anything else: an installation left half old, half new must not be run, nor
    // updated again on top of the mix.
    UpdateThread recovery;
    recovery.setInstallDir(mOwnInstallation);
    mRecovery = recovery.recover();
    const bool recovered = mRecovery == UpdateThread::Recovery::RolledBack ||
                           mRecovery == UpdateThread::Recovery::RollbackFailed;

    // The start script's way in after an update died: the installation is put back above, then
    // the program starts with the arguments the script was given ("--then-start -- <arguments>").
    if (arguments.size() >= 2 && arguments.at(1) == QLatin1String("--then-start")) {
        QStringList forwarded = arguments.mid(2);
        if (!forwarded.isEmpty() && forwarded.first() == QLatin1String("--"))
            forwarded.removeFirst();
        const QString why = cannotStartText(mRecovery);
        if (!why.isEmpty()) {
            // Not a mix of two releases: the teacher is told why nothing starts.
            tellWhy(why);
            return true;
        }
        mStarter.start(mOwnInstallation, forwarded);
        return false;
    }
    if (arguments.size() < 3) {
        if (recovered && arguments.size() <= 1) {
            mStarter.start(mOwnInstallation);
            return false;
        }
        qDebug() << "you dont have enough arguments to run";
        return false;
    }
    mWindow.reset(new MainWindow);
    mWindow->setStarter(mStarter);
    mWindow->show();
    mWindow->startUpdate(arguments.at(1), arguments.at(2));
    return true;
}

QString UpdaterProgram::cannotStartText(UpdateThread::Recovery recovery)
{
    switch (recovery) {
    case UpdateThread::Recovery::Busy:
        return QStringLiteral("程序正在升级（可能是另一位老师开始的升级），请在升级结束后再启动。");
    case UpdateThread::Recovery::RollbackFailed:
        return QStringLiteral(
                   "上次升级没有完成，恢复原来的版本时出错，程序无法启动。请联系管理员（详见升级日志 %1）。")
            .arg(UpdaterLog::filePath());
    case UpdateThread::Recovery::Nothing:
    case UpdateThread::Recovery::RolledBack:
        break;
    }
    return QString();
}

void UpdaterProgram::tellWhy(const QString &why)
{
    qDebug().noquote() << "the program is not started:" << why;
    std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
    mNotice =
        std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Tavoro"), why, QMessageBox::Ok);
    mNotice->setObjectName(QStringLiteral("cannotStartNotice"));
    // Closing it ends the installer: nothing else is left to do.
    QObject::connect(mNotice.get(), &QMessageBox::finished, qApp, &QCoreApplication::quit);
    mNotice->show();
}
