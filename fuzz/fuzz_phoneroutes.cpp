// The phone server's route level, as a request the HTTP kit has read reaches it: GET routes and
// their echo, the exam files served from the data directory, form posts and the uploads stored
// into the upload folders. The data directory holds an exam file, a link out of it and a file
// beside it that the phone must never reach.
// Promises checked: every GET and POST is answered; a file served lies in the exam folder and
// an upload written lies in its route's folder (as the data directory sees them, links
// resolved); nothing outside the data directory changes and no link is made.
// The phone server's own routes (the command server's handlers: commands, answers and team
// scores, logins, file routes, uploads) are driven the same way on a command server started on
// loopback over a data directory of its own; every GET and POST is answered there too, and
// nothing outside its data directory changes.
// Input: byte 0 chooses the method and the content type, and from 0x80 on the command server;
// the rest is the request target, a line feed, then the body.

#include "fuzzkit.h"

#include "cloud/platmgr.h"
#include "foundation/classcontext.h"
#include "foundation/pathguard.h"
#include "platform/httpacceptor.h"
#include "platform/httprequestbody.h"
#include "platform/httpsession.h"
#include "remote/httprouter.h"
#include "remote/msgserver.h"
#include "remote/uploadledger.h"
#include "shell/opengate.h"
#include "station/activeruns.h"
#include "testenv.h"

#include <QHostAddress>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>
#include <QThreadPool>

namespace {

const QByteArray kOutsideText = "the teacher's own file";

// The files the router says it served ("reply file: ").
QMutex gPathsLock;
QStringList gServed;

void takeMessages(QtMsgType, const QMessageLogContext &, const QString &text)
{
    static const QString served = QStringLiteral("reply file: ");
    QMutexLocker lock(&gPathsLock);
    if (text.startsWith(served))
        gServed << text.mid(served.size());
}

struct Rig
{
    QTemporaryDir base;
    QString root;
    QString outside;
    QThreadPool pool;
    HttpAcceptor acceptor{&pool};
    std::unique_ptr<HttpRouter> router;

    Rig()
    {
        if (!base.isValid())
            fuzzkit::fail("no temporary folder", __FILE__, __LINE__);
        root = base.path() + QStringLiteral("/data");
        outside = base.path() + QStringLiteral("/outside");
        QDir().mkpath(root + QStringLiteral("/exam/sub"));
        QDir().mkpath(outside);
        fuzzkit::writeFile(root + QStringLiteral("/exam/paper.html"), "<p>1+1=?</p>");
        fuzzkit::writeFile(root + QStringLiteral("/exam/sub/q.html"), "<p>2</p>");
        fuzzkit::writeFile(outside + QStringLiteral("/secret.txt"), kOutsideText);
        fuzzkit::writeFile(root + QStringLiteral("/settings.ini"), "[a]\nb=1\n");
        QFile::link(outside + QStringLiteral("/secret.txt"), root + QStringLiteral("/exam/link.html"));
        QFile::link(outside, root + QStringLiteral("/exam/out"));

        HttpRouter::setFreeSpaceFloorBytes(0);
        router = std::make_unique<HttpRouter>(root);
        const auto nothing = [](const QString &, QString &, QMap<QString, QString> &) {};
        for (const char *folder : {"/files", "/files/pic", "/files/video"})
            router->addPostRoute(QString::fromLatin1(folder), nothing);
        router->addPostRoute(QStringLiteral("/form"), nothing);
        router->addPostRoute(QStringLiteral("/answer"),
                             [](const QString &, QString &reply, QMap<QString, QString> &p) {
                                 reply = p.value(QStringLiteral("a"));
                             });
        router->addGetRoute(QStringLiteral("/echo"), nothing);
        router->addQuickGetRoute(QStringLiteral("/heartbeat"),
                                 [](const QString &, QString &reply, QMap<QString, QString> &p) {
                                     reply = p.value(QStringLiteral("type"), QStringLiteral("ok"));
                                 });
        qInstallMessageHandler(takeMessages);
    }

    // Every path below the folder, links not followed.
    static QStringList tree(const QString &folder)
    {
        QStringList out;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        out.sort();
        return out;
    }

    // The upload folders emptied for the next input.
    void clearUploads() { QDir(root + QStringLiteral("/files")).removeRecursively(); }
};

// The command server with its own routes, listening on loopback, its data directory that of a
// test environment inside the rig's base folder.
struct ServerRig
{
    TestEnv env;
    // What the command server asks before it opens anything: nobody logged in, no class, no run.
    PlatMgr platform;
    ClassContext classContext;
    ActiveRuns runs;
    OpenGate gate{platform, classContext, runs};
    MsgServer server{gate};
    QString outside;

    explicit ServerRig(const QString &outsideFolder) : env(5), outside(outsideFolder)
    {
        server.setListenAddress(QHostAddress::LocalHost);
        server.start();
        if (!server.router())
            fuzzkit::fail("the command server did not start", __FILE__, __LINE__);
        // The test environment sets a log handler of its own; the served files are still heard.
        qInstallMessageHandler(takeMessages);
    }

    void clearUploads() { QDir(env.dataDir() + QStringLiteral("/files")).removeRecursively(); }
};

bool inside(const QString &folder, const QString &path)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && isInsideFolder(canonicalFolder, canonical);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    static Rig rig;
    static const QStringList outsideBefore = Rig::tree(rig.outside);
    static const QStringList rootBefore = Rig::tree(rig.root);
    if (size < 1)
        return 0;
    const std::uint8_t mode = data[0];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const int lineEnd = rest.indexOf('\n');
    const QByteArray target = lineEnd < 0 ? rest : rest.left(lineEnd);
    const QByteArray bodyBytes = lineEnd < 0 ? QByteArray() : rest.mid(lineEnd + 1);

    static const char *const methods[] = {"GET", "POST", "PUT"};
    HttpSession::Request request;
    request.method = QString::fromLatin1(methods[mode % 3]);
    request.url = QString::fromUtf8(target);
    request.peer = QStringLiteral("127.0.0.1");
    switch ((mode / 3) % 3) {
    case 0:
        break;
    case 1:
        request.headers.insert(QStringLiteral("Content-Type"),
                               QStringLiteral("application/x-www-form-urlencoded"));
        break;
    default: {
        // The boundary is the body's first line after its "--", so the seeds and the mutations
        // keep one.
        const int end = bodyBytes.indexOf("\r\n");
        const QByteArray boundary = bodyBytes.startsWith("--") && end > 2 ? bodyBytes.mid(2, end - 2) : "b";
        request.headers.insert(QStringLiteral("Content-Type"),
                               QStringLiteral("multipart/form-data; boundary=") +
                                   QString::fromLatin1(boundary));
    }
    }
    auto body = QSharedPointer<HttpRequestBody>::create();
    body->append(bodyBytes.constData(), bodyBytes.size());
    body->finish();
    request.body = body;

    {
        QMutexLocker lock(&gPathsLock);
        gServed.clear();
    }
    if (mode >= 0x80) {
        static ServerRig *server = new ServerRig(rig.outside);
        static const QStringList serverOutsideBefore = Rig::tree(rig.outside);
        HttpSession session(request, &rig.acceptor, 1);
        server->server.router()->handleRequest(session);
        if (request.method != QLatin1String("PUT"))
            FUZZ_CHECK(session.hasReplied());
        QMutexLocker lock(&gPathsLock);
        for (const QString &file : qAsConst(gServed)) {
            if (QFileInfo::exists(file))
                FUZZ_CHECK(inside(server->env.dataDir(), file));
        }
        FUZZ_CHECK(Rig::tree(rig.outside) == serverOutsideBefore);
        server->clearUploads();
        return 0;
    }
    HttpSession session(request, &rig.acceptor, 1);
    rig.router->handleRequest(session);
    if (request.method != QLatin1String("PUT"))
        FUZZ_CHECK(session.hasReplied());

    QMutexLocker lock(&gPathsLock);
    // The log carries a path as the phone's text (control characters escaped, the first KiB):
    // those that name a file as they stand are checked.
    for (const QString &file : qAsConst(gServed)) {
        if (QFileInfo::exists(file))
            FUZZ_CHECK(inside(rig.root + QStringLiteral("/exam"), file));
    }
    // Uploads land in the upload folders only, as plain files; the rest of the data directory
    // stays as it was.
    const QString uploads = rig.root + QStringLiteral("/files");
    // The upload quota's record of the server's own uploads lies beside the folders.
    const QString ledger = rig.root + QLatin1Char('/') + QLatin1String(UploadLedger::kFileName);
    QStringList others;
    for (const QString &path : Rig::tree(rig.root)) {
        if (path == ledger) {
            FUZZ_CHECK(!QFileInfo(path).isSymLink());
            continue;
        }
        if (path != uploads && !path.startsWith(uploads + QLatin1Char('/'))) {
            others << path;
            continue;
        }
        FUZZ_CHECK(!QFileInfo(path).isSymLink());
        FUZZ_CHECK(inside(uploads, path));
    }
    FUZZ_CHECK(others == rootBefore);
    FUZZ_CHECK(Rig::tree(rig.outside) == outsideBefore);
    QFile secret(rig.outside + QStringLiteral("/secret.txt"));
    FUZZ_CHECK(secret.open(QIODevice::ReadOnly) && secret.readAll() == kOutsideText);
    // Nothing new beside the data directory.
    FUZZ_CHECK(QDir(rig.base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) ==
               (QStringList{QStringLiteral("data"), QStringLiteral("outside")}));
    rig.clearUploads();
    return 0;
}
