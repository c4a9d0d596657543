#include "platform/webview/localpagescheme.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QRegularExpression>
#include <QTextCodec>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace {

// HTML documents larger than this are refused (they are read whole to carry the policy).
constexpr qint64 kMaxHtmlBytes = 64 * 1024 * 1024;
// How far into a document its charset declaration and its doctype are looked for.
constexpr int kHeadBytes = 64 * 1024;

struct FolderTable
{
    QMutex mutex;
    QHash<QString, QString> folderById;
};

FolderTable &folders()
{
    static FolderTable table;
    return table;
}

QString idOf(const QString &folder)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(24));
}

bool isInside(const QString &path, const QString &folder)
{
    return !path.isEmpty() && !folder.isEmpty() &&
           (path == folder || path.startsWith(folder + QLatin1Char('/')));
}

} // namespace

const char LocalPageScheme::kScheme[] = "localpage";

LocalPageScheme::LocalPageScheme(QObject *parent) : QWebEngineUrlSchemeHandler(parent) {}

void LocalPageScheme::registerScheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so that nothing is "mixed content"; CORS-enabled, so that a page's scripts may read
    // files of its own folder (the same origin).
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl LocalPageScheme::urlFor(const QString &filePath)
{
    const QFileInfo file(filePath);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return QUrl();
    const QString id = idOf(folder);
    {
        FolderTable &table = folders();
        QMutexLocker lock(&table.mutex);
        table.folderById.insert(id, folder);
    }
    QUrl url;
    url.setScheme(QString::fromLatin1(kScheme));
    url.setHost(id);
    url.setPath(QLatin1Char('/') + file.fileName());
    return url;
}

QString LocalPageScheme::folderFor(const QUrl &url)
{
    if (url.scheme() != QLatin1String(kScheme))
        return QString();
    FolderTable &table = folders();
    QMutexLocker lock(&table.mutex);
    return table.folderById.value(url.host());
}

QString LocalPageScheme::filePathFor(const QUrl &url)
{
    const QString folder = folderFor(url);
    if (folder.isEmpty())
        return QString();
    QString path = url.path(QUrl::FullyDecoded);
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path.isEmpty() ? folder : folder + QLatin1Char('/') + path;
}

QUrl LocalPageScheme::fileUrlFor(const QUrl &url)
{
    const QString path = filePathFor(url);
    if (path.isEmpty())
        return url;
    QUrl file = QUrl::fromLocalFile(path);
    file.setQuery(url.query());
    file.setFragment(url.fragment());
    return file;
}

QByteArray LocalPageScheme::policy()
{
    // default-src covers scripts, styles, pictures, media and fonts; the page's own inline
    // scripts and styles stay allowed. Connections (XMLHttpRequest, fetch, web sockets, event
    // sources, beacons) reach the folder only, and so do forms. Workers start only from the
    // page's memory (blob:), which gives them this policy: a worker loaded from a file of the
    // folder would take its policy from its own response, which carries none.
    return "default-src 'self' data: blob: 'unsafe-inline' 'unsafe-eval'; "
           "connect-src 'self' data: blob:; "
           "frame-src 'self' blob:; worker-src blob:; "
           "object-src 'none'; form-action 'self'; base-uri 'self'";
}

QByteArray LocalPageScheme::charsetOf(const QByteArray &html)
{
    if (html.startsWith("\xEF\xBB\xBF"))
        return "UTF-8";
    if (html.startsWith("\xFF\xFE"))
        return "UTF-16LE";
    if (html.startsWith("\xFE\xFF"))
        return "UTF-16BE";
    // The first meta element that names a charset (charset="x", or a content type's
    // "charset=x"), wherever it stands: the page's own word on its text, as the engine would
    // have followed it on a later reload.
    static const QRegularExpression meta(
        QStringLiteral("<meta\\b[^>]*?charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9._:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch found = meta.match(QString::fromLatin1(html.left(kHeadBytes)));
    if (found.hasMatch()) {
        const QByteArray name = found.captured(1).toLatin1();
        // A page may not name itself UTF-16 from inside (the engine reads that as UTF-8 too).
        if (!name.toUpper().startsWith("UTF-16") && QTextCodec::codecForName(name))
            return name;
    }
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(html.constData(), html.size(), &state);
    // Text that is no UTF-8 is taken as the Chinese national set, as the classroom's engine
    // would guess it.
    return state.invalidChars == 0 ? QByteArray("UTF-8") : QByteArray("GB18030");
}

QByteArray LocalPageScheme::withPolicy(const QByteArray &html)
{
    // The document is read in its own charset and served as UTF-8 text that says so in its first
    // bytes, where the engine looks for the charset first: the policy, written first in plain
    // ASCII, reads the same in any charset a later declaration could name, and the page's text
    // stays as it was.
    QTextCodec *codec = QTextCodec::codecForName(charsetOf(html));
    QString text = codec->toUnicode(html);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The page's doctype, when it opens the document (after blanks and comments), goes first
    // so that the page keeps its mode; a later doctype is ignored by the parser. The comment
    // form matched here may be wrong for odd comments: it decides only the mode, never where
    // the policy stands.
    static const QRegularExpression doctype(QStringLiteral("^\\s*(?:<!--.*?-->\\s*)*(<!doctype[^<>]*>)"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch opening = doctype.match(text.left(int(kHeadBytes)));
    const QString mode = opening.hasMatch() ? opening.captured(1) : QString();
    const QString meta =
        QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"%1\"><meta charset=\"utf-8\">")
            .arg(QString::fromLatin1(policy()));
    return (mode + meta + text).toUtf8();
}

QByteArray LocalPageScheme::contentTypeOf(const QString &path)
{
    const QMimeDatabase db;
    const QString byName = db.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    // A page is a page whatever its name (XHTML too is read as HTML, so that it carries the
    // policy); other types go by the name, as a web server gives them.
    if (byName == QLatin1String("text/html") || byName == QLatin1String("application/xhtml+xml"))
        return "text/html";
    const QString byContent = db.mimeTypeForFile(path, QMimeDatabase::MatchContent).name();
    if (byContent == QLatin1String("text/html") || byContent == QLatin1String("application/xhtml+xml"))
        return "text/html";
    return byName.toLatin1();
}

bool LocalPageScheme::isScriptableWithoutPolicy(const QString &path)
{
    const QByteArray type = contentTypeOf(path);
    return type != "text/html" && (type.endsWith("xml") || type.contains("+xml") || type.contains("xslt"));
}

void LocalPageScheme::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    const QString folder = folderFor(url);
    const QString path = QFileInfo(filePathFor(url)).canonicalFilePath();
    if (job->requestMethod() != "GET" || !isInside(path, folder) || path == folder) {
        qWarning().noquote()
            << QStringLiteral("local page: not served: %1").arg(fileUrlFor(url).toDisplayString().left(200));
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QByteArray type = contentTypeOf(path);
    auto *file = new QFile(path, job);
    if (!file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    if (type != "text/html") {
        job->reply(type, file);
        return;
    }
    if (file->size() > kMaxHtmlBytes) {
        qWarning().noquote() << QStringLiteral("local page: too large: %1").arg(path);
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(withPolicy(file->readAll()));
    delete file;
    buffer->open(QIODevice::ReadOnly);
    job->reply(type, buffer);
}
