/*
 * Opens the badge roster through a keeper that holds it between uses, and makes the floating
 * button that goes with it. Opening first settles which teacher an agent acts for and only then
 * turns to the keeper. The keeper and badge-only mode both get the button from floatButton(), so
 * they share one instance.
 */
#include "shell/panelbadges.h"

#include "cloud/platmgr.h"
#include "cloud/teacherinfo.h"
#include "foundation/floatactionbutton.h"
#include "foundation/modalquestion.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "shell/authorizerselectdialog.h"
#include "shell/keptroster.h"
#include "shell/panelplacement.h"

#include <QWidget>

namespace {

// The business id under which an agent may award badges for the teacher they act for.
constexpr int kBadgeBusinessId = 1;

} // namespace

PanelBadges::PanelBadges(const FeatureServices &services, QWidget &panel, std::function<void()> clicked)
    : mServices(services), mPanel(panel), mClicked(std::move(clicked)),
      mKeptRoster(new KeptRoster(mServices, &panel))
{
}

PanelBadges::~PanelBadges()
{
    // The kept roster's window goes with its keeper.
    delete mKeptRoster;
    // Null if nobody asked for the button, and then the delete does nothing.
    delete mFloatButton;
}

FloatActionButton *PanelBadges::floatButton()
{
    if (mFloatButton)
        return mFloatButton;
    const int w = PanelPlacement::rightEdge();
    mFloatButton = FloatActionButton::createFromImage(QStringLiteral(":/timages/float_btn.png"), true,
                                                      QStringLiteral("badge_float"));
    // The fallback point lies 200 by 400 design pixels in from the usable area's bottom right
    // corner: with edges at 1920 and 1040 and no scaling, (1720, 640).
    mFloatButton->move(mServices.settings.floatActionPos(
        QStringLiteral("badge_float"),
        QPoint(w - scaledInt(200), PanelPlacement::bottomEdge() - scaledInt(400))));
    // With the panel as context, the connection ends when the panel is destroyed.
    QObject::connect(mFloatButton, &FloatActionButton::clicked, &mPanel, mClicked);
    return mFloatButton;
}

QWidget *PanelBadges::rosterWindow() const
{
    return mKeptRoster->window();
}

bool PanelBadges::open()
{
    PlatMgr *platform = &mServices.platform;
    const TeacherInfo teacher = platform->teacherInfo();
    // Only an agent has to settle whose badges these are; a teacher goes straight to the roster.
    if (teacher.isTeacher == 0) {
        QList<Authorizer> candidates;
        for (const Authorizer &authorizer : teacher.authorizers) {
            if (authorizer.userAgentBusinessIds.contains(kBadgeBusinessId))
                candidates.append(authorizer);
        }
        // With several candidates the dialog gets the platform to work with; a single one is
        // chosen below without asking.
        if (candidates.size() > 1) {
            auto *dialog = new AuthorizerSelectDialog(mServices.platform, candidates, nullptr);
            dialog->setWindowTitle(QStringLiteral("请选择"));
            if (ModalQuestion::exec(dialog, {&mPanel}) != QDialog::Accepted)
                return false;
        } else if (candidates.size() == 1) {
            platform->choose_authorizer(candidates.first().userId);
        }
    }
    // The keeper gets a callback, not the button, so the button is built only if the keeper asks
    // for it.
    mKeptRoster->open([this] { return floatButton(); });
    return true;
}

void PanelBadges::setOnlyBadge(bool enabled)
{
    // Switching off never builds a button just to hide it.
    if (!enabled) {
        if (mFloatButton)
            mFloatButton->hide();
        return;
    }
    if (!mKeptRoster->visible())
        floatButton()->show();
}

void PanelBadges::updatePhoto(const QString &url)
{
    mKeptRoster->updatePhoto(url);
}

void PanelBadges::dropRoster()
{
    mKeptRoster->drop();
}

void PanelBadges::forgetRoster()
{
    mKeptRoster->forget();
}
