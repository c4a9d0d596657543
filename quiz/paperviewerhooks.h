#pragma once

#include <QString>

#include <functional>

class QObject;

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
// Set once at start-up by the remote folder's install function; empty until then (tests set them
// directly). Everything runs in the GUI thread, and each call may run events while it waits for
// the paper's program.
struct PaperViewerHooks
{
    inline static std::function<QObject *(QObject *owner)> create;
    inline static std::function<void(QObject *viewer, const QString &path, const QString &type)> play;
    inline static std::function<void(QObject *viewer, const QString &path, int questionId,
                                     const QString &questionType, int time)>
        examination;
    inline static std::function<void(QObject *viewer, const QString &path)> close;
};
