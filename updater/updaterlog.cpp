#include "updater/updaterlog.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cstdio>

namespace {

QMutex &logMutex()
{
    // Messages come from the window's thread and the worker's: one line is written whole before
    // the next begins.
    static QMutex mutex;
    return mutex;
}

const char *levelWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "Debug:";
    case QtWarningMsg:
        return "Warning:";
    case QtCriticalMsg:
        return "Critical:";
    case QtFatalMsg:
        return "Fatal:";
    case QtInfoMsg:
        break;
    }
    return "";
}

// Appends the line to the file at path; false when it did not reach the file whole.
bool appendLine(const QString &path, const QByteArray &line)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const bool written = file.write(line) == line.size();
    file.close();
    return written;
}

} // namespace

QString UpdaterLog::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString UpdaterLog::filePath()
{
    return folder() + QStringLiteral("/answer_upgrade_log.txt");
}

void UpdaterLog::install()
{
    qInstallMessageHandler(&UpdaterLog::handler);
}

QByteArray UpdaterLog::formatLine(QtMsgType type, const QString &message, const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss")).toLatin1() + levelWord(type) + message.toUtf8() + "\r\n";
}

void UpdaterLog::write(QtMsgType type, const QString &message)
{
    const QByteArray line = formatLine(type, message, QTime::currentTime());
    // Found before the lock: nothing that may log itself runs while the lock is held.
    const QString path = filePath();
    const QString fallback = fallbackPath();
    QMutexLocker lock(&logMutex());
    if (appendLine(path, line))
        return;
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    if (!fallback.isEmpty() && fallback != path)
        appendLine(fallback, line);
}

QString UpdaterLog::fallbackPath()
{
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/answer_upgrade_log.txt");
}

void UpdaterLog::handler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    write(type, message);
}
