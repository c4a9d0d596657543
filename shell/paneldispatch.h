#pragma once

#include "shell/featureregistry.h"

#include <functional>
#include <map>

class OpenGate;
class QPoint;
class QWidget;
class Settings;
class TMainWindow;

// Opens the panel's features by id (FeatureId): the panel's own entry or else the registry's,
// refused to an agent where only the teacher may open it and while an update is installed, once
// the entry's checks let it; the window it opens placed as the entry says, the panel out of its
// way. Tiles, the strip's settings button, the badge button and the phone's badge request all
// open features here.
class PanelDispatch
{
public:
    PanelDispatch(TMainWindow &panel, Settings &settings, OpenGate &gate)
        : mPanel(panel), mSettings(settings), mGate(gate)
    {
    }

    // One of the panel's own features: what `open` opens the panel keeps, or it is the panel's own.
    void addOwn(int id, const char *name, FeatureChecks checks, std::function<void()> open);
    void open(int id);

private:
    // The panel's own entry for feature `id`, else the registry's; null when there is none.
    const FeatureEntry *entry(int id) const;
    // Shows a feature window at `at` and makes way for it.
    void showWindow(QWidget *window, const QPoint &at);

    TMainWindow &mPanel;
    Settings &mSettings;
    OpenGate &mGate;
    std::map<int, FeatureEntry> mOwnEntries;
};
