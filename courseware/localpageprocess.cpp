#include "courseware/localpageprocess.h"

#include "common/linereader.h"
#include "common/peertext.h"
#include "foundation/appdir.h"
#include "foundation/jsontext.h"
#include "platform/installationchange.h"
#include "platform/windowcontrol.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <sys/types.h>

namespace {

QString &programOverride()
{
    static QString path;
    return path;
}

qint64 gMemoryBound = qint64(1) << 30;
int gAnswerTimeoutMs = 15000;
constexpr int kMaxReportLine = 8 << 20;
constexpr int kWatchMs = 1000;
// The viewer's processes are looked for anew this often; their memory is read every
// kMemoryWatchMs.
constexpr int kTreeRefreshMs = 500;
constexpr int kMaxLogLine = 1024;
constexpr int kMaxLogLinesPerSecond = 100;
constexpr int kPingEveryTicks = 2;
// Starting the web engine takes a few seconds; a viewer gets this long more for its first answer.
constexpr int kStartGraceMs = 30000;

// The parent's id from /proc/<pid>/stat, -1 when unreadable. The name in parentheses may hold
// spaces and parentheses of its own: the fields follow the last ')'.
qint64 parentOf(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.read(4096);
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() : -1;
}

// The viewers running now: a new one ends the one before.
QList<LocalPageProcess *> &runningViewers()
{
    static QList<LocalPageProcess *> viewers;
    return viewers;
}

qint64 anonymousResident(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

} // namespace

LocalPageProcess::LocalPageProcess(QObject *parent, Kind kind) : QObject(parent), mKind(kind)
{
    // Queued and recorded as a value of its own.
    qRegisterMetaType<LocalPageProcess::End>();
}

const char LocalPageProcess::kPageLogPrefix[] = "[local page] ";
const char LocalPageProcess::kWebPageLogPrefix[] = "[web page] ";

QString LocalPageProcess::who() const
{
    return mKind == Kind::Address ? QStringLiteral("web page viewer") : QStringLiteral("local page viewer");
}

int LocalPageProcess::runningCount()
{
    return runningViewers().size();
}

LocalPageProcess::~LocalPageProcess()
{
    runningViewers().removeAll(this);
    if (!isRunning()) {
        removeScratch();
        return;
    }
    // The viewer is asked to end and left to do so without holding the screen; whatever of it is
    // still there after a moment is killed. It dies with the program in any case.
    disconnect(mProcess, nullptr, this, nullptr);
    if (!mCloseAsked)
        mProcess->write("close\n");
    mProcess->closeWriteChannel();
    QProcess *process = mProcess;
    process->setParent(nullptr);
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
            &QObject::deleteLater);
    // Its folder goes once it has ended.
    const QString scratch = std::exchange(mScratch, QString());
    if (!scratch.isEmpty()) {
        connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
                [scratch] { QDir(scratch).removeRecursively(); });
    }
    const qint64 pid = process->processId();
    QTimer::singleShot(3000, process, [pid] {
        if (pid <= 0)
            return;
        QList<qint64> pids;
        treeMemory(pid, &pids);
        for (qint64 id : pids)
            ::kill(pid_t(id), SIGKILL);
    });
}

QString LocalPageProcess::program()
{
    const QString &set = programOverride();
    return set.isEmpty() ? AppDir::path() + QStringLiteral("/LocalPageViewer") : set;
}

void LocalPageProcess::setProgram(const QString &path)
{
    programOverride() = path;
}

qint64 LocalPageProcess::memoryBound()
{
    return gMemoryBound;
}

void LocalPageProcess::setMemoryBound(qint64 bytes)
{
    gMemoryBound = bytes;
}

int LocalPageProcess::answerTimeoutMs()
{
    return gAnswerTimeoutMs;
}

void LocalPageProcess::setAnswerTimeoutMs(int ms)
{
    gAnswerTimeoutMs = ms;
}

qint64 LocalPageProcess::treeMemory(qint64 pid, QList<qint64> *pids)
{
    // Who is whose child, over every process there is.
    QMultiHash<qint64, qint64> children;
    const QStringList all = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : all) {
        bool number = false;
        const qint64 id = name.toLongLong(&number);
        if (number)
            children.insert(parentOf(name), id);
    }
    QList<qint64> tree{pid};
    for (int i = 0; i < tree.size(); ++i)
        tree += children.values(tree.at(i));
    qint64 total = 0;
    for (qint64 id : tree)
        total += anonymousResident(id);
    if (pids)
        *pids = tree;
    return total;
}

bool LocalPageProcess::isRunning() const
{
    return mProcess && mProcess->state() != QProcess::NotRunning;
}

qint64 LocalPageProcess::processId() const
{
    return mProcess ? mProcess->processId() : 0;
}

void LocalPageProcess::start()
{
    if (mProcess)
        return;
    // One local page at a time: the one shown before gives way at once (killed, not asked: a
    // page holding its viewer busy must not keep its memory while the new one starts).
    if (mKind == Kind::LocalFile) {
        const QList<LocalPageProcess *> before = runningViewers();
        for (LocalPageProcess *other : before) {
            qInfo().noquote() << QStringLiteral("local page viewer: the page shown before is replaced");
            other->killTree(End::Replaced);
        }
        // Killed: they are gone for the count, whenever their end is heard.
        runningViewers() = {this};
    }
    mProcess = new QProcess(this);
    // What the viewer logs (blocked requests, page alerts) goes into the program's log.
    mProcess->setProcessChannelMode(QProcess::SeparateChannels);
    // Words and what the viewer reports are short; a script's result may be a page's text.
    mReports = new LineReader(kMaxReportLine, mProcess);
    connect(mReports, &LineReader::lineReceived, this,
            [this](const QByteArray &line) { onLine(LineWords::split(line)); });
    connect(mProcess, &QProcess::readyReadStandardOutput, this, &LocalPageProcess::onReadable);
    mLog = new LineReader(kMaxLogLine, mProcess);
    mLog->setCutsLongLines(true);
    connect(mLog, &LineReader::lineReceived, this, &LocalPageProcess::logPageLine);
    connect(mProcess, &QProcess::readyReadStandardError, this, &LocalPageProcess::onLogOutput);
    connect(mProcess, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &LocalPageProcess::onFinished);
    connect(mProcess, &QProcess::errorOccurred, this, &LocalPageProcess::onError);
    mWatch = new QTimer(this);
    mWatch->setInterval(kWatchMs);
    connect(mWatch, &QTimer::timeout, this, &LocalPageProcess::watch);
    mMemoryWatch = new QTimer(this);
    mMemoryWatch->setInterval(kMemoryWatchMs);
    connect(mMemoryWatch, &QTimer::timeout, this, &LocalPageProcess::watchMemory);
    const QString viewer = program();
    qInfo().noquote() << QStringLiteral("%1: starting %2").arg(who(), viewer);
    // Its engine's folders lie in a private folder that goes with it, not under the home.
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/answer-page-XXXXXX"));
    if (scratch.isValid()) {
        scratch.setAutoRemove(false);
        mScratch = scratch.path();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), mScratch + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), mScratch + QStringLiteral("/cache"));
        mProcess->setProcessEnvironment(environment);
    }
    // It checks that its parent is the program that started it, and dies with it; each of its
    // processes is bound by the kernel a little past the bound measured here.
    QStringList arguments;
    if (mKind == Kind::Address)
        arguments << QStringLiteral("--address");
    if (mFramed)
        arguments << QStringLiteral("--framed");
    arguments << QString::number(QCoreApplication::applicationPid()) << QString::number(gMemoryBound);
    InstallationChange::start(mProcess,
                              mKind == Kind::Address ? "the web page viewer" : "the local page viewer",
                              viewer, arguments);
    mHeard.start();
    mWatch->start();
    mMemoryWatch->start();
}

void LocalPageProcess::send(const QByteArray &verb, const QList<QByteArray> &arguments)
{
    // Not started (the installation changed under the program): nothing to write to.
    if (!mProcess || mEnded || !mProcess->isOpen())
        return;
    mProcess->write(LineWords::line(verb, arguments));
}

void LocalPageProcess::open(const QString &path)
{
    start();
    send("open", {LineWords::encode(path)});
}

void LocalPageProcess::setCookies(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    if (mKind != Kind::Address || cookies.isEmpty())
        return;
    start();
    QList<QByteArray> arguments{LineWords::encode(url.toString())};
    for (const QNetworkCookie &cookie : cookies)
        arguments << LineWords::encode(QString::fromUtf8(cookie.toRawForm()));
    send("cookies", arguments);
}

void LocalPageProcess::publishBridge()
{
    if (mKind != Kind::Address)
        return;
    start();
    send("bridge");
}

void LocalPageProcess::setTitle(const QString &title)
{
    start();
    send("title", {LineWords::encode(title)});
}

void LocalPageProcess::place(const QRect &geometry, bool maximized)
{
    start();
    send("place", {QByteArray::number(geometry.x()), QByteArray::number(geometry.y()),
                   QByteArray::number(geometry.width()), QByteArray::number(geometry.height()),
                   maximized ? "1" : "0"});
}

void LocalPageProcess::show()
{
    start();
    mShown = true;
    send("show");
}

void LocalPageProcess::hide()
{
    mShown = false;
    send("hide");
}

void LocalPageProcess::raise()
{
    start();
    send("raise");
    // Brought to the front as the program's own windows are; once its window is known.
    if (mWindow)
        WindowControl::switchToWindow(mWindow);
    else
        mRaiseAsked = true;
}

void LocalPageProcess::run(const QString &script, std::function<void(const QVariant &)> callback)
{
    start();
    if (mEnded) {
        if (callback)
            callback(QVariant());
        return;
    }
    const quint64 id = mNextId++;
    if (callback)
        mCallbacks.insert(id, std::move(callback));
    send("run", {QByteArray::number(id), LineWords::encode(script)});
}

void LocalPageProcess::close()
{
    if (!isRunning() || mCloseAsked)
        return;
    mCloseAsked = true;
    send("close");
    QTimer::singleShot(3000, this, [this] {
        if (isRunning())
            killTree(End::Closed);
    });
}

void LocalPageProcess::onReadable()
{
    if (mReports)
        mReports->feed(mProcess->readAllStandardOutput());
}

void LocalPageProcess::onLogOutput()
{
    // A line's first KiB is all of it that is logged; the rest goes up to its end.
    mLog->feed(mProcess->readAllStandardError());
}

void LocalPageProcess::logPageLine(const QByteArray &line)
{
    // At most so many lines a second: a page cannot flood the program's log through it.
    if (!mLogWindow.isValid() || mLogWindow.elapsed() >= 1000) {
        if (mLogDropped > 0)
            qInfo().noquote() << QStringLiteral("%1: %2 lines not logged").arg(who()).arg(mLogDropped);
        mLogWindow.start();
        mLogLines = 0;
        mLogDropped = 0;
    }
    if (line.trimmed().isEmpty())
        return;
    if (++mLogLines > kMaxLogLinesPerSecond) {
        ++mLogDropped;
        return;
    }
    // Whatever the page (or a process of its viewer) writes is the page's, and reads as such:
    // marked, on one line, with its control characters escaped, so it never passes for a line
    // of the program.
    qInfo().noquote() << QLatin1String(mKind == Kind::Address ? kWebPageLogPrefix : kPageLogPrefix) +
                             peerText(line);
}

void LocalPageProcess::onLine(const QList<QByteArray> &words)
{
    mHeard.restart();
    const QByteArray &verb = words.first();
    const int count = words.size() - 1;
    if (verb == "pong") {
        return;
    } else if (verb == "window" && count == 1) {
        mWindow = quint32(words.at(1).toULongLong());
        if (mRaiseAsked) {
            mRaiseAsked = false;
            WindowControl::switchToWindow(mWindow);
        }
    } else if (verb == "loaded" && count == 2) {
        emit loaded(words.at(1) == "1", QUrl(LineWords::decode(words.at(2))));
    } else if (verb == "result" && count == 2) {
        const auto callback = mCallbacks.take(words.at(1).toULongLong());
        if (callback) {
            // What a page's script gave back: only well-formed text reaches the parser.
            const QJsonArray wrapped = JsonText::parse(LineWords::decode(words.at(2)).toUtf8()).array();
            callback(wrapped.isEmpty() ? QVariant() : wrapped.first().toVariant());
        }
    } else if (verb == "done" && mKind == Kind::Address) {
        emit doneAsked();
    } else if (verb == "closed") {
        mClosedByTeacher = true;
    } else if (verb == "gone") {
        mRendererGone = true;
        qWarning().noquote() << QStringLiteral("%1: the page's renderer %2")
                                    .arg(who(),
                                         peerText(count == 1 ? LineWords::decode(words.at(1)) : QString()));
    } else if (verb == "refused") {
        mRefused = true;
        qWarning().noquote() << QStringLiteral("local page viewer refused to show the page: %1")
                                    .arg(count == 1 ? LineWords::decode(words.at(1)) : QString());
    } else if (verb == "confined") {
        qInfo() << "local page viewer: without network";
    }
}

void LocalPageProcess::watchMemory()
{
    if (!isRunning())
        return;
    if (!mTreeFound.isValid() || mTreeFound.elapsed() >= kTreeRefreshMs) {
        treeMemory(mProcess->processId(), &mTree);
        mTreeFound.start();
    }
    qint64 used = 0;
    for (qint64 id : qAsConst(mTree))
        used += anonymousResident(id);
    if (used > gMemoryBound) {
        qWarning().noquote() << QStringLiteral("%1: %2 MiB in use, more than its %3 MiB: ended")
                                    .arg(who())
                                    .arg(used >> 20)
                                    .arg(gMemoryBound >> 20);
        killTree(End::OverMemory);
    }
}

void LocalPageProcess::watch()
{
    if (!isRunning())
        return;
    const int grace = mWindow ? 0 : kStartGraceMs;
    if (mHeard.elapsed() > gAnswerTimeoutMs + grace) {
        qWarning().noquote()
            << QStringLiteral("%1: no answer for %2 ms: ended").arg(who()).arg(mHeard.elapsed());
        killTree(End::Unresponsive);
        return;
    }
    if (++mSincePing >= kPingEveryTicks) {
        mSincePing = 0;
        send("ping");
    }
}

void LocalPageProcess::killTree(End reason)
{
    if (!isRunning())
        return;
    mKilled = true;
    mKilledFor = reason;
    const qint64 viewer = mProcess->processId();
    // Not started yet: there is no tree, and an id of 0 would name our own process group.
    if (viewer <= 0) {
        mProcess->kill();
        return;
    }
    QList<qint64> pids;
    treeMemory(viewer, &pids);
    for (qint64 pid : pids)
        ::kill(pid_t(pid), SIGKILL);
}

void LocalPageProcess::onFinished(int code, QProcess::ExitStatus status)
{
    qInfo().noquote() << QStringLiteral("%1 ended: %2%3")
                             .arg(who())
                             .arg(code)
                             .arg(status == QProcess::CrashExit ? QStringLiteral(" (crashed)") : QString());
    onReadable();
    onLogOutput();
    if (mKilled)
        finish(mKilledFor);
    else if (mRendererGone)
        finish(End::RendererGone);
    else if (mRefused)
        finish(End::Refused);
    else if (mClosedByTeacher)
        finish(End::ClosedByTeacher);
    else if (mCloseAsked && status == QProcess::NormalExit && code == 0)
        finish(End::Closed);
    else
        finish(End::Crashed);
}

void LocalPageProcess::onError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return;
    qWarning().noquote() << QStringLiteral("%1 could not start: %2").arg(who(), mProcess->errorString());
    finish(End::FailedToStart);
}

void LocalPageProcess::removeScratch()
{
    if (!mScratch.isEmpty())
        QDir(std::exchange(mScratch, QString())).removeRecursively();
}

void LocalPageProcess::finish(End end)
{
    if (mEnded)
        return;
    mEnded = true;
    // Ended (or never started): nothing of it writes there any more.
    if (!isRunning())
        removeScratch();
    mShown = false;
    runningViewers().removeAll(this);
    if (mWatch)
        mWatch->stop();
    if (mMemoryWatch)
        mMemoryWatch->stop();
    const auto callbacks = std::exchange(mCallbacks, {});
    for (const auto &callback : callbacks)
        callback(QVariant());
    emit ended(end);
}
