#pragma once

#include <QMenu>

// The menu of the tray icon (a second one serves the floating button). Its entries only emit
// signals; the hub decides what they do. The first two entries offer the opposite of what the
// hub last said is shown, so each flag slot rebuilds the whole menu.
class TrayMenu : public QMenu
{
    Q_OBJECT
public:
    explicit TrayMenu(QWidget *parent = nullptr);

    bool showTeam() const { return mShowTeam; }

Q_SIGNALS:
    void hide_all();
    void show_all();
    void hide_team();
    void show_team();
    void show_qrencode();
    void app_settings();
    void user_login();
    void app_exit();

public Q_SLOTS:
    void setAllShown();
    void setAllHidden();
    void setShowTeam(bool show);

private:
    void rebuild();

    bool mAllShown = true;
    bool mShowTeam = true;
};
