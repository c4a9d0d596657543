// What follows the platform's login answer: the school of the session, the current class, and
// the requests that load the class's data, counted in the task mask until every one has answered.
#include "shell/loginwindow.h"

#include "cloud/platmgr.h"
#include "cloud/teacherinfo.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/menualiasmap.h"
#include "foundation/modalquestion.h"
#include "shell/schoolselectdialog.h"

#include <QDebug>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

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
        // What to configure, and where, stays until it is read; other failures close by themselves.
        if (!mPlatMgr->platformConfigured())
            ModalQuestion::ask(this, QMessageBox::Warning, QStringLiteral("登录结果"),
                               QStringLiteral("登录失败:") + msg, QMessageBox::Ok, QMessageBox::Ok);
        else
            AutoTimeoutMessageBox::warning(this, QStringLiteral("登录结果"),
                                           QStringLiteral("登录失败:") + msg);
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

    mLoad.restart();
    QString className;
    QString classId;
    mServices.settings.classInfo(className, classId);
    ClassContext *context = &mServices.classContext;
    context->classId = classId;
    context->className = className;
    context->setGroupType(mGroupType);
    mClassId = classId;
    mLoad.setLoading(true);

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
        mLoad.setLoading(false);
        PlatMgr *platform = mPlatMgr;
        setBusy(false);
        AutoTimeoutMessageBox::information(nullptr, QStringLiteral("提示"),
                                           QStringLiteral("您未被授权颁发") +
                                               MenuAliasMap::instance()->alias(QStringLiteral("小红花")));
        platform->logout();
        return;
    }
    mLoad.loadForAgent(mClassId);
}

void LoginWindow::startTeacherLoading()
{
    if (!chooseSchool())
        return;
    mLoad.loadForTeacher(mSchoolId, mServices.classContext, mPlatMgr->teacherSid() > 0);
}

bool LoginWindow::chooseSchool()
{
    mSchoolId = mServices.settings.schoolId();
    if (mSchoolId >= 1)
        return true;

    const TeacherInfo teacher = mPlatMgr->teacherInfo();
    const QStringList ids = teacher.childrenSchoolIds;
    const QStringList names = teacher.childrenSchoolNames;
    PlatMgr *platform = mPlatMgr;
    QPointer<LoginWindow> self(this);
    const auto giveUp = [&](const QString &text) {
        mLoad.setLoading(false);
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
        // Closed meanwhile (another login window opened): the dialog went with the window.
        if (ModalQuestion::exec(dialog, {this}) == ModalQuestion::Gone || !dialog)
            return false;
        // Escape and OK alike: the school shown is taken.
        index = dialog->currentIndex();
    }
    // An id that is no school number would load no school's classes.
    const int id = index >= 0 && index < ids.size() ? ids.at(index).toInt() : 0;
    if (id < 1)
        return giveUp(QStringLiteral("学校无效"));
    mSchoolId = id;
    mServices.settings.setSchoolId(id);
    mServices.settings.setSchoolName(names.value(index));
    return true;
}

// ---- Answers ------------------------------------------------------------------------------------

void LoginWindow::forgetEndedSessionRequests()
{
    // Their answers still come, marked as an ended session's, and the load passes them by. The
    // badge pictures are no request of the session but the download queue's, which goes on across
    // a logout and answers unmarked: those stay counted.
    mLoad.forgetPendingExcept(ClassDataLoad::BadgeImages);
}

void LoginWindow::failTask(const QString &title, const QString &text)
{
    qWarning().noquote() << QStringLiteral("login data loading failed: ") + text;
    setBusy(false);
    endQrLogin();
    // The login is refused: the session it opened is not left open on the platform. (Choosing a
    // class keeps its session: the teacher confirms again.)
    if (!mConfigMode && mPlatMgr->loggedIn())
        mPlatMgr->logout();
    AutoTimeoutMessageBox::warning(this, title, text);
}

void LoginWindow::onGetGroupListResult(int code, QString msg)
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

bool LoginWindow::groupIdsOf(int code, const QString &msg, QStringList &ids)
{
    if (code != 0) {
        failTask(QStringLiteral("警告"), QStringLiteral("获取数据失败:") + msg);
        return false;
    }
    mPlatMgr->classes()->group_ids(ids);
    return true;
}

void LoginWindow::onGetStudentListResult(int code, QString path, bool changed, QString classId)
{
    if (mConfigMode) {
        // The roster of a configured class: announced whether or not it changed, and counted in
        // no mask.
        onConfigStudentListResult(code, path, classId);
        return;
    }
    mLoad.onStudentList(code, path, changed, classId);
}

void LoginWindow::onGetTeacherIdResult(int code, QString msg)
{
    if (!mLoad.take(ClassDataLoad::TeacherId))
        return;
    if (code != 0) {
        failTask(QStringLiteral("登录"), QStringLiteral("获取教师信息失败:") + msg);
        return;
    }
    mLoad.complete(ClassDataLoad::TeacherId);
}

void LoginWindow::checkTaskMask()
{
    qInfo().noquote() << QStringLiteral("checkTaskMask: ") + QString::number(mLoad.mask(), 2);
    if ((mLoad.mask() & kAllTasks) != kAllTasks || !mLoad.loading())
        return;
    mLoad.setLoading(false);
    close();
    Q_EMIT logged_in();
    mPlatMgr->set_agent_login(mAgentLogin);
}
