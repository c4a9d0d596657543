#include "courseware/htmlfileoperator.h"

#include "common/webaddress.h"
#include "courseware/htmlviewer.h"
#include "foundation/toastwidget.h"
#include "platform/openablefile.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>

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
    // A local file that is no text (a Word file named .html) is said to be unopenable rather than
    // shown as garbled characters; a missing one shows the viewer's own failure, as a paper does.
    QString why;
    if (!mViewer && !isWebAddress(mPath) && QFileInfo(mPath).isFile() && !OpenableFile::isPageText(mPath, &why)) {
        qWarning().noquote() << QStringLiteral("page refused (%1): %2").arg(why, mPath);
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            auto *toast = new ToastWidget(QStringLiteral("文件无法打开"));
            toast->setObjectName(QStringLiteral("pageOpenFailedToast"));
            toast->showShort();
        }
        // Reported once the executor has registered this operator, as for the other kinds.
        const QString path = mPath;
        QMetaObject::invokeMethod(
            this, [this, path] { emit closed_by_user(path); }, Qt::QueuedConnection);
        return false;
    }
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
