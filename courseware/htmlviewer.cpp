#include "courseware/htmlviewer.h"

#include "common/webaddress.h"
#include "courseware/localpagewindow.h"
#include "courseware/webpagewindow.h"

#include <QDebug>
#include <QTimer>

namespace {

// How often a question asked for before the page has loaded is tried again.
constexpr int kPendingPageRetryMs = 1000;

} // namespace

HtmlViewer::HtmlViewer(QWidget *parent) : FileViewer(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

HtmlViewer *HtmlViewer::forPage(const QString &path, const PlatMgr *platform, QWidget *parent)
{
    if (urlFor(path).isLocalFile())
        return new LocalPageWindow(parent);
    return new WebPageWindow(platform, parent);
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

void HtmlViewer::setLoaded(bool ok)
{
    if (!ok)
        qInfo() << "page load failed";
    mLoaded = true;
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
