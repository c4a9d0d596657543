#pragma once

#include <QString>

class ChildViewer;
class IMainViewer;
class QWidget;

// Builds PDF page views from the renderer plugin, which it loads on first use and keeps loaded
// for the rest of the run: start-up maps no PDF library, and only the first PDF pays for it.
class ChildViewerLoader
{
public:
    // A page view over the host, or null when the plugin cannot be loaded (logged each time).
    static ChildViewer *create(IMainViewer *host, QWidget *parent = nullptr);

    // The folder the plugin is loaded from: "plugins" beside the program unless set (tests and
    // benchmarks run from other folders of the build).
    static QString pluginDirectory();
    static void setPluginDirectory(const QString &dir);

    // Whether the plugin has been loaded in this process.
    static bool isLoaded();
};
