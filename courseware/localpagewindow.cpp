/*
 * Hands local files to the page process and marks the load of anything else as failed.
 */
#include "courseware/localpagewindow.h"

#include <QDebug>

LocalPageWindow::LocalPageWindow(QWidget *parent)
    : PageProcessWindow(LocalPageProcess::Kind::LocalFile, parent)
{
}

void LocalPageWindow::loadUrl(const QString &path)
{
    startLoad();
    qInfo().noquote() << QStringLiteral("loadUrl: ") + path;
    // Checked before open(), whose first call starts a viewer and kills any other local page's.
    if (!urlFor(path).isLocalFile()) {
        qWarning().noquote() << QStringLiteral("address not shown in a viewer of local pages: ") + path;
        setLoaded(false);
        return;
    }
    // Its title follows this window's already (changeEvent).
    pageProcess()->open(path);
    showInViewer();
}
