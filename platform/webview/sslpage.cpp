#include "platform/webview/sslpage.h"

#include "platform/webview/localpageguard.h"
#include "platform/webview/localpagescheme.h"

#include <QDebug>
#include <QMessageBox>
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

SslPage::SslPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent), mGuard(new LocalPageGuard(this))
{
    setUrlRequestInterceptor(mGuard);
}

bool SslPage::certificateError(const QWebEngineCertificateError &error)
{
    qWarning().noquote() << "[cert error]" << error.errorDescription();
    return false;
}

void SslPage::prepareFor(const QUrl &url)
{
    mLoadAsked = true;
    const QString folder = LocalPageGuard::folderOf(url);
    const bool confine = url.isLocalFile() || url.scheme() == QLatin1String(LocalPageScheme::kScheme);
    // A local file whose folder cannot be resolved is confined to nothing at all.
    mGuard->setFolder(confine ? (folder.isEmpty() ? QStringLiteral("/nonexistent-folder") : folder)
                              : QString());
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
    // Only under the local page scheme does a document carry the folder's policy; a file:// page
    // would run without it.
    if (mGuard->allowsFrame(url))
        return true;
    qWarning().noquote() << QStringLiteral("local page: navigation refused (outside %1): %2")
                                .arg(mGuard->folder(), url.toDisplayString().left(200));
    return false;
}

QStringList SslPage::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                                 const QStringList &acceptedMimeTypes)
{
    if (!mGuard->isConfining())
        return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
    // A page from a phone would otherwise have the teacher's files chosen for it, one click
    // through a remote mouse away.
    qWarning().noquote() << QStringLiteral("local page: file chooser refused (%1)").arg(mGuard->folder());
    return QStringList();
}

// JavaScript dialogs never run a loop of their own: the view may be closed (by a phone, a timer)
// while one is open, and a box on the stack of its own loop would then be freed twice.
void SslPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    Q_UNUSED(securityOrigin)
    // A page may alert in a loop: one line a second at most, with the count of those between.
    if (!mAlertLogged.isValid() || mAlertLogged.elapsed() >= 1000) {
        qInfo().noquote()
            << QStringLiteral("page alert: ") + msg.left(1024) +
                   (mAlertsUnlogged > 0
                        ? QStringLiteral(" (%1 more alerts not logged before it)").arg(mAlertsUnlogged)
                        : QString());
        mAlertLogged.start();
        mAlertsUnlogged = 0;
    } else {
        ++mAlertsUnlogged;
    }
    QWidget *owner = view();
    if (!owner)
        return;
    if (!mAlertBox) {
        mAlertBox = new QMessageBox(QMessageBox::Information, owner->window()->windowTitle(), QString(),
                                    QMessageBox::Ok, owner);
        mAlertBox->setObjectName(QStringLiteral("pageAlert"));
        mAlertBox->setWindowModality(Qt::NonModal);
        mAlertBox->setAttribute(Qt::WA_DeleteOnClose);
    }
    mAlertBox->setText(msg.left(4096));
    mAlertBox->show();
    mAlertBox->raise();
}

bool SslPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    Q_UNUSED(securityOrigin)
    qInfo().noquote() << QStringLiteral("page confirm (answered no): ") + msg.left(1024);
    return false;
}

bool SslPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                               QString *result)
{
    Q_UNUSED(securityOrigin)
    Q_UNUSED(defaultValue)
    Q_UNUSED(result)
    qInfo().noquote() << QStringLiteral("page prompt (cancelled): ") + msg.left(1024);
    return false;
}
