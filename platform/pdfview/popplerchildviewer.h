#pragma once

#include "platform/childviewer.h"
#include "platform/pdfview/pageimagecache.h"
#include "platform/pdfview/pagezoom.h"

#include <QHash>
#include <QTimer>

class IMainViewer;
class PageCanvas;
class PageRenderer;
class QLabel;
class QScrollArea;

// The page view. The document is opened and its pages rendered by a process of its own
// (PageRenderer): a document that takes long to open or a page that takes long to draw holds
// neither the window nor the program's exit, and a page past its time says it cannot be shown.
// Only the page on screen is rendered, at the shown zoom and window size, when it is shown; the
// few pages drawn last stay in a bounded cache. So a document of hundreds of pages opens as fast as
// one of ten, and memory depends on the window, not on the document.
//
// The page count is 0 until the document is open; the host hears of the opening through
// IMainViewer::documentOpened.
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

    // What a page that cannot be drawn (or not in time) shows.
    static QString pageFailedText();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Shows page `index` (scrolled to its top when it is another page than before).
    void turnTo(int index);
    // Renders the current page for the present viewport (or takes it from the cache) and shows
    // it; does nothing while the view is not on screen or the page's size is not known yet.
    void drawCurrentPage();
    void showImage(const QImage &image);
    // The page's size in points; empty (and asked for) while it is not known.
    QSizeF pagePoints(int index);
    void onOpened(int pages, bool locked);
    void onSized(int index, const QSizeF &points);
    void onRendered(int index, const QSize &size, const QImage &image, bool late);
    // Puts the current page number into the host's box, so the host need not ask after a turn.
    void tellHost() const;

    IMainViewer *mHost;
    PageRenderer *mRenderer;
    QHash<int, QSizeF> mPoints;
    QHash<int, QSize> mFailed; // pages that could not be drawn, at that size
    bool mOpened = false;
    bool mLocked = false;
    int mPageCount = 0;     // once the first page is known
    int mDeclaredPages = 0; // as the document says
    int mCurrent = -1;
    int mShownPage = -1; // the page on the canvas
    PageZoom mZoom;
    PageImageCache mCache;
    QScrollArea *mScroll;
    PageCanvas *mCanvas;
    QLabel *mMessage;
    // Resizes come in bursts while a window is maximised: draw once they have settled.
    QTimer mRedrawTimer;
};
