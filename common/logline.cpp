#include "common/logline.h"

#include <QFile>

namespace LogLine {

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

QString format(QtMsgType type, const QString &message, const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss")) + QLatin1String(levelWord(type)) + message;
}

bool append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written;
}

} // namespace LogLine
