#pragma once

#include "platform/childviewer.h"
#include "platform/pdfview/pageimagecache.h"
#include "platform/pdfview/pagezoom.h"

#include <QTimer>

#include <memory>

class IMainViewer;
class PageCanvas;
class QScrollArea;

namespace Poppler {
class Document;
}

// The page view on poppler. It reads the document's catalogue when built and renders only the
// page on screen, at the shown zoom and window size, when it is shown; the few pages drawn last
// stay in a bounded cache. So a document of hundreds of pages opens as fast as one of ten, and
// memory depends on the window, not on the document.
//
// Pages are rendered off the GUI thread, one at a time, from a document of the renderer's own (a
// poppler document is not shared between threads): a page with a large picture may take
// seconds, and the window keeps answering meanwhile, showing the last page it has. A render that
// a newer page or zoom has made stale is dropped before it starts, or stopped while it runs.
class PopplerChildViewer : public ChildViewer
{
    Q_OBJECT
public:
    explicit PopplerChildViewer(IMainViewer *host, QWidget *parent = nullptr);
    ~PopplerChildViewer() override;

    void RefreshWindow() override;
    int getCurPageNum() const override { return mCurrent; }
    int getPageCount() const override { return mPageCount; }
    void NextPage() override;
    void PreviousPage() override;
    void GotoPage(int index) override;
    void ZoomIn() override;
    void ZoomOut() override;
    bool isPasswordProtected() const override { return mLocked; }

    // While a render is under way or waiting, the view's property "rendering" is true.

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Shows page `index` (scrolled to its top when it is another page than before).
    void turnTo(int index);
    // Renders the current page for the present viewport (or takes it from the cache) and shows
    // it; does nothing while the view is not on screen.
    void drawCurrentPage();
    void showImage(const QImage &image);
    QSizeF pagePoints(int index) const;
    // Asks the renderer for the page at that size; the answer comes to onRendered.
    void requestRender(int index, const QSize &size, qreal dpr);
    void onRendered(int serial, int index, const QSize &size, QImage image);
    // Puts the current page number into the host's box, so the host need not ask after a turn.
    void tellHost() const;

    struct Renderer;

    IMainViewer *mHost;
    std::unique_ptr<Poppler::Document> mDocument;
    // Shared with the render under way, which may outlive the view by the time it takes to stop.
    std::shared_ptr<Renderer> mRenderer;
    int mSerial = 0;
    int mPendingPage = -1;
    QSize mPendingSize;
    bool mLocked = false;
    int mPageCount = 0;
    int mCurrent = -1;
    int mShownPage = -1; // the page on the canvas
    PageZoom mZoom;
    PageImageCache mCache;
    QScrollArea *mScroll;
    PageCanvas *mCanvas;
    // Resizes come in bursts while a window is maximised: draw once they have settled.
    QTimer mRedrawTimer;
};
