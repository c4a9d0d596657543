#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

// Serves pages shown from local files under a scheme of our own, "localpage://<folder id>/<path
// inside the folder>", one host for each folder, so that a page's origin is its folder and
// nothing else. Only files inside the folder (compared as canonical paths, so that a link cannot
// lead out) are served; every HTML document carries a Content-Security-Policy in its first
// bytes, before anything of its own, which allows connections, frames and sub-resources of the page's own
// folder (plus data: and blob:) only, and workers made from the page's memory (blob:) only. Frames a page
// makes for itself (about:blank, srcdoc, javascript:) and the workers it starts inherit the policy, which a
// script-removal list alone cannot give.
class LocalPageScheme : public QWebEngineUrlSchemeHandler
{
public:
    explicit LocalPageScheme(QObject *parent = nullptr);

    static const char kScheme[];

    // Makes the scheme known to the engine; before the engine is started, once.
    static void registerScheme();

    // The address a local file is shown under (its folder is remembered for the process's
    // life); empty when the file's folder cannot be resolved.
    static QUrl urlFor(const QString &filePath);
    // The local file an address of the scheme stands for, empty when it stands for none of the
    // known folders. The path is not checked to lie inside the folder: see fileInside().
    static QString filePathFor(const QUrl &url);
    // The folder (canonical) an address of the scheme lies in, empty when unknown.
    static QString folderFor(const QUrl &url);
    // The file:// address an address of the scheme stands for (the URL itself otherwise).
    static QUrl fileUrlFor(const QUrl &url);

    // The policy of every served HTML document.
    static QByteArray policy();
    // The HTML document as served: UTF-8 text (read from the document's own charset) whose
    // first bytes are the policy's meta element and a meta element naming UTF-8, preceded only
    // by the page's doctype when it opens the document, so that no prefix, comment form or
    // charset declaration of the page can move the policy out of the head or decode it away.
    static QByteArray withPolicy(const QByteArray &html);
    // The charset a document is read in: its byte order mark, else the first meta element that
    // names one, else UTF-8 when it reads as such, else GB18030.
    static QByteArray charsetOf(const QByteArray &html);
    // The type a file is served as (by its name).
    static QByteArray contentTypeOf(const QString &path);
    // Whether a document of that type runs scripts while no policy can be put into it (SVG, XML,
    // XHTML): such files may be pictures and data of a page, never its frames.
    static bool isScriptableWithoutPolicy(const QString &path);

    void requestStarted(QWebEngineUrlRequestJob *job) override;
};
