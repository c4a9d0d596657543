#pragma once

#include "shell/featureservices.h"

class TMainWindow;

// The panel's settings window: opened at the bottom middle of the usable screen, kept told whether
// the phone is connected and what the update check found, closed when another feature opens; the
// panel follows the screen size and the data directory it changes.
class PanelSettings
{
public:
    PanelSettings(TMainWindow &panel, const FeatureServices &services) : mPanel(panel), mServices(services) {}

    void open();

private:
    TMainWindow &mPanel;
    FeatureServices mServices;
};
