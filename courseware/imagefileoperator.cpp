#include "courseware/imagefileoperator.h"

#include "courseware/imagefolderpager.h"
#include "courseware/imageviewer.h"
#include "platform/windowcontrol.h"

#include <QDebug>

ImageFileOperator::ImageFileOperator(const QString &path, QObject *parent)
    : FileOperator(path, parent), mOpenedPath(path)
{
}

ImageFileOperator::~ImageFileOperator() = default;

ImageViewer *ImageFileOperator::viewer() const
{
    return mViewer;
}

bool ImageFileOperator::play()
{
    if (!mViewer) {
        mViewer = new ImageViewer;
        mViewer->setWindowState(Qt::WindowMaximized);
        mViewer->loadImage(mPath);
        mViewer->setWindowTitle(fileName());
        connect(mViewer, &ImageViewer::closed, this, &ImageFileOperator::onBtnCloseClicked);
    }
    bringToFront();
    return true;
}

bool ImageFileOperator::close()
{
    if (mViewer) {
        // Its close event reports through onBtnCloseClicked(); the window then deletes itself.
        mViewer->close();
        mViewer = nullptr;
    }
    return true;
}

void ImageFileOperator::page_down()
{
    qDebug() << "ImageFileOperator::page_down";
    if (mViewer)
        show(ImageFolderPager::next(mPath));
}

void ImageFileOperator::page_up()
{
    qDebug() << "ImageFileOperator::page_up";
    if (mViewer)
        show(ImageFolderPager::previous(mPath));
}

void ImageFileOperator::zoom_in()
{
    if (mViewer)
        mViewer->ZoomIn();
}

void ImageFileOperator::zoom_out()
{
    if (mViewer)
        mViewer->ZoomOut();
}

void ImageFileOperator::resume()
{
    if (mViewer)
        bringToFront();
}

void ImageFileOperator::onBtnCloseClicked()
{
    mViewer = nullptr;
    // The executor keeps this operator under the picture it was opened with, whatever was paged
    // to since: a report under any other path would leave that entry behind without a viewer.
    emit closed_by_user(mOpenedPath);
}

void ImageFileOperator::show(const QString &picture)
{
    if (picture.isEmpty())
        return;
    mPath = picture;
    mViewer->loadImage(mPath);
    // A new picture starts fitted; the turn chosen for the last one stays.
    mViewer->AutoFit();
    mViewer->setWindowTitle(fileName());
}

void ImageFileOperator::bringToFront()
{
    if (mViewer->isMinimized())
        mViewer->setWindowState(mViewer->windowState() & ~Qt::WindowMinimized);
    mViewer->show();
    WindowControl::switchToWindow(quint32(mViewer->winId()));
}
