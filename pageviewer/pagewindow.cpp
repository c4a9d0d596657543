#include "pageviewer/pagewindow.h"

#include "platform/pageloadbar.h"
#include "platform/webpageview.h"
#include "platform/webpageviewloader.h"

#include <QCloseEvent>
#include <QDebug>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

PageWindow::PageWindow(bool framed, QWidget *parent) : QMainWindow(parent), mProgress(newPageLoadBar())
{
    if (!framed)
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mProgress);
    // Nothing a page stores (local storage, IndexedDB, caches) reaches the disk.
    mView = WebPageViewLoader::createPrivate(central);
    if (mView) {
        layout->addWidget(mView, 1);
        mView->setLoadProgressHandler([this](int percent) { mProgress->setValue(percent); });
        mView->setLoadFinishedHandler([this](bool ok) {
            mProgress->hide();
            emit loaded(ok, mView->url());
        });
        mView->setRenderProcessEndedHandler([this](const QString &how) { emit rendererEnded(how); });
    } else {
        auto *missing = new QLabel(WebPageViewLoader::missingText(), central);
        missing->setObjectName(QStringLiteral("engine_missing"));
        missing->setAlignment(Qt::AlignCenter);
        layout->addWidget(missing, 1);
    }
    setCentralWidget(central);
}

PageWindow::~PageWindow()
{
    if (mView) {
        mView->setLoadFinishedHandler(nullptr);
        mView->setLoadProgressHandler(nullptr);
        mView->setRenderProcessEndedHandler(nullptr);
    }
}

void PageWindow::open(const QString &path)
{
    load(QUrl::fromLocalFile(path));
}

void PageWindow::openAddress(const QUrl &url)
{
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        qWarning().noquote() << "LocalPageViewer: not an http(s) address, not shown";
        emit loaded(false, url);
        return;
    }
    load(url);
}

void PageWindow::load(const QUrl &url)
{
    mProgress->show();
    mProgress->setValue(0);
    if (mView)
        mView->load(url);
    else
        emit loaded(false, url);
}

void PageWindow::place(const QRect &geometry, bool maximized)
{
    if (geometry.isValid())
        setGeometry(geometry);
    if (maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    else
        setWindowState(windowState() & ~Qt::WindowMaximized);
}

void PageWindow::closeAsAsked()
{
    mClosingAsAsked = true;
    close();
}

void PageWindow::closeEvent(QCloseEvent *event)
{
    if (!mClosingAsAsked)
        emit closedByTeacher();
    QMainWindow::closeEvent(event);
}
