#pragma once

#include <QByteArray>
#include <QString>
#include <QTime>
#include <QtGlobal>

// The installer's own log, "answer_upgrade_log.txt" in its per-user application data folder: one
// line per message, "HH:mm:ss", the level word ("Debug:", "Warning:", "Critical:", "Fatal:",
// none for information) and the text, ended by CR LF. Each line is appended and the file closed
// again at once, so a line written just before the installer dies is kept; the file is never
// truncated, so the runs before stay readable when an update went wrong.
class UpdaterLog
{
public:
    // The installer's per-user application data folder, and the log file in it.
    static QString folder();
    static QString filePath();

    // Writes every message of every thread of the process to the log file from now on.
    static void install();

    // The line for one message, line end included.
    static QByteArray formatLine(QtMsgType type, const QString &message, const QTime &time);

    // Where lines go when the log file cannot be written (its disk full, its folder not there):
    // "answer_upgrade_log.txt" in the installer's own folder of the installation.
    static QString fallbackPath();

    // Appends one line to the log file. When it cannot be written the line goes to standard error
    // and to the fallback file, so that why an update failed is never lost.
    static void write(QtMsgType type, const QString &message);

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
};
