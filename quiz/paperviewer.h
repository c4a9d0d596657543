#pragma once

#include <memory>

class PlatMgr;
class QObject;
class QString;

// One exam controller's way to show its exam paper (a presentation or a web page). With the
// paper's path (or address) the controller calls:
//   - `play(path, "play")` when the exam opens: the paper is opened and shown;
//   - `examination(path, questionId, questionType, time)` each time a question is selected: the
//     paper turns to that question (the presentation's slide of that number, the web page's
//     showQuestion(questionId)), opening it first if needed; questionType and time are passed
//     on as they are and change nothing;
//   - `close(path)` when the exam ends.
// Paths other than a presentation, an ".html"/".htm" file or an "http://"/"https://" address are
// ignored by `examination`. Every show starts with no file open and keeps its own. Everything
// runs in the GUI thread, and each call may run events while it waits for the paper's program.
class PaperShow
{
public:
    virtual ~PaperShow() = default;

    virtual void play(const QString &path, const QString &type) = 0;
    virtual void examination(const QString &path, int questionId, const QString &questionType, int time) = 0;
    virtual void close(const QString &path) = 0;
};

// Makes the shows without the exam controllers knowing the phone remote's executor behind them.
// Implemented by the remote folder and provided to the feature registry by its install function;
// while none is provided the controllers log and show nothing.
class PaperViewer
{
public:
    virtual ~PaperViewer() = default;

    // A show for `owner`: what runs it lives as a child of `owner`; the show itself is the
    // caller's and is deleted before `owner`. A paper on the school platform opens with the
    // teacher's session held by `platform`.
    virtual std::unique_ptr<PaperShow> create(QObject *owner, const PlatMgr &platform) = 0;
};
