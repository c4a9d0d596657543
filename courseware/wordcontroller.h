#pragma once

#include <QObject>
#include <QString>

#include <memory>

class AutomationObject;
class QWidget;

// Drives one document through Word's automation model: opens it fitted to the window, scrolls a
// page at a time, zooms in steps of 20 percentage points between 50 and 400, brings it to the
// front and closes it, quitting Word when no document is left. Each controller makes its own
// application object; one whose start failed stays null, so this controller does not try again.
//
// Failures are only logged. No Word event is subscribed: a document the teacher closed inside
// Word is noticed by Activate and opened again.
class WordController : public QObject
{
    Q_OBJECT
public:
    explicit WordController(QObject *parent = nullptr);
    ~WordController() override;

    // This controller's application object exists and stands for a running Word.
    bool isValid() const;
    // The opened path, "/" written as "\".
    QString path() const { return mPath; }

    static constexpr int kZoomStep = 20;
    static constexpr int kZoomMax = 400;
    static constexpr int kZoomMin = 50;

public Q_SLOTS:
    // Starts Word once. The automation object is not a window of ours here, so nothing is
    // parented to `parent`.
    void Create(QWidget *parent);
    void Open(const QString &file);
    void Close();
    void Activate();
    void PageDown();
    void PageUp();
    void ZoomIn();
    void ZoomOut();

private:
    void scrollPage(bool down);
    void zoomBy(int step);

    std::unique_ptr<AutomationObject> mApplication;
    std::unique_ptr<AutomationObject> mDocument;
    QString mPath;
};
