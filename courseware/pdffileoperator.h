#pragma once

#include "courseware/fileoperator.h"

#include <QPointer>

class PDFViewer;

// Shows a PDF in the program's own viewer window and forwards the phone's page and zoom words
// to it. Closing the window, by the teacher or by `close()`, reports `closed_by_user`.
class PDFFileOperator : public FileOperator
{
    Q_OBJECT
public:
    explicit PDFFileOperator(const QString &path, QObject *parent = nullptr);
    ~PDFFileOperator() override;

    bool play() override;
    bool close() override;
    void page_down() override;
    void page_up() override;
    void zoom_in() override;
    void zoom_out() override;
    void resume() override;

    // The open viewer window; null before `play()` and after the window closed.
    PDFViewer *viewer() const { return mViewer; }

public Q_SLOTS:
    void onBtnClosed();

private:
    void bringToFront();

    // The window destroys itself when closed: a guarded pointer can never dangle.
    QPointer<PDFViewer> mViewer;
};
