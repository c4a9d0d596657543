#include "cloud/platmgr.h"

#include "cloud/appmenurequest.h"
#include "cloud/badgeapi.h"
#include "cloud/badgehistoryapi.h"
#include "cloud/classdataapi.h"
#include "cloud/classdatastore.h"
#include "cloud/coursewareapi.h"
#include "cloud/downloadapi.h"
#include "cloud/examapi.h"
#include "cloud/lessonapi.h"
#include "cloud/petapi.h"
#include "cloud/petstore.h"
#include "cloud/platformarea.h"
#include "cloud/platformconnection.h"
#include "cloud/qrloginapi.h"
#include "cloud/sessionheartbeat.h"
#include "cloud/teacherinfo.h"
#include "foundation/aes.h"
#include "foundation/classcontext.h"
#include "foundation/jsontext.h"
#include "foundation/qreplytimeout.h"
#include "foundation/serverconfig.h"
#include "foundation/services.h"
#include "foundation/settings.h"

#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QNetworkCookieJar>
#include <QNetworkReply>

PlatMgr *PlatMgr::instance()
{
    // Start-up makes it and tells Settings who is logged in (Services, app/main.cpp).
    return Services::instanceOf<PlatMgr>([] { return new PlatMgr; });
}

void PlatMgr::setSessionLoginOpen(bool open)
{
    mSessionLoginOpen = open;
}

PlatMgr::PlatMgr(QObject *parent)
    : PlatMgr(ServerConfig::value(ServerConfig::kBaseUrl), nullptr, nullptr, parent)
{
}

PlatMgr::PlatMgr(const QString &baseUrl, Settings &settings, ClassContext &classContext, QObject *parent)
    : PlatMgr(baseUrl, &settings, &classContext, parent)
{
}

PlatMgr::PlatMgr(const QString &baseUrl, Settings *settings, ClassContext *classContext, QObject *parent)
    : QObject(parent), mArea(std::make_unique<PlatformArea>(*this, *this)),
      mConnection(std::make_unique<PlatformConnection>(*this, baseUrl)), mBaseUrl(baseUrl),
      mSettings(settings), mClassContext(classContext), mClock([] { return QDateTime::currentDateTime(); }),
      mTeacherInfo(std::make_unique<TeacherInfo>()),
      mHeartbeat(std::make_unique<SessionHeartbeat>(*this, *mArea)),
      mAppMenu(std::make_unique<AppMenuRequest>(*this, *mArea)), mBadgeApi(std::make_unique<BadgeApi>(*this)),
      mBadgeHistoryApi(std::make_unique<BadgeHistoryApi>(*this)),
      mClassDataApi(std::make_unique<ClassDataApi>(*this)), mExamApi(std::make_unique<ExamApi>(*this)),
      mPetApi(std::make_unique<PetApi>(*this)), mCourseWareApi(std::make_unique<CourseWareApi>(*this)),
      mLessonApi(std::make_unique<LessonApi>(*this)), mDownloadApi(std::make_unique<DownloadApi>(*this)),
      mQrLoginApi(std::make_unique<QrLoginApi>(*this))
{
    mCmdClientBaseUrl =
        QString(mBaseUrl).replace(QStringLiteral("quindo/client"), QStringLiteral("quindo/cmd/client"));
    if (!platformConfigured()) {
        qWarning().noquote() << QStringLiteral("no school platform configured: set url/base_url in ") +
                                    ServerConfig::path();
    }
}

// The download family, destroyed first, lets a pet archive being unpacked end.
PlatMgr::~PlatMgr() = default;

Settings &PlatMgr::settings() const
{
    return mSettings ? *mSettings : *Settings::instance();
}

ClassContext &PlatMgr::classContext() const
{
    return mClassContext ? *mClassContext : *ClassContext::instance();
}

bool PlatMgr::platformConfigured() const
{
    return !QUrl(mBaseUrl.trimmed()).host().isEmpty();
}

QString PlatMgr::noPlatformText()
{
    // The folder is named: an installed program's folder is not where a teacher would look.
    return QStringLiteral("未配置学校平台，请在 server.ini 中设置 url/base_url（%1）")
        .arg(QDir::toNativeSeparators(ServerConfig::path()));
}

QString PlatMgr::cmdBaseUrl() const
{
    return QString(mBaseUrl).replace(QStringLiteral("quindo/client"), QStringLiteral("quindo/cmd"));
}

QList<QNetworkCookie> PlatMgr::cookies_for_url(const QUrl &url) const
{
    return mConnection->manager()->cookieJar()->cookiesForUrl(url);
}

bool PlatMgr::answerOfEndedSession() const
{
    return mConnection->answerOfEndedSession();
}

void PlatMgr::setReplyTimeout(std::chrono::milliseconds timeout)
{
    mConnection->setReplyTimeout(timeout);
}

std::chrono::milliseconds PlatMgr::replyTimeout() const
{
    return mConnection->replyTimeout();
}

void PlatMgr::setClock(std::function<QDateTime()> clock)
{
    mClock = std::move(clock);
}

// ---- The reply convention -----------------------------------------------------------------------

// A request that could not reach anything: without a platform configured that is the cause.
QString PlatMgr::connectionFailedText() const
{
    return platformConfigured() ? QStringLiteral("网络连接失败") : noPlatformText();
}

bool PlatMgr::takeSharedReply(QReplyTimeout *guard, const PlatformArea::ReplyRules &rules,
                              const PlatformArea::ResultFn &rawResult, PlatformArea::Reply *reply)
{
    // Each failure says whether the platform may have acted on the request all the same.
    const auto fail = [this, &rawResult](int code, const QString &msg, bool uncertain) {
        const bool outer = mOutcomeUncertain;
        mOutcomeUncertain = uncertain;
        rawResult(code, msg);
        mOutcomeUncertain = outer;
    };
    if (guard->isTimeout()) {
        if (rules.timeoutIsResult)
            fail(ReplyCode::Timeout, QStringLiteral("网络超时"), true);
        else
            qInfo().noquote() << rules.name + QStringLiteral(" timeout");
        return false;
    }

    // Whether the body arrived whole from a successful answer is settled before any of it is
    // believed: a cut-off body can still parse, and an error page can still say code 0.
    reply->body = guard->readAll();
    const PlatformArea::Transfer transfer = mArea->checkTransfer(guard, rules.name);
    if (transfer == PlatformArea::Transfer::Broken) {
        fail(rules.emptyBodyCode, connectionFailedText(), !neverReached(guard));
        return false;
    }
    if (transfer == PlatformArea::Transfer::HttpError) {
        qDebug().noquote() << QStringLiteral("data: ") + replyExcerpt(reply->body);
        // The server's own failure, told as such: nothing is wrong with the data format.
        const int status = guard->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        fail(rules.unreadableIsDataError ? ReplyCode::BadReply : ReplyCode::Failed,
             mArea->httpErrorText(guard), status >= 500);
        return false;
    }

    QJsonParseError error;
    const QJsonDocument document = JsonText::parse(reply->body, &error);
    if (error.error != QJsonParseError::NoError) {
        const QString prefix = rules.name.isEmpty() ? QString() : rules.name + QLatin1Char(' ');
        qWarning().noquote() << prefix + QStringLiteral("parse json error: ") + error.errorString();
        qDebug().noquote() << QStringLiteral("data: ") + replyExcerpt(reply->body);
        if (reply->body.isEmpty())
            fail(rules.emptyBodyCode, connectionFailedText(), true);
        else if (rules.unreadableIsDataError)
            fail(ReplyCode::BadReply, QStringLiteral("数据错误"), true);
        else
            fail(ReplyCode::Failed, QStringLiteral("数据格式错误"), true);
        return false;
    }

    reply->object = document.object();
    reply->code = readReplyCode(reply->object.value(QLatin1String("code")));
    reply->msg = reply->object.value(QLatin1String("msg")).toString();
    mSessionEndingPath = guard->reply() ? guard->reply()->url().path() : QString();
    const bool sessionInvalid = rules.checkSession && checkSessionInvalid(reply->code);
    mSessionEndingPath.clear();
    if (sessionInvalid) {
        qDebug() << "session invalid";
        return false;
    }
    if (rules.anyCode || reply->code == ReplyCode::Success)
        return true;
    qDebug().noquote().nospace() << "code: " << reply->code << " " << reply->msg;
    // A reply without a readable code says nothing of what the platform did.
    fail(reply->code, reply->msg, reply->code == ReplyCode::BadReply);
    return false;
}

// A request refused before it left: no platform configured, no host of that name, no listener.
bool PlatMgr::neverReached(QReplyTimeout *guard) const
{
    if (!platformConfigured())
        return true;
    switch (guard->error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return true;
    default:
        return false;
    }
}

// ---- Session check ------------------------------------------------------------------------------

bool PlatMgr::checkSessionInvalid(int code)
{
    if (code != ReplyCode::SessionInvalid)
        return false;
    // Several requests in flight may all find the session gone; the first one logs out and
    // asks for a login, the others find it asked and change nothing more.
    if (mSessionLoginOpen)
        return true;
    // A request sent before the last logout carried the cookie of the session that ended there:
    // its -2 says nothing of the session in use (the teacher may have logged in again meanwhile),
    // which must not end with it. The answer goes back as a plain failure, so that whoever waits
    // for it is not left waiting.
    if (answerOfEndedSession()) {
        qInfo() << "ended session's answer: session invalid, passed on";
        return false;
    }
    logout();
    Q_EMIT session_invalid();
    return true;
}

// ---- Client data at login and logout ------------------------------------------------------------

// Each store forgets in clear() what must not outlive a teacher's session.
void PlatMgr::clearDataAtLogin()
{
    mLessonApi->clear();
    mExamApi->clearAtLogin();
    mBadgeApi->clear();
}

void PlatMgr::clearDataAtLogout()
{
    mLessonApi->clear();
    mPetApi->mPets->clear();
    mClassDataApi->mClassData->clear();
    mExamApi->clearAtLogout();
    mBadgeApi->clear();
}

// ---- Login and session --------------------------------------------------------------------------
//
// Account login (the QR-key login is QrLoginApi's), acting for another teacher, the staff id, the
// term range and the logout; the heartbeat is SessionHeartbeat's.

TeacherInfo PlatMgr::teacherInfo() const
{
    return *mTeacherInfo;
}

int PlatMgr::login_user_id() const
{
    return mLoggedIn ? mTeacherInfo->userId : -1;
}

void PlatMgr::set_agent_login(bool isAgent)
{
    mAgentLogin = isAgent;
    Q_EMIT agent_login(isAgent);
}

void PlatMgr::setKeepSessionInterval(int ms)
{
    mHeartbeat->setInterval(ms);
}

// ---- Account login ------------------------------------------------------------------------------

void PlatMgr::login(const QString &userName, const QString &password)
{
    if (!mLoggedIn)
        clearDataAtLogin();
    // The account travels only encrypted, and nothing of this URL is logged.
    const QString account =
        QStringLiteral("{\"userName\":%1,\"pwd\":%2}").arg(jsonQuoted(userName), jsonQuoted(password));
    PlatformParams query{{QStringLiteral("userex"), aesEncrypt(account)}};
    const int classId = mArea->configuredClassId();
    if (classId > 0) {
        query.append({QStringLiteral("clientType"), QStringLiteral("1")});
        query.append({QStringLiteral("groupId"), QString::number(classId)});
    }
    query.append({QStringLiteral("needAuthorizer"), QStringLiteral("1")});
    mArea->sendGet(mArea->url(PlatformArea::Base::Platform, QStringLiteral("/authen.htm"), query),
                   &PlatMgr::onLoginRequestFinished);
}

void PlatMgr::onLoginRequestFinished(QReplyTimeout *guard)
{
    if (guard->isTimeout()) {
        Q_EMIT login_result(ReplyCode::Timeout, QStringLiteral("网络超时"));
        return;
    }
    PlatformArea::ReplyRules rules{QStringLiteral("login")};
    rules.checkSession = false;
    rules.anyCode = true;
    PlatformArea::Reply reply;
    const auto failed = [this](int code, const QString &msg) {
        leaveSession();
        Q_EMIT login_result(code, msg);
    };
    if (!mArea->takeReply(guard, rules, failed, &reply))
        return;
    if (reply.code != ReplyCode::Success) {
        qInfo().noquote().nospace() << "login failed, code: " << reply.code << " reason: " << reply.msg;
        qDebug().noquote() << QStringLiteral("data: ") + replyExcerpt(reply.body);
        failed(reply.code, reply.msg);
        return;
    }
    applyLoginData(reply.object.value(QLatin1String("obj")).toObject());
}

// A failed login ends whatever session there was: no heartbeat or use-time tip for nobody.
void PlatMgr::leaveSession()
{
    mLoggedIn = false;
    mHeartbeat->stop();
    mLessonApi->stopUseTime();
}

void PlatMgr::applyLoginData(const QJsonObject &object)
{
    mTeacherUserId = jsonInt(object.value(QLatin1String("userId")));
    mTeacherSid = jsonInt(object.value(QLatin1String("sid")));
    *mTeacherInfo = TeacherInfo::fromLoginObject(object);
    qInfo().noquote() << QStringLiteral("school medal groups: ") +
                             mTeacherInfo->schoolMedalGroups.join(QLatin1Char(','));
    qInfo().noquote() << QStringLiteral("teacher classes: ") +
                             mTeacherInfo->teacherclasses.join(QLatin1Char(','));
    qInfo().noquote().nospace() << "login userId: " << mTeacherInfo->userId
                                << " userName: " << mTeacherInfo->userName
                                << " realName: " << mTeacherInfo->realName;
    mLoggedIn = true;

    mHeartbeat->start();
    mLessonApi->startUseTime();

    Q_EMIT login_result(ReplyCode::Success, QString());
    // A receiver of the result may have ended the session at once (an agent without authority):
    // requests sent now would carry no session and their answer would end the next one.
    if (!mLoggedIn)
        return;

    requestTermDateRange();
    if (!mAppMenuRequested && !mTeacherInfo->groupIds.isEmpty()) {
        mAppMenuRequested = true;
        get_app_menu(mTeacherInfo->groupIds.first().toInt());
    }
}

// ---- Term range ---------------------------------------------------------------------------------

void PlatMgr::requestTermDateRange()
{
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/school/term/date/range.htm"));
    qDebug().noquote() << u;
    mArea->sendGet(u, &PlatMgr::onGetTermDateRangeFinished);
}

void PlatMgr::onGetTermDateRangeFinished(QReplyTimeout *guard)
{
    if (guard->isTimeout())
        return;
    PlatformArea::Reply reply;
    // No result signal: failures are only logged (by the shared steps).
    if (!mArea->takeReply(
            guard, {QStringLiteral("term date range")}, [](int, const QString &) {}, &reply))
        return;
    mTermBegin = reply.object.value(QLatin1String("termBegin")).toString();
    mTermEnd = reply.object.value(QLatin1String("termEnd")).toString();
}

// ---- Acting teacher and staff id ----------------------------------------------------------------

void PlatMgr::choose_authorizer(int authorizerUserId)
{
    mTeacherUserId = authorizerUserId;
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/choose/authorizer.htm"),
                                 {{QStringLiteral("authorizerUserId"), QString::number(authorizerUserId)}});
    qDebug().noquote() << u;
    mArea->sendGet(u, nullptr);
}

void PlatMgr::get_teacher_id()
{
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/staff/info.htm"),
                                 {{QStringLiteral("type"), QStringLiteral("2")},
                                  {QStringLiteral("terUserId"), QString::number(mTeacherUserId)}});
    qDebug().noquote() << u;
    mArea->sendGet(u, &PlatMgr::onGetTeacherIdFinished);
}

void PlatMgr::onGetTeacherIdFinished(QReplyTimeout *guard)
{
    PlatformArea::ReplyRules rules{QStringLiteral("get teacher id")};
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, rules, &PlatMgr::get_teacher_id_result, &reply))
        return;
    mTeacherSid = jsonInt(reply.object.value(QLatin1String("datas")).toObject().value(QLatin1String("sid")));
    Q_EMIT get_teacher_id_result(ReplyCode::Success, QString());
}

// ---- Heartbeat and app menu ---------------------------------------------------------------------

void PlatMgr::heartbeat()
{
    mHeartbeat->beat();
}

void PlatMgr::get_app_menu(int classId)
{
    mAppMenu->get(classId);
}

// ---- Logout -------------------------------------------------------------------------------------

void PlatMgr::logout()
{
    mLoggedIn = false;
    mAgentLogin = false;
    clearDataAtLogout();
    mHeartbeat->stop();
    mLessonApi->stopUseTime();

    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/logout.htm"));
    qInfo().noquote() << u;
    qInfo().noquote() << QStringLiteral("logout at: ") + mArea->now().toString(QStringLiteral("HH:mm:ss"));
    mArea->sendGet(u, nullptr);

    Q_EMIT logout_platform();

    // The next login starts with an empty cookie jar.
    mConnection->renewManager();
}
