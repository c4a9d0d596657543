#include "courseware/webpagewindow.h"

#include "cloud/platmgr.h"
#include "platform/webpageviewloader.h"
#include "platform/windowcontrol.h"

#include <QDebug>
#include <QLabel>
#include <QNetworkCookie>

WebPageWindow::WebPageWindow(const PlatMgr *platform, QWidget *parent)
    : PageProcessWindow(LocalPageProcess::Kind::Address, parent), mPlatform(platform)
{
}

void WebPageWindow::loadUrl(const QString &path)
{
    startLoad();
    qInfo().noquote() << QStringLiteral("loadUrl: ") + path;
    const QUrl url = urlFor(path);
    if (url.isLocalFile()) {
        // Never in a viewer that has the network: only in the viewer without.
        qWarning().noquote() << QStringLiteral("local page not shown in a viewer of addresses: ") + path;
        setLoaded(false);
        return;
    }
    if (mViewerMissing) {
        // Nothing will ever load: a question asked for must not wait for it forever.
        setLoaded(false);
        return;
    }
    // A page of the platform itself (the question bank's paper in a class test) shows what
    // the teacher's session may see: the session's cookies go along, as with the paper's
    // preview. The cloud client hands them out only for the platform's scheme, host and port;
    // any other address gets none. The values stay out of the log and off any command line.
    const QList<QNetworkCookie> cookies =
        mPlatform ? mPlatform->cookies_for_url(url) : QList<QNetworkCookie>();
    qInfo().nospace() << "cookies count: " << cookies.size();
    pageProcess()->setCookies(cookies, url);
    pageProcess()->open(url.toString());
    showInViewer();
}

void WebPageWindow::setVisible(bool visible)
{
    mShowAsked = visible;
    if (mViewerMissing)
        FileViewer::setVisible(visible);
    else
        PageProcessWindow::setVisible(visible);
}

bool WebPageWindow::isPageShown() const
{
    return mViewerMissing ? isVisible() : PageProcessWindow::isPageShown();
}

void WebPageWindow::raiseWindow()
{
    if (mViewerMissing)
        WindowControl::switchToWindow(quint32(winId()));
    else
        PageProcessWindow::raiseWindow();
}

bool WebPageWindow::keepsWindowAt(LocalPageProcess::End end)
{
    if (end != LocalPageProcess::End::FailedToStart)
        return false;
    // Without its viewer the page cannot be shown: this window says so where the page would be.
    mViewerMissing = true;
    auto *missing = new QLabel(WebPageViewLoader::missingText(), this);
    missing->setObjectName(QStringLiteral("engine_missing"));
    missing->setAlignment(Qt::AlignCenter);
    setCentralWidget(missing);
    if (mShowAsked)
        FileViewer::setVisible(true);
    return true;
}
