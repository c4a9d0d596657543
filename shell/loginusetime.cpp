/*
 * Keeps the use-time radio buttons, the minutes label and the settings in step. A change is
 * written to the settings at once, but this class hands the choice and minutes to the flow only in
 * apply; applyUntilChosen passes choice 0 instead and leaves the settings alone.
 */
#include "shell/loginusetime.h"

#include "foundation/scale.h"
#include "foundation/settings.h"
#include "shell/loginflow.h"
#include "shell/loginwindowform.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {

constexpr int kLoginMinUseMinutes = 30;
constexpr int kLoginMaxUseMinutes = 500;

} // namespace

LoginUseTime::LoginUseTime(LoginWindowForm &form, Settings &settings, LoginFlow &flow, QObject *parent)
    : QObject(parent), mForm(form), mSettings(settings), mFlow(flow)
{
    connect(mForm.groupTime, &QButtonGroup::idToggled, this, &LoginUseTime::onChoiceToggled);
    connect(mForm.buttonSubUseTime, &QPushButton::clicked, this, &LoginUseTime::onLess);
    connect(mForm.buttonAddUseTime, &QPushButton::clicked, this, &LoginUseTime::onMore);
    showStored();
}

void LoginUseTime::showStored()
{
    // 1 checks the button with adjustable minutes, 2 the long one, and any other value falls back
    // to radioClassTime.
    const int select = mSettings.loginTimeUseSelect();
    QRadioButton *checked = select == 1   ? mForm.radioMyGroup
                            : select == 2 ? mForm.radioLongTime
                                          : mForm.radioClassTime;
    // Checked before the group's toggles reach the panel: reading the setting writes nothing.
    const QSignalBlocker blocker(mForm.groupTime);
    checked->setChecked(true);
    // The blocked group signal keeps onChoiceToggled from running, so the step buttons are set
    // here by hand.
    mForm.buttonSubUseTime->setEnabled(select == 1);
    mForm.buttonAddUseTime->setEnabled(select == 1);
    mMinutes = mSettings.loginTimeUseMy();
    showMinutes();
}

void LoginUseTime::apply()
{
    mFlow.applyUseTime(mSettings.loginTimeUseSelect(), mMinutes);
}

void LoginUseTime::applyUntilChosen()
{
    mFlow.applyUseTime(0, mMinutes);
}

void LoginUseTime::moveTo(QWidget *parent, int x, int y)
{
    QWidget *panel = mForm.useTimePanel;
    if (panel->parentWidget() != parent)
        panel->setParent(parent);
    panel->move(scaledInt(x), scaledInt(y));
    // Needed after a change of parent, since setParent leaves the widget hidden.
    panel->show();
}

void LoginUseTime::showMinutes()
{
    mForm.labelMinutes->setText(QStringLiteral("%1分钟").arg(mMinutes));
}

void LoginUseTime::onChoiceToggled(int id, bool checked)
{
    // A switch also reports the button that lost its check; only the newly checked one is stored.
    if (!checked)
        return;
    mSettings.setLoginTimeUseSelect(id);
    mForm.buttonSubUseTime->setEnabled(id == 1);
    mForm.buttonAddUseTime->setEnabled(id == 1);
}

void LoginUseTime::onMore()
{
    if (mMinutes >= kLoginMaxUseMinutes)
        return;
    // Steps are 10 below 100 and 30 from there, capped at the maximum: 90 gives 100, then 130, and
    // 490 gives 500, not 520.
    mMinutes = qMin(kLoginMaxUseMinutes, mMinutes + (mMinutes < 100 ? 10 : 30));
    showMinutes();
    mSettings.setLoginTimeUseMy(mMinutes);
}

void LoginUseTime::onLess()
{
    if (mMinutes <= kLoginMinUseMinutes)
        return;
    mMinutes -= 10;
    showMinutes();
    mSettings.setLoginTimeUseMy(mMinutes);
}
