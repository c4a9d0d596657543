#include "platform/pdfview/popplerchildviewer.h"

#include "platform/imainviewer.h"
#include "platform/pdfview/pagecanvas.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <atomic>

#include <poppler-qt5.h>

namespace {

// Where the centre of the viewport lies on the page, as fractions of its size, so that a zoom
// keeps the part of the page the teacher was looking at in the middle.
QPointF viewportCentreOnPage(const QScrollArea *scroll, const QSize &pageSize)
{
    if (pageSize.isEmpty())
        return QPointF(0.5, 0.5);
    const QSize room = scroll->viewport()->size();
    const double x = (scroll->horizontalScrollBar()->value() + room.width() / 2.0) / pageSize.width();
    const double y = (scroll->verticalScrollBar()->value() + room.height() / 2.0) / pageSize.height();
    return QPointF(qBound(0.0, x, 1.0), qBound(0.0, y, 1.0));
}

void setRenderHints(Poppler::Document *document)
{
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    document->setRenderHint(Poppler::Document::TextHinting);
}

} // namespace

struct PopplerChildViewer::Renderer
{
    QString path;
    // One render at a time, on the renderer's own document, loaded on the first render.
    QMutex lock;
    std::unique_ptr<Poppler::Document> document;
    bool loadTried = false;
    // The serial of the render the view waits for; -1 once the view is gone.
    std::atomic<int> latest{0};
};

namespace {

struct RenderJob
{
    std::atomic<int> *latest;
    int serial;
};

bool renderIsStale(const QVariant &payload)
{
    const auto *job = reinterpret_cast<const RenderJob *>(payload.value<quintptr>());
    return job->latest->load() != job->serial;
}

} // namespace

PopplerChildViewer::PopplerChildViewer(IMainViewer *host, QWidget *parent)
    : ChildViewer(parent), mHost(host), mScroll(new QScrollArea(this)), mCanvas(new PageCanvas)
{
    setObjectName(QStringLiteral("pdf_page_view"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mScroll);

    // Pages sit centred on a dark grey ground, as paper on a desk.
    QPalette ground = mScroll->palette();
    ground.setColor(QPalette::Dark, QColor(0x52, 0x56, 0x59));
    mScroll->setPalette(ground);
    mScroll->setBackgroundRole(QPalette::Dark);
    mScroll->setFrameShape(QFrame::NoFrame);
    mScroll->setAlignment(Qt::AlignCenter);
    mScroll->setWidgetResizable(false);
    mScroll->setWidget(mCanvas);
    // The scroll area shows what it is given; the canvas stays hidden until its first page.
    mCanvas->setImage(QImage());

    mRedrawTimer.setSingleShot(true);
    mRedrawTimer.setInterval(0);
    connect(&mRedrawTimer, &QTimer::timeout, this, &PopplerChildViewer::drawCurrentPage);

    const QString path = host ? host->getFilePath() : QString();
    mDocument.reset(Poppler::Document::load(path));
    if (mDocument && mDocument->isLocked()) {
        qWarning().noquote() << "PDF view: the document is password-protected:" << path;
        mDocument.reset();
        mLocked = true;
        return;
    }
    if (!mDocument) {
        qWarning().noquote() << "PDF view: cannot open" << path;
        return;
    }
    setRenderHints(mDocument.get());
    mPageCount = qMax(0, mDocument->numPages());
    // A page tree that loops (or pages that are not there) counts pages it cannot give: a
    // document whose first page cannot be had is one that cannot be opened.
    if (mPageCount > 0 && pagePoints(0).isEmpty()) {
        qWarning().noquote() << "PDF view: the first page cannot be read:" << path;
        mPageCount = 0;
    }
    mCurrent = mPageCount > 0 ? 0 : -1;
    mRenderer = std::make_shared<Renderer>();
    mRenderer->path = path;
}

PopplerChildViewer::~PopplerChildViewer()
{
    // A render under way stops at its next check; it keeps the renderer alive until then.
    if (mRenderer)
        mRenderer->latest = -1;
}

void PopplerChildViewer::RefreshWindow()
{
    mRedrawTimer.stop();
    drawCurrentPage();
}

void PopplerChildViewer::NextPage()
{
    if (mCurrent >= 0 && mCurrent + 1 < mPageCount)
        turnTo(mCurrent + 1);
    tellHost();
}

void PopplerChildViewer::PreviousPage()
{
    if (mCurrent > 0)
        turnTo(mCurrent - 1);
    tellHost();
}

void PopplerChildViewer::GotoPage(int index)
{
    // The host passes what was typed, less one: letters arrive as -1, and a number past the
    // end is as likely. Either leaves the page as it is, and the box shows it again.
    if (index >= 0 && index < mPageCount && index != mCurrent)
        turnTo(index);
    tellHost();
}

void PopplerChildViewer::ZoomIn()
{
    if (mCurrent < 0)
        return;
    if (mZoom.zoomIn(pagePoints(mCurrent), mScroll->maximumViewportSize(), devicePixelRatioF()))
        mRedrawTimer.start();
}

void PopplerChildViewer::ZoomOut()
{
    if (mCurrent >= 0 && mZoom.zoomOut())
        mRedrawTimer.start();
}

void PopplerChildViewer::showEvent(QShowEvent *event)
{
    ChildViewer::showEvent(event);
    mRedrawTimer.start();
}

void PopplerChildViewer::resizeEvent(QResizeEvent *event)
{
    ChildViewer::resizeEvent(event);
    mRedrawTimer.start();
}

void PopplerChildViewer::turnTo(int index)
{
    mCurrent = index;
    drawCurrentPage();
    // A new page starts at its top; the column the teacher was reading stays.
    mScroll->verticalScrollBar()->setValue(0);
}

void PopplerChildViewer::drawCurrentPage()
{
    // Hidden, the viewport has no real size yet: the page is drawn when the view is shown.
    if (!isVisible())
        return;
    if (mCurrent < 0) {
        showImage(QImage());
        return;
    }
    const qreal dpr = devicePixelRatioF();
    const QSize target = mZoom.targetSize(pagePoints(mCurrent), mScroll->maximumViewportSize(), dpr);
    if (target.isEmpty()) {
        showImage(QImage());
        return;
    }
    const QImage image = mCache.find(mCurrent, target);
    if (image.isNull()) {
        // Meanwhile the canvas keeps the last page it has.
        requestRender(mCurrent, target, dpr);
        return;
    }
    if (mPendingPage >= 0) {
        // What is shown now makes the render under way stale.
        mPendingPage = -1;
        setProperty("rendering", false);
        mRenderer->latest = ++mSerial;
    }
    if (image.cacheKey() == mCanvas->image().cacheKey()) {
        mCanvas->update();
        return;
    }
    const bool samePage = mShownPage == mCurrent;
    const QPointF centre = viewportCentreOnPage(mScroll, mCanvas->size());
    showImage(image);
    if (samePage) {
        // Zoomed or resized: keep the same spot of the page in the middle.
        const QSize room = mScroll->viewport()->size();
        mScroll->horizontalScrollBar()->setValue(int(centre.x() * mCanvas->width() - room.width() / 2.0));
        mScroll->verticalScrollBar()->setValue(int(centre.y() * mCanvas->height() - room.height() / 2.0));
    }
}

void PopplerChildViewer::showImage(const QImage &image)
{
    mCanvas->setImage(image);
    mShownPage = image.isNull() ? -1 : mCurrent;
}

QSizeF PopplerChildViewer::pagePoints(int index) const
{
    const std::unique_ptr<Poppler::Page> page(mDocument ? mDocument->page(index) : nullptr);
    return page ? page->pageSizeF() : QSizeF();
}

void PopplerChildViewer::requestRender(int index, const QSize &size, qreal dpr)
{
    if (mPendingPage == index && mPendingSize == size)
        return; // already asked for
    mPendingPage = index;
    mPendingSize = size;
    setProperty("rendering", true);
    const int serial = ++mSerial;
    // Whatever was asked before is stale from now on.
    mRenderer->latest = serial;
    const std::shared_ptr<Renderer> renderer = mRenderer;
    QPointer<PopplerChildViewer> view(this);
    QThreadPool::globalInstance()->start([renderer, view, serial, index, size, dpr] {
        QElapsedTimer clock;
        clock.start();
        QImage image;
        {
            const QMutexLocker locked(&renderer->lock);
            if (renderer->latest != serial) {
                qInfo().noquote() << "PDF view: stale render dropped, page" << index + 1;
                return;
            }
            if (!renderer->loadTried) {
                renderer->loadTried = true;
                renderer->document.reset(Poppler::Document::load(renderer->path));
                if (renderer->document)
                    setRenderHints(renderer->document.get());
            }
            const std::unique_ptr<Poppler::Page> page(renderer->document ? renderer->document->page(index)
                                                                         : nullptr);
            const QSizeF points = page ? page->pageSizeF() : QSizeF();
            if (!points.isEmpty()) {
                RenderJob job{&renderer->latest, serial};
                image = page->renderToImage(72.0 * size.width() / points.width(),
                                            72.0 * size.height() / points.height(), -1, -1, -1, -1,
                                            Poppler::Page::Rotate0, nullptr, nullptr, renderIsStale,
                                            QVariant::fromValue(quintptr(&job)));
            }
            if (renderer->latest != serial) {
                qInfo().noquote() << "PDF view: stale render stopped, page" << index + 1;
                return;
            }
        }
        if (!image.isNull())
            image.setDevicePixelRatio(dpr);
        // Slow pages are worth a line in the log.
        if (clock.elapsed() >= 200)
            qInfo().noquote() << QStringLiteral("PDF view: page %1 rendered at %2x%3 in %4 ms")
                                     .arg(index + 1)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(clock.elapsed());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [view, serial, index, size, image] {
                if (view)
                    view->onRendered(serial, index, size, image);
            },
            Qt::QueuedConnection);
    });
}

void PopplerChildViewer::onRendered(int serial, int index, const QSize &size, QImage image)
{
    if (serial != mSerial)
        return;
    mPendingPage = -1;
    setProperty("rendering", false);
    if (image.isNull()) {
        qWarning() << "PDF view: cannot render page" << index + 1;
        if (index == mCurrent)
            showImage(QImage());
        return;
    }
    mCache.insert(index, size, image);
    drawCurrentPage();
}

void PopplerChildViewer::tellHost() const
{
    QLineEdit *box = mHost ? mHost->getPageNumberBox() : nullptr;
    if (box)
        box->setText(QString::number(mCurrent + 1));
}
