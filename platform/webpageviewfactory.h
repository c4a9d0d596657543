#pragma once

#include <QtPlugin>

class QWidget;
class WebPageView;

// What the web engine plugin offers: page views. The program reaches it only through
// `WebPageViewLoader`, which loads the plugin the first time a page is shown.
class WebPageViewFactory
{
public:
    virtual ~WebPageViewFactory() = default;

    // An empty page view, owned by the caller (or `parent`).
    virtual WebPageView *createView(QWidget *parent) = 0;
};

#define WebPageViewFactory_iid "Answer.WebPageViewFactory/1.0"
Q_DECLARE_INTERFACE(WebPageViewFactory, WebPageViewFactory_iid)
