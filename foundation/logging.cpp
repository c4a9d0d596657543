#include "foundation/logging.h"

#include "common/logline.h"
#include "foundation/appdir.h"
#include "foundation/datadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QTextCodec>

#include <cstdio>

int g_logLevel = 5;
bool g_logWire = false;

namespace {

QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

// Set while this thread is inside the handler: a message logged from there (the data directory
// logs its path on first use) must not take the mutex a second time.
thread_local bool t_inHandler = false;

// Whether lines go to the day's file; guarded by the log's mutex.
bool g_fileOpen = true;

// Lines that did not reach the file: all of them, and those since the last one that did (told in
// the file with the next line that gets there); guarded by the log's mutex.
int g_failedLines = 0;
int g_unreportedFailures = 0;

// The log file's code page is GBK, whatever the process locale is.
QTextCodec *fileCodec()
{
    static QTextCodec *codec = QTextCodec::codecForName("GBK");
    return codec ? codec : QTextCodec::codecForLocale();
}

} // namespace

int readLogLevel()
{
    QSettings ini(AppDir::filePath(QStringLiteral("log_setting.ini")), QSettings::IniFormat);
    return ini.value(QStringLiteral("log/level"), 5).toInt();
}

bool readLogWire()
{
    QSettings ini(AppDir::filePath(QStringLiteral("log_setting.ini")), QSettings::IniFormat);
    return ini.value(QStringLiteral("log/wire"), false).toBool();
}

namespace Logging {

QString formatLine(QtMsgType type, const QString &message, const QTime &time)
{
    return LogLine::format(type, message, time);
}

QString filePath(const QDate &date)
{
    return QStringLiteral("%1/log/log_%2.txt")
        .arg(DataDir::instance()->path, date.toString(QStringLiteral("yyyyMMdd")));
}

void setFileOpen(bool open)
{
    QMutexLocker lock(&logMutex());
    g_fileOpen = open;
}

void writeMessage(QtMsgType type, const QString &message, const QDateTime &now)
{
    if (t_inHandler) {
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
        return;
    }
    t_inHandler = true;
    {
        QMutexLocker lock(&logMutex());
        const QString line = formatLine(type, message, now.time());
        if (!g_fileOpen) {
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
            t_inHandler = false;
            return;
        }
        // Open, append, close for every line so that each one is on disk even if we die next.
        const QString path = filePath(now.date());
        if (LogLine::append(path, fileCodec()->fromUnicode(line) + QByteArrayLiteral("\r\n"))) {
            if (g_unreportedFailures > 0) {
                const QString note = formatLine(
                    QtWarningMsg,
                    QStringLiteral("%1 log lines could not be written to the file").arg(g_unreportedFailures),
                    now.time());
                if (LogLine::append(path, fileCodec()->fromUnicode(note) + QByteArrayLiteral("\r\n")))
                    g_unreportedFailures = 0;
            }
        } else {
            ++g_failedLines;
            ++g_unreportedFailures;
            std::fprintf(stderr, "log line not written to %s\n", path.toLocal8Bit().constData());
        }
        const QByteArray utf8 = line.toUtf8();
        std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    t_inHandler = false;
}

int failedLines()
{
    QMutexLocker lock(&logMutex());
    return g_failedLines;
}

void removeOldLogsIn(const QString &logDir, const QDateTime &now)
{
    // No log can have been written before this release existed: a clock that says so (a dead
    // battery) cannot judge any age.
    const QDateTime earliest(QDate(2024, 1, 1), QTime(0, 0));
    if (now < earliest)
        return;
    const QDate cutoff = now.date().addDays(-14);
    const QFileInfoList entries =
        QDir(logDir).entryInfoList({QStringLiteral("log_*")}, QDir::Files | QDir::Hidden, QDir::Time);
    for (const QFileInfo &info : entries) {
        const QString path = info.absoluteFilePath();
        const QDate named = QDate::fromString(info.baseName().mid(4), QStringLiteral("yyyyMMdd"));
        const QDateTime written = info.lastModified();
        if (named.isValid() && (written < earliest || written > now.addDays(1))) {
            // Written under a wrong clock (before NTP put it right): when is unknown, so it ages
            // from now, and is not lost at the next start.
            QFile file(path);
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(now, QFileDevice::FileModificationTime);
            continue;
        }
        if (!named.isValid() || written.date() < cutoff) {
            qInfo().noquote() << QStringLiteral("remove log: ") + path;
            QFile::remove(path);
        }
    }
}

} // namespace Logging

void logMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (!Logging::isOn(type))
        return;
    Logging::writeMessage(type, message, QDateTime::currentDateTime());
}

namespace {

struct EarlyLine
{
    QtMsgType type;
    QString message;
    QDateTime time;
};

QList<EarlyLine> &earlyLines()
{
    static QList<EarlyLine> lines;
    return lines;
}

} // namespace

void earlyMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&logMutex());
    earlyLines().append({type, message, QDateTime::currentDateTime()});
    if (type != QtFatalMsg)
        return;
    // A fatal message ends the process before the log exists (the display cannot be opened, say):
    // what waited and the reason go to standard error and to the day's file now, or the start
    // would die without a word.
    const QString logDir = DataDir::configuredPath(AppDir::path()) + QStringLiteral("/log");
    QDir().mkpath(logDir);
    for (const EarlyLine &line : qAsConst(earlyLines())) {
        const QString text = Logging::formatLine(line.type, line.message, line.time.time());
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        LogLine::append(QStringLiteral("%1/log_%2.txt")
                            .arg(logDir, line.time.date().toString(QStringLiteral("yyyyMMdd"))),
                        fileCodec()->fromUnicode(text) + QByteArrayLiteral("\r\n"));
    }
    std::fflush(stderr);
}

void installLogHandler()
{
    // The folder first: on a fresh data directory the waiting lines (paths, screen, limits) are
    // what support needs about the first day. Made while the early handler still catches lines.
    QDir().mkpath(DataDir::instance()->path + QStringLiteral("/log"));
    qInstallMessageHandler(logMessageHandler);
    QList<EarlyLine> lines;
    {
        QMutexLocker lock(&logMutex());
        lines.swap(earlyLines());
    }
    for (const EarlyLine &line : qAsConst(lines)) {
        if (Logging::isOn(line.type))
            Logging::writeMessage(line.type, line.message, line.time);
    }
}

void lateMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (!Logging::isOn(type))
        return;
    const QByteArray utf8 = Logging::formatLine(type, message, QTime::currentTime()).toUtf8();
    std::fprintf(stderr, "%s\n", utf8.constData());
}

void removeOldLogs()
{
    Logging::removeOldLogsIn(DataDir::instance()->path + QStringLiteral("/log"),
                             QDateTime::currentDateTime());
}
