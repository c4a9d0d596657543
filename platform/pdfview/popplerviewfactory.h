#pragma once

#include "platform/childviewerfactory.h"

#include <QObject>

// The plugin's root object: builds poppler page views.
class PopplerViewFactory : public QObject, public ChildViewerFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ChildViewerFactory_iid)
    Q_INTERFACES(ChildViewerFactory)
public:
    explicit PopplerViewFactory(QObject *parent = nullptr);

    ChildViewer *createViewer(IMainViewer *host, QWidget *parent) override;
};
