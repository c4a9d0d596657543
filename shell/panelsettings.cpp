/*
 * Builds a new settings window on each call, connects it to the panel and the updater, then places
 * and shows it. No pointer to the window is kept here, so later news reaches it through signals
 * alone.
 */
#include "shell/panelsettings.h"

#include "foundation/askedwindow.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "shell/tmainwindow.h"
#include "shell/tsettingwindow.h"
#include "shell/updater.h"

void PanelSettings::open()
{
    auto *window = new TSettingWindow(mServices, nullptr);
    TMainWindow *panel = &mPanel;
    // The signal connected next reports only later changes, so the present state is handed over
    // first.
    window->setIPodConnectStatus(panel->phoneConnected());
    QObject::connect(panel, &TMainWindow::ipod_connected, window, &TSettingWindow::setIPodConnectStatus);
    QObject::connect(window, &TSettingWindow::show_qrencode, panel, &TMainWindow::show_qrencode);
    QObject::connect(panel, &TMainWindow::close_old_win, window, &TSettingWindow::close);
    // Slots run in the order they were connected: the panel adapts to the new size before it
    // passes the signal on.
    QObject::connect(window, &TSettingWindow::screen_size_changed, panel, &TMainWindow::onScreenSizeChanged);
    QObject::connect(window, &TSettingWindow::screen_size_changed, panel, &TMainWindow::screen_size_changed);
    QObject::connect(window, &TSettingWindow::data_dir_changed, panel, &TMainWindow::onDataDirChanged);
    // Without an updater the window still opens, just without these connections.
    if (Updater *updater = panel->updater()) {
        QObject::connect(window, &TSettingWindow::check_update, updater, &Updater::start);
        QObject::connect(updater, &Updater::new_version, window, &TSettingWindow::onFindNewVersion);
        QObject::connect(updater, &Updater::no_new_version, window, &TSettingWindow::onNoNewVersion);
        QObject::connect(updater, &Updater::check_version_failed, window,
                         &TSettingWindow::onCheckVersionFailed);
    }
    const QRect area = ScreenPlacement::usableArea();
    // Centred across: an area 1920 wide from 0 and a window of 600 give x = 660.
    window->move(area.x() + (area.width() - window->width()) / 2,
                 area.y() + area.height() - window->height() - scaledInt(50));
    AskedWindow::show(window);
}
