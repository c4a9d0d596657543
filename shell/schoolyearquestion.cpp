/*
 * After a login, decides whether to ask about changing the PC's class, and opens the class choice
 * on a Yes. The tests run in order: the date, the teacher's own classes, then a stored count; each
 * can end it silently.
 */
#include "shell/schoolyearquestion.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "foundation/modalquestion.h"
#include "foundation/settings.h"
#include "shell/loginwindow.h"
#include "shell/shellclock.h"
#include "shell/stationassignment.h"

#include <QDate>
#include <QDebug>
#include <QMessageBox>

namespace {

// The school year starts on 1 September; around it a class may have passed to another teacher.
constexpr int kSchoolYearMargin = 17;

} // namespace

void SchoolYearQuestion::askAfterLogin(int classId, const QString &className)
{
    const QDate today = ShellClock::today();
    const QDate firstOfSeptember(today.year(), 9, 1);
    // Both ends belong to the window: 15 August to 18 September, 35 days.
    const QDate lo = firstOfSeptember.addDays(-kSchoolYearMargin);
    const QDate hi = firstOfSeptember.addDays(kSchoolYearMargin);
    qInfo().noquote() << QStringLiteral("min: ") + lo.toString(Qt::ISODate) + QStringLiteral(" Max: ") +
                             hi.toString(Qt::ISODate);
    if (today < lo || today > hi)
        return;
    PlatMgr *platform = &mServices.platform;
    QStringList ids;
    mServices.platform.classes()->group_ids(ids);
    qInfo().noquote() << QStringLiteral("groupIds: ") + ids.join(QLatin1Char(','));
    // A class the teacher still has needs no question, and returning here leaves the count
    // untouched.
    for (const QString &id : qAsConst(ids)) {
        if (StationAssignment::groupNumber(id) == classId)
            return;
    }
    // Counted per year, class and user before the box shows, so a No uses up a turn as well.
    const int asked =
        mServices.settings.increaseModifyClassTip(today.year(), classId, platform->login_user_id());
    if (asked >= 3)
        return;
    QMessageBox *box = StationAssignment::question(
        QStringLiteral("新学年到了，当前班级(%1)不在您的管理范围内，\n是否需要重新设置当前班级？")
            .arg(className),
        mServices.settings.screenWidth());
    // Any answer but Yes leaves the class as it is.
    if (ModalQuestion::exec(box, {mPanel}) != QMessageBox::Yes)
        return;
    // The class chosen there is the PC's class from then on.
    LoginWindow::openClassChoice(mServices);
}
