#include "platform/pdfview/popplerchildviewer.h"

#include "platform/imainviewer.h"
#include "platform/pdfview/pagecanvas.h"
#include "platform/pdfview/pagerenderer.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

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
    : ChildViewer(parent), mHost(host),
      mRenderer(new PageRenderer(host ? host->getFilePath() : QString(), this)),
      mScroll(new QScrollArea(this)), mCanvas(new PageCanvas), mMessage(new QLabel(pageFailedText(), this))
{
    setObjectName(QStringLiteral("pdf_page_view"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mScroll);
    layout->addWidget(mMessage);
    mMessage->setObjectName(QStringLiteral("pdf_page_message"));
    mMessage->setAlignment(Qt::AlignCenter);
    mMessage->setStyleSheet(QStringLiteral("font-size: 24px; color: #333333;"));
    mMessage->hide();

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
    connect(mRenderer, &PageRenderer::opened, this, &PopplerChildViewer::onOpened);
    connect(mRenderer, &PageRenderer::sized, this, &PopplerChildViewer::onSized);
    connect(mRenderer, &PageRenderer::rendered, this, &PopplerChildViewer::onRendered);
}

// The renderer, a child, kills its process as it goes.
PopplerChildViewer::~PopplerChildViewer() = default;

QString PopplerChildViewer::pageFailedText()
{
    return QStringLiteral("此页无法显示");
}

void PopplerChildViewer::onOpened(int pages, bool locked)
{
    const QString path = mHost ? mHost->getFilePath() : QString();
    mLocked = locked;
    if (locked)
        qWarning().noquote() << "PDF view: the document is password-protected:" << path;
    else if (pages <= 0)
        qWarning().noquote() << "PDF view: cannot open" << path;
    if (pages <= 0) {
        mOpened = true;
        if (mHost)
            mHost->documentOpened(false);
        return;
    }
    mDeclaredPages = pages;
    // The first page's size decides: a page tree that loops (or pages that are not there) counts
    // pages it cannot give, and a document whose first page cannot be had cannot be opened.
    mRenderer->askSize(0);
}

void PopplerChildViewer::onSized(int index, const QSizeF &points)
{
    if (!mOpened && index == 0) {
        mOpened = true;
        if (points.isEmpty()) {
            qWarning().noquote() << "PDF view: the first page cannot be read:"
                                 << (mHost ? mHost->getFilePath() : QString());
            if (mHost)
                mHost->documentOpened(false);
            return;
        }
        mPoints.insert(0, points);
        mPageCount = mDeclaredPages;
        mCurrent = 0;
        if (mHost)
            mHost->documentOpened(true);
        mRedrawTimer.start();
        return;
    }
    mPoints.insert(index, points);
    if (index == mCurrent)
        mRedrawTimer.start();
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
    const QSizeF points = pagePoints(mCurrent);
    if (!points.isEmpty() && mZoom.zoomIn(points, mScroll->maximumViewportSize(), devicePixelRatioF()))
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
    const QSizeF points = pagePoints(mCurrent);
    if (points.isEmpty())
        return; // drawn once its size is known
    const qreal dpr = devicePixelRatioF();
    const QSize target = mZoom.targetSize(points, mScroll->maximumViewportSize(), dpr);
    if (target.isEmpty()) {
        showImage(QImage());
        return;
    }
    QImage image = mCache.find(mCurrent, target);
    if (image.isNull()) {
        if (mFailed.value(mCurrent) == target) {
            showImage(QImage());
            mScroll->hide();
            mMessage->show();
            return;
        }
        // Meanwhile the canvas keeps the last page it has.
        setProperty("rendering", true);
        mRenderer->render(mCurrent, target);
        return;
    }
    setProperty("rendering", mRenderer->isRendering());
    mMessage->hide();
    mScroll->show();
    if (image.devicePixelRatio() != dpr)
        image.setDevicePixelRatio(dpr);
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

QSizeF PopplerChildViewer::pagePoints(int index)
{
    const auto known = mPoints.constFind(index);
    if (known != mPoints.constEnd())
        return *known;
    if (index >= 0 && index < qMax(mPageCount, mDeclaredPages))
        mRenderer->askSize(index);
    return QSizeF();
}

void PopplerChildViewer::onRendered(int index, const QSize &size, const QImage &image, bool late)
{
    setProperty("rendering", mRenderer->isRendering());
    if (image.isNull()) {
        qWarning() << "PDF view: cannot render page" << index + 1 << (late ? "in time" : "");
        mFailed.insert(index, size);
    } else {
        mFailed.remove(index);
        QImage page = image;
        page.setDevicePixelRatio(devicePixelRatioF());
        mCache.insert(index, size, page);
    }
    if (index == mCurrent)
        drawCurrentPage();
}

void PopplerChildViewer::tellHost() const
{
    QLineEdit *box = mHost ? mHost->getPageNumberBox() : nullptr;
    if (box)
        box->setText(QString::number(mCurrent + 1));
}
