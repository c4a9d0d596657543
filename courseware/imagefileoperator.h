#pragma once

#include "courseware/fileoperator.h"

#include <QPointer>

class ImageViewer;

// Shows a picture in the program's own viewer window and pages through the other pictures of its
// folder for the phone. `path()` is the picture shown at present; the closing report names the
// picture the operator was opened with, the one the executor knows it by.
class ImageFileOperator : public FileOperator
{
    Q_OBJECT
public:
    explicit ImageFileOperator(const QString &path, QObject *parent = nullptr);
    ~ImageFileOperator() override;

    bool play() override;
    bool close() override;
    void page_down() override;
    void page_up() override;
    void zoom_in() override;
    void zoom_out() override;
    void resume() override;

    // The open viewer window; null before `play()` and after the window closed.
    ImageViewer *viewer() const;
    // The picture the operator was made for.
    QString openedPath() const { return mOpenedPath; }

public Q_SLOTS:
    void onBtnCloseClicked();

private:
    void show(const QString &picture);
    void bringToFront();

    // The window destroys itself when closed: a guarded pointer can never dangle.
    QPointer<ImageViewer> mViewer;
    const QString mOpenedPath;
};
