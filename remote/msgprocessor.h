#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>

class PlatMgr;
class FileOperator;

// Carries out the phone's file, wheel and volume commands in the GUI thread: opens a pushed file
// with the operator that fits its kind (FileOperatorFactory), keeps one operator per open path,
// forwards the paging, zoom and playback words to it, turns the mouse wheel, presses the system
// volume keys and reports the phone's activity as a connection state. The hub owns the instance
// that the command server reaches; each exam controller owns one of its own to show its paper.
//
// Paths are map keys exactly as received, compared case-sensitively. The executor owns the
// operators (made without a Qt parent). Operators wait in loops that run events, so any slot may
// be reached again while an operator is inside one of its calls: an operator is therefore only
// ever deleted once control has returned to the event loop and none of the executor's calls into
// it is still running, and a path never gets a second operator while its first one is opening.
// Destroying the executor deletes neither the operators nor their windows.
//
// The program's own viewers (pictures, audio and video, PDF) show one file of a kind at a time,
// as the teacher sees one: a new file of such a kind closes the one shown before, as a new page
// replaces a page, so that a phone pushing file after file never piles up viewers.
class MsgProcessor : public QObject
{
    Q_OBJECT
public:
    explicit MsgProcessor(QObject *parent = nullptr);
    // The school platform whose web pages open with the teacher's session; until it is set they
    // open without one.
    void setPlatform(const PlatMgr *platform) { mPlatform = platform; }
    ~MsgProcessor() override;

    // The operator that has an entry for the path; null when none has (an operator still inside
    // its first play() has no entry yet).
    FileOperator *operatorFor(const QString &path) const;
    // The paths with an entry, in the map's order.
    QStringList openPaths() const;

Q_SIGNALS:
    // 1 when the phone showed activity (a play or an "active" heartbeat), 0 when it said it went
    // inactive.
    void connect_state(int state);

public Q_SLOTS:
    // "play" opens the file or resumes its operator; "VolumeUp", "VolumeDown", "pause", "ff" and
    // "fb" go to the open file's operator.
    void play(QString filename, QString type);
    // Asks the path's operator to close its file; the entry goes when the operator reports.
    void close(QString filename);
    // Closes every open file, in the order of the paths, and disposes of the operators.
    void close_all();
    // "pagedown", "pageup".
    void scroll(QString filename, QString type);
    // "in", "out".
    void zoom(QString filename, QString type);
    // Turns an exam paper (a presentation or a web page) to a question, opening it first when
    // needed; question_type and time mean nothing here.
    void examination(QString filename, int question_id, QString question_type, int time);
    // "up", "down", "mute": one press of the system's volume key.
    void change_volume(QString type);
    // "active" emits connect_state(1), "deactive" connect_state(0).
    void heartbeat(QString type);
    // One wheel notch: towards the user (the page scrolls down) when y is above 0, else away; x
    // is not used.
    void mouse_scroll(int x, int y);
    // The hub handles the end of an exam question.
    void examniation_end(QString type);
    // An operator says its file was closed: its entry goes at once, the operator itself once
    // control is back in the event loop.
    void onClosedByUser(QString path);

private:
    const PlatMgr *mPlatform = nullptr;
    class Call;

    // An operator between its creation and the return of its first play().
    struct Opening
    {
        FileOperator *op = nullptr;
        // It reported its file closed while opening: it gets no entry.
        bool closed = false;
        // A newer file of its viewer's kind came while it was opening: it is closed once open.
        bool replaced = false;
        // examination() asked for a question while the paper was opening: the last one asked.
        bool turn = false;
        int page = 0;
    };

    // Makes the kind's operator for the path, plays it and gives it its entry; null when it
    // reported its file closed while opening. `turn` and `page` come in as the question to show
    // and go out as the last one asked for meanwhile.
    FileOperator *open(const QString &path, int kind, bool reportsClose, bool &turn, int &page);
    void operatorClosed(FileOperator *op, const QString &path);
    void dispose(FileOperator *op);
    // Closes the operator and disposes of it; false when this processor went during the close.
    bool closeAndDispose(FileOperator *op);
    void callEnded(FileOperator *op);
    // Closes and disposes of the open operators of the kind (one of the own viewers' kinds).
    void closeKind(int kind);

    QMap<QString, FileOperator *> mFiles;
    QHash<QString, Opening> mOpening;
    // How many of the executor's calls into each operator are running (nested waits).
    QHash<FileOperator *, int> mBusy;
    // Operators to delete as soon as no call into them is running.
    QHash<FileOperator *, bool> mDisposing;
    // The kind of each operator of the program's own viewers.
    QHash<FileOperator *, int> mViewerKinds;
};
