#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

// Keeps a page shown from a local file to what lies in its own folder and below it. Such a page
// may come from a phone, so its script must not read the teacher's other files or send anything
// out: every request of the page (pictures, scripts, style sheets, frames, XMLHttpRequest,
// fetch, beacons, workers) is let through only for a file inside the folder, compared as
// canonical paths so that a link cannot lead out. While no folder is set (an http(s) page), every
// request goes.
//
// Addresses of the local page scheme (LocalPageScheme) count as the files they stand for.
class LocalPageGuard : public QWebEngineUrlRequestInterceptor
{
public:
    explicit LocalPageGuard(QObject *parent = nullptr);

    // The page's folder; empty to let everything through.
    void setFolder(const QString &folder);
    QString folder() const { return mFolder; }
    bool isConfining() const { return !mFolder.isEmpty(); }

    // Whether the URL names a file inside the folder (always true while not confining).
    bool allows(const QUrl &url) const;

    // Whether the URL may be shown as a document (a page or a frame): inside the folder, under
    // the local page scheme (which gives it the folder's policy), and not of a type that runs
    // scripts without one.
    bool allowsFrame(const QUrl &url) const;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // The folder of a local page, canonical; empty for anything that is no local file.
    static QString folderOf(const QUrl &url);

private:
    QString mFolder;
};
