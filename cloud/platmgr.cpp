#include "cloud/platmgr.h"

#include "cloud/badgestore.h"
#include "cloud/classdatastore.h"
#include "cloud/coursewarestore.h"
#include "cloud/examstore.h"
#include "cloud/petstore.h"
#include "cloud/questionbankstore.h"
#include "cloud/teacherinfo.h"
#include "cloud/timetablestore.h"
#include "foundation/serverconfig.h"
#include "foundation/networkrequest.h"
#include "foundation/qreplytimeout.h"
#include "foundation/services.h"
#include "foundation/settings.h"

#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QTimer>
#include <QWidget>

#include <limits>

namespace {

// The base a school without its own server.ini talks to.
// Redirects followed for one request, and never from HTTPS down to HTTP.
constexpr int kMaxRedirects = 5;

std::function<QWidget *()> &loginWindowFactory()
{
    static std::function<QWidget *()> factory;
    return factory;
}

QTimer *newTimer(QObject *parent, const char *name, int intervalMs)
{
    auto *timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(intervalMs);
    return timer;
}

} // namespace

PlatMgr *PlatMgr::instance()
{
    // Start-up makes it and tells Settings who is logged in (Services, app/main.cpp).
    return Services::instanceOf<PlatMgr>([] { return new PlatMgr; });
}

void PlatMgr::setLoginWindowFactory(std::function<QWidget *()> factory)
{
    loginWindowFactory() = std::move(factory);
}

PlatMgr::PlatMgr(QObject *parent)
    : QObject(parent), mClassData(std::make_unique<ClassDataStore>()),
      mBadges(std::make_unique<BadgeStore>()), mPets(std::make_unique<PetStore>()),
      mCourseWare(std::make_unique<CourseWareStore>()), mClock([] { return QDateTime::currentDateTime(); }),
      mTeacherInfo(std::make_unique<TeacherInfo>()), mTimetable(std::make_unique<TimetableStore>()),
      mExams(std::make_unique<ExamStore>()), mQuestionBank(std::make_unique<QuestionBankStore>())
{
    mManager = newManager();

    mKeepSessionTimer = newTimer(this, "keepSessionTimer", 300000);
    connect(mKeepSessionTimer, &QTimer::timeout, this, &PlatMgr::onTimeoutForKeepSession);
    mUseTimeTimer = newTimer(this, "useTimeTimer", 5000);
    connect(mUseTimeTimer, &QTimer::timeout, this, &PlatMgr::onTimeoutForLogin);
    mClassOutTimer = newTimer(this, "classOutTimer", 60000);
    connect(mClassOutTimer, &QTimer::timeout, this, &PlatMgr::onTimeoutForClassOut);

    mBaseUrl = ServerConfig::value(ServerConfig::kBaseUrl);
    mCmdClientBaseUrl =
        QString(mBaseUrl).replace(QStringLiteral("quindo/client"), QStringLiteral("quindo/cmd/client"));
}

PlatMgr::~PlatMgr() = default;

QString PlatMgr::cmdBaseUrl() const
{
    return QString(mBaseUrl).replace(QStringLiteral("quindo/client"), QStringLiteral("quindo/cmd"));
}

QList<QNetworkCookie> PlatMgr::cookies_for_url(const QUrl &url) const
{
    return mManager->cookieJar()->cookiesForUrl(url);
}

void PlatMgr::setClock(std::function<QDateTime()> clock)
{
    mClock = std::move(clock);
}

QTime PlatMgr::now() const
{
    return mClock().time();
}

int PlatMgr::intervalMs(qint64 seconds)
{
    return int(qBound<qint64>(1000, seconds * 1000, std::numeric_limits<int>::max()));
}

// ---- Network managers ---------------------------------------------------------------------------

QNetworkAccessManager *PlatMgr::newManager()
{
    auto *manager = new QNetworkAccessManager(this);
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    connect(manager, &QNetworkAccessManager::finished, this, &PlatMgr::OnRequestFinished);
    return manager;
}

// A manager replaced at logout still carries the logout request and perhaps other replies of the
// old session; it goes once the last of them has finished (each is guarded, so that happens).
void PlatMgr::retireManager(QNetworkAccessManager *manager)
{
    manager->setProperty("retired", true);
    OnRequestFinished(nullptr);
}

void PlatMgr::OnRequestFinished(QNetworkReply *reply)
{
    if (reply)
        reply->deleteLater();
    // Retired managers left without a running reply can go now.
    for (QNetworkAccessManager *manager :
         findChildren<QNetworkAccessManager *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!manager->property("retired").toBool())
            continue;
        bool running = false;
        for (QNetworkReply *r : manager->findChildren<QNetworkReply *>())
            running = running || (r != reply && r->isRunning());
        if (!running)
            manager->deleteLater();
    }
}

// ---- Building and sending -----------------------------------------------------------------------

QString PlatMgr::url(Base base, const QString &path, const PlatformParams &query) const
{
    QString text;
    switch (base) {
    case Base::Platform:
        text = mBaseUrl;
        break;
    case Base::CmdClient:
        text = mCmdClientBaseUrl;
        break;
    case Base::Cmd:
        text = cmdBaseUrl();
        break;
    }
    text += path;
    if (!query.isEmpty())
        text += QLatin1Char('?') + QString::fromLatin1(encodeParams(query));
    return text;
}

QReplyTimeout *PlatMgr::sendGet(const QString &url, ReplySlot slot)
{
    if (!slot)
        return sendGet(url, ReplyHandler());
    return sendGet(url, [this, slot](QReplyTimeout *guard) { (this->*slot)(guard); });
}

QReplyTimeout *PlatMgr::sendGet(const QString &url, ReplyHandler handler)
{
    NetworkRequest request(url);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    auto *guard = new QReplyTimeout(mManager->get(request), mReplyTimeout);
    if (handler)
        connect(guard, &QReplyTimeout::finished, this,
                [this, guard, handler] { runReplyHandler(guard, handler); });
    return guard;
}

QReplyTimeout *PlatMgr::sendPost(const QString &url, const QByteArray &form, ReplySlot slot)
{
    if (!slot)
        return sendPost(url, form, ReplyHandler());
    return sendPost(url, form, [this, slot](QReplyTimeout *guard) { (this->*slot)(guard); });
}

QReplyTimeout *PlatMgr::sendPost(const QString &url, const QByteArray &form, ReplyHandler handler)
{
    NetworkRequest request(url);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    auto *guard = new QReplyTimeout(mManager->post(request, form), mReplyTimeout);
    if (handler)
        connect(guard, &QReplyTimeout::finished, this,
                [this, guard, handler] { runReplyHandler(guard, handler); });
    return guard;
}

// A logout retires the manager (and the cookie jar) of the session it ends, so an answer that comes
// through another manager than the current one belongs to an ended session. The flag is put back
// afterwards: a handler may open a dialog whose event loop runs other replies' handlers.
void PlatMgr::runReplyHandler(QReplyTimeout *guard, const ReplyHandler &handler)
{
    const bool outer = mAnswerOfEndedSession;
    mAnswerOfEndedSession = guard->reply()->manager() != mManager;
    handler(guard);
    mAnswerOfEndedSession = outer;
}

// ---- The reply convention -----------------------------------------------------------------------

bool PlatMgr::takeReply(QReplyTimeout *guard, const ReplyRules &rules, ResultSignal result, Reply *reply)
{
    return takeReply(
        guard, rules, [this, result](int code, const QString &msg) { (this->*result)(code, msg); }, reply);
}

bool PlatMgr::takeReply(QReplyTimeout *guard, const ReplyRules &rules, const ResultFn &result, Reply *reply)
{
    if (guard->isTimeout()) {
        if (rules.timeoutIsResult)
            result(ReplyCode::Timeout, QStringLiteral("网络超时"));
        else
            qInfo().noquote() << rules.name + QStringLiteral(" timeout");
        return false;
    }

    reply->body = guard->readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply->body, &error);
    if (error.error != QJsonParseError::NoError) {
        const QString prefix = rules.name.isEmpty() ? QString() : rules.name + QLatin1Char(' ');
        qWarning().noquote() << prefix + QStringLiteral("parse json error: ") + error.errorString();
        qDebug().noquote() << QStringLiteral("data: ") + QString::fromUtf8(reply->body);
        if (reply->body.isEmpty())
            result(rules.emptyBodyCode, QStringLiteral("网络连接失败"));
        else if (rules.unreadableIsDataError)
            result(ReplyCode::BadReply, QStringLiteral("数据错误"));
        else
            result(ReplyCode::Failed, QStringLiteral("数据格式错误"));
        return false;
    }

    reply->object = document.object();
    reply->code = readReplyCode(reply->object.value(QLatin1String("code")));
    reply->msg = reply->object.value(QLatin1String("msg")).toString();
    if (rules.checkSession && checkSessionInvalid(reply->code)) {
        qDebug() << "session invalid";
        return false;
    }
    if (rules.anyCode || reply->code == ReplyCode::Success)
        return true;
    qDebug().noquote().nospace() << "code: " << reply->code << " " << reply->msg;
    result(reply->code, reply->msg);
    return false;
}

// ---- Session check ------------------------------------------------------------------------------

bool PlatMgr::checkSessionInvalid(int code)
{
    if (code != ReplyCode::SessionInvalid)
        return false;
    // Several requests in flight may all find the session gone; the first one logs out and
    // opens the login window, the others find it open and change nothing more.
    if (mSessionLoginWindow && mSessionLoginWindow->isVisible())
        return true;
    // A request sent before the last logout carried the cookie of the session that ended there:
    // its -2 says nothing of the session in use (the teacher may have logged in again meanwhile),
    // which must not end with it. The answer goes back as a plain failure, so that whoever waits
    // for it is not left waiting.
    if (mAnswerOfEndedSession) {
        qInfo() << "ended session's answer: session invalid, passed on";
        return false;
    }
    logout();
    Q_EMIT session_invalid();
    openLoginWindow();
    return true;
}

void PlatMgr::openLoginWindow()
{
    const auto &factory = loginWindowFactory();
    QWidget *window = factory ? factory() : nullptr;
    if (!window) {
        qWarning() << "session invalid, but no login window to show";
        return;
    }
    window->setWindowFlags(window->windowFlags() | Qt::WindowStaysOnTopHint);
    window->show();
    mSessionLoginWindow = window;
}

// ---- Client data at login and logout ------------------------------------------------------------

// Each store forgets in clear() what must not outlive a teacher's session.
void PlatMgr::clearDataAtLogin()
{
    mTimetable->clear();
    mExams->clear();
    mBadges->clear();
}

void PlatMgr::clearDataAtLogout()
{
    mTimetable->clear();
    mPets->clear();
    mClassData->clear();
    mExams->clear();
    mQuestionBank->clear();
    mBadges->clear();
}
