#include "courseware/pdfviewer.h"

#include "platform/childviewer.h"
#include "platform/childviewerloader.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

namespace {

QAction *addViewerAction(QToolBar *bar, const QString &icon, const QString &text)
{
    QAction *action = bar->addAction(QIcon(icon), text); // own picture
    action->setStatusTip(text);
    // Reached with Tab as the page box is (a tool bar's buttons take no focus of their own).
    bar->widgetForAction(action)->setFocusPolicy(Qt::TabFocus);
    return action;
}

} // namespace

PDFViewer::PDFViewer(QWidget *parent)
    : QMainWindow(parent), mPageBox(new QLineEdit(QStringLiteral("0"))),
      mPageCount(new QLabel(QStringLiteral(" / 0")))
{
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 600);

    QToolBar *zoomBar = addToolBar(tr("缩放"));
    zoomBar->setObjectName(QStringLiteral("zoom_toolbar"));
    QAction *zoomIn = addViewerAction(zoomBar, QStringLiteral(":/images/control_larger"), tr("放大"));
    zoomIn->setObjectName(QStringLiteral("zoom_in_action"));
    connect(zoomIn, &QAction::triggered, this, &PDFViewer::ZoomIn);
    QAction *zoomOut = addViewerAction(zoomBar, QStringLiteral(":/images/control_smaller"), tr("缩小"));
    zoomOut->setObjectName(QStringLiteral("zoom_out_action"));
    connect(zoomOut, &QAction::triggered, this, &PDFViewer::ZoomOut);

    QToolBar *pageBar = addToolBar(tr("翻页"));
    pageBar->setObjectName(QStringLiteral("page_toolbar"));
    QAction *previous = addViewerAction(pageBar, QStringLiteral(":/images/control_pageup"), tr("上一页"));
    previous->setObjectName(QStringLiteral("previous_page_action"));
    connect(previous, &QAction::triggered, this, &PDFViewer::PreviousPage);
    QAction *next = addViewerAction(pageBar, QStringLiteral(":/images/control_pagedown"), tr("下一页"));
    next->setObjectName(QStringLiteral("next_page_action"));
    connect(next, &QAction::triggered, this, &PDFViewer::NextPage);

    mPageBox->setObjectName(QStringLiteral("page_number_box"));
    mPageBox->setFixedWidth(100);
    connect(mPageBox, &QLineEdit::returnPressed, this, &PDFViewer::GotoPage);
    pageBar->addWidget(mPageBox);
    mPageCount->setObjectName(QStringLiteral("page_count_label"));
    mPageCount->setFixedWidth(100);
    pageBar->addWidget(mPageCount);
}

PDFViewer::~PDFViewer() = default;

QString PDFViewer::cannotOpenText()
{
    return QStringLiteral("文件无法打开");
}

QString PDFViewer::passwordProtectedText()
{
    return QStringLiteral("文件受密码保护，无法打开");
}

QString PDFViewer::getFilePath() const
{
    return mPath;
}

QLineEdit *PDFViewer::getPageNumberBox() const
{
    return mPageBox;
}

void PDFViewer::openFile(const QString &path)
{
    mPath = path;
    mView = ChildViewerLoader::create(this, this);
    if (!mView) {
        documentOpened(false);
        return;
    }
    // The central widget, so the window owns it and a second document replaces it.
    setCentralWidget(mView);
}

void PDFViewer::documentOpened(bool ok)
{
    if (ok) {
        refreshPageInfo();
        return;
    }
    // A damaged file, or no PDF engine: the teacher reads why the window stays empty rather
    // than an empty page and "0 / 0".
    qWarning().noquote() << "pdf: cannot open" << mPath;
    // A document that asks for a password is not damaged: the teacher is told which it is.
    const bool password = mView && mView->isPasswordProtected();
    if (mView) {
        // Told from the view itself: it goes once it has returned.
        takeCentralWidget();
        mView->hide();
        mView->deleteLater();
        mView = nullptr;
    }
    auto *message = new QLabel(password ? passwordProtectedText() : cannotOpenText());
    message->setObjectName(QStringLiteral("pdf_error_label"));
    message->setAlignment(Qt::AlignCenter);
    message->setStyleSheet(QStringLiteral("font-size: 24px; color: #333333;"));
    setCentralWidget(message);
}

void PDFViewer::refreshPageInfo()
{
    if (!mView)
        return;
    mView->RefreshWindow();
    mPageBox->setText(QString::number(mView->getCurPageNum() + 1));
    mPageCount->setText(QStringLiteral(" / ") + QString::number(mView->getPageCount()));
}

void PDFViewer::ZoomIn()
{
    if (!mView)
        return;
    mView->ZoomIn();
    refreshPageInfo();
}

void PDFViewer::ZoomOut()
{
    if (!mView)
        return;
    mView->ZoomOut();
    refreshPageInfo();
}

void PDFViewer::PreviousPage()
{
    // The view puts the new page number into the box itself.
    if (mView)
        mView->PreviousPage();
}

void PDFViewer::NextPage()
{
    if (mView)
        mView->NextPage();
}

void PDFViewer::GotoPage()
{
    // Text that is not a number reads as 0, asking for page index -1, which the view ignores.
    if (mView)
        mView->GotoPage(mPageBox->text().toInt() - 1);
}

void PDFViewer::closeEvent(QCloseEvent *event)
{
    emit closed();
    QMainWindow::closeEvent(event);
}
