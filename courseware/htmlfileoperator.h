#pragma once

#include "courseware/fileoperator.h"

#include <QPointer>

class HtmlViewer;
class PlatMgr;

// Shows a web page (a local .html/.htm file or an http(s) address) in the program's own web
// viewer, and turns exam pages to a question for the phone or the class test. Closing the
// window reports `closed_by_user`. A second play of the same page changes nothing.
class HtmlFileOperator : public FileOperator
{
    Q_OBJECT
public:
    // `platform` (may be null) hands the viewer the teacher's session for the platform's pages.
    HtmlFileOperator(const QString &path, const PlatMgr *platform, QObject *parent = nullptr);
    ~HtmlFileOperator() override;

    bool play() override;
    bool close() override;
    void goto_page(int page) override;

    // The open viewer window; null before `play()` and after the window closed.
    HtmlViewer *viewer() const;

public Q_SLOTS:
    void onBtnCloseClicked();

private:
    const PlatMgr *mPlatform = nullptr;
    QPointer<HtmlViewer> mViewer;
};
