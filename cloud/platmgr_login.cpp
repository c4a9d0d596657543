// Login and session: account login (the QR-key login is QrLoginApi's), acting for another
// teacher, the staff id, the term range, the heartbeat and the logout.
#include "cloud/platmgr.h"

#include "cloud/lessonapi.h"
#include "cloud/platformarea.h"
#include "cloud/teacherinfo.h"
#include "foundation/aes.h"
#include "foundation/qreplytimeout.h"

#include <QDebug>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QTimer>

// Hands out a copy, so a caller's record does not follow a later login. It is not tied to
// mLoggedIn: after a failed login it still holds the former teacher.
TeacherInfo PlatMgr::teacherInfo() const
{
    return *mTeacherInfo;
}

// The flag decides, not the record, because leaveSession() clears mLoggedIn and leaves
// mTeacherInfo as it was.
int PlatMgr::login_user_id() const
{
    return mLoggedIn ? mTeacherInfo->userId : -1;
}

// The value is stored before the signal, so a receiver that reads agentLogin() sees the new one.
// The signal goes out even when the value is unchanged.
void PlatMgr::set_agent_login(bool isAgent)
{
    mAgentLogin = isAgent;
    Q_EMIT agent_login(isAgent);
}

// Takes milliseconds, so 300 s is 300000. On a running timer the new period counts from this call;
// a stopped timer stays stopped until the next login starts it.
void PlatMgr::setKeepSessionInterval(int ms)
{
    mKeepSessionTimer->setInterval(ms);
}

// ---- Account login ------------------------------------------------------------------------------

void PlatMgr::login(const QString &userName, const QString &password)
{
    if (!mLoggedIn)
        clearDataAtLogin();
    // The account travels only encrypted, and nothing of this URL is logged.
    const QString account =
        QStringLiteral("{\"userName\":%1,\"pwd\":%2}").arg(jsonQuoted(userName), jsonQuoted(password));
    // Both values were filled in by one arg() call, so a "%2" typed in the user name stays as
    // typed and is not replaced by the password.
    PlatformParams query{{QStringLiteral("userex"), aesEncrypt(account)}};
    const int classId = mArea->configuredClassId();
    // Class 12 adds clientType=1 and groupId=12; with 0 or a negative id neither parameter is
    // sent.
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
    // No session is needed to log in, so a -2 here counts as a failed login and must not open
    // another login window.
    rules.checkSession = false;
    // Lets a refusal with a readable code come back to this method, which logs its reason and an
    // excerpt of the body before reporting it.
    rules.anyCode = true;
    PlatformArea::Reply reply;
    // Shared by the reply steps and the refusal below. The session ends before the signal, so a
    // receiver already finds loggedIn() false.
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
    // Unlike logout(), this sends the platform nothing, emits no logout_platform() and keeps the
    // agent flag and the cookies.
    mLoggedIn = false;
    mKeepSessionTimer->stop();
    mLessonApi->stopUseTime();
}

// Opens the session in a fixed order: ids and record, then the flag, then the timers, and only
// then the signal. A receiver of login_result() can therefore read the whole session or end it at
// once.
void PlatMgr::applyLoginData(const QJsonObject &object)
{
    // The id the teacher acts under. choose_authorizer() may replace it later, while mTeacherInfo
    // stays the record of the login itself.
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

    // A login made over an open session also waits one full period before its first heartbeat.
    mKeepSessionTimer->stop();
    mKeepSessionTimer->start();
    mLessonApi->startUseTime();

    Q_EMIT login_result(ReplyCode::Success, QString());
    // A receiver of the result may have ended the session at once (an agent without authority):
    // requests sent now would carry no session and their answer would end the next one.
    if (!mLoggedIn)
        return;

    requestTermDateRange();
    // The flag is set only when there is a class to ask for, so a login without classes leaves the
    // request to a later one. With groups 12 and 15 the menu of 12 is fetched.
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
    // The range of an earlier answer, if there is one, stays in place.
    if (guard->isTimeout())
        return;
    PlatformArea::Reply reply;
    // No result signal: failures are only logged (by the shared steps).
    if (!mArea->takeReply(
            guard, {QStringLiteral("term date range")}, [](int, const QString &) {}, &reply))
        return;
    // A field absent from the answer becomes an empty string and replaces the earlier date.
    mTermBegin = reply.object.value(QLatin1String("termBegin")).toString();
    mTermEnd = reply.object.value(QLatin1String("termEnd")).toString();
}

// ---- Acting teacher and staff id ----------------------------------------------------------------

void PlatMgr::choose_authorizer(int authorizerUserId)
{
    // Changed without waiting for the answer, so a get_teacher_id() called right after this
    // already asks for the new teacher. mTeacherSid keeps the former staff id until that request
    // is answered.
    mTeacherUserId = authorizerUserId;
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/choose/authorizer.htm"),
                                 {{QStringLiteral("authorizerUserId"), QString::number(authorizerUserId)}});
    qDebug().noquote() << u;
    // Without a handler the answer changes nothing here, and no signal tells the caller how the
    // choice went.
    mArea->sendGet(u, nullptr);
}

// Asks for the staff id of whoever mTeacherUserId names at this moment, so choose_authorizer() has
// to come first when acting for another teacher.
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
    // A -2 is passed on through get_teacher_id_result() instead of logging out.
    rules.checkSession = false;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, rules, &PlatMgr::get_teacher_id_result, &reply))
        return;
    // Stored before the signal, so a receiver can use teacherSid() at once.
    mTeacherSid = jsonInt(reply.object.value(QLatin1String("datas")).toObject().value(QLatin1String("sid")));
    Q_EMIT get_teacher_id_result(ReplyCode::Success, QString());
}

// ---- Heartbeat ----------------------------------------------------------------------------------

void PlatMgr::onTimeoutForKeepSession()
{
    heartbeat();
}

void PlatMgr::heartbeat()
{
    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/session.htm"));
    qInfo().noquote() << QStringLiteral("heart beat: ") + u;
    mArea->sendGet(u, &PlatMgr::onHeartBeatRequestFinished);
}

void PlatMgr::onHeartBeatRequestFinished(QReplyTimeout *guard)
{
    PlatformArea::ReplyRules rules{QStringLiteral("heartbeat")};
    rules.unreadableIsDataError = true;
    rules.timeoutIsResult = false;
    PlatformArea::Reply reply;
    if (!mArea->takeReply(guard, rules, &PlatMgr::heartbeat_result, &reply))
        return;
    // On success the message carries the text of the reply's "obj", where the login and staff id
    // results send an empty string.
    Q_EMIT heartbeat_result(ReplyCode::Success, jsonText(reply.object.value(QLatin1String("obj"))));
}

// ---- Logout -------------------------------------------------------------------------------------

void PlatMgr::logout()
{
    mLoggedIn = false;
    // Reset without agent_login(); receivers learn of the end from logout_platform() below. The
    // agent's account is left as it is.
    mAgentLogin = false;
    clearDataAtLogout();
    mKeepSessionTimer->stop();
    mLessonApi->stopUseTime();

    const QString u = mArea->url(PlatformArea::Base::Platform, QStringLiteral("/logout.htm"));
    qInfo().noquote() << u;
    qInfo().noquote() << QStringLiteral("logout at: ") + mArea->now().toString(QStringLiteral("HH:mm:ss"));
    // Has to be sent before the managers are exchanged below, because the cookies that identify
    // the session are in the old one's jar.
    mArea->sendGet(u, nullptr);

    Q_EMIT logout_platform();

    // A fresh manager, so the next login starts with an empty cookie jar.
    QNetworkAccessManager *old = mManager;
    // mManager points to the new manager before the old one is retired, so no later request can go
    // out through the retired one. The logout request just sent may still be under way there.
    mManager = newManager();
    retireManager(old);
}
