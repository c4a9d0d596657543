#include "sampleschool.h"

#include "cloud/platmgr.h"
#include "fakeplatform.h"
#include "foundation/classcontext.h"
#include "foundation/studentdata.h"

#include <QSignalSpy>

bool logInSampleTeacher(PlatMgr *mgr, int timeoutMs)
{
    QSignalSpy result(mgr, &PlatMgr::login_result);
    mgr->login(QString::fromLatin1(FakePlatform::kTeacher), QString::fromLatin1(FakePlatform::kPassword));
    return result.wait(timeoutMs) && result.first().at(0).toInt() == 0;
}

bool chooseSampleClass()
{
    QList<Student> students;
    const bool read = StudentData::instance()->parseStudentList(
        FakePlatform::fixture(QStringLiteral("students_101.json")), students);
    StudentData::instance()->setStudents(students);
    ClassContext *context = ClassContext::instance();
    context->classId = QStringLiteral("101");
    context->className = QStringLiteral("三年级一班");
    context->setGroupType(ClassContext::PublicGroup);
    return read;
}
