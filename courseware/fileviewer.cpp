#include "courseware/fileviewer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

FileViewer::FileViewer(QWidget *parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The size of a maximised window, for a desktop whose window manager does not maximise
    // (or that has none): the viewer still covers the work area.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
}

FileViewer::~FileViewer() = default;

void FileViewer::closeEvent(QCloseEvent *event)
{
    emit closed();
    QMainWindow::closeEvent(event);
}
