#include "roster/rosterhooks.h"

#include "foundation/floatactionbutton.h"
#include "roster/studentmainwindow.h"
#include "roster/teamseatmanagetypeselectdialog.h"
#include "shell/shellhooks.h"
#include "shell/tmainwindow.h"

#include <QDebug>

void RosterHooks::install()
{
    ShellHooks::openBadgeRoster = [](TMainWindow *panel, QWidget *kept) -> QWidget * {
        return openBadgeRoster(panel, kept);
    };
    ShellHooks::updateRosterPhoto = [](QWidget *roster, const QString &url) {
        if (auto *window = qobject_cast<StudentMainWindow *>(roster))
            window->updateStudentImage(url);
    };
    ShellHooks::rosterVisible = [](QWidget *roster) { return roster && roster->isVisible(); };
    ShellHooks::deleteRosterLater = [](QWidget *roster) {
        // Closed as a logout closes it: in badge-only mode the floating button shows again, so
        // a roster dropped for new students or teams never leaves the teacher without a way in.
        if (auto *window = qobject_cast<StudentMainWindow *>(roster))
            window->onLogout();
        else if (roster)
            roster->deleteLater();
    };
    ShellHooks::openTeamSeatManage = [] { openTeamSeatManage(); };
}

TeamSeatManageTypeSelectDialog *RosterHooks::openTeamSeatManage()
{
    auto *dialog = new TeamSeatManageTypeSelectDialog(nullptr);
    // Without a class it has told the teacher so and closed itself already.
    if (dialog->isClosing())
        return nullptr;
    dialog->show();
    return dialog;
}

StudentMainWindow *RosterHooks::openBadgeRoster(TMainWindow *panel, QWidget *kept)
{
    if (auto *roster = qobject_cast<StudentMainWindow *>(kept)) {
        roster->onMaxiClicked();
        return roster;
    }
    QWidget *button = panel ? panel->badgeFloatButton() : nullptr;
    auto *roster = new StudentMainWindow(0, QString(), {}, button, nullptr);
    roster->move(roster->homePosition());
    roster->show();
    if (button)
        button->hide();
    qInfo() << "badge roster opened";
    return roster;
}
