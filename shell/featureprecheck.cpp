/*
 * Tests a feature's conditions in a fixed order, station, then login and class, then students and
 * cards, and stops at the first that fails. A feature that has to wait leaves its id in the
 * pending field; nothing here opens it later, so the panel resumes from that id and the relayed
 * logged_in(). A refusal over the agent, the class or the roster does not reset the field, so it
 * can still hold an earlier feature's id.
 */
#include "shell/featureprecheck.h"

#include "cloud/platmgr.h"
#include "cloud/teacherinfo.h"
#include "foundation/askedwindow.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/menualiasmap.h"
#include "foundation/progressdialog.h"
#include "foundation/studentdata.h"
#include "shell/loginwindow.h"
#include "shell/opengate.h"
#include "shell/pcclass.h"
#include "shell/stationgate.h"

#include <QDebug>

#include <algorithm>

namespace {

QString tipTitle()
{
    return QStringLiteral("提示");
}

QString errorTitle()
{
    return QStringLiteral("错误");
}

QString noStudentsText()
{
    return QStringLiteral("当前班级下无学生，请先在平台上添加学生");
}

} // namespace

QString FeaturePreCheck::agentRefusal()
{
    return QStringLiteral("代理人只能颁发") + MenuAliasMap::instance()->alias(QStringLiteral("小红花"));
}

FeaturePreCheck::FeaturePreCheck(const FeatureServices &services, QWidget *panel)
    : QObject(panel), mServices(services), mPanel(panel)
{
}

bool FeaturePreCheck::check(int id, const FeatureChecks &checks)
{
    if (checks.needsStation) {
        if (!StationGate::usable(mServices.station))
            return false;
        // Set before connecting, so the id is in place while the connection is under way; it also
        // stays set when the station is ready at once.
        mPendingFeatureId = id;
        if (StationGate::connect(mServices.station, mPanel, mConnectDialog) != StationGate::Ready)
            return false;
    }

    OpenGate::Facts facts;
    facts.loggedIn = mServices.platform.loggedIn();
    facts.classChosen = !mServices.classContext.classId.isEmpty();
    switch (checks.login) {
    case FeatureChecks::Login::None:
        break;
    case FeatureChecks::Login::Required: {
        const OpenGate::Refusal refused = OpenGate::refusal({true, true, false}, facts);
        if (refused == OpenGate::Refusal::NotLoggedIn) {
            auto *login = new LoginWindow(mServices, false, false, nullptr);
            login->fillDefaultAccount();
            connect(login, &LoginWindow::logged_in, this, &FeaturePreCheck::logged_in);
            mPendingFeatureId = id;
            AskedWindow::show(login);
            return false;
        }
        // Comes before the class test, so an agent with no class chosen gets this refusal and not
        // a request to choose one.
        if (checks.teacherOnly && mServices.platform.teacherInfo().isTeacher == 0) {
            AutoTimeoutMessageBox::information(nullptr, tipTitle(), agentRefusal());
            return false;
        }
        qInfo().noquote() << QStringLiteral("groupId: ") + mServices.classContext.classId;
        if (refused == OpenGate::Refusal::NoClass) {
            AutoTimeoutMessageBox::information(nullptr, tipTitle(), QStringLiteral("请选择班级"));
            Q_EMIT class_wanted();
            return false;
        }
        break;
    }
    case FeatureChecks::Login::OrConfiguredClass:
        // The configured class counts only when logged out: a logged-in teacher with no class
        // chosen is refused even if this PC has one set.
        if (facts.loggedIn) {
            if (OpenGate::refusal({true, true, false}, facts) == OpenGate::Refusal::NoClass) {
                AutoTimeoutMessageBox::information(nullptr, tipTitle(), QStringLiteral("请选择班级"));
                return false;
            }
        } else if (mServices.pcClass.groupId().isEmpty()) {
            AutoTimeoutMessageBox::information(nullptr, tipTitle(),
                                               QStringLiteral("当前未设置班级，请先设置班级或登录选择班级"));
            return false;
        }
        break;
    }

    const QList<Student> &students = mServices.studentData.students;
    // Asking for cards implies asking for students: with needsCards alone and 0 students this box
    // appears, not the one about cards.
    if (students.isEmpty() && (checks.needsStudents || checks.needsCards)) {
        AutoTimeoutMessageBox::critical(nullptr, errorTitle(), noStudentsText());
        return false;
    }
    if (!checks.needsCards)
        return true;
    // One student with a card is enough: 1 of 30 passes, 0 of 30 is refused.
    const bool anyCard =
        std::any_of(students.cbegin(), students.cend(), [](const Student &s) { return !s.macs.isEmpty(); });
    if (!anyCard) {
        AutoTimeoutMessageBox::critical(nullptr, errorTitle(), QStringLiteral("当前班级学生未配卡"));
        return false;
    }
    return true;
}
