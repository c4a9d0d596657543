// Class configuration: after a login, or at once when the caller holds a session, the teacher
// picks a school (campus) and one of its classes; the confirm asks for the class's roster, and
// once it is in use stores the school, sets the current class, tells the window the class, asks
// the platform for the rest of the class's data and ends. A wrong class here sends answers and
// badges to the wrong students, so a class offered always stands for the class list it came from.
#include "shell/loginflow.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/replycode.h"
#include "cloud/teacherinfo.h"
#include "foundation/classcontext.h"
#include "foundation/settings.h"
#include "shell/pcclass.h"

#include <QDebug>

void LoginFlow::offerSchools(bool handedOver)
{
    const TeacherInfo teacher = mServices.platform.teacherInfo();
    const QStringList ids = teacher.childrenSchoolIds;
    const QStringList names = teacher.childrenSchoolNames;

    if (ids.size() != names.size() || ids.isEmpty()) {
        // A login of this flow gives the form back for another one.
        if (!handedOver)
            endQrLogin();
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
