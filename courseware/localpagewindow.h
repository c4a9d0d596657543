#pragma once

#include "courseware/htmlviewer.h"
#include "courseware/localpageprocess.h"

// A local page, shown in the page viewer program (LocalPageProcess), which has no network. This
// window stays hidden and hands its title, place, showing and closing to the viewer's window,
// whose closing closes it. A viewer that cannot show the page safely, runs out of memory or stops
// answering is ended and the teacher told. An address is refused: it shows only in the program's
// web engine.
class LocalPageWindow : public HtmlViewer
{
    Q_OBJECT
public:
    explicit LocalPageWindow(QWidget *parent = nullptr);
    ~LocalPageWindow() override;

    // What the teacher reads when a local page's viewer ended unasked.
    static QString endText(LocalPageProcess::End end);

    void loadUrl(const QString &path) override;
    void runJavaScript(const QString &script, std::function<void(const QVariant &)> callback) override;
    void raiseWindow() override;
    QUrl pageUrl() const override { return mLocalUrl; }
    bool isPageShown() const override { return mPage->isShown(); }
    LocalPageProcess *pageProcess() const override { return mPage; }

    void setVisible(bool visible) override;

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void onPageEnded(LocalPageProcess::End end);

    LocalPageProcess *mPage;
    QUrl mLocalUrl;
};
