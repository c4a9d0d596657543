#pragma once

#include <QWidget>

class IMainViewer;

// The page view of a PDF document, built by `ChildViewerLoader` over the host's `IMainViewer`:
// it loads the host's document on construction, shows one page at a time at its own zoom, and
// keeps the current page. Pages are counted from 0. A document that cannot be read shows an
// empty view with no pages, on which every operation does nothing.
//
// The renderer lives in a plugin so that the program maps no PDF library until a PDF is opened;
// this class is therefore header-only (inline virtual functions, no meta-object of its own), so
// that the program and the plugin each carry it without linking one another.
class ChildViewer : public QWidget
{
public:
    explicit ChildViewer(QWidget *parent = nullptr) : QWidget(parent) {}
    ~ChildViewer() override = default;

    // Draws the current page again at the shown zoom (at once when the view is on screen, else
    // when it is shown).
    virtual void RefreshWindow() = 0;
    // The current page counted from 0; -1 when the document has no pages.
    virtual int getCurPageNum() const = 0;
    virtual int getPageCount() const = 0;
    // One page on or back; nothing at the last or the first page.
    virtual void NextPage() = 0;
    virtual void PreviousPage() = 0;
    // Shows the page with that index; an index outside the document is ignored.
    virtual void GotoPage(int index) = 0;
    // Changes the zoom by the view's own step, within its bounds.
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    // Whether the document could not be opened because it asks for a password.
    virtual bool isPasswordProtected() const { return false; }
};
