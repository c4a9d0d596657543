// What follows the platform's login answer: the school of the session, the current class, and
// the requests that load the class's data, counted in the task mask until every one has answered.
#include "shell/loginwindow.h"

#include "cloud/platmgr.h"
#include "cloud/teacherinfo.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/menualiasmap.h"
#include "foundation/studentdata.h"
#include "shell/schoolselectdialog.h"
#include "shell/shellclock.h"

#include <QDebug>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>

QString LoginWindow::today()
{
    return ShellClock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

void LoginWindow::onLoginResult(int code, QString msg)
{
    if (!mLoginPending) {
        qInfo() << "login answer without a login of this window";
        return;
    }
    mLoginPending = false;
    if (code != 0) {
        QPointer<LoginWindow> self(this);
        setBusy(false);
        endQrLogin();
        AutoTimeoutMessageBox::warning(this, QStringLiteral("登录结果"), QStringLiteral("登录失败:") + msg);
        if (self)
            mForm.btnLogin->setEnabled(true);
        return;
    }

    if (mForm.accountFrame->isVisibleTo(this) && !mAgentLogin)
        rememberAccount(mForm.editUserName->text().trimmed(), mForm.editPassword->text().trimmed());

    if (mConfigMode) {
        // The teacher picks school and class in the boxes below; the window stays busy until the
        // classes of the first school are in.
        fillSchoolList(false);
        return;
    }

    mTaskMask = 0;
    mAskedTasks = 0;
    QString className;
    QString classId;
    Settings::instance()->classInfo(className, classId);
    ClassContext *context = ClassContext::instance();
    context->classId = classId;
    context->className = className;
    context->setGroupType(mGroupType);
    mClassId = classId;
    mLoading = true;

    if (mAgentLogin)
        startAgentLoading();
    else
        startTeacherLoading();
}

// An agent acts under a teacher's badge authority for the configured class: the badges, their
// counts, the used badges and the pet rules are what the agent's features need.
void LoginWindow::startAgentLoading()
{
    const TeacherInfo teacher = mPlatMgr->teacherInfo();
    if (!teacher.userAgentBusinessIds.contains(1)) {
        mLoading = false;
        PlatMgr *platform = mPlatMgr;
        setBusy(false);
        AutoTimeoutMessageBox::information(nullptr, QStringLiteral("提示"),
                                           QStringLiteral("您未被授权颁发") +
                                               MenuAliasMap::instance()->alias(QStringLiteral("小红花")));
        platform->logout();
        return;
    }
    mTaskMask |= 0x1d73;
    sent(PetConfig);
    mPlatMgr->get_pet_config(mClassId.toInt());
    sent(BadgeList);
    mPlatMgr->get_badge_list(mClassId);
    const int schoolId = Settings::instance()->schoolId();
    if (schoolId > 0) {
        sent(UsedBadges);
        mPlatMgr->get_used_badge(schoolId);
    } else {
        mTaskMask |= UsedBadges;
    }
    sent(BadgeCount);
    mPlatMgr->get_badge_count(mClassId);
}

void LoginWindow::startTeacherLoading()
{
    if (!chooseSchool())
        return;
    sent(GroupList);
    mPlatMgr->get_group_list(mSchoolId);
    sent(PetConfig);
    mPlatMgr->get_pet_config(mSchoolId);

    if (!mClassId.isEmpty()) {
        const int groupType = ClassContext::instance()->groupType();
        sent(BadgeList);
        mPlatMgr->get_badge_list(mClassId);
        sent(Teams);
        mPlatMgr->get_team(mClassId, groupType);
        sent(TeamSeat);
        mPlatMgr->get_team_seat(mClassId, groupType);
        sent(Timetable);
        mPlatMgr->get_class_timetable(mClassId, today());
        sent(BadgeCount);
        mPlatMgr->get_badge_count(mClassId);
        sent(R4412);
        mPlatMgr->r4412_query(mClassId);
        sent(SchoolConfig);
        mPlatMgr->get_school_config(mClassId);
    } else {
        // No class: nothing of a class to load.
        mTaskMask |= 0x1f5c;
    }

    if (mPlatMgr->teacherSid() > 0) {
        mTaskMask |= TeacherId;
    } else {
        sent(TeacherId);
        mPlatMgr->get_teacher_id();
    }

    const int schoolId = Settings::instance()->schoolId();
    if (schoolId > 0) {
        sent(UsedBadges);
        mPlatMgr->get_used_badge(schoolId);
    } else {
        mTaskMask |= UsedBadges;
    }
}

bool LoginWindow::chooseSchool()
{
    mSchoolId = Settings::instance()->schoolId();
    if (mSchoolId >= 1)
        return true;

    const TeacherInfo teacher = mPlatMgr->teacherInfo();
    const QStringList ids = teacher.childrenSchoolIds;
    const QStringList names = teacher.childrenSchoolNames;
    PlatMgr *platform = mPlatMgr;
    QPointer<LoginWindow> self(this);
    const auto giveUp = [&](const QString &text) {
        mLoading = false;
        endQrLogin();
        AutoTimeoutMessageBox::warning(this, QStringLiteral("错误"), text);
        platform->logout();
        if (self)
            setBusy(false);
        return false;
    };

    if (ids.isEmpty())
        return giveUp(QStringLiteral("学校列表为空"));
    int index = 0;
    if (ids.size() >= 2) {
        QPointer<SchoolSelectDialog> dialog =
            new SchoolSelectDialog(QStringLiteral("请选择所在校区"), names, this);
        dialog->exec();
        // Closed meanwhile (another login window opened): the dialog went with the window.
        if (!self || !dialog)
            return false;
        // Escape and OK alike: the school shown is taken.
        index = dialog->currentIndex();
        delete dialog;
    }
    // An id that is no school number would load no school's classes.
    const int id = index >= 0 && index < ids.size() ? ids.at(index).toInt() : 0;
    if (id < 1)
        return giveUp(QStringLiteral("学校无效"));
    mSchoolId = id;
    Settings::instance()->setSchoolId(id);
    Settings::instance()->setSchoolName(names.value(index));
    return true;
}

// ---- Answers ------------------------------------------------------------------------------------

void LoginWindow::sent(Task task)
{
    ++mPending[task];
    mAskedTasks |= task;
}

void LoginWindow::forgetEndedSessionRequests()
{
    // Their answers still come, marked as an ended session's, and takeAnswer() passes them by.
    // The badge pictures are no request of the session but the download queue's, which goes on
    // across a logout and answers unmarked: those stay counted.
    const int pictures = mPending.value(BadgeImages);
    mPending.clear();
    if (pictures > 0)
        mPending.insert(BadgeImages, pictures);
}

bool LoginWindow::takeAnswer(Task task)
{
    // A request of the session a logout ended (that of a failed attempt, say): however late or
    // early its answer comes, it is none of the loading under way.
    if (mPlatMgr->answerOfEndedSession())
        return false;
    int &pending = mPending[task];
    if (pending == 0)
        return false;
    --pending;
    // The requests of one kind answer in any order; only once the last one this window sent is in
    // may the answer stand for the class's data.
    if (pending > 0)
        return false;
    // The last one in may still be a failed attempt's, when this attempt sends its own only after
    // another answer (the student list after the group list) and has not done so yet.
    return mLoading && (mAskedTasks & task);
}

void LoginWindow::completeTask(Task task)
{
    if (mTaskMask & task)
        return;
    mTaskMask |= task;
    checkTaskMask();
}

void LoginWindow::failTask(const QString &title, const QString &text)
{
    qWarning().noquote() << QStringLiteral("login data loading failed: ") + text;
    setBusy(false);
    endQrLogin();
    AutoTimeoutMessageBox::warning(this, title, text);
}

void LoginWindow::onGetGroupListResult(int code, QString msg)
{
    if (mConfigMode) {
        onConfigGroupListResult(code, msg);
        return;
    }
    if (!takeAnswer(GroupList))
        return;
    if (code != 0) {
        failTask(QStringLiteral("警告"), QStringLiteral("获取数据失败:") + msg);
        return;
    }
    QStringList ids;
    mPlatMgr->group_ids(ids);
    if (!mClassId.isEmpty() && ids.contains(mClassId)) {
        sent(StudentList);
        mPlatMgr->get_student_list(mClassId, 0, 0);
    } else {
        // A class that is not one of the teacher's keeps the roster stored for it.
        completeTask(StudentList);
    }
    completeTask(GroupList);
}

void LoginWindow::onGetStudentListResult(int code, QString path, bool changed)
{
    if (mConfigMode) {
        // The roster of a configured class: announced whether or not it changed, and counted in
        // no mask (the window closed on the confirm that asked for it).
        int &pending = mPending[StudentList];
        if (pending == 0)
            return;
        --pending;
        if (code != 0)
            failTask(QStringLiteral("错误"), QStringLiteral("学生列表更新失败: ") + path);
        else
            Q_EMIT student_download(path);
        return;
    }
    if (!takeAnswer(StudentList))
        return;
    if (code != 0) {
        failTask(QStringLiteral("错误"), QStringLiteral("学生列表更新失败: ") + path);
        return;
    }
    if (changed)
        Q_EMIT student_download(path);
    completeTask(StudentList);
}

void LoginWindow::onGetBadgeListResult(int code, QString msg)
{
    if (!takeAnswer(BadgeList))
        return;
    if (code != 0) {
        failTask(QStringLiteral("错误"), QStringLiteral("更新数据失败:") + msg);
        return;
    }
    completeTask(BadgeList);
    sent(BadgeImages);
    mPlatMgr->download_badge_images();
}

void LoginWindow::onBadgeImageDownloadResult(bool ok)
{
    if (!takeAnswer(BadgeImages))
        return;
    if (!ok) {
        failTask(QStringLiteral("错误"), QStringLiteral("下载数据时发生错误"));
        return;
    }
    completeTask(BadgeImages);
}

void LoginWindow::onGetTeamResult(int code, QString msg)
{
    if (!takeAnswer(Teams))
        return;
    if (code != 0) {
        failTask(QStringLiteral("登录"), QStringLiteral("获取小组数据失败:") + msg);
        return;
    }
    completeTask(Teams);
}

void LoginWindow::onGetTeacherIdResult(int code, QString msg)
{
    if (!takeAnswer(TeacherId))
        return;
    if (code != 0) {
        failTask(QStringLiteral("登录"), QStringLiteral("获取教师信息失败:") + msg);
        return;
    }
    completeTask(TeacherId);
}

void LoginWindow::onClassTimetableResult(int code, QString msg)
{
    Q_UNUSED(msg)
    if (!takeAnswer(Timetable) || (mTaskMask & Timetable))
        return;
    // Without a timetable the lesson number is -1; the team points are asked for all the same.
    if (code != 0)
        qInfo().nospace() << "class timetable failed, code: " << code;
    completeTask(Timetable);
    qInfo() << "get_team_compete_scores";
    sent(TeamCompete);
    mPlatMgr->get_team_compete(mClassId, QString::number(mPlatMgr->current_lesson()), today());
}

void LoginWindow::onGetUsedBadgeResult(int code, QString msg)
{
    Q_UNUSED(code)
    Q_UNUSED(msg)
    if (takeAnswer(UsedBadges))
        completeTask(UsedBadges);
}

void LoginWindow::onGetTeamCompeteResult(int code, QString msg)
{
    Q_UNUSED(code)
    Q_UNUSED(msg)
    if (takeAnswer(TeamCompete))
        completeTask(TeamCompete);
}

void LoginWindow::onGetBadgeCountResult(int code, QString msg)
{
    Q_UNUSED(code)
    Q_UNUSED(msg)
    if (takeAnswer(BadgeCount))
        completeTask(BadgeCount);
}

void LoginWindow::onR4412QueryResult(int code, QString msg, int result)
{
    Q_UNUSED(msg)
    if (!takeAnswer(R4412) || (mTaskMask & R4412))
        return;
    if (code == 0)
        StudentData::instance()->r4412School = result == 1;
    completeTask(R4412);
}

void LoginWindow::onGetTeamSeatResult(int code, QString msg)
{
    if (!takeAnswer(TeamSeat))
        return;
    if (code != 0) {
        failTask(QStringLiteral("登录"), QStringLiteral("获取座次表数据失败:") + msg);
        return;
    }
    completeTask(TeamSeat);
}

void LoginWindow::onGetSchoolConfigResult(int code, QString msg)
{
    Q_UNUSED(code)
    Q_UNUSED(msg)
    if (takeAnswer(SchoolConfig))
        completeTask(SchoolConfig);
}

void LoginWindow::onGetPetConfigResult(int code, QString msg)
{
    Q_UNUSED(code)
    Q_UNUSED(msg)
    if (takeAnswer(PetConfig))
        completeTask(PetConfig);
}

void LoginWindow::onGetFunctionClassResult(int code, QString msg)
{
    Q_UNUSED(code)
    Q_UNUSED(msg)
}

void LoginWindow::checkTaskMask()
{
    qInfo().noquote() << QStringLiteral("checkTaskMask: ") + QString::number(mTaskMask, 2);
    if ((mTaskMask & kAllTasks) != kAllTasks || !mLoading)
        return;
    mLoading = false;
    close();
    Q_EMIT successed_login();
    Q_EMIT user_login();
    mPlatMgr->set_agent_login(mAgentLogin);
}
