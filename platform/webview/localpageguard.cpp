#include "platform/webview/localpageguard.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

LocalPageGuard::LocalPageGuard(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}

void LocalPageGuard::setFolder(const QString &folder)
{
    mFolder = folder;
}

QString LocalPageGuard::folderOf(const QUrl &url)
{
    if (!url.isLocalFile())
        return QString();
    return QFileInfo(QFileInfo(url.toLocalFile()).absolutePath()).canonicalFilePath();
}

bool LocalPageGuard::allows(const QUrl &url) const
{
    if (mFolder.isEmpty())
        return true;
    // What a page makes of its own memory reaches no file and no host.
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
        return true;
    if (!url.isLocalFile())
        return false;
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    return !path.isEmpty() && (path == mFolder || path.startsWith(mFolder + QLatin1Char('/')));
}

void LocalPageGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (allows(info.requestUrl()))
        return;
    qWarning().noquote() << QStringLiteral("local page: request blocked (outside %1): %2")
                                .arg(mFolder, info.requestUrl().toDisplayString().left(200));
    info.block(true);
}
