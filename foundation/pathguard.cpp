#include "foundation/pathguard.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString refuse(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return QString();
}

} // namespace

bool isInsideFolder(const QString &canonicalRoot, const QString &canonicalPath)
{
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/'));
}

QString pathInsideFolder(const QString &folder, const QString &name, QString *why)
{
    if (name.isEmpty())
        return refuse(why, QStringLiteral("empty name"));
    if (QDir::isAbsolutePath(name))
        return refuse(why, QStringLiteral("absolute name"));
    const QStringList parts = name.split(QLatin1Char('/'));
    if (parts.contains(QLatin1String("..")) || parts.contains(QLatin1String(".")))
        return refuse(why, QStringLiteral("\".\" or \"..\" in name"));

    const QString path = folder + QLatin1Char('/') + name;
    const QString root = QFileInfo(folder).canonicalFilePath();
    // A folder that does not exist yet holds no links; the name alone decides.
    if (root.isEmpty())
        return path;
    if (QFileInfo(path).isSymLink())
        return refuse(why, QStringLiteral("a link"));
    QString existing = path;
    while (!QFileInfo::exists(existing))
        existing = QFileInfo(existing).path();
    if (!isInsideFolder(root, QFileInfo(existing).canonicalFilePath()))
        return refuse(why, QStringLiteral("leads out of its folder"));
    return path;
}
