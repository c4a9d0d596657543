#pragma once

#include <QString>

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
};
