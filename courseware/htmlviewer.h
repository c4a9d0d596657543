#pragma once

#include "courseware/fileviewer.h"

#include <QUrl>
#include <QVariant>

#include <functional>

class LocalPageProcess;
class PlatMgr;

// The window of one web page, a local file or an address, of the kind `forPage` picks by the
// path: both show in the page viewer program, a page of an http(s) address in one with the network
// (WebPageWindow), a local file in one without (LocalPageWindow); a local page never reaches a
// viewer with the network, and the program itself never maps the web engine. What both kinds share is here:
// the load's state and the exam pages' question. Exam pages show one question at a time: `goToPage` calls the
// page's script function showQuestion with the number, at once when the page has loaded, else on the first
// one-second tick after it has.
class HtmlViewer : public FileViewer
{
    Q_OBJECT
public:
    // The window for the page at `path`, not loaded yet. Pages of the school platform get the
    // teacher's session cookies from `platform`; without one (a courseware file) no page gets any.
    static HtmlViewer *forPage(const QString &path, const PlatMgr *platform, QWidget *parent = nullptr);

    // A web address as given; anything else is a local file path.
    static QUrl urlFor(const QString &path);
    // The script that turns an exam page to the question: "showQuestion(3)".
    static QString pageScript(int page);

    // Loads the page; a page of the other kind is refused (counts as loaded, shows nothing).
    virtual void loadUrl(const QString &path) = 0;
    void goToPage(int page);
    // Runs the script in the page, wherever it is shown; the callback (optional) gets its result.
    virtual void runJavaScript(const QString &script, std::function<void(const QVariant &)> callback) = 0;
    // Brings the page's window to the front.
    virtual void raiseWindow() = 0;

    bool isLoaded() const { return mLoaded; }
    // The question waiting for the page to load; -1 when none was asked for.
    int pendingPage() const { return mPendingPage; }
    // The address the page shows (a local page's file:// address); empty before it loaded.
    virtual QUrl pageUrl() const = 0;
    // Whether the page is on the screen (this window or the viewer's).
    virtual bool isPageShown() const = 0;
    // The viewer program showing the page.
    virtual LocalPageProcess *pageProcess() const = 0;

protected:
    explicit HtmlViewer(QWidget *parent);

    // A page that failed counts as loaded too: a question waiting for it goes to whatever the
    // view shows, where a page without showQuestion ignores it.
    void setLoaded(bool ok);
    void startLoad() { mLoaded = false; }

private:
    void onGoToPage();
    void runPageScript(int page);

    bool mLoaded = false;
    int mPendingPage = -1;
};
