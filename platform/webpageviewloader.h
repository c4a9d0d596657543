#pragma once

#include <QString>

class QWidget;
class WebPageView;

// Builds web page views from the web engine plugin, which it loads on first use and keeps loaded
// for the rest of the run: start-up maps no browser library, and only the first page pays for it.
class WebPageViewLoader
{
public:
    // A page view, or null when the plugin cannot be loaded (logged each time).
    static WebPageView *create(QWidget *parent = nullptr);
    // A page view that keeps nothing on disk (WebPageViewFactory::createPrivateView), or null.
    static WebPageView *createPrivate(QWidget *parent = nullptr);

    // The folder the plugin is loaded from: "plugins" beside the program unless set (tests run
    // from other folders of the build).
    static QString pluginDirectory();
    static void setPluginDirectory(const QString &dir);

    // Whether the plugin has been loaded in this process.
    static bool isLoaded();

    // What a window shows in place of a page when create() gave no view: the plugin could not be
    // loaded, or (the usual cause then) the installation was replaced while the program ran.
    static QString missingText();
};
