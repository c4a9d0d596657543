#pragma once

#include <QtPlugin>

class ChildViewer;
class IMainViewer;
class QWidget;

// What the PDF renderer plugin offers: page views over a host. The program reaches it only
// through `ChildViewerLoader`, which loads the plugin the first time a PDF is opened.
class ChildViewerFactory
{
public:
    virtual ~ChildViewerFactory() = default;

    // A page view that loads the document named by the host; owned by the caller (or `parent`).
    virtual ChildViewer *createViewer(IMainViewer *host, QWidget *parent) = 0;
};

#define ChildViewerFactory_iid "Answer.ChildViewerFactory/1.0"
Q_DECLARE_INTERFACE(ChildViewerFactory, ChildViewerFactory_iid)
