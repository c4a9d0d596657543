// Class configuration: after a login, or at once when the caller holds a session, the teacher
// picks a school (campus) and one of its classes; the confirm asks for the class's roster, and
// once it is in use stores the school, sets the current class, tells the caller the class through
// config_class, asks the platform for the rest of the class's data and closes the window. A wrong class here
// sends answers and badges to the wrong students, so an entry of the class box always stands for the class
// list it was filled from.
#include "shell/loginwindow.h"

#include "cloud/platmgr.h"
#include "cloud/replycode.h"
#include "cloud/teacherinfo.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/settings.h"

#include <QComboBox>
#include <QDebug>
#include <QPushButton>

bool LoginWindow::fillSchoolList(bool atConstruction)
{
    const TeacherInfo teacher = mPlatMgr->teacherInfo();
    const QStringList ids = teacher.childrenSchoolIds;
    const QStringList names = teacher.childrenSchoolNames;

    QString problem;
    if (ids.size() != names.size())
        problem = QStringLiteral("您可管理的班级数据存在问题");
    else if (ids.isEmpty())
        problem = QStringLiteral("您暂时无可管理的班级，请在平台添加");
    if (!problem.isEmpty()) {
        qWarning().noquote() << QStringLiteral("class configuration: ") + problem;
        PlatMgr *platform = mPlatMgr;
        if (!atConstruction) {
            // The form comes back for another login.
            setBusy(false);
            endQrLogin();
        }
        AutoTimeoutMessageBox::warning(this, QStringLiteral("提示"), problem);
        // A session handed over by the caller is of no use here.
        if (atConstruction)
            platform->logout();
        return false;
    }

    mConfigSchoolIds = ids;
    mConfigClassIds.clear();
    // Clearing selects nothing (index -1, no request); the first name inserted becomes current
    // and asks for its classes.
    mForm.schoolBox->clear();
    mForm.schoolBox->addItems(names);
    mForm.schoolBox->setCurrentIndex(0);
    return true;
}

void LoginWindow::on_schoolBox_currentIndexChanged(int index)
{
    qInfo() << "on_schoolBox_currentIndexChanged";
    mForm.classBox->clear();
    mConfigClassIds.clear();
    if (index < 0 || index >= mConfigSchoolIds.size())
        return;
    // No other school and no confirm until this school's classes are in: the cloud client keeps
    // only the last class list, whichever school it belongs to.
    setBusy(true);
    mLoad.requestGroupList(mConfigSchoolIds.at(index).toInt());
}

void LoginWindow::onConfigGroupListResult(int code, const QString &msg)
{
    // Only the answer to this window's latest request for a school's classes.
    if (!mLoad.takeLatest(ClassDataLoad::GroupList))
        return;

    QStringList ids;
    if (!groupIdsOf(code, msg, ids))
        return;
    if (ids.isEmpty()) {
        setBusy(false);
        AutoTimeoutMessageBox::warning(this, QStringLiteral("提示"),
                                       QStringLiteral("您可管理的班级列表为空"));
        return;
    }
    QStringList names;
    mPlatMgr->classes()->group_names(names);
    mConfigClassIds = ids;
    mForm.classBox->clear();
    mForm.classBox->addItem(QStringLiteral("请选择班级"));
    mForm.classBox->addItems(names);
    mForm.classBox->show();
    mForm.btnConfirm->show();
    setBusy(false);
    mPlatMgr->set_agent_login(mAgentLogin);
}

void LoginWindow::on_btnConfirm_clicked()
{
    if (mForm.schoolBox->count() == 0 || mForm.classBox->count() == 0)
        return;
    const int classIndex = mForm.classBox->currentIndex();
    if (classIndex <= 0) {
        AutoTimeoutMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("请先选择班级"));
        return;
    }
    const int schoolIndex = mForm.schoolBox->currentIndex();
    if (schoolIndex < 0 || schoolIndex >= mConfigSchoolIds.size() ||
        classIndex - 1 >= mConfigClassIds.size()) {
        qWarning() << "class configuration: no class behind the entry" << classIndex;
        return;
    }

    // Nothing is stored and no class is taken before the class's roster is in use: a roster that
    // fails leaves school, class and roster as they were, and the window open for another try.
    mConfigChoice = {mConfigSchoolIds.at(schoolIndex), mForm.schoolBox->currentText(),
                     mConfigClassIds.at(classIndex - 1), mForm.classBox->currentText()};
    mClassId = mConfigChoice.classId;
    qInfo().noquote() << QStringLiteral("config class: ") + mClassId;
    setBusy(true);
    mLoad.requestStudentList(mClassId);
}

void LoginWindow::onConfigStudentListResult(int code, const QString &path, const QString &classId)
{
    // Only the answer for the class this window asked last.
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

void LoginWindow::takeConfiguredClass(const QString &rosterPath)
{
    const int schoolId = mConfigChoice.schoolId.toInt();
    Settings *settings = &mServices.settings;
    settings->setSchoolId(schoolId);
    settings->setSchoolName(mConfigChoice.schoolName);

    const QString id = mConfigChoice.classId;
    const QString name = mConfigChoice.className;
    ClassContext *context = &mServices.classContext;
    context->classId = id;
    mGroupType = ClassContext::PublicGroup;
    context->setGroupType(mGroupType);
    context->className = name;

    Q_EMIT config_class(name, id);
    Q_EMIT student_download(rosterPath);

    mLoad.loadConfiguredClass(*context, schoolId);

    // The answers come after the window has gone: the cloud client keeps what they carry.
    close();
}
