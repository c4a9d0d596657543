#pragma once

#include "courseware/fileviewer.h"
#include "courseware/localpageprocess.h"

#include <QUrl>

#include <functional>

class PlatMgr;
class QProgressBar;
class WebPageView;

// A frameless window that shows one web page (a local file or an address) under a thin load
// progress bar. Exam pages show one question at a time: `goToPage` calls the page's script
// function showQuestion with the number, at once when the page has loaded, else on the first
// one-second tick after it has.
//
// A page from an http(s) address shows in this window, in the web engine of the program, which is
// loaded with the first such page; without it the window says so and every page counts as loaded
// (and shows nothing). A local file shows in the page viewer program (LocalPageProcess), which
// has no network: this window then stays hidden and hands its title, place, showing and closing
// to the viewer's window, whose closing closes it. A viewer that cannot show the page safely,
// runs out of memory or stops answering is ended and the teacher told; a local page is never
// shown in the program's own engine.
class HtmlViewer : public FileViewer
{
    Q_OBJECT
public:
    // Pages of the school platform get the teacher's session cookies from `platform`; without
    // one (a courseware file) no page gets any.
    explicit HtmlViewer(const PlatMgr *platform, QWidget *parent = nullptr);
    ~HtmlViewer() override;

    // A web address as given; anything else is a local file path.
    static QUrl urlFor(const QString &path);
    // The script that turns an exam page to the question: "showQuestion(3)".
    static QString pageScript(int page);
    // What the teacher reads when a local page's viewer ended unasked.
    static QString endText(LocalPageProcess::End end);

    void loadUrl(const QString &path);
    void goToPage(int page);
    // Runs the script in the page, wherever it is shown; the callback (optional) gets its result.
    void runJavaScript(const QString &script, std::function<void(const QVariant &)> callback);
    // Brings the page's window to the front.
    void raiseWindow();

    bool isLoaded() const { return mLoaded; }
    // The question waiting for the page to load; -1 when none was asked for.
    int pendingPage() const { return mPendingPage; }
    // The address the page shows (a local page's file:// address); empty before it loaded.
    QUrl pageUrl() const;
    // Whether the page is on the screen (this window or the viewer's).
    bool isPageShown() const;
    // The page view of the program's own engine; null for a local page, and when the web engine
    // could not be loaded.
    WebPageView *view() const { return mView; }
    // The viewer of a local page; null for an address.
    LocalPageProcess *pageProcess() const { return mPage; }

    void setVisible(bool visible) override;

public Q_SLOTS:
    void onLoadFinished(bool ok);
    void onGoToPage();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    const PlatMgr *mPlatform = nullptr;
    void runPageScript(int page);
    void makeView();
    void makePageProcess();
    void onPageEnded(LocalPageProcess::End end);

    QWidget *mCentral;
    WebPageView *mView = nullptr;
    LocalPageProcess *mPage = nullptr;
    QProgressBar *mProgress;
    bool mLoaded = false;
    int mPendingPage = -1;
    QUrl mLocalUrl;
};
