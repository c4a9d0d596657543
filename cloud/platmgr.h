#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class FileDownload;
// The records the requests take and the accessors hand out are only named here; a caller includes
// the record headers it uses. The data lives in one store per request family (cloud/*store.h),
// which only the client's own sources include.
struct Badge;
struct BadgeDetail;
struct BadgeLimit;
struct BadgeRes;
struct ClassGroup;
struct ExamPaper;
struct ExamPaperSummary;
struct ExamRecord;
struct ProgressRank;
struct SeatGroup;
struct StudentAnswer;
struct StudentBadgeCount;
struct TeacherInfo;
struct Team;
struct TeamCompeteResult;
struct TeamInfo;
struct TikuExam;
struct TikuOption;
struct TikuTextbook;
struct UsedBadge;
struct UserTextbook;

class AppMenuRequest;
class BadgeApi;
class BadgeHistoryApi;
class ClassDataApi;
class CourseWareApi;
class DownloadApi;
class ExamApi;
class LessonApi;
class PetApi;
class QrLoginApi;
class SessionHeartbeat;

class PlatformArea;
class PlatformConnection;
struct PlatformReply;
struct PlatformReplyRules;

class QNetworkAccessManager;
class QPixmap;
class QReplyTimeout;
class QTimer;
class QWidget;
class QXmlStreamAttributes;
class ClassContext;
class Settings;

// The one client of the school platform's HTTP/JSON API. Requests are asynchronous on the GUI
// thread: each request method answers through the signal of the same name with "_result", whose
// first two values are a code and a message: ReplyCode::Success (0), Timeout (2, "网络超时"),
// Failed (1, no or an unreadable reply: "网络连接失败", "数据格式错误"), BadReply (-1, a reply
// without a usable code), any other code with the platform's message. A request that checks the
// session and meets SessionInvalid (-2) logs out, opens a new login window and emits no result;
// the others pass -2 on. The answers to requests sent before the last logout speak of a session
// that has ended: their -2 ends nothing and is passed on as well (unless the login window of an
// invalid session is open, which consumes every -2).
//
// The request families are classes of their own (ExamApi, BadgeApi, BadgeHistoryApi, PetApi,
// CourseWareApi, ClassDataApi, LessonApi, DownloadApi, QrLoginApi), which the client makes and
// owns and hands out by accessor; what stays here is the session, the app menu and the reply steps
// all families share (run for them by PlatformArea, cloud/platformarea.h, which only the client's
// own sources include). The managers and the sending are PlatformConnection's.
class PlatMgr : public QObject
{
    Q_OBJECT
public:
    static PlatMgr *instance();
    // The program's client: the platform server.ini names, the program's settings and class.
    explicit PlatMgr(QObject *parent = nullptr);
    // A client of the platform at `baseUrl` that sends the class and school of the given settings
    // and class, not the program's: for a test that brings services of its own.
    PlatMgr(const QString &baseUrl, Settings &settings, ClassContext &classContext,
            QObject *parent = nullptr);
    ~PlatMgr() override;

    // The settings and the class in use whose values the requests send.
    Settings &settings() const;
    ClassContext &classContext() const;

    // ---- The request families, each with its requests, results and data ----------------------

    BadgeApi *badges() const { return mBadgeApi.get(); }
    BadgeHistoryApi *badgeHistory() const { return mBadgeHistoryApi.get(); }
    ClassDataApi *classes() const { return mClassDataApi.get(); }
    CourseWareApi *courseware() const { return mCourseWareApi.get(); }
    DownloadApi *downloads() const { return mDownloadApi.get(); }
    ExamApi *exams() const { return mExamApi.get(); }
    LessonApi *timetable() const { return mLessonApi.get(); }
    PetApi *pets() const { return mPetApi.get(); }
    QrLoginApi *qrLogin() const { return mQrLoginApi.get(); }

    // Whether the login that a lost session asks for (session_invalid) is open: meanwhile further
    // answers that find the session gone change nothing more. The shell, which shows that login,
    // says when it opens and when it closes.
    void setSessionLoginOpen(bool open);
    bool sessionLoginOpen() const { return mSessionLoginOpen; }

    // ---- Core ----------------------------------------------------------------------------------

    QString baseUrl() const { return mBaseUrl; }
    // Whether server.ini names the school's platform (url/base_url). There is no built-in one:
    // without it every request fails with noPlatformText() in place of the network error.
    bool platformConfigured() const;
    static QString noPlatformText();
    QString cmdClientBaseUrl() const { return mCmdClientBaseUrl; }
    // The command base of the QR-key login, derived from the platform base at each use.
    QString cmdBaseUrl() const;
    QList<QNetworkCookie> cookies_for_url(const QUrl &url) const;

    bool loggedIn() const { return mLoggedIn; }
    // True while the answer to a request sent before the last logout is handled, its result
    // signals included: the session it belonged to has ended, and a receiver that started over
    // since (a login window's new attempt) can tell that the answer is not its own.
    bool answerOfEndedSession() const;
    // While logout_platform and session_invalid are emitted for an answer that found the session
    // gone: the path of that answer's request (its connection has ended); "" otherwise.
    QString sessionEndingPath() const { return mSessionEndingPath; }
    // While a request's failure is emitted: whether the platform may have acted on the request
    // all the same (a time-out, a connection cut or an answer cut off after the request went out,
    // a body that is empty, unreadable or has no readable code, a server error), as opposed to a
    // failure the platform itself answered or a request that never reached it.
    bool outcomeUncertain() const { return mOutcomeUncertain; }
    TeacherInfo teacherInfo() const;
    int teacherSid() const { return mTeacherSid; }
    int teacherUserId() const { return mTeacherUserId; }

    // How long a request may take before its reply is aborted as a time-out (30 s).
    void setReplyTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds replyTimeout() const;
    // The clock of the timetable and the timers (the local time of day and today's weekday).
    void setClock(std::function<QDateTime()> clock);

    // ---- Login and session ---------------------------------------------------------------------

    void login(const QString &userName, const QString &password);
    void logout();
    void choose_authorizer(int authorizerUserId);
    void get_teacher_id();
    void heartbeat();
    void set_agent_login(bool isAgent);
    // Whether the session was opened as an agent of another teacher: the last value given to
    // set_agent_login(), false again after a logout.
    bool agentLogin() const { return mAgentLogin; }
    // The student account an agent typed at the login form ("" for a teacher's own login): the
    // status strip shows that student's photo for the agent. Kept across a logout.
    void setAgentAccount(const QString &account) { mAgentAccount = account; }
    QString agentAccount() const { return mAgentAccount; }
    // The logged-in teacher's user id, -1 while nobody is logged in.
    int login_user_id() const;
    QString termBegin() const { return mTermBegin; }
    QString termEnd() const { return mTermEnd; }
    // The heartbeat's period (300 s).
    void setKeepSessionInterval(int ms);

    // ---- App menu ------------------------------------------------------------------------------

    void get_app_menu(int classId);

Q_SIGNALS:
    // Session level.
    void session_invalid();
    void logout_platform();
    void agent_login(bool isAgent);
    // Login and session.
    void login_result(int code, QString msg);
    void heartbeat_result(int code, QString msg);
    void get_teacher_id_result(int code, QString msg);
    // App menu.
    void get_app_menu_result(int code, QString msg);

private:
    PlatMgr(const QString &baseUrl, Settings *settings, ClassContext *classContext, QObject *parent);
    // The session check of the replies that run it: on -2 logs out, emits session_invalid() and
    // opens a login window; true when the reply is consumed that way. A -2 answering a request of
    // an ended session is left to the caller (false) and the session in use stays.
    bool checkSessionInvalid(int code);

    // ---- Requests and replies ----------------------------------------------------------------------
    //
    // The request families send and take their replies through PlatformArea, which runs these.
    friend class PlatformArea;
    using ResultFn = std::function<void(int code, const QString &msg)>;
    // The courseware list and files and the queued downloads are fetched through the client's
    // manager, without the reply steps of the JSON requests.
    friend class CourseWareApi;
    friend class DownloadApi;
    // The class requests read the teacher's record of the login.
    friend class ClassDataApi;
    // A scanned QR key opens the session as an account login does.
    friend class QrLoginApi;

    // The shared reply steps behind PlatformArea::takeReply().
    bool takeSharedReply(QReplyTimeout *guard, const PlatformReplyRules &rules, const ResultFn &result,
                         PlatformReply *reply);

    QString connectionFailedText() const;
    bool neverReached(QReplyTimeout *guard) const;
    // What a login and a logout forget of the families' data.
    void clearDataAtLogin();
    void clearDataAtLogout();

    // ---- Login and session ------------------------------------------------------------------------

    void onLoginRequestFinished(QReplyTimeout *guard);
    void applyLoginData(const QJsonObject &object);
    void leaveSession();
    void requestTermDateRange();
    void onGetTermDateRangeFinished(QReplyTimeout *guard);
    void onGetTeacherIdFinished(QReplyTimeout *guard);

    // ---- Members --------------------------------------------------------------------------------

    // Builds, sends and takes the client's own requests (login, session, app menu).
    const std::unique_ptr<PlatformArea> mArea;
    // The managers, the sending and the redirects of every request of the client.
    const std::unique_ptr<PlatformConnection> mConnection;
    QString mBaseUrl;
    // Null: the program's, reached when first used.
    Settings *mSettings = nullptr;
    ClassContext *mClassContext = nullptr;
    QString mCmdClientBaseUrl;
    QString mSessionEndingPath;
    bool mOutcomeUncertain = false;
    std::function<QDateTime()> mClock;

    bool mLoggedIn = false;
    bool mAgentLogin = false;
    QString mAgentAccount;
    // Behind a pointer, like the stores, so that this header needs only the record's name.
    const std::unique_ptr<TeacherInfo> mTeacherInfo;
    int mTeacherUserId = -1;
    int mTeacherSid = -1;
    QString mTermBegin;
    QString mTermEnd;
    bool mAppMenuRequested = false;
    // The login asked for after a lost session is open (the shell's window).
    bool mSessionLoginOpen = false;

    const std::unique_ptr<SessionHeartbeat> mHeartbeat;
    const std::unique_ptr<AppMenuRequest> mAppMenu;

    const std::unique_ptr<BadgeApi> mBadgeApi;
    const std::unique_ptr<BadgeHistoryApi> mBadgeHistoryApi;
    const std::unique_ptr<ClassDataApi> mClassDataApi;
    const std::unique_ptr<ExamApi> mExamApi;
    const std::unique_ptr<PetApi> mPetApi;
    const std::unique_ptr<CourseWareApi> mCourseWareApi;
    const std::unique_ptr<LessonApi> mLessonApi;
    const std::unique_ptr<DownloadApi> mDownloadApi;
    const std::unique_ptr<QrLoginApi> mQrLoginApi;
};
