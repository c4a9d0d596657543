#include "platform/webview/enginewebviewfactory.h"

#include "platform/webview/enginewebpageview.h"
#include "platform/webview/localpagescheme.h"

#include <QWebEngineProfile>

EngineWebViewFactory::EngineWebViewFactory(QObject *parent) : QObject(parent)
{
    // Before the engine starts: a scheme it does not know from the start is never served.
    LocalPageScheme::registerScheme();
    QWebEngineProfile *profile = QWebEngineProfile::defaultProfile();
    profile->installUrlSchemeHandler(LocalPageScheme::kScheme, new LocalPageScheme(this));
}

WebPageView *EngineWebViewFactory::createView(QWidget *parent)
{
    return new EngineWebPageView(parent);
}
