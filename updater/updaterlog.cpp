#include "updater/updaterlog.h"

#include "common/logline.h"

#include <QCoreApplication>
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
    return LogLine::format(type, message, time).toUtf8() + "\r\n";
}

void UpdaterLog::write(QtMsgType type, const QString &message)
{
    const QByteArray line = formatLine(type, message, QTime::currentTime());
    // Found before the lock: nothing that may log itself runs while the lock is held.
    const QString path = filePath();
    const QString fallback = fallbackPath();
    QMutexLocker lock(&logMutex());
    if (LogLine::append(path, line))
        return;
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    if (!fallback.isEmpty() && fallback != path)
        LogLine::append(fallback, line);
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
