#include "courseware/webpagewindow.h"

#include "cloud/platmgr.h"
#include "platform/pageloadbar.h"
#include "platform/webpageview.h"
#include "platform/webpageviewloader.h"
#include "platform/windowcontrol.h"

#include <QDebug>
#include <QLabel>
#include <QNetworkCookie>
#include <QProgressBar>
#include <QVBoxLayout>

WebPageWindow::WebPageWindow(const PlatMgr *platform, QWidget *parent)
    : HtmlViewer(parent), mPlatform(platform), mCentral(new QWidget(this)), mProgress(newPageLoadBar())
{
    auto *layout = new QVBoxLayout(mCentral);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mProgress);
    setCentralWidget(mCentral);
}

WebPageWindow::~WebPageWindow()
{
    // The view goes with the window's children, after this part of the window: it must not call
    // back into it meanwhile.
    if (mView) {
        mView->setLoadFinishedHandler(nullptr);
        mView->setLoadProgressHandler(nullptr);
    }
}

void WebPageWindow::makeView()
{
    mView = WebPageViewLoader::create(mCentral);
    if (mView) {
        mCentral->layout()->addWidget(mView);
        mView->setLoadFinishedHandler([this](bool ok) {
            setLoaded(ok);
            mProgress->hide();
        });
        mView->setLoadProgressHandler([this](int progress) { mProgress->setValue(progress); });
        return;
    }
    mEngineMissing = true;
    auto *missing = new QLabel(WebPageViewLoader::missingText(), mCentral);
    missing->setObjectName(QStringLiteral("engine_missing"));
    missing->setAlignment(Qt::AlignCenter);
    mCentral->layout()->addWidget(missing);
}

void WebPageWindow::loadUrl(const QString &path)
{
    startLoad();
    qInfo().noquote() << QStringLiteral("loadUrl: ") + path;
    const QUrl url = urlFor(path);
    if (url.isLocalFile()) {
        // Never in the program's own engine, which has the network: only in the viewer without.
        qWarning().noquote() << QStringLiteral("local page not shown in a viewer of addresses: ") + path;
        setLoaded(false);
        return;
    }
    if (!mView && !mEngineMissing)
        makeView();
    if (!mView) {
        // Nothing will ever load: a question asked for must not wait for it forever.
        setLoaded(false);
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

QUrl WebPageWindow::pageUrl() const
{
    return mView ? mView->url() : QUrl();
}

void WebPageWindow::raiseWindow()
{
    WindowControl::switchToWindow(quint32(winId()));
}

void WebPageWindow::runJavaScript(const QString &script, std::function<void(const QVariant &)> callback)
{
    if (mView)
        mView->runJavaScript(script, std::move(callback));
    else if (callback)
        callback(QVariant());
}
