#include "platformlogin.h"

#include "cloud/platmgr.h"
#include "fakeplatform.h"

#include <QSignalSpy>

bool logInSampleTeacher(PlatMgr *mgr, int timeoutMs)
{
    QSignalSpy result(mgr, &PlatMgr::login_result);
    mgr->login(QString::fromLatin1(FakePlatform::kTeacher), QString::fromLatin1(FakePlatform::kPassword));
    return result.wait(timeoutMs) && result.first().at(0).toInt() == 0;
}
