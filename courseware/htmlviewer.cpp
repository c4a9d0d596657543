#include "courseware/htmlviewer.h"

#include "cloud/platmgr.h"
#include "platform/webpageview.h"
#include "platform/webpageviewloader.h"

#include <QDebug>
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
    : FileViewer(parent), mPlatform(platform), mProgress(new QProgressBar)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mProgress->setObjectName(QStringLiteral("load_progress"));
    mProgress->setFixedHeight(10);
    mProgress->setTextVisible(false);
    mProgress->setStyleSheet(QStringLiteral("QProgressBar { background-color: #EDEDED; }"
                                            "QProgressBar::chunk { background-color: #00BA7C; }"));
    layout->addWidget(mProgress);

    mView = WebPageViewLoader::create(central);
    if (mView) {
        layout->addWidget(mView, 1);
        mView->setLoadFinishedHandler([this](bool ok) {
            onLoadFinished(ok);
            mProgress->hide();
        });
        mView->setLoadProgressHandler([this](int progress) { mProgress->setValue(progress); });
    } else {
        auto *missing = new QLabel(QStringLiteral("无法显示网页：网页组件未能加载"), central);
        missing->setObjectName(QStringLiteral("engine_missing"));
        missing->setAlignment(Qt::AlignCenter);
        layout->addWidget(missing, 1);
    }
    setCentralWidget(central);
}

HtmlViewer::~HtmlViewer()
{
    // The view goes with the window's children, after this part of the window: it must not call
    // back into it meanwhile.
    if (mView) {
        mView->setLoadFinishedHandler(nullptr);
        mView->setLoadProgressHandler(nullptr);
    }
}

QUrl HtmlViewer::urlFor(const QString &path)
{
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("https://")))
        return QUrl(path);
    return QUrl::fromLocalFile(path);
}

QString HtmlViewer::pageScript(int page)
{
    return QStringLiteral("showQuestion(%1)").arg(page);
}

void HtmlViewer::loadUrl(const QString &path)
{
    mLoaded = false;
    qInfo().noquote() << QStringLiteral("loadUrl: ") + path;
    if (mView) {
        const QUrl url = urlFor(path);
        // A page of the platform itself (the question bank's paper in a class test) shows what
        // the teacher's session may see: the session's cookies go along, as with the paper's
        // preview. The cloud client hands them out only for the platform's scheme, host and port;
        // any other address gets none. The values stay out of the log.
        if (!url.isLocalFile()) {
            const QList<QNetworkCookie> cookies =
                mPlatform ? mPlatform->cookies_for_url(url) : QList<QNetworkCookie>();
            qInfo().nospace() << "cookies count: " << cookies.size();
            if (!cookies.isEmpty())
                mView->setCookies(cookies, url);
        }
        mView->load(url);
    } else {
        // Nothing will ever load: a question asked for must not wait for it forever.
        onLoadFinished(false);
        mProgress->hide();
    }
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
    if (mView)
        mView->runJavaScript(script, nullptr);
}
