#pragma once

#include "shell/featureservices.h"

#include <QPointer>
#include <QWidget>

class FeaturePanel;

// The panel's tools menu: made on first use and kept, shown or hidden again by the tools tile;
// rebuilt once the school turns out to have the R4412 devices, whose buttons it shows only when
// built after that.
class PanelToolsMenu
{
public:
    PanelToolsMenu(FeaturePanel &panel, const FeatureServices &services) : mPanel(panel), mServices(services)
    {
    }
    ~PanelToolsMenu();
    PanelToolsMenu(const PanelToolsMenu &) = delete;
    PanelToolsMenu &operator=(const PanelToolsMenu &) = delete;

    // Hides a shown menu, else shows it with its right edge at `right` and its bottom at `bottom`.
    void toggle(int right, int bottom);
    // Null until first made.
    QWidget *window() const { return mWindow; }

private:
    FeaturePanel &mPanel;
    FeatureServices mServices;
    QPointer<QWidget> mWindow;
    bool mBuiltWithR4412 = false;
};
