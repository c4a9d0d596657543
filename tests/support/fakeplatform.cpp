#include "fakeplatform.h"

#include "cloud/timetable.h"
#include "foundation/aes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

static void initFakePlatformResources()
{
    Q_INIT_RESOURCE(fakeplatform);
}

const char *const FakePlatform::kTeacher = "wangli";
const char *const FakePlatform::kAgentTeacher = "zhaoqiang";
const char *const FakePlatform::kPassword = "123456";

namespace {

const char kSessionCookie[] = "JSESSIONID";

QString decodeValue(QByteArray text)
{
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

QList<QPair<QString, QString>> decodePairList(const QByteArray &encoded)
{
    QList<QPair<QString, QString>> pairs;
    for (const QByteArray &pair : encoded.split('&')) {
        if (pair.isEmpty())
            continue;
        const int eq = pair.indexOf('=');
        pairs.append({decodeValue(eq < 0 ? pair : pair.left(eq)),
                      decodeValue(eq < 0 ? QByteArray() : pair.mid(eq + 1))});
    }
    return pairs;
}

QMap<QString, QString> decodePairs(const QByteArray &encoded)
{
    QMap<QString, QString> values;
    for (const auto &pair : decodePairList(encoded))
        values.insert(pair.first, pair.second);
    return values;
}

QMap<QString, QString> decodeCookies(const QByteArray &header)
{
    QMap<QString, QString> cookies;
    for (const QByteArray &part : header.split(';')) {
        const int eq = part.indexOf('=');
        if (eq > 0)
            cookies.insert(QString::fromLatin1(part.left(eq).trimmed()),
                           QString::fromLatin1(part.mid(eq + 1).trimmed()));
    }
    return cookies;
}

QString randomHex(int bytes)
{
    QByteArray raw(bytes, '\0');
    for (char &c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

} // namespace

FakePlatform::Reply FakePlatform::Reply::json(const QJsonObject &object)
{
    Reply r;
    r.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return r;
}

FakePlatform::Reply FakePlatform::Reply::code(const QJsonValue &code, const QString &msg,
                                              const QJsonObject &extra)
{
    QJsonObject o = extra;
    o.insert(QStringLiteral("code"), code);
    o.insert(QStringLiteral("msg"), msg);
    return json(o);
}

FakePlatform::FakePlatform(QObject *parent) : QObject(parent)
{
    initFakePlatformResources();
    addSampleSchool();
}

FakePlatform::~FakePlatform() = default;

bool FakePlatform::listen(quint16 port)
{
    return mServer.listen(port);
}

quint16 FakePlatform::port() const
{
    return mServer.port();
}

QString FakePlatform::prefix(Base base)
{
    switch (base) {
    case Platform:
        return QStringLiteral("/edu/quindo/client");
    case CmdClient:
        return QStringLiteral("/edu/quindo/cmd/client");
    case Cmd:
        return QStringLiteral("/edu/quindo/cmd");
    case Board:
        return QStringLiteral("/edu/ad/cmd");
    }
    return QString();
}

QString FakePlatform::baseUrl() const
{
    return url(Platform, QString());
}

QString FakePlatform::url(Base base, const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port()) + prefix(base) + path;
}

// ---- Route table --------------------------------------------------------------------------------

void FakePlatform::route(Base base, const QString &path, Handler handler, bool needsSession)
{
    const auto serve = [this, base, path, handler, needsSession](const HttpTestServer::Request &raw) {
        const Request request = decode(base, path, raw);
        mRequests.append(request);
        Q_EMIT requestReceived(request);
        Reply reply = needsSession && !hasSession(request)
                          ? Reply::code(-2, QStringLiteral("登录已失效，请重新登录"))
                          : handler(request);
        const Fault f = mFaults.value(key(base, path));
        HttpTestServer::Response response;
        response.status = f.status.value_or(reply.status);
        response.body = f.body.value_or(reply.body);
        response.delayMs = f.delayMs.value_or(0);
        response.headers = reply.headers;
        response.pieceBytes = reply.pieceBytes;
        response.pieceDelayMs = reply.pieceDelayMs;
        response.headers.append({"Content-Type", reply.contentType});
        if (f.location) {
            response.status = 302;
            response.headers.append({"Location", *f.location});
        }
        if (f.cut) {
            response.cutShort = true;
            response.chunked = *f.cut == Cut::ChunkedCut;
            response.reset = *f.cut == Cut::ResetMidBody;
        }
        return response;
    };
    mServer.route("GET", prefix(base) + path, serve);
    mServer.route("POST", prefix(base) + path, serve);
}

void FakePlatform::routeFixture(Base base, const QString &path, const QString &name, bool needsSession)
{
    route(
        base, path,
        [name](const Request &) {
            Reply r;
            r.body = fixture(name);
            if (name.endsWith(QLatin1String(".png")))
                r.contentType = "image/png";
            return r;
        },
        needsSession);
}

QByteArray FakePlatform::fixture(const QString &name)
{
    initFakePlatformResources();
    QFile file(QStringLiteral(":/fakeplatform/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject FakePlatform::fixtureObject(const QString &name)
{
    return QJsonDocument::fromJson(fixture(name)).object();
}

FakePlatform::Request FakePlatform::decode(Base base, const QString &path,
                                           const HttpTestServer::Request &raw) const
{
    Request r;
    r.method = raw.method;
    r.base = base;
    r.path = path;
    r.headers = raw.headers;
    r.body = raw.body;
    r.rawQuery = raw.query.query(QUrl::FullyEncoded).toUtf8();
    r.query = decodePairs(r.rawQuery);
    if (raw.headers.value("content-type").startsWith("application/x-www-form-urlencoded")) {
        r.form = decodePairs(raw.body);
        r.formPairs = decodePairList(raw.body);
    }
    r.cookies = decodeCookies(raw.headers.value("cookie"));
    return r;
}

// ---- Faults -------------------------------------------------------------------------------------

void FakePlatform::setDelay(Base base, const QString &path, int ms)
{
    fault(base, path).delayMs = ms;
}

void FakePlatform::setStatus(Base base, const QString &path, int status)
{
    fault(base, path).status = status;
}

void FakePlatform::setBody(Base base, const QString &path, const QByteArray &body)
{
    fault(base, path).body = body;
}

void FakePlatform::setCode(Base base, const QString &path, const QJsonValue &code, const QString &msg)
{
    setBody(base, path, Reply::code(code, msg).body);
}

void FakePlatform::setSessionInvalid(Base base, const QString &path)
{
    setCode(base, path, -2, QStringLiteral("登录已失效，请重新登录"));
}

void FakePlatform::setRedirect(Base base, const QString &path, const QString &location)
{
    fault(base, path).location = location.toUtf8();
}

void FakePlatform::setCut(Base base, const QString &path, Cut cut)
{
    fault(base, path).cut = cut;
}

void FakePlatform::clearFaults()
{
    mFaults.clear();
}

// ---- Recorded requests --------------------------------------------------------------------------

QList<FakePlatform::Request> FakePlatform::requests(Base base, const QString &path) const
{
    QList<Request> found;
    for (const Request &r : mRequests) {
        if (r.base == base && r.path == path)
            found.append(r);
    }
    return found;
}

FakePlatform::Request FakePlatform::last(Base base, const QString &path) const
{
    const QList<Request> found = requests(base, path);
    return found.isEmpty() ? Request() : found.last();
}

int FakePlatform::count(Base base, const QString &path) const
{
    return requests(base, path).size();
}

// ---- Accounts and sessions ----------------------------------------------------------------------

void FakePlatform::addAccount(const QString &userName, const QString &password,
                              const QJsonObject &loginObject)
{
    mAccounts.insert(userName, {password, loginObject});
}

void FakePlatform::expireSessions()
{
    mSessions.clear();
}

void FakePlatform::scanKey(const QString &key, const QString &userName)
{
    mKeys.insert(key, userName);
}

FakePlatform::Reply FakePlatform::startSession(const QString &userName, Reply reply)
{
    const QString id = randomHex(16);
    mSessions.insert(id, userName);
    reply.headers.append({"Set-Cookie", QByteArray(kSessionCookie) + '=' + id.toLatin1() + "; Path=/"});
    return reply;
}

bool FakePlatform::hasSession(const Request &request) const
{
    return mSessions.contains(request.cookies.value(QLatin1String(kSessionCookie)));
}

// ---- The sample school --------------------------------------------------------------------------

void FakePlatform::addSampleSchool()
{
    addAccount(QString::fromLatin1(kTeacher), QString::fromLatin1(kPassword),
               fixtureObject(QStringLiteral("teacher_wangli.json")));
    addAccount(QString::fromLatin1(kAgentTeacher), QString::fromLatin1(kPassword),
               fixtureObject(QStringLiteral("teacher_zhaoqiang.json")));

    // Login: "userex" carries {"userName":..,"pwd":..} encrypted with the credential cipher.
    route(Platform, QStringLiteral("/authen.htm"), [this](const Request &r) {
        const QJsonObject account =
            QJsonDocument::fromJson(aesDecrypt(r.value(QStringLiteral("userex"))).toUtf8()).object();
        if (account.isEmpty())
            return Reply::code(1002, QStringLiteral("参数错误"));
        const QString user = account.value(QLatin1String("userName")).toString();
        const auto it = mAccounts.constFind(user);
        if (it == mAccounts.constEnd() || it->password != account.value(QLatin1String("pwd")).toString())
            return Reply::code(1001, QStringLiteral("用户名或密码错误"));
        return startSession(user, Reply::code(0, QString(), {{QStringLiteral("obj"), it->loginObject}}));
    });
    route(Platform, QStringLiteral("/logout.htm"), [this](const Request &r) {
        mSessions.remove(r.cookies.value(QLatin1String(kSessionCookie)));
        return Reply::code(0);
    });
    routeFixture(Platform, QStringLiteral("/session.htm"), QStringLiteral("session.json"), true);
    routeFixture(Platform, QStringLiteral("/school/term/date/range.htm"), QStringLiteral("termrange.json"),
                 true);
    routeFixture(Platform, QStringLiteral("/choose/authorizer.htm"), QStringLiteral("ok.json"), true);
    route(
        Platform, QStringLiteral("/staff/info.htm"),
        [this](const Request &r) {
            const int userId = r.value(QStringLiteral("terUserId")).toInt();
            for (const Account &a : qAsConst(mAccounts)) {
                if (a.loginObject.value(QLatin1String("userId")).toInt() == userId) {
                    const QJsonObject datas{
                        {QStringLiteral("sid"), a.loginObject.value(QLatin1String("sid"))}};
                    return Reply::code(0, QString(), {{QStringLiteral("datas"), datas}});
                }
            }
            return Reply::code(1004, QStringLiteral("没有该教师"));
        },
        true);
    routeFixture(CmdClient, QStringLiteral("/app/menu.htm"), QStringLiteral("appmenu.json"));

    // QR-key login: a key, its picture, and polls until the phone app has scanned it.
    route(Cmd, QStringLiteral("/createkey.htm"), [this](const Request &) {
        const QString k = randomHex(8);
        mKeys.insert(k, QString());
        return Reply::code(0, QString(), {{QStringLiteral("obj"), k}});
    });
    route(Cmd, QStringLiteral("/getqrcode.htm"), [this](const Request &r) {
        Reply reply;
        if (!mKeys.contains(r.value(QStringLiteral("key")))) {
            reply.status = 404;
            reply.contentType = "text/html";
            reply.body = "<html><body>no such key</body></html>";
            return reply;
        }
        reply.contentType = "image/png";
        reply.body = fixture(QStringLiteral("qrcode.png"));
        return reply;
    });
    route(Cmd, QStringLiteral("/scankey.htm"), [this](const Request &r) {
        const QString k = r.value(QStringLiteral("key"));
        if (!mKeys.contains(k))
            return Reply::code(1003, QStringLiteral("二维码已失效"));
        const int polls = ++mKeyPolls[k];
        if (mKeys.value(k).isEmpty() && mAutoScanAfter > 0 && polls >= mAutoScanAfter)
            mKeys.insert(k, QString::fromLatin1(kTeacher));
        const QString user = mKeys.value(k);
        if (user.isEmpty() || !mAccounts.contains(user))
            return Reply::code(0, QStringLiteral("等待扫码"));
        mKeys.remove(k);
        mKeyPolls.remove(k);
        return startSession(user, Reply::code(1, QStringLiteral("扫码成功"),
                                              {{QStringLiteral("obj"), mAccounts.value(user).loginObject}}));
    });

    // Timetable: a form signed with the shared key; the lessons are the same every day.
    route(CmdClient, QStringLiteral("/timetable/class.htm"), [](const Request &r) {
        const int mark = r.body.lastIndexOf("sign=");
        const bool signedRight = mark >= 0 && Timetable::signature(r.body.left(mark), Timetable::signKey()) ==
                                                  r.body.mid(mark + 5);
        if (!signedRight)
            return Reply::code(1005, QStringLiteral("签名错误"));
        Reply reply;
        reply.body = fixture(QStringLiteral("timetable.json"));
        return reply;
    });

    // Classes and students. The classes under one school ("parent"): its own list where the
    // fixtures hold one ("grouplist_<parent>.json": the sample school's second campus 10 with
    // classes of every stage, a school 11 with classes 56 and 57), else the sample school's tree.
    route(
        Platform, QStringLiteral("/group/list.htm"),
        [](const Request &r) {
            Reply reply;
            const QString parent = r.value(QStringLiteral("parent"));
            if (!parent.isEmpty())
                reply.body = fixture(QStringLiteral("grouplist_%1.json").arg(parent));
            if (reply.body.isEmpty())
                reply.body = fixture(QStringLiteral("grouplist.json"));
            return reply;
        },
        true);
    route(
        Platform, QStringLiteral("/student/list.htm"),
        [](const Request &r) {
            Reply reply;
            reply.body =
                fixture(QStringLiteral("students_%1.json").arg(r.value(QStringLiteral("groupIds")).toInt()));
            if (reply.body.isEmpty())
                reply.body = Reply::code(0, QString(), {{QStringLiteral("datas"), QJsonArray()}}).body;
            return reply;
        },
        true);
    addClassData();
    addExamRoutes();
    addSamplePets();
    addSampleCourseWare();
    addBadgeRoutes();
    addSampleBoard();
}
