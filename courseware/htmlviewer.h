#pragma once

#include "courseware/fileviewer.h"

#include <QUrl>

class PlatMgr;
class QProgressBar;
class WebPageView;

// A frameless window that shows one web page (a local file or an address) under a thin load
// progress bar. Exam pages show one question at a time: `goToPage` calls the page's script
// function showQuestion with the number, at once when the page has loaded, else on the first
// one-second tick after it has.
//
// The web engine is loaded with the first viewer; without it the window says so and every page
// counts as loaded (and shows nothing).
class HtmlViewer : public FileViewer
{
    Q_OBJECT
public:
    // Pages of the school platform get the teacher's session cookies from `platform`; without
    // one (a courseware file) no page gets any.
    explicit HtmlViewer(const PlatMgr *platform, QWidget *parent = nullptr);
    ~HtmlViewer() override;

    // An address that starts with "http://" or "https://" (in that case) as given; anything else
    // is a local file path.
    static QUrl urlFor(const QString &path);
    // The script that turns an exam page to the question: "showQuestion(3)".
    static QString pageScript(int page);

    void loadUrl(const QString &path);
    void goToPage(int page);

    bool isLoaded() const { return mLoaded; }
    // The question waiting for the page to load; -1 when none was asked for.
    int pendingPage() const { return mPendingPage; }
    // The page view; null when the web engine could not be loaded.
    WebPageView *view() const { return mView; }

public Q_SLOTS:
    void onLoadFinished(bool ok);
    void onGoToPage();

private:
    const PlatMgr *mPlatform = nullptr;
    void runPageScript(int page);

    WebPageView *mView = nullptr;
    QProgressBar *mProgress;
    bool mLoaded = false;
    int mPendingPage = -1;
};
