/*
 * Turns an announced version into a question and then a download, with signals tying the windows
 * to the updater. offer() first tests whether the installation can be written, and either explains
 * the obstacle or shows the tip. A confirm leads to startDownload(); a tip destroyed without one
 * leads to Updater::discard().
 */
#include "shell/updateprompt.h"

#include "foundation/appdir.h"
#include "foundation/settings.h"
#include "shell/updater.h"
#include "shell/updaterwindow.h"
#include "shell/updatetipwindow.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <memory>

QString UpdatePrompt::unwritableText(const QString &version, const QString &folder)
{
    return QStringLiteral("发现新版本%1，但当前账户不能写入程序的安装位置（%2），无法在程序内升级。请联系管理员安装新版本。")
        .arg(version, folder);
}

UpdateTipWindow *UpdatePrompt::offer(Updater *updater, const QString &version, const QString &desc,
                                     bool centred, Settings &settings)
{
    const QString unwritable = Updater::installationProblem(AppDir::path());
    if (!unwritable.isEmpty()) {
        qWarning().noquote() << QStringLiteral("update %1 not offered, the installation cannot be written: %2")
                                    .arg(version, unwritable);
        // Compared by version code: with 12 stored, another announcement of 12 stays silent, while
        // 13 shows the box once more.
        if (settings.unwritableUpdateTold() == updater->versionCode())
            return nullptr;
        settings.setUnwritableUpdateTold(updater->versionCode());
        auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("版本升级"),
                                    unwritableText(version, AppDir::path()), QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // It came by itself: it takes no key typed into another program.
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        box->show();
        return nullptr;
    }
    auto *tip = new UpdateTipWindow(version, desc);
    // With the updater as context: a confirm after the updater went does nothing.
    auto confirmed = std::make_shared<bool>(false);
    QObject::connect(tip, &UpdateTipWindow::confirm, updater, [updater, confirmed] {
        *confirmed = true;
        startDownload(updater);
    });
    // Closed without a confirm: declined, nothing of the release stays.
    QObject::connect(tip, &QObject::destroyed, updater, [updater, confirmed] {
        // The tip is also destroyed after a confirm. Discarding then could delete a verified
        // release that waits for card runs to end, since no download is running to hold discard()
        // back.
        if (!*confirmed)
            updater->discard();
    });
    if (centred) {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // With an area 1920 wide starting at 0, the centre is 959, so a tip 400 wide starts at
        // 759.
        tip->move(area.center() - QPoint(tip->width() / 2, tip->height() / 2));
    }
    tip->show();
    return tip;
}

UpdaterWindow *UpdatePrompt::startDownload(Updater *updater)
{
    auto *window = new UpdaterWindow;
    window->setDownloadVersion(updater->versionName());
    QObject::connect(updater, &Updater::download_progress, window, &UpdaterWindow::setProgress);
    QObject::connect(updater, &Updater::download_failed, window, &UpdaterWindow::setDownloadFailed);
    QObject::connect(updater, &Updater::install_waits_for_run, window, &UpdaterWindow::setWaitingForRun);
    QObject::connect(window, &QObject::destroyed, updater, &Updater::stop);
    window->show();
    // Last, after the connections: download() may emit download_failed, or progress 100 for a
    // release already on disk, before it returns, and the window must hear it.
    updater->download();
    return window;
}
