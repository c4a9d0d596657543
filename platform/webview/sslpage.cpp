#include "platform/webview/sslpage.h"

#include "platform/webview/localpageguard.h"

#include <QDebug>
#include <QWebEngineCertificateError>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

const char kConfinementScriptName[] = "answer-local-page-confinement";

// Run in every frame before the page's scripts: what is taken away here cannot be had back from
// the same frame, and a new frame runs this again.
const char kConfinementScript[] = R"((function () {
  var names = ['WebSocket', 'RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCDataChannel',
               'RTCSessionDescription', 'RTCIceCandidate', 'Worker', 'SharedWorker'];
  names.forEach(function (name) {
    try {
      Object.defineProperty(window, name, { value: undefined, writable: false, configurable: false });
    } catch (e) {}
  });
  try {
    Object.defineProperty(Navigator.prototype, 'serviceWorker',
                          { get: function () { return undefined; }, configurable: false });
  } catch (e) {}
  try {
    Object.defineProperty(Navigator.prototype, 'sendBeacon',
                          { value: function () { return false; }, writable: false, configurable: false });
  } catch (e) {}
})();)";

} // namespace

SslPage::SslPage(QObject *parent) : QWebEnginePage(parent), mGuard(new LocalPageGuard(this))
{
    setUrlRequestInterceptor(mGuard);
}

bool SslPage::certificateError(const QWebEngineCertificateError &error)
{
    qWarning().noquote() << "[cert error]" << error.errorDescription();
    return false;
}

bool SslPage::isConfined() const
{
    return mGuard->isConfining();
}

void SslPage::prepareFor(const QUrl &url)
{
    mLoadAsked = true;
    const QString folder = LocalPageGuard::folderOf(url);
    const bool confine = url.isLocalFile();
    // A local file whose folder cannot be resolved is confined to nothing at all.
    mGuard->setFolder(confine ? (folder.isEmpty() ? QStringLiteral("/nonexistent-folder") : folder) : QString());
    QWebEngineSettings *page = settings();
    page->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // Files of its own folder may be read by its scripts (an exam page may load its data so);
    // the guard blocks every other file.
    page->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    page->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, confine);
    page->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    page->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, !confine);

    QWebEngineScriptCollection &collection = scripts();
    const QList<QWebEngineScript> old = collection.findScripts(QString::fromLatin1(kConfinementScriptName));
    for (const QWebEngineScript &script : old)
        collection.remove(script);
    if (confine) {
        QWebEngineScript script;
        script.setName(QString::fromLatin1(kConfinementScriptName));
        script.setSourceCode(QString::fromLatin1(kConfinementScript));
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(true);
        collection.insert(script);
        qInfo().noquote() << QStringLiteral("local page confined to ") + mGuard->folder();
    }
}

bool SslPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (!mGuard->isConfining())
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    // A frame of the page may start empty.
    if (!isMainFrame && url.scheme() == QLatin1String("about"))
        return true;
    // The load asked for by the program itself, also of a missing file (the engine then shows its
    // error page under the file's address).
    if (isMainFrame && mLoadAsked) {
        mLoadAsked = false;
        return true;
    }
    if (mGuard->allows(url) && url.isLocalFile())
        return true;
    qWarning().noquote() << QStringLiteral("local page: navigation refused (outside %1): %2")
                                .arg(mGuard->folder(), url.toDisplayString().left(200));
    return false;
}
