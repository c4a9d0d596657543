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
    QImage renderPage(int index, const QSize &size) const;
    // Puts the current page number into the host's box, so the host need not ask after a turn.
    void tellHost() const;

    IMainViewer *mHost;
    std::unique_ptr<Poppler::Document> mDocument;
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
