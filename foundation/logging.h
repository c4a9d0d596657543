#pragma once

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QString>
#include <QtGlobal>

// Messages whose type value (debug 0, warning 1, critical 2, fatal 3, info 4) is below this
// level are dropped; 5, the default, keeps nothing but a fatal message (why the program ends).
extern int g_logLevel;

// Reads "log/level" from log_setting.ini in the application directory (default 5).
int readLogLevel();

// Whether the traffic is logged too: a line for every frame of the station, every record of a
// list the platform sends and every request body. "log/wire" in log_setting.ini (default false);
// without it the log at level 0 holds what support reads (states, requests, results, failures)
// and not a lesson's thousands of reports.
extern bool g_logWire;
bool readLogWire();

// The process-wide Qt message handler: one line per message, appended to the day's file in the
// data directory's "log" folder (GBK, CRLF) and echoed to standard output (UTF-8).
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Until the log can be written (the application and data directories log their paths as they are
// found): lines wait in memory. installLogHandler then makes the "log" folder, installs
// logMessageHandler and writes the waiting lines that pass the threshold.
void earlyMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
void installLogHandler();

// The handler once the data directory has gone (while the program ends): the same threshold, the
// line on standard error only.
void lateMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// Deletes log files last written more than 14 days ago, judged by the file's time, not its name (a
// morning logged under a dead battery's date is not yesterday's to lose), and any "log_*" file whose
// name carries no valid date. A file whose time no working clock gave (before this release, or in the
// future) is stamped now and ages from then. At start and every hour while the program runs.
void removeOldLogs();

namespace Logging {
// Whether a message of this type passes the threshold. Code on a hot path (every report the
// station sends) asks before it formats a line, so that a line nobody keeps costs nothing:
//     if (Logging::isOn(QtDebugMsg))
//         qDebug() << ...;
// A fatal message is why the process ends: kept whatever the threshold.
inline bool isOn(QtMsgType type)
{
    return int(type) >= g_logLevel || type == QtFatalMsg;
}
// Whether a line of the traffic (see g_logWire) is kept; asked before the line is formatted:
//     if (Logging::wireOn())
//         qDebug() << ...;
inline bool wireOn()
{
    return g_logWire && isOn(QtDebugMsg);
}
// The line without its line end: "HH:mm:ss", the level label, the message.
QString formatLine(QtMsgType type, const QString &message, const QTime &time);
// "<dataDir>/log/log_yyyyMMdd.txt"
QString filePath(const QDate &date);
// Whether lines go to the day's file (from the start). Closed when the program ends, before the data
// directory goes: a line a worker thread is writing then ends first, and later ones reach standard
// error only, as lateMessageHandler writes them.
void setFileOpen(bool open);
// The handler's body at a given moment, so a test can pick the clock.
void writeMessage(QtMsgType type, const QString &message, const QDateTime &now);
// Lines that did not reach the file since the program started; each is also on standard error,
// and the next line that reaches the file is preceded by a note of how many were lost.
int failedLines();
// removeOldLogs over any folder at any moment.
void removeOldLogsIn(const QString &logDir, const QDateTime &now);
} // namespace Logging
