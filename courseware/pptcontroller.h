#pragma once

#include <QObject>
#include <QString>

#include <memory>

class AutomationObject;
class QWidget;

// Drives one presentation through PowerPoint's automation model: opens it as a slide show,
// turns and jumps slides, ends the show and starts it again at the slide selected in the normal
// window, closes it. All controllers share one PowerPoint application object, made by the first
// Create; PowerPoint quits when its last presentation is closed. A start that failed leaves a
// null object in place for the rest of the run, so later presentations do not try again.
//
// Failures are only logged. No PowerPoint event is subscribed: a presentation the teacher closed
// inside PowerPoint is noticed when Play or goToPage finds no slide-show settings, and opened
// again. Destroying the controller leaves its presentation open.
class PPTController : public QObject
{
    Q_OBJECT
public:
    explicit PPTController(QObject *parent = nullptr);
    ~PPTController() override;

    // The shared application object exists and stands for a running PowerPoint.
    static bool isValid();
    // Back to the start of the run: no application object, not even a failed one (tests).
    static void resetApplication();

    // Jumps to a slide (from 1) of the running show.
    void goToPage(int slide);

    // The opened path, "/" written as "\".
    QString path() const { return mPath; }

public Q_SLOTS:
    // Starts PowerPoint, or reports on the one already made. The automation object is not a
    // window of ours here, so nothing is parented to `parent`.
    void Create(QWidget *parent);
    void Open(const QString &file);
    void Close();
    void Play();
    void Pause();
    void NextPage();
    void PrevPage();

private:
    // Closes and opens the file again after the teacher closed it in PowerPoint.
    void reopen();
    // The slide selected in the normal window; false when something on the way is missing.
    static bool selectedSlide(int *slide);
    void turnSlide(bool forward);
    // The running show's view; null, and logged, with no presentation or no show running.
    std::unique_ptr<AutomationObject> showView();

    std::unique_ptr<AutomationObject> mPresentation;
    QString mPath;
};
