#pragma once

#include "shell/featureservices.h"

#include <QString>

#include <functional>

class FloatActionButton;
class KeptRoster;
class QWidget;

// The panel's badge feature: the roster the teacher awards badges in (kept between uses), the
// floating button that stands for it (the only entry in badge-only mode, and where the roster
// minimises to) and, for an agent acting for several teachers, the choice of whose badges these are.
class PanelBadges
{
public:
    // `clicked` runs when the floating button is tapped.
    PanelBadges(const FeatureServices &services, QWidget &panel, std::function<void()> clicked);
    // The roster window and the button, made without a parent, go with it.
    ~PanelBadges();

    // Built when first asked for.
    FloatActionButton *floatButton();
    // The badge roster kept between uses; null until it is first opened and after it was dropped.
    QWidget *rosterWindow() const;
    // Opens the roster, an agent having chosen whose badges first; false when the agent declined.
    bool open();
    // Badge-only mode on or off: the button shows unless the roster does.
    void setOnlyBadge(bool enabled);
    void updatePhoto(const QString &url);
    // The roster in use was replaced: the kept window shows the old students.
    void dropRoster();
    // The roster closes itself on logout.
    void forgetRoster();

private:
    FeatureServices mServices;
    QWidget &mPanel;
    std::function<void()> mClicked;
    KeptRoster *mKeptRoster;
    FloatActionButton *mFloatButton = nullptr;
};
