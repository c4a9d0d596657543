#include "platform/pdfview/popplerviewfactory.h"

#include "platform/pdfview/popplerchildviewer.h"

PopplerViewFactory::PopplerViewFactory(QObject *parent) : QObject(parent) {}

ChildViewer *PopplerViewFactory::createViewer(IMainViewer *host, QWidget *parent)
{
    return new PopplerChildViewer(host, parent);
}
