#pragma once

#include "courseware/htmlviewer.h"
#include "courseware/localpageprocess.h"

// A page shown by the page viewer program (LocalPageProcess): this window stays hidden and hands
// its title, place, showing and closing to the viewer's window, whose closing closes it. A viewer
// that cannot show the page, runs out of memory or stops answering is ended and the teacher told;
// the viewer and its web engine end with the window.
class PageProcessWindow : public HtmlViewer
{
    Q_OBJECT
public:
    ~PageProcessWindow() override;

    // What the teacher reads when a page's viewer ended unasked.
    static QString endText(LocalPageProcess::End end);

    void runJavaScript(const QString &script, std::function<void(const QVariant &)> callback) override;
    void raiseWindow() override;
    QUrl pageUrl() const override { return mPageUrl; }
    bool isPageShown() const override { return mPage->isShown(); }
    LocalPageProcess *pageProcess() const override { return mPage; }

    void setVisible(bool visible) override;

protected:
    PageProcessWindow(LocalPageProcess::Kind kind, QWidget *parent);

    // Shows what was asked for so far in the viewer's window, which takes this one's place when
    // this one was shown before it knew what it shows.
    void showInViewer();
    // An end the kind of window shows itself rather than closing; false for the rest.
    virtual bool keepsWindowAt(LocalPageProcess::End end)
    {
        Q_UNUSED(end)
        return false;
    }

    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void onPageEnded(LocalPageProcess::End end);

    LocalPageProcess *mPage;
    QUrl mPageUrl;
};
