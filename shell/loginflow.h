#pragma once

#include "shell/classdataload.h"
#include "shell/featureservices.h"
#include "shell/loginqrcode.h"

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The teacher's login with the platform, without a screen: the login request and its answer, the
// school of the session, the class's data loading (through ClassDataLoad, counted in the task mask
// until every request has answered), the QR-key login (through LoginQrCode, whose confirmed code
// is a login of this flow), the agent's login and the class configuration's school,
// class and roster. A load that fails refuses the login and ends the session it opened; a refusal of
// this side (no school, an agent without authority) ends it too. LoginWindow shows the form and
// what the flow tells it, and forwards the teacher's presses.
//
// Only answers of the session in use count, and only while a loading is on: a late answer of an
// earlier attempt or one to another window's request neither completes nor fails this attempt.
class LoginFlow : public QObject
{
    Q_OBJECT
public:
    // The task mask is complete when all fourteen request bits are set.
    static constexpr int kAllTasks = ClassDataLoad::kLoginTasks;

    // What this side refuses, each shown as its own text. A refused login's session ends once the
    // window has told the teacher; so does a session handed over for a class configuration
    // without schools.
    enum class Refusal {
        // The teacher's login: the teacher has no school, or the school picked is no school number.
        NoSchools,
        InvalidSchool,
        // An agent's login: the agent may not award the badges of the class.
        AgentNotAuthorised,
        // Class configuration: the teacher's schools are none, or their ids and names disagree.
        ConfigNoSchools,
        ConfigBadSchools,
        // Class configuration: the school chosen has no class.
        ConfigNoClasses,
    };

    // Why the QR code on show is of no further use; the refresh button is what goes on.
    using QrEnd = LoginQrCode::End;

    // configMode: the login binds this PC to a class instead of loading one.
    explicit LoginFlow(const FeatureServices &services, bool configMode, QObject *parent = nullptr);

    // How long the QR tab waits after a "not scanned yet" answer before it asks again; 1000 ms
    // unless a test sets another. Read by each flow as it is made.
    static void setQrPollInterval(int ms) { LoginQrCode::setPollInterval(ms); }
    static int qrPollInterval() { return LoginQrCode::pollInterval(); }

    // The answered requests of the data loading, one bit each.
    int taskMask() const { return mLoad.mask(); }
    // Whether the agent tab is the one shown: the form's login is then an agent's.
    bool agentLogin() const { return mAgentLogin; }
    void setAgentLogin(bool agent) { mAgentLogin = agent; }
    // What the login sent last was, whichever tab shows when it is answered: a code confirmed
    // on a phone is the teacher's own login even while the agent tab shows, and only a password
    // login has an account to remember.
    enum class LoginKind { Password, Agent, QrCode };
    LoginKind loginKind() const { return mLoginKind; }
    // The teacher of the lesson under way (or the next or last one today).
    QString lessonTeacher() const;
    // Whether a class is configured on this PC: an agent acts only for it.
    bool classConfigured() const;

    // The use time the teacher chose applies to the lesson from now on: 1 the minutes given, 2 no
    // end, any other the lesson's end.
    void applyUseTime(int choice, int minutes);
    // A login attempt begins: no agent account yet.
    void beginAttempt();
    // A teacher's login: the session open goes first, and the next window opens on the password tab.
    void logInTeacher(const QString &account, const QString &password);
    // An agent's login for the configured class (an agent account of the class's own name).
    void logInAgent(const QString &account, const QString &password);

    // The QR tab is shown: a code is fetched unless one is on show or on its way.
    void offerQrCode() { mQr->offer(); }
    // A new code, whatever is on show.
    void fetchQrCode() { mQr->fetch(); }

    // Class configuration: the teacher's schools, offered through schools_offered. handedOver:
    // the caller's session, which a refusal ends.
    void offerSchools(bool handedOver);
    // The classes of the school offered at `index` are asked for; false (nothing asked) when there
    // is no such school. Until they are in, the class entries stand for none.
    bool askClasses(int index);
    // The class at `classIndex` of the school at `schoolIndex` is confirmed: its roster is asked
    // for, and once it is in use the class is taken. False when no class stands behind the entry.
    bool confirmClass(int schoolIndex, int classIndex, const QString &schoolName, const QString &className);

    // The school picked among the teacher's several (answers school_wanted).
    void takeSchool(int index);

Q_SIGNALS:
    // A QR code is being fetched.
    void qr_fetching();
    // The code to show; the poll has begun.
    void qr_shown(const QPixmap &picture);
    // The code is of no further use; msg is the platform's word, when there is one.
    void qr_stopped(LoginFlow::QrEnd why, const QString &msg);
    // The phone app confirmed the code: the login's answer comes next.
    void qr_confirmed();

    // The platform refused the login with `msg`; without a platform configured, what to
    // configure, and where, is what msg says.
    void login_refused(const QString &msg, bool platformConfigured);
    // The platform took the login.
    void login_accepted();
    // The teacher has several schools: one is to be picked (takeSchool).
    void school_wanted(const QStringList &names);
    // The login is refused on this side; the session is ended right after.
    void refused(LoginFlow::Refusal why);
    // The loading or the class configuration failed; the text says why.
    void failed(const QString &title, const QString &text);
    // The login and its class load are done: once per login.
    void loaded();

    // Class configuration: the teacher's schools and a school's classes, to choose from.
    void schools_offered(const QStringList &names);
    void classes_offered(const QStringList &names);
    // The confirmed class's roster is in use and the class taken; its data is asked for next, and
    // then class_configured follows.
    void class_taken(const QString &name, const QString &classId, const QString &rosterPath);
    void class_configured();

private:
    void connectPlatform();
    void sendLogin(const QString &account, const QString &password);
    int classOutSeconds(int choice, int minutes) const;

    // The platform's answers.
    void onLoginResult(int code, const QString &msg);
    void onGroupListResult(int code, const QString &msg);
    void onStudentListResult(int code, const QString &path, bool changed, const QString &classId);
    void onTeacherIdResult(int code, const QString &msg);
    void checkTaskMask();

    // Data loading.
    void startAgentLoading();
    void startTeacherLoading();
    // The teacher's load, the school of the session settled.
    void loadSchool();
    // Gives the login up on this side: the window is told, then the session ends.
    void giveUp(Refusal why);
    // At a logout: the requests still out belong to the session it ended.
    void forgetEndedSessionRequests();
    // A failure of a task: the login is refused (its session ended), and the window told why.
    void failTask(const QString &title, const QString &text);
    // The ids of a class list answer; false after its failure was told.
    bool groupIdsOf(int code, const QString &msg, QStringList &ids);

    // Class configuration.
    void onConfigGroupListResult(int code, const QString &msg);
    void onConfigStudentListResult(int code, const QString &path, const QString &classId);
    void takeConfiguredClass(const QString &rosterPath);

    // The phone app confirmed a code: the platform's login answer is this flow's.
    void onQrConfirmed();

    FeatureServices mServices;
    // The data loading's requests and task mask.
    ClassDataLoad mLoad;
    bool mConfigMode = false;
    bool mAgentLogin = false;
    LoginKind mLoginKind = LoginKind::Password;
    // A login of this flow is on its way to the platform; other login answers are not its own.
    bool mLoginPending = false;
    QString mClassId;
    int mSchoolId = -1;

    // The QR login, whose confirmed code is a login of this flow.
    LoginQrCode *mQr = nullptr;

    // Class configuration: the school ids behind the schools offered and the class ids behind the
    // classes offered, as they were when offered, so that a later reply to someone else's request
    // cannot change which class an entry stands for.
    QStringList mConfigSchoolIds;
    QStringList mConfigClassIds;
    // The school and class confirmed last, taken once the class's roster is in use.
    struct ConfigChoice
    {
        QString schoolId;
        QString schoolName;
        QString classId;
        QString className;
    };
    ConfigChoice mConfigChoice;
};
