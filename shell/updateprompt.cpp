#include "shell/updateprompt.h"

#include "shell/updater.h"
#include "shell/updaterwindow.h"
#include "shell/updatetipwindow.h"

#include <QGuiApplication>
#include <QScreen>

#include <memory>

UpdateTipWindow *UpdatePrompt::offer(Updater *updater, const QString &version, const QString &desc,
                                     bool centred)
{
    auto *tip = new UpdateTipWindow(version, desc);
    // With the updater as context: a confirm after the updater went does nothing.
    auto confirmed = std::make_shared<bool>(false);
    QObject::connect(tip, &UpdateTipWindow::confirm, updater, [updater, confirmed] {
        *confirmed = true;
        startDownload(updater);
    });
    // Closed without a confirm: declined, nothing of the release stays.
    QObject::connect(tip, &QObject::destroyed, updater, [updater, confirmed] {
        if (!*confirmed)
            updater->discard();
    });
    if (centred) {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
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
    QObject::connect(window, &QObject::destroyed, updater, &Updater::stop);
    window->show();
    updater->download();
    return window;
}
