#pragma once

#include "platform/imainviewer.h"

#include <QMainWindow>

class ChildViewer;
class QLabel;
class QLineEdit;

// The window that shows a PDF pushed from the teacher's phone: a zoom tool bar, a page tool bar
// with the page number box and the page count, and the page view as its central widget. The
// page view is built from the renderer plugin when the first document is opened. The window
// destroys itself when closed and says so through `closed()`.
class PDFViewer : public QMainWindow, public IMainViewer
{
    Q_OBJECT
public:
    explicit PDFViewer(QWidget *parent = nullptr);
    ~PDFViewer() override;

    QString getFilePath() const override;
    // What the window shows instead of pages when the file cannot be opened.
    static QString cannotOpenText();
    // What the window says instead of a document that asks for a password.
    static QString passwordProtectedText();
    QLineEdit *getPageNumberBox() const override;
    // The page view has opened the document, or found it cannot: the page info, or why the window
    // stays empty.
    void documentOpened(bool ok) override;

    // Shows the document: a new page view over it becomes the central widget. The document is
    // opened away from the window: the page count follows a moment later (documentOpened).
    void openFile(const QString &path);
    // Redraws the view and puts its page number and page count into the tool bar.
    void refreshPageInfo();

    // The page view; null until a file is opened (or when the renderer cannot be loaded).
    ChildViewer *pageView() const { return mView; }

public Q_SLOTS:
    void ZoomIn();
    void ZoomOut();
    void PreviousPage();
    void NextPage();
    // Shows the page typed into the box (counted from 1).
    void GotoPage();

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ChildViewer *mView = nullptr;
    QString mPath;
    QLineEdit *mPageBox;
    QLabel *mPageCount;
};
