#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWebEnginePage>

class LocalPageGuard;
class QMessageBox;

// A web page that refuses every certificate that does not verify: such a page does not load.
//
// A page loaded from a local file is confined to its folder (LocalPageGuard): requests outside
// it are blocked, navigation away from it is refused, local content may not reach remote
// addresses, and the script interfaces that open connections without a request the guard would
// see (web sockets, peer connections, workers) are taken away before the page's own scripts run.
// Its scripts otherwise run as usual. Pages from http(s) addresses are ordinary pages.
//
// No JavaScript dialog of any page runs a modal loop.
class SslPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit SslPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // Call before each load: confines the page to the URL's folder when it is a local file, and
    // lifts the confinement otherwise.
    void prepareFor(const QUrl &url);

protected:
    // Logs "[cert error]" with the error's description and refuses the certificate.
    bool certificateError(const QWebEngineCertificateError &error) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    // A confined page opens no file chooser: it gets no file.
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    // Alerts show in one box owned by the view, left open while the page runs on; confirm is
    // answered no and prompt cancelled at once. None of them waits.
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;

private:
    LocalPageGuard *mGuard;
    // The program's own load is on its way: its first main-frame navigation is let through.
    bool mLoadAsked = false;
    QPointer<QMessageBox> mAlertBox;
    // When an alert was last logged, and how many came since without a line.
    QElapsedTimer mAlertLogged;
    int mAlertsUnlogged = 0;
};
