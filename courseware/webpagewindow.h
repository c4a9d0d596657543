#pragma once

#include "courseware/htmlviewer.h"

class QProgressBar;

// A page of an http(s) address, in the program's web engine under a thin load progress bar. The
// engine is loaded with the first such page; without it the window says so and the page counts as
// loaded (and shows nothing). A local file is refused: it shows only in the page viewer program.
class WebPageWindow : public HtmlViewer
{
    Q_OBJECT
public:
    explicit WebPageWindow(const PlatMgr *platform, QWidget *parent = nullptr);
    ~WebPageWindow() override;

    void loadUrl(const QString &path) override;
    void runJavaScript(const QString &script, std::function<void(const QVariant &)> callback) override;
    void raiseWindow() override;
    QUrl pageUrl() const override;
    bool isPageShown() const override { return isVisible(); }
    WebPageView *view() const override { return mView; }

private:
    void makeView();

    const PlatMgr *mPlatform = nullptr;
    QWidget *mCentral;
    WebPageView *mView = nullptr;
    QProgressBar *mProgress;
    bool mEngineMissing = false;
};
