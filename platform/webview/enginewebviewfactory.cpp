#include "platform/webview/enginewebviewfactory.h"

#include "platform/webview/enginewebpageview.h"

EngineWebViewFactory::EngineWebViewFactory(QObject *parent) : QObject(parent) {}

WebPageView *EngineWebViewFactory::createView(QWidget *parent)
{
    return new EngineWebPageView(parent);
}
