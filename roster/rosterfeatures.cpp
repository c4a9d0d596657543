#include "roster/rosterfeatures.h"

#include "foundation/floatactionbutton.h"
#include "roster/studentmainwindow.h"
#include "roster/teamseatmanagetypeselectdialog.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"
#include "shell/tmainwindow.h"

#include <QDebug>

namespace {

class BadgeRoster : public PanelRoster
{
public:
    QWidget *open(TMainWindow &panel, QWidget *kept) override
    {
        return RosterFeatures::openBadgeRoster(&panel, kept);
    }
    void updatePhoto(QWidget *roster, const QString &url) override
    {
        if (auto *window = qobject_cast<StudentMainWindow *>(roster))
            window->updateStudentImage(url);
    }
    bool visible(QWidget *roster) override { return roster && roster->isVisible(); }
    void deleteLater(QWidget *roster) override
    {
        // Closed as a logout closes it: in badge-only mode the floating button shows again, so
        // a roster dropped for new students or teams never leaves the teacher without a way in.
        if (auto *window = qobject_cast<StudentMainWindow *>(roster))
            window->onLogout();
        else if (roster)
            roster->deleteLater();
    }
};

class TeamSeatManageDialog : public TeamSeatManage
{
public:
    void open() override { RosterFeatures::openTeamSeatManage(); }
};

} // namespace

void RosterFeatures::install(FeatureRegistry &registry)
{
    registry.provide<PanelRoster>(std::make_unique<BadgeRoster>());
    registry.provide<TeamSeatManage>(std::make_unique<TeamSeatManageDialog>());
}

TeamSeatManageTypeSelectDialog *RosterFeatures::openTeamSeatManage()
{
    auto *dialog = new TeamSeatManageTypeSelectDialog(nullptr);
    // Without a class it has told the teacher so and closed itself already.
    if (dialog->isClosing())
        return nullptr;
    dialog->show();
    return dialog;
}

StudentMainWindow *RosterFeatures::openBadgeRoster(TMainWindow *panel, QWidget *kept)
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
