// The login request, its answer, the school of the session and the class's data loading until
// every request has answered; the refusals of this side; the class configuration.
#include "shell/loginflow.h"

#include "cloud/classdataapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "cloud/replycode.h"
#include "cloud/teacherinfo.h"
#include "foundation/classcontext.h"
#include "foundation/settings.h"
#include "shell/pcclass.h"

#include <QDebug>

LoginFlow::LoginFlow(const FeatureServices &services, bool configMode, QObject *parent)
    : QObject(parent), mServices(services), mLoad(services), mConfigMode(configMode)
{
    // The class load hears the platform's answers itself; the flow hears how it goes.
    PlatMgr *platform = &mServices.platform;
    mLoad.setCounts([platform] { return !platform->answerOfEndedSession(); });
    mLoad.setLoading(false);
    connect(&mLoad, &ClassDataLoad::failed, this, &LoginFlow::failTask);
    connect(&mLoad, &ClassDataLoad::progressed, this, &LoginFlow::checkTaskMask);
    connectPlatform();

    mQr = new LoginQrCode(mServices.platform, mServices.settings, this);
    connect(mQr, &LoginQrCode::fetching, this, &LoginFlow::qr_fetching);
    connect(mQr, &LoginQrCode::shown, this, &LoginFlow::qr_shown);
    connect(mQr, &LoginQrCode::stopped, this, &LoginFlow::qr_stopped);
    connect(mQr, &LoginQrCode::confirmed, this, &LoginFlow::onQrConfirmed);
}

void LoginFlow::connectPlatform()
{
    PlatMgr *p = &mServices.platform;
    connect(p, &PlatMgr::login_result, this, &LoginFlow::onLoginResult);
    connect(p->classes(), &ClassDataApi::get_group_list_result, this, &LoginFlow::onGroupListResult);
    connect(p, &PlatMgr::get_teacher_id_result, this, &LoginFlow::onTeacherIdResult);
    connect(p->classes(), &ClassDataApi::get_student_list_result, this, &LoginFlow::onStudentListResult);
    connect(p, &PlatMgr::logout_platform, this, &LoginFlow::forgetEndedSessionRequests);
}

QString LoginFlow::lessonTeacher() const
{
    return mServices.platform.timetable()->current_lesson_teacher();
}

bool LoginFlow::classConfigured() const
{
    return !mServices.pcClass.groupId().isEmpty();
}

// ---- Login --------------------------------------------------------------------------------------

int LoginFlow::classOutSeconds(int choice, int minutes) const
{
    switch (choice) {
    case 1:
        return minutes * 60;
    case 2:
        return -1;
    default:
        return mServices.platform.timetable()->secs_to_lesson_end();
    }
}

void LoginFlow::applyUseTime(int choice, int minutes)
{
    mServices.platform.timetable()->setClassOutTime(classOutSeconds(choice, minutes));
}

void LoginFlow::beginAttempt()
{
    mServices.platform.setAgentAccount(QString());
}

void LoginFlow::logInTeacher(const QString &account, const QString &password)
{
    PlatMgr &platform = mServices.platform;
    if (platform.loggedIn())
        platform.logout();
    mServices.settings.setLastLoginType(0);
    mLoginKind = LoginKind::Password;
    sendLogin(account, password);
}

void LoginFlow::logInAgent(const QString &account, const QString &password)
{
    // The status strip shows the agent's own photo by this id.
    mServices.platform.setAgentAccount(account);
    mLoginKind = LoginKind::Agent;
    sendLogin(account + QLatin1Char('_') + mServices.pcClass.groupId(), password);
}

void LoginFlow::onQrConfirmed()
{
    // The teacher's own login, whichever tab shows now; the platform's login answer comes next
    // and is this flow's.
    mLoginKind = LoginKind::QrCode;
    mLoad.setLoading(false);
    mLoginPending = true;
    Q_EMIT qr_confirmed();
}

void LoginFlow::sendLogin(const QString &account, const QString &password)
{
    // Answers still on their way from an attempt that failed count no more.
    mLoad.setLoading(false);
    mLoginPending = true;
    mServices.platform.login(account, password);
}

void LoginFlow::onLoginResult(int code, const QString &msg)
{
    if (!mLoginPending) {
        qInfo() << "login answer without a login of this window";
        return;
    }
    mLoginPending = false;
    if (code != 0) {
        mQr->endLogin();
        Q_EMIT login_refused(msg, mServices.platform.platformConfigured());
        return;
    }
    Q_EMIT login_accepted();

    if (mConfigMode) {
        // The teacher picks school and class next; the window stays busy until the classes of the
        // first school are in.
        offerSchools(false);
        return;
    }

    mLoad.restart();
    const PcClass::Value pc = mServices.pcClass.value();
    const QString &className = pc.name;
    const QString &classId = pc.groupId;
    ClassContext &context = mServices.classContext;
    context.classId = classId;
    context.className = className;
    context.setGroupType(ClassContext::PublicGroup);
    mClassId = classId;
    mLoad.setLoading(true);

    if (mLoginKind == LoginKind::Agent)
        startAgentLoading();
    else
        startTeacherLoading();
}

// ---- Data loading -------------------------------------------------------------------------------

// An agent acts under a teacher's badge authority for the configured class: the badges, their
// counts, the used badges and the pet rules are what the agent's features need.
void LoginFlow::startAgentLoading()
{
    const TeacherInfo teacher = mServices.platform.teacherInfo();
    if (!teacher.userAgentBusinessIds.contains(1)) {
        mLoad.setLoading(false);
        PlatMgr &platform = mServices.platform;
        Q_EMIT refused(Refusal::AgentNotAuthorised);
        // The flow may have gone with its window meanwhile.
        platform.logout();
        return;
    }
    mLoad.loadForAgent(mClassId);
}

void LoginFlow::startTeacherLoading()
{
    mSchoolId = mServices.settings.schoolId();
    if (mSchoolId >= 1) {
        loadSchool();
        return;
    }
    const TeacherInfo teacher = mServices.platform.teacherInfo();
    if (teacher.childrenSchoolIds.isEmpty()) {
        giveUp(Refusal::NoSchools);
        return;
    }
    if (teacher.childrenSchoolIds.size() >= 2) {
        // The window asks the teacher and answers with takeSchool(); it may have gone meanwhile,
        // and this flow with it.
        Q_EMIT school_wanted(teacher.childrenSchoolNames);
        return;
    }
    takeSchool(0);
}

void LoginFlow::takeSchool(int index)
{
    const TeacherInfo teacher = mServices.platform.teacherInfo();
    const QStringList ids = teacher.childrenSchoolIds;
    // An id that is no school number would load no school's classes.
    const int id = index >= 0 && index < ids.size() ? ids.at(index).toInt() : 0;
    if (id < 1) {
        giveUp(Refusal::InvalidSchool);
        return;
    }
    mSchoolId = id;
    mServices.settings.setSchoolId(id);
    mServices.settings.setSchoolName(teacher.childrenSchoolNames.value(index));
    loadSchool();
}

void LoginFlow::loadSchool()
{
    mLoad.loadForTeacher(mSchoolId, mServices.classContext, mServices.platform.teacherSid() > 0);
}

void LoginFlow::giveUp(Refusal why)
{
    mLoad.setLoading(false);
    mQr->endLogin();
    PlatMgr &platform = mServices.platform;
    Q_EMIT refused(why);
    // The flow may have gone with its window meanwhile.
    platform.logout();
}

void LoginFlow::forgetEndedSessionRequests()
{
    // Their answers still come, marked as an ended session's, and the load passes them by. The
    // badge pictures are no request of the session but the download queue's, which goes on across
    // a logout and answers unmarked: those stay counted.
    mLoad.forgetPendingExcept(ClassDataLoad::BadgeImages);
}

void LoginFlow::failTask(const QString &title, const QString &text)
{
    qWarning().noquote() << QStringLiteral("login data loading failed: ") + text;
    mQr->endLogin();
    // The login is refused: the session it opened is not left open on the platform. (Choosing a
    // class keeps its session: the teacher confirms again.)
    PlatMgr &platform = mServices.platform;
    if (!mConfigMode && platform.loggedIn())
        platform.logout();
    Q_EMIT failed(title, text);
}

bool LoginFlow::groupIdsOf(int code, const QString &msg, QStringList &ids)
{
    if (code != 0) {
        failTask(QStringLiteral("警告"), QStringLiteral("获取数据失败:") + msg);
        return false;
    }
    mServices.platform.classes()->group_ids(ids);
    return true;
}

void LoginFlow::onGroupListResult(int code, const QString &msg)
{
    if (mConfigMode) {
        onConfigGroupListResult(code, msg);
        return;
    }
    if (!mLoad.take(ClassDataLoad::GroupList))
        return;
    QStringList ids;
    if (!groupIdsOf(code, msg, ids))
        return;
    if (!mClassId.isEmpty() && ids.contains(mClassId)) {
        mLoad.requestStudentList(mClassId);
    } else {
        // A class that is not one of the teacher's keeps the roster stored for it.
        mLoad.complete(ClassDataLoad::StudentList);
    }
    mLoad.complete(ClassDataLoad::GroupList);
}

void LoginFlow::onStudentListResult(int code, const QString &path, bool changed, const QString &classId)
{
    if (mConfigMode) {
        // The roster of a configured class: announced whether or not it changed, and counted in
        // no mask.
        onConfigStudentListResult(code, path, classId);
        return;
    }
    mLoad.onStudentList(code, path, changed, classId);
}

void LoginFlow::onTeacherIdResult(int code, const QString &msg)
{
    if (!mLoad.take(ClassDataLoad::TeacherId))
        return;
    if (code != 0) {
        failTask(QStringLiteral("登录"), QStringLiteral("获取教师信息失败:") + msg);
        return;
    }
    mLoad.complete(ClassDataLoad::TeacherId);
}

void LoginFlow::checkTaskMask()
{
    qInfo().noquote() << QStringLiteral("checkTaskMask: ") + QString::number(mLoad.mask(), 2);
    if ((mLoad.mask() & kAllTasks) != kAllTasks || !mLoad.loading())
        return;
    mLoad.setLoading(false);
    PlatMgr &platform = mServices.platform;
    const bool agent = mLoginKind == LoginKind::Agent;
    Q_EMIT loaded();
    platform.set_agent_login(agent);
}

// ---- Class configuration ----------------------------------------------------------------------

// Class configuration: after a login, or at once when the caller holds a session, the teacher
// picks a school (campus) and one of its classes; the confirm asks for the class's roster, and
// once it is in use stores the school, sets the current class, tells the window the class, asks
// the platform for the rest of the class's data and ends. A wrong class here sends answers and
// badges to the wrong students, so a class offered always stands for the class list it came from.
void LoginFlow::offerSchools(bool handedOver)
{
    const TeacherInfo teacher = mServices.platform.teacherInfo();
    const QStringList ids = teacher.childrenSchoolIds;
    const QStringList names = teacher.childrenSchoolNames;

    if (ids.size() != names.size() || ids.isEmpty()) {
        // A login of this flow gives the form back for another one.
        if (!handedOver)
            mQr->endLogin();
        PlatMgr &platform = mServices.platform;
        Q_EMIT refused(ids.size() != names.size() ? Refusal::ConfigBadSchools : Refusal::ConfigNoSchools);
        // A session handed over by the caller is of no use here. (The flow may have gone with its
        // window meanwhile.)
        if (handedOver)
            platform.logout();
        return;
    }

    mConfigSchoolIds = ids;
    mConfigClassIds.clear();
    Q_EMIT schools_offered(names);
}

bool LoginFlow::askClasses(int index)
{
    mConfigClassIds.clear();
    if (index < 0 || index >= mConfigSchoolIds.size())
        return false;
    mLoad.requestGroupList(mConfigSchoolIds.at(index).toInt());
    return true;
}

void LoginFlow::onConfigGroupListResult(int code, const QString &msg)
{
    // Only the answer to this flow's latest request for a school's classes.
    if (!mLoad.takeLatest(ClassDataLoad::GroupList))
        return;

    QStringList ids;
    if (!groupIdsOf(code, msg, ids))
        return;
    if (ids.isEmpty()) {
        Q_EMIT refused(Refusal::ConfigNoClasses);
        return;
    }
    QStringList names;
    mServices.platform.classes()->group_names(names);
    mConfigClassIds = ids;
    Q_EMIT classes_offered(names);
    mServices.platform.set_agent_login(mAgentLogin);
}

bool LoginFlow::confirmClass(int schoolIndex, int classIndex, const QString &schoolName,
                             const QString &className)
{
    if (schoolIndex < 0 || schoolIndex >= mConfigSchoolIds.size() || classIndex < 0 ||
        classIndex >= mConfigClassIds.size()) {
        qWarning() << "class configuration: no class behind the entry" << classIndex + 1;
        return false;
    }
    // Nothing is stored and no class is taken before the class's roster is in use: a roster that
    // fails leaves school, class and roster as they were, and the window open for another try.
    mConfigChoice = {mConfigSchoolIds.at(schoolIndex), schoolName, mConfigClassIds.at(classIndex), className};
    mClassId = mConfigChoice.classId;
    qInfo().noquote() << QStringLiteral("config class: ") + mClassId;
    mLoad.requestStudentList(mClassId);
    return true;
}

void LoginFlow::onConfigStudentListResult(int code, const QString &path, const QString &classId)
{
    // Only the answer for the class this flow asked last.
    if (!mLoad.takeRosterAnswer(classId))
        return;
    QString why = path;
    if (code == 0 && !mLoad.putRosterInUse(classId, path, &why))
        code = ReplyCode::Failed;
    if (code != 0) {
        failTask(QStringLiteral("错误"), QStringLiteral("学生列表更新失败: ") + why +
                                             ClassDataLoad::keptClassNote(mServices.classContext));
        return;
    }
    takeConfiguredClass(path);
}

void LoginFlow::takeConfiguredClass(const QString &rosterPath)
{
    const int schoolId = mConfigChoice.schoolId.toInt();
    Settings &settings = mServices.settings;
    settings.setSchoolId(schoolId);
    settings.setSchoolName(mConfigChoice.schoolName);

    ClassContext &context = mServices.classContext;
    context.classId = mConfigChoice.classId;
    context.setGroupType(ClassContext::PublicGroup);
    context.className = mConfigChoice.className;

    // The PC's class from now on: stored, and told to all that show or follow it.
    mServices.pcClass.set(mConfigChoice.className, mConfigChoice.classId, PcClass::AtThePc);
    Q_EMIT class_taken(mConfigChoice.className, mConfigChoice.classId, rosterPath);
    mLoad.loadConfiguredClass(context, schoolId);
    // The answers come after the window has gone: the cloud client keeps what they carry.
    Q_EMIT class_configured();
}
