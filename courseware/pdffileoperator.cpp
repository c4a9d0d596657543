#include "courseware/pdffileoperator.h"

#include "courseware/pdfviewer.h"

PDFFileOperator::PDFFileOperator(const QString &path, QObject *parent) : FileOperator(path, parent) {}

PDFFileOperator::~PDFFileOperator() = default;

bool PDFFileOperator::play()
{
    if (!mViewer) {
        mViewer = new PDFViewer;
        mViewer->setWindowState(Qt::WindowMaximized);
        mViewer->openFile(mPath);
        mViewer->setWindowTitle(fileName());
        connect(mViewer, &PDFViewer::closed, this, &PDFFileOperator::onBtnClosed);
    }
    mViewer->show();
    bringToFront();
    return true;
}

bool PDFFileOperator::close()
{
    if (mViewer) {
        // Its close event reports through onBtnClosed(); the window then deletes itself.
        mViewer->close();
        mViewer = nullptr;
    }
    return true;
}

void PDFFileOperator::page_down()
{
    if (mViewer)
        mViewer->NextPage();
}

void PDFFileOperator::page_up()
{
    if (mViewer)
        mViewer->PreviousPage();
}

void PDFFileOperator::zoom_in()
{
    if (mViewer)
        mViewer->ZoomIn();
}

void PDFFileOperator::zoom_out()
{
    if (mViewer)
        mViewer->ZoomOut();
}

void PDFFileOperator::resume()
{
    if (mViewer)
        bringToFront();
}

void PDFFileOperator::onBtnClosed()
{
    mViewer = nullptr;
    emit closed_by_user(mPath);
}

void PDFFileOperator::bringToFront()
{
    // The viewer is this program's own window: restored if the teacher minimised it, then
    // raised and activated, which asks the window manager for the front and the focus.
    if (mViewer->isMinimized())
        mViewer->setWindowState(mViewer->windowState() & ~Qt::WindowMinimized);
    mViewer->show();
    mViewer->raise();
    mViewer->activateWindow();
}
