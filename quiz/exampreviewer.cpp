#include "quiz/exampreviewer.h"

#include "cloud/platmgr.h"
#include "platform/webpageview.h"
#include "platform/webpageviewloader.h"
#include "quiz/exampreviewbridge.h"

#include <QDebug>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkCookie>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

ExamPreviewer::ExamPreviewer(const FeatureServices &services, const QString &title, const QString &url,
                             QWidget *parent)
    : QMainWindow(parent), mServices(services), mUrl(url)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mProgressBar = new QProgressBar(central);
    mProgressBar->setStyleSheet(QStringLiteral("QProgressBar { background-color: #EDEDED; }"
                                               "QProgressBar::chunk { background-color: #00BA7C; }"));
    mProgressBar->setTextVisible(false);
    mProgressBar->setFixedHeight(10);
    layout->addWidget(mProgressBar, 0);

    mView = WebPageViewLoader::create(central);
    if (mView) {
        layout->addWidget(mView, 1);
        mBridge = new ExamPreviewBridge(this);
        mView->publish(QStringLiteral("bridge"), mBridge);
        mView->setLoadFinishedHandler([this](bool ok) { onLoadFinished(ok); });
        mView->setLoadProgressHandler([this](int progress) { mProgressBar->setValue(progress); });
    } else {
        auto *missing = new QLabel(WebPageViewLoader::missingText(), central);
        missing->setAlignment(Qt::AlignCenter);
        layout->addWidget(missing, 1);
    }
    setCentralWidget(central);
    // The page's own size, for a desktop whose window manager does not maximise.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size());

    // The page is the platform's own and asks for the teacher's session: every cookie the cloud
    // client holds for the address goes along (the values stay out of the log).
    const QUrl address(url);
    const QList<QNetworkCookie> cookies = mServices.platform.cookies_for_url(address);
    qInfo().nospace() << "cookies count: " << cookies.size();
    if (!cookies.isEmpty() && mView)
        mView->setCookies(cookies, address);
    qInfo() << "end set cookie";
    qInfo().noquote() << url;

    QTimer::singleShot(500, this, &ExamPreviewer::delayLoad);
}

ExamPreviewer::~ExamPreviewer()
{
    // The view outlives this part of the window while the children go.
    if (mView) {
        mView->setLoadFinishedHandler(nullptr);
        mView->setLoadProgressHandler(nullptr);
    }
}

void ExamPreviewer::Done()
{
    qInfo() << "Done";
    close();
}

void ExamPreviewer::registerDone() {}

void ExamPreviewer::onLoadFinished(bool) {}

void ExamPreviewer::delayLoad()
{
    // The preview is a page of the platform's: an address of anything else (a local file would be
    // shown in this engine, which has the network) is not shown.
    const QUrl address(mUrl);
    if (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")) {
        qWarning().noquote() << QStringLiteral("exam preview: not an http(s) address, not shown: ") +
                                    mUrl.left(200);
        return;
    }
    if (mView)
        mView->load(address);
}
