#include "platform/webview/localpageguard.h"

#include "platform/webview/localpagescheme.h"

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
    if (url.scheme() == QLatin1String(LocalPageScheme::kScheme))
        return LocalPageScheme::folderFor(url);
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
    QString file;
    if (url.scheme() == QLatin1String(LocalPageScheme::kScheme))
        file = LocalPageScheme::filePathFor(url);
    else if (url.isLocalFile())
        file = url.toLocalFile();
    if (file.isEmpty())
        return false;
    const QString path = QFileInfo(file).canonicalFilePath();
    return !path.isEmpty() && (path == mFolder || path.startsWith(mFolder + QLatin1Char('/')));
}

bool LocalPageGuard::allowsFrame(const QUrl &url) const
{
    if (!allows(url))
        return false;
    if (mFolder.isEmpty())
        return true;
    // Only documents that carry the folder's policy become frames.
    return url.scheme() == QLatin1String(LocalPageScheme::kScheme) &&
           !LocalPageScheme::isScriptableWithoutPolicy(LocalPageScheme::filePathFor(url));
}

void LocalPageGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QWebEngineUrlRequestInfo::ResourceType type = info.resourceType();
    const bool frame = type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
                       type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame ||
                       type == QWebEngineUrlRequestInfo::ResourceTypeObject;
    // A worker's script from the folder would run without the page's policy (a worker loaded
    // from an address takes only what its own response carries); workers made from the page's
    // own memory (blob:) inherit it and are not requests.
    const bool worker = type == QWebEngineUrlRequestInfo::ResourceTypeWorker ||
                        type == QWebEngineUrlRequestInfo::ResourceTypeSharedWorker ||
                        type == QWebEngineUrlRequestInfo::ResourceTypeServiceWorker;
    if (worker && isConfining()) {
        qWarning().noquote() << QStringLiteral("local page: worker script refused: %1")
                                    .arg(info.requestUrl().toDisplayString().left(200));
        info.block(true);
        return;
    }
    if (frame ? allowsFrame(info.requestUrl()) : allows(info.requestUrl()))
        return;
    qWarning().noquote() << QStringLiteral("local page: request blocked (outside %1): %2")
                                .arg(mFolder, info.requestUrl().toDisplayString().left(200));
    info.block(true);
}
