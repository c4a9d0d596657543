#include "roster/rosterfeatures.h"

#include "foundation/floatactionbutton.h"
#include "roster/studentmainwindow.h"
#include "roster/teamseatmanagetypeselectdialog.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"

#include <QPointer>

#include <QDebug>

namespace {

class BadgeRoster : public PanelRoster
{
public:
    QWidget *open(const FeatureServices &services, QWidget *button) override
    {
        mRoster = RosterFeatures::openBadgeRoster(services, button, mRoster);
        return mRoster;
    }
    void updatePhoto(const QString &url) override
    {
        if (mRoster)
            mRoster->updateStudentImage(url);
    }
    bool visible() const override { return mRoster && mRoster->isVisible(); }
    void drop() override
    {
        // Closed as a logout closes it: in badge-only mode the floating button shows again, so
        // a roster dropped for new students or teams never leaves the teacher without a way in.
        if (mRoster)
            mRoster->onLogout();
        mRoster = nullptr;
    }

private:
    QPointer<StudentMainWindow> mRoster;
};

class TeamSeatManageDialog : public TeamSeatManage
{
public:
    void open(const FeatureServices &services) override { RosterFeatures::openTeamSeatManage(services); }
};

} // namespace

void RosterFeatures::install(FeatureRegistry &registry)
{
    registry.provide<PanelRoster>(std::make_unique<BadgeRoster>());
    registry.provide<TeamSeatManage>(std::make_unique<TeamSeatManageDialog>());
}

TeamSeatManageTypeSelectDialog *RosterFeatures::openTeamSeatManage(const FeatureServices &services)
{
    auto *dialog = new TeamSeatManageTypeSelectDialog(services, nullptr);
    // Without a class it has told the teacher so and closed itself already.
    if (dialog->isClosing())
        return nullptr;
    dialog->show();
    return dialog;
}

StudentMainWindow *RosterFeatures::openBadgeRoster(const FeatureServices &services, QWidget *button,
                                                   StudentMainWindow *kept)
{
    if (kept) {
        kept->onMaxiClicked();
        return kept;
    }
    auto *roster = new StudentMainWindow(services, 0, QString(), {}, button, nullptr);
    roster->move(roster->homePosition());
    roster->show();
    if (button)
        button->hide();
    qInfo() << "badge roster opened";
    return roster;
}
