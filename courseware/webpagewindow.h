#pragma once

#include "courseware/pageprocesswindow.h"

// A page of an http(s) address, shown by the page viewer program with the network (see
// PageProcessWindow), so that the program never maps the web engine and the engine's processes end
// with the window. When the viewer cannot be started this window shows itself and says that the
// page cannot be shown, and the page counts as loaded. A local file is refused: it shows only in a
// viewer without network.
class WebPageWindow : public PageProcessWindow
{
    Q_OBJECT
public:
    explicit WebPageWindow(const PlatMgr *platform, QWidget *parent = nullptr);

    void loadUrl(const QString &path) override;
    void raiseWindow() override;
    bool isPageShown() const override;
    void setVisible(bool visible) override;

protected:
    bool keepsWindowAt(LocalPageProcess::End end) override;

private:
    const PlatMgr *mPlatform = nullptr;
    // Whether the page was asked to show (what this window shows once the viewer is missing).
    bool mShowAsked = false;
    bool mViewerMissing = false;
};
