#pragma once

class QObject;
class QString;

// How the exam controllers show their exam paper (a presentation or a web page) without knowing
// the phone remote's executor that does it. Each controller makes one viewer for itself with
// `create(this)`; the viewer is a child of the controller and goes with it. With the paper's path
// (or address) the controller then calls:
//   - `play(viewer, path, "play")` when the exam opens: the paper is opened and shown;
//   - `examination(viewer, path, questionId, questionType, time)` each time a question is
//     selected: the paper turns to that question (the presentation's slide of that number, the
//     web page's showQuestion(questionId)), opening it first if needed; questionType and time
//     are passed on as they are and change nothing;
//   - `close(viewer, path)` when the exam ends.
// Paths other than a presentation, an ".html"/".htm" file or an "http://"/"https://" address are
// ignored by `examination`. Every viewer starts with no file open and keeps its own.
//
// Implemented by the remote folder and provided to the feature registry by its install function;
// while none is provided the controllers log and show nothing. Everything runs in the GUI thread,
// and each call may run events while it waits for the paper's program.
class PaperViewer
{
public:
    virtual ~PaperViewer() = default;

    virtual QObject *create(QObject *owner) = 0;
    virtual void play(QObject *viewer, const QString &path, const QString &type) = 0;
    virtual void examination(QObject *viewer, const QString &path, int questionId,
                             const QString &questionType, int time) = 0;
    virtual void close(QObject *viewer, const QString &path) = 0;
};
