#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QProcess>
#include <QRect>
#include <QUrl>
#include <QVariant>

#include <functional>

class QTimer;

// A local page (pushed by the phone, or courseware) is shown by the page viewer program beside
// the main program ("LocalPageViewer"), which takes itself off every network before anything
// else: the page has no network route by any path of the web engine. This drives one viewer
// through words on its standard input and reads what it reports (see pageviewer/viewerwords.h).
//
// The viewer dies with the program, is killed when it stops answering (`answerTimeoutMs`), and
// is killed when it and its processes hold more memory than `memoryBound` (their anonymous
// resident memory, measured every second). Every end is reported once through `ended`.
class LocalPageProcess : public QObject
{
    Q_OBJECT
public:
    enum class End {
        Closed,          // close() asked for it
        ClosedByTeacher, // its window was closed
        Refused,         // it could not take itself off the network: nothing was shown
        FailedToStart,
        Crashed, // it ended unasked
        OverMemory,
        Unresponsive,
    };
    Q_ENUM(End)

    explicit LocalPageProcess(QObject *parent = nullptr);
    ~LocalPageProcess() override;

    // <application directory>/LocalPageViewer unless set (tests).
    static QString program();
    static void setProgram(const QString &path);
    // 1 GiB unless set.
    static qint64 memoryBound();
    static void setMemoryBound(qint64 bytes);
    // 15 s unless set.
    static int answerTimeoutMs();
    static void setAnswerTimeoutMs(int ms);
    // The anonymous resident memory of a process and all its descendants, in bytes; their ids
    // into *pids (the process first) when given.
    static qint64 treeMemory(qint64 pid, QList<qint64> *pids = nullptr);

    // Starts the viewer on first use and shows the file in it.
    void open(const QString &path);
    void setTitle(const QString &title);
    void place(const QRect &geometry, bool maximized);
    void show();
    void hide();
    void raise();
    // Runs the script in the page; the callback gets its result (invalid when none came, the
    // viewer having ended).
    void run(const QString &script, std::function<void(const QVariant &)> callback);
    // Asks the viewer to close its window and end; it is killed if it has not ended in 3 s.
    void close();

    bool isRunning() const;
    bool isShown() const { return mShown; }
    qint64 processId() const;
    // The viewer's window (0 until it said which).
    quint32 windowId() const { return mWindow; }

Q_SIGNALS:
    void progress(int percent);
    void loaded(bool ok, const QUrl &url);
    void ended(LocalPageProcess::End end);

private:
    void start();
    void send(const QByteArray &verb, const QList<QByteArray> &arguments = {});
    void onReadable();
    void onLogOutput();
    void onLine(const QList<QByteArray> &words);
    void onFinished(int code, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    void watch();
    void killTree(End reason);
    void finish(End end);

    QProcess *mProcess = nullptr;
    QTimer *mWatch = nullptr;
    QElapsedTimer mHeard;
    int mSincePing = 0;
    QByteArray mPending;
    QByteArray mLogPending;
    QElapsedTimer mLogWindow;
    int mLogLines = 0;
    int mLogDropped = 0;
    QHash<quint64, std::function<void(const QVariant &)>> mCallbacks;
    quint64 mNextId = 1;
    quint32 mWindow = 0;
    bool mShown = false;
    bool mRaiseAsked = false;
    bool mCloseAsked = false;
    bool mRefused = false;
    bool mClosedByTeacher = false;
    bool mEnded = false;
    End mKilledFor = End::Crashed;
    bool mKilled = false;
};
