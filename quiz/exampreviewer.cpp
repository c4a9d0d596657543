#include "quiz/exampreviewer.h"

#include <QDebug>
#include <QTimer>

ExamPreviewer::ExamPreviewer(const FeatureServices &services, const QString &title, const QString &url,
                             QWidget *parent)
    : WebPageWindow(&services.platform, parent), mUrl(url)
{
    // A plain window with its title bar, unlike a page shown in a class test.
    setWindowFlags(windowFlags() & ~Qt::FramelessWindowHint);
    pageProcess()->setFramed(true);
    setWindowTitle(title);
    // Published before the page loads, so that the page's scripts find it when they first look.
    pageProcess()->publishBridge();
    connect(pageProcess(), &LocalPageProcess::doneAsked, this, &ExamPreviewer::Done);
    qInfo().noquote() << url;
    QTimer::singleShot(500, this, &ExamPreviewer::delayLoad);
}

void ExamPreviewer::Done()
{
    qInfo() << "Done";
    close();
}

void ExamPreviewer::delayLoad()
{
    // The preview is a page of the platform's: an address of anything else (a local file would be
    // shown in a viewer that has the network) is not shown.
    const QUrl address(mUrl);
    if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")) {
        qWarning().noquote() << QStringLiteral("exam preview: not an http(s) address, not shown: ") +
                                    mUrl.left(200);
        return;
    }
    loadUrl(mUrl);
}
