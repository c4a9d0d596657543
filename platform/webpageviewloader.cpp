#include "platform/webpageviewloader.h"

#include "platform/installationchange.h"
#include "platform/webpageview.h"
#include "platform/webpageviewfactory.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPluginLoader>

#include <unistd.h>

namespace {

QString &webViewPluginDir()
{
    static QString dir;
    return dir;
}

// Loaded once; the plugin stays mapped until the process ends (a view may outlive any caller).
WebPageViewFactory *&loadedWebViewFactory()
{
    static WebPageViewFactory *factory = nullptr;
    return factory;
}

WebPageViewFactory *webViewFactory()
{
    WebPageViewFactory *&factory = loadedWebViewFactory();
    if (factory)
        return factory;
    // A plugin of another release would be mapped into this one.
    if (InstallationChange::refuses("the web engine plugin"))
        return nullptr;
    // The engine's sandbox cannot start for root, and the engine then takes the whole program
    // down with it: as root (a kiosk account, a test machine) it runs without.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qWarning() << "web view: running as root, the web engine runs without its sandbox";
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // A page's peer connections send no UDP of their own to whatever host the page names (a local
    // page, confined to its folder otherwise, would reach any address so).
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--force-webrtc-ip-handling-policy")) {
        flags += QByteArray(flags.isEmpty() ? "" : " ") +
                 "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
    QPluginLoader loader(WebPageViewLoader::pluginDirectory() + QStringLiteral("/answer_webview"));
    QObject *root = loader.instance();
    if (!root) {
        qWarning().noquote() << "web view: cannot load the web engine plugin" << loader.fileName() << ":"
                             << loader.errorString();
        return nullptr;
    }
    factory = qobject_cast<WebPageViewFactory *>(root);
    if (!factory)
        qWarning().noquote() << "web view: the plugin" << loader.fileName() << "offers no page view";
    else
        qInfo().noquote() << "web view: web engine loaded from" << loader.fileName();
    return factory;
}

} // namespace

WebPageView *WebPageViewLoader::create(QWidget *parent)
{
    WebPageViewFactory *factory = webViewFactory();
    return factory ? factory->createView(parent) : nullptr;
}

WebPageView *WebPageViewLoader::createPrivate(QWidget *parent)
{
    WebPageViewFactory *factory = webViewFactory();
    return factory ? factory->createPrivateView(parent) : nullptr;
}

QString WebPageViewLoader::pluginDirectory()
{
    const QString &dir = webViewPluginDir();
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/plugins") : dir;
}

void WebPageViewLoader::setPluginDirectory(const QString &dir)
{
    webViewPluginDir() = dir;
}

bool WebPageViewLoader::isLoaded()
{
    return loadedWebViewFactory() != nullptr;
}

QString WebPageViewLoader::missingText()
{
    return InstallationChange::happened() ? InstallationChange::restartText()
                                          : QStringLiteral("无法显示网页：网页组件未能加载");
}
