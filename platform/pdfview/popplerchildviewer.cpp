#include "platform/pdfview/popplerchildviewer.h"

#include "platform/imainviewer.h"
#include "platform/pdfview/pagecanvas.h"

#include <QDebug>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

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

    mRedrawTimer.setSingleShot(true);
    mRedrawTimer.setInterval(0);
    connect(&mRedrawTimer, &QTimer::timeout, this, &PopplerChildViewer::drawCurrentPage);

    const QString path = host ? host->getFilePath() : QString();
    mDocument.reset(Poppler::Document::load(path));
    if (mDocument && mDocument->isLocked()) {
        qWarning().noquote() << "PDF view: the document is password-protected:" << path;
        mDocument.reset();
    }
    if (!mDocument) {
        qWarning().noquote() << "PDF view: cannot open" << path;
        return;
    }
    mDocument->setRenderHint(Poppler::Document::Antialiasing);
    mDocument->setRenderHint(Poppler::Document::TextAntialiasing);
    mDocument->setRenderHint(Poppler::Document::TextHinting);
    mPageCount = qMax(0, mDocument->numPages());
    mCurrent = mPageCount > 0 ? 0 : -1;
}

PopplerChildViewer::~PopplerChildViewer() = default;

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
    QImage image = mCache.find(mCurrent, target);
    if (image.isNull()) {
        image = renderPage(mCurrent, target);
        if (image.isNull()) {
            qWarning() << "PDF view: cannot render page" << mCurrent + 1;
            showImage(QImage());
            return;
        }
        image.setDevicePixelRatio(dpr);
        mCache.insert(mCurrent, target, image);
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

QImage PopplerChildViewer::renderPage(int index, const QSize &size) const
{
    const std::unique_ptr<Poppler::Page> page(mDocument->page(index));
    if (!page)
        return QImage();
    const QSizeF points = page->pageSizeF();
    if (points.isEmpty())
        return QImage();
    return page->renderToImage(72.0 * size.width() / points.width(), 72.0 * size.height() / points.height());
}

void PopplerChildViewer::tellHost() const
{
    QLineEdit *box = mHost ? mHost->getPageNumberBox() : nullptr;
    if (box)
        box->setText(QString::number(mCurrent + 1));
}
