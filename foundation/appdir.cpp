#include "foundation/appdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace AppDir {

QString path()
{
    const QString overridden = qEnvironmentVariable("ANSWER_APP_DIR");
    if (!overridden.isEmpty())
        return QDir::fromNativeSeparators(overridden);
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application exists (a start that cannot make it says why in the log): the
    // folder of the running program, as Qt finds it.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString filePath(const QString &name)
{
    return path() + QLatin1Char('/') + name;
}

} // namespace AppDir
