#include "platform/pdfview/popplerviewfactory.h"

#include "platform/pdfview/popplerchildviewer.h"

#include <QDebug>

#include <poppler-qt5.h>

namespace {

// poppler's complaints about a damaged file go to the program's log, not to standard error.
void logPopplerMessage(const QString &message, const QVariant &)
{
    qDebug().noquote() << "poppler:" << message;
}

} // namespace

PopplerViewFactory::PopplerViewFactory(QObject *parent) : QObject(parent)
{
    Poppler::setDebugErrorFunction(logPopplerMessage, QVariant());
}

ChildViewer *PopplerViewFactory::createViewer(IMainViewer *host, QWidget *parent)
{
    return new PopplerChildViewer(host, parent);
}
