#pragma once

#include <QString>
#include <QtGlobal>

class QLineEdit;

// The host side of the PDF page view: the window that shows a `ChildViewer` implements it. The
// view reads the document to load from it and keeps the host's page number box in step when it
// turns pages by itself, so the host need not refresh the box after every page command.
class IMainViewer
{
public:
    virtual ~IMainViewer() = default;

    // A copy of the path of the document to show.
    virtual QString getFilePath() const = 0;
    // The host's page number box, which shows the current page counted from 1; may be null.
    virtual QLineEdit *getPageNumberBox() const = 0;
    // The view has opened the document (ok: it has pages to show), or found it cannot. Told
    // once, a moment after the view is made: the document is opened away from the window.
    virtual void documentOpened(bool ok) { Q_UNUSED(ok) }
};
