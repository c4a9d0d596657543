#include "platform/childviewerloader.h"

#include "platform/childviewer.h"
#include "platform/childviewerfactory.h"
#include "platform/installationchange.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPluginLoader>

namespace {

QString &configuredPluginDirectory()
{
    static QString dir;
    return dir;
}

// Loaded once; the plugin stays mapped until the process ends (a view may outlive any caller).
ChildViewerFactory *&loadedFactory()
{
    static ChildViewerFactory *factory = nullptr;
    return factory;
}

ChildViewerFactory *viewerFactory()
{
    ChildViewerFactory *&factory = loadedFactory();
    if (factory)
        return factory;
    // A plugin of another release would be mapped into this one.
    if (InstallationChange::refuses("the PDF view plugin"))
        return nullptr;
    QPluginLoader loader(ChildViewerLoader::pluginDirectory() + QStringLiteral("/answer_pdfview"));
    QObject *root = loader.instance();
    if (!root) {
        qWarning().noquote() << "PDF view: cannot load the renderer plugin" << loader.fileName() << ":"
                             << loader.errorString();
        return nullptr;
    }
    factory = qobject_cast<ChildViewerFactory *>(root);
    if (!factory)
        qWarning().noquote() << "PDF view: the plugin" << loader.fileName() << "offers no page view";
    else
        qInfo().noquote() << "PDF view: renderer loaded from" << loader.fileName();
    return factory;
}

} // namespace

ChildViewer *ChildViewerLoader::create(IMainViewer *host, QWidget *parent)
{
    ChildViewerFactory *factory = viewerFactory();
    return factory ? factory->createViewer(host, parent) : nullptr;
}

QString ChildViewerLoader::pluginDirectory()
{
    const QString &dir = configuredPluginDirectory();
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/plugins") : dir;
}

void ChildViewerLoader::setPluginDirectory(const QString &dir)
{
    configuredPluginDirectory() = dir;
}

bool ChildViewerLoader::isLoaded()
{
    return loadedFactory() != nullptr;
}
