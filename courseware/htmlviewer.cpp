#include "courseware/htmlviewer.h"

#include "cloud/platmgr.h"
#include "common/webaddress.h"
#include "foundation/toastwidget.h"
#include "platform/webpageview.h"
#include "platform/webpageviewloader.h"
#include "platform/windowcontrol.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QNetworkCookie>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How often a question asked for before the page has loaded is tried again.
constexpr int kPendingPageRetryMs = 1000;

} // namespace

HtmlViewer::HtmlViewer(const PlatMgr *platform, QWidget *parent)
    : FileViewer(parent), mPlatform(platform), mCentral(new QWidget(this)), mProgress(new QProgressBar)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    auto *layout = new QVBoxLayout(mCentral);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mProgress->setObjectName(QStringLiteral("load_progress"));
    mProgress->setFixedHeight(10);
    mProgress->setTextVisible(false);
    mProgress->setStyleSheet(QStringLiteral("QProgressBar { background-color: #EDEDED; }"
                                            "QProgressBar::chunk { background-color: #00BA7C; }"));
    layout->addWidget(mProgress);
    setCentralWidget(mCentral);
}

HtmlViewer::~HtmlViewer()
{
    // The view goes with the window's children, after this part of the window: it must not call
    // back into it meanwhile.
    if (mView) {
        mView->setLoadFinishedHandler(nullptr);
        mView->setLoadProgressHandler(nullptr);
    }
    if (mPage)
        disconnect(mPage, nullptr, this, nullptr);
}

QUrl HtmlViewer::urlFor(const QString &path)
{
    if (isWebAddress(path))
        return QUrl(path);
    return QUrl::fromLocalFile(path);
}

QString HtmlViewer::pageScript(int page)
{
    return QStringLiteral("showQuestion(%1)").arg(page);
}

QString HtmlViewer::endText(LocalPageProcess::End end)
{
    switch (end) {
    case LocalPageProcess::End::OverMemory:
        return QStringLiteral("网页占用内存过多，已关闭");
    case LocalPageProcess::End::Unresponsive:
        return QStringLiteral("网页无响应，已关闭");
    case LocalPageProcess::End::Crashed:
        return QStringLiteral("网页意外关闭");
    case LocalPageProcess::End::RendererGone:
        return QStringLiteral("网页已停止运行，已关闭");
    default:
        return QStringLiteral("无法安全显示此网页");
    }
}

void HtmlViewer::makeView()
{
    mView = WebPageViewLoader::create(mCentral);
    if (mView) {
        mCentral->layout()->addWidget(mView);
        mView->setLoadFinishedHandler([this](bool ok) {
            onLoadFinished(ok);
            mProgress->hide();
        });
        mView->setLoadProgressHandler([this](int progress) { mProgress->setValue(progress); });
    } else {
        auto *missing = new QLabel(QStringLiteral("无法显示网页：网页组件未能加载"), mCentral);
        missing->setObjectName(QStringLiteral("engine_missing"));
        missing->setAlignment(Qt::AlignCenter);
        mCentral->layout()->addWidget(missing);
    }
}

void HtmlViewer::makePageProcess()
{
    mPage = new LocalPageProcess(this);
    connect(mPage, &LocalPageProcess::loaded, this, [this](bool ok, const QUrl &url) {
        mLocalUrl = url;
        onLoadFinished(ok);
    });
    connect(mPage, &LocalPageProcess::ended, this, &HtmlViewer::onPageEnded);
    mPage->setTitle(windowTitle());
}

void HtmlViewer::loadUrl(const QString &path)
{
    mLoaded = false;
    qInfo().noquote() << QStringLiteral("loadUrl: ") + path;
    const QUrl url = urlFor(path);
    if (url.isLocalFile()) {
        // Never in the program's own engine, which has the network: only in the viewer without.
        if (mView) {
            qWarning().noquote() << QStringLiteral("local page not shown in a viewer of addresses: ") + path;
            onLoadFinished(false);
            return;
        }
        if (!mPage)
            makePageProcess();
        mPage->open(path);
        // Shown before it knew what it shows: the viewer's window takes its place.
        if (QWidget::isVisible()) {
            FileViewer::setVisible(false);
            setVisible(true);
        }
        return;
    }
    if (mPage) {
        qWarning().noquote() << QStringLiteral("address not shown in a viewer of local pages: ") + path;
        onLoadFinished(false);
        return;
    }
    if (!mView && !findChild<QLabel *>(QStringLiteral("engine_missing")))
        makeView();
    if (!mView) {
        // Nothing will ever load: a question asked for must not wait for it forever.
        onLoadFinished(false);
        mProgress->hide();
        return;
    }
    // A page of the platform itself (the question bank's paper in a class test) shows what
    // the teacher's session may see: the session's cookies go along, as with the paper's
    // preview. The cloud client hands them out only for the platform's scheme, host and port;
    // any other address gets none. The values stay out of the log.
    const QList<QNetworkCookie> cookies =
        mPlatform ? mPlatform->cookies_for_url(url) : QList<QNetworkCookie>();
    qInfo().nospace() << "cookies count: " << cookies.size();
    if (!cookies.isEmpty())
        mView->setCookies(cookies, url);
    mView->load(url);
}

void HtmlViewer::setVisible(bool visible)
{
    if (!mPage) {
        FileViewer::setVisible(visible);
        return;
    }
    // The viewer's window is the one the teacher sees, placed where this one would be.
    if (visible) {
        mPage->place(geometry(), windowState() & Qt::WindowMaximized);
        mPage->show();
    } else {
        mPage->hide();
    }
}

bool HtmlViewer::isPageShown() const
{
    return mPage ? mPage->isShown() : isVisible();
}

QUrl HtmlViewer::pageUrl() const
{
    if (mPage)
        return mLocalUrl;
    return mView ? mView->url() : QUrl();
}

void HtmlViewer::raiseWindow()
{
    if (mPage)
        mPage->raise();
    else
        WindowControl::switchToWindow(quint32(winId()));
}

void HtmlViewer::runJavaScript(const QString &script, std::function<void(const QVariant &)> callback)
{
    if (mPage)
        mPage->run(script, std::move(callback));
    else if (mView)
        mView->runJavaScript(script, std::move(callback));
    else if (callback)
        callback(QVariant());
}

void HtmlViewer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowTitleChange && mPage)
        mPage->setTitle(windowTitle());
    FileViewer::changeEvent(event);
}

void HtmlViewer::closeEvent(QCloseEvent *event)
{
    if (mPage)
        mPage->close();
    FileViewer::closeEvent(event);
}

void HtmlViewer::onPageEnded(LocalPageProcess::End end)
{
    // A question waiting for the page must not wait for it forever.
    mLoaded = true;
    // Closed from here: this window is closing already.
    if (end == LocalPageProcess::End::Closed)
        return;
    if (end == LocalPageProcess::End::Replaced) {
        qInfo().noquote() << QStringLiteral("local page closed: another page is shown in its place");
    } else if (end != LocalPageProcess::End::ClosedByTeacher) {
        qWarning().noquote() << QStringLiteral("local page viewer ended: ") + endText(end);
        auto *toast = new ToastWidget(endText(end));
        toast->setObjectName(QStringLiteral("localPageEndedToast"));
        toast->showShort(3000);
    }
    // Its window is gone: so is this one, and its operator learns that the page closed.
    close();
}

void HtmlViewer::goToPage(int page)
{
    qInfo().noquote() << QStringLiteral("gotopage: ") + QString::number(page);
    if (mLoaded) {
        runPageScript(page);
        return;
    }
    mPendingPage = page;
    QTimer::singleShot(kPendingPageRetryMs, this, &HtmlViewer::onGoToPage);
}

void HtmlViewer::onLoadFinished(bool ok)
{
    // A page that failed counts as loaded too: a question waiting for it goes to whatever the
    // view shows, where a page without showQuestion ignores it.
    if (!ok)
        qInfo() << "page load failed";
    mLoaded = true;
}

void HtmlViewer::onGoToPage()
{
    if (mPendingPage < 0)
        return;
    qInfo().noquote() << QStringLiteral("gotopage: ") + QString::number(mPendingPage);
    if (!mLoaded) {
        QTimer::singleShot(kPendingPageRetryMs, this, &HtmlViewer::onGoToPage);
        return;
    }
    runPageScript(mPendingPage);
}

void HtmlViewer::runPageScript(int page)
{
    const QString script = pageScript(page);
    qInfo().noquote() << script;
    runJavaScript(script, nullptr);
}
