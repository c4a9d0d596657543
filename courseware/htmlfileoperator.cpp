#include "courseware/htmlfileoperator.h"

#include "courseware/htmlviewer.h"

HtmlFileOperator::HtmlFileOperator(const QString &path, const PlatMgr *platform, QObject *parent)
    : FileOperator(path, parent), mPlatform(platform)
{
}

HtmlFileOperator::~HtmlFileOperator() = default;

HtmlViewer *HtmlFileOperator::viewer() const
{
    return mViewer;
}

bool HtmlFileOperator::play()
{
    if (!mViewer) {
        mViewer = HtmlViewer::forPage(mPath, mPlatform);
        mViewer->setWindowState(Qt::WindowMaximized);
        mViewer->loadUrl(mPath);
        // The whole path or address: the window has no title bar, but the task bar shows it.
        mViewer->setWindowTitle(mPath);
        connect(mViewer, &HtmlViewer::closed, this, &HtmlFileOperator::onBtnCloseClicked);
    }
    mViewer->show();
    mViewer->raiseWindow();
    return true;
}

bool HtmlFileOperator::close()
{
    if (mViewer) {
        // Its close event reports through onBtnCloseClicked(); the window then deletes itself.
        mViewer->close();
        mViewer = nullptr;
    }
    return true;
}

void HtmlFileOperator::goto_page(int page)
{
    if (mViewer)
        mViewer->goToPage(page);
}

void HtmlFileOperator::onBtnCloseClicked()
{
    mViewer = nullptr;
    emit closed_by_user(mPath);
}
