/*
 * Holds one roster window in a guarded pointer and looks its feature up in the registry on each
 * use, so every method copes with the feature being absent. A teams answer with code 0 drops the
 * window; a failed one leaves it.
 */
#include "shell/keptroster.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"

#include <QDebug>
#include <QWidget>

KeptRoster::KeptRoster(const FeatureServices &services, QObject *parent)
    : QObject(parent), mServices(services)
{
    connect(mServices.platform.classes(), &ClassDataApi::get_team_result, this, &KeptRoster::onTeams);
}

KeptRoster::~KeptRoster()
{
    delete mWindow;
}

bool KeptRoster::visible() const
{
    PanelRoster *roster = featureInterface<PanelRoster>();
    return mWindow && roster && roster->visible();
}

void KeptRoster::open(const std::function<QWidget *()> &button)
{
    auto *roster = featureInterface<PanelRoster>();
    if (!roster) {
        qInfo() << "badge roster not available";
        return;
    }
    mWindow = roster->open(mServices, button());
}

void KeptRoster::drop()
{
    if (!mWindow)
        return;
    if (auto *roster = featureInterface<PanelRoster>())
        roster->drop();
    else
        mWindow->deleteLater();
    // The window may outlive this call, as it does after deleteLater(), and the guard clears only
    // on destruction, so it is emptied here for window() to be null at once.
    mWindow = nullptr;
}

void KeptRoster::updatePhoto(const QString &url)
{
    PanelRoster *roster = featureInterface<PanelRoster>();
    if (mWindow && roster)
        roster->updatePhoto(url);
}

void KeptRoster::onTeams(int code, QString msg)
{
    Q_UNUSED(msg)
    // The kept roster shows the old teams.
    if (code == 0)
        drop();
}
