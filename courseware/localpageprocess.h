#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QNetworkCookie>
#include <QObject>
#include <QProcess>
#include <QRect>
#include <QUrl>
#include <QVariant>

#include <functional>

class LineReader;
class QTimer;

// A local page (pushed by the phone, or courseware) is shown by the page viewer program beside
// the main program ("LocalPageViewer"), which takes itself off every network before anything
// else: the page has no network route by any path of the web engine. This drives one viewer
// through words on its standard input and reads what it reports, one line each (LineWords):
// to the viewer "open <path>", "title <text>", "place <x> <y> <width> <height> <maximized 0|1>",
// "show", "hide", "raise", "run <id> <script>", "ping", "close"; from it "confined",
// "window <id>", "loaded <ok 0|1> <address>", "result <id> <JSON array of the value>", "pong",
// "closed" (the teacher closed the window), "refused <why>" (no network confinement: nothing is
// shown), "gone <how>" (the page's renderer ended: the viewer ends). The viewer's window shows its
// own load progress.
//
// One local page is shown at a time, as the teacher sees one page: a viewer that starts ends the
// one shown before (reported as `Replaced`), so viewers and their processes never pile up, and
// `memoryBound` bounds them as a whole.
//
// The same viewer shows a page of an http(s) address (`Kind::Address`, a page of the school
// platform): it keeps the network then, and the main program never maps the web engine, whose
// processes go with the viewer when the page's window closes. Such a viewer replaces no other. It
// takes the session's cookies over its input, before the page ("cookies <address> <cookie>...",
// never on its command line, never logged), and on "bridge" publishes "bridge" to the page, whose
// Done() it reports ("done", `doneAsked`); its log lines are marked `kWebPageLogPrefix`.
//
// The viewer dies with the program, is killed when it stops answering (`answerTimeoutMs`), and
// is killed when it and its processes hold more memory than `memoryBound` (their anonymous
// resident memory, measured every `kMemoryWatchMs`, so that a page allocating as fast as it can
// passes the bound by little). It ends by itself when the page's renderer is gone
// (`RendererGone`): its window would stay blank. Every end is reported once through `ended`.
//
// The viewer's data and cache folders (XDG_DATA_HOME, XDG_CACHE_HOME) are a private folder of the
// temporary folder, removed when the viewer has ended: whatever the engine lays out there (its
// page storage is off the record, in memory) never stays, and nothing is written under the home.
//
// What the viewer writes to its error output (the page's console messages and errors among it)
// reaches the program's log marked as the page's, one line each, cut at 1 KiB, with control
// characters escaped, and at most 100 lines a second.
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
        RendererGone, // the page's renderer ended (killed, crashed): the viewer ended with it
        Replaced,     // another local page was shown in its place
    };
    Q_ENUM(End)

    enum class Kind {
        LocalFile, // without network
        Address,   // an http(s) address, with the network
    };

    explicit LocalPageProcess(QObject *parent = nullptr, Kind kind = Kind::LocalFile);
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
    // How often the viewer's memory is measured.
    static constexpr int kMemoryWatchMs = 100;
    // The log lines of a page begin so.
    static const char kPageLogPrefix[];
    static const char kWebPageLogPrefix[];
    // Viewers of local pages running now (at most one, and for a moment the one it replaces).
    static int runningCount();

    // Before the viewer starts: its window gets a frame (a plain window of the program's).
    void setFramed(bool framed) { mFramed = framed; }
    // Starts the viewer on first use and shows the file (an address page's viewer: the address)
    // in it.
    void open(const QString &path);
    // An address page's viewer: the cookies for the address, before open().
    void setCookies(const QList<QNetworkCookie> &cookies, const QUrl &url);
    // An address page's viewer: publishes "bridge" to the page, before open().
    void publishBridge();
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
    // The viewer's private data and cache folder while it runs; empty before.
    QString scratchFolder() const { return mScratch; }
    // The viewer's window (0 until it said which).
    quint32 windowId() const { return mWindow; }

Q_SIGNALS:
    void loaded(bool ok, const QUrl &url);
    // The page called Done() on its "bridge".
    void doneAsked();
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
    void watchMemory();
    void killTree(End reason);
    void logPageLine(const QByteArray &line);
    void finish(End end);

    void removeScratch();
    // "local page viewer" or "web page viewer", for the log.
    QString who() const;

    const Kind mKind;
    bool mFramed = false;
    QProcess *mProcess = nullptr;
    QString mScratch;
    QTimer *mWatch = nullptr;
    QTimer *mMemoryWatch = nullptr;
    // The viewer's processes as last found (the viewer first), and when they were looked for.
    QList<qint64> mTree;
    QElapsedTimer mTreeFound;
    QElapsedTimer mHeard;
    int mSincePing = 0;
    LineReader *mReports = nullptr;
    // What the viewer logs, a line at a time; a long line is cut at the bound.
    LineReader *mLog = nullptr;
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
    bool mRendererGone = false;
    bool mClosedByTeacher = false;
    bool mEnded = false;
    End mKilledFor = End::Crashed;
    bool mKilled = false;
};
