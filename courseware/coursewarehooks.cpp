#include "courseware/coursewarehooks.h"

#include "cloud/classouttipdialog.h"
#include "cloud/courseware.h"
#include "courseware/boardfiles.h"
#include "courseware/coursewarerun.h"
#include "courseware/mycourseware.h"
#include "courseware/orvixplatmgr.h"
#include "shell/shellhooks.h"
#include "shell/tmainwindow.h"

#include <QTimer>

void CoursewareHooks::install()
{
    // ---- Courseware browser ----
    ShellHooks::createCoursewareBrowser = [](TMainWindow *panel) -> QWidget * {
        auto *browser = new MyCourseWare(panel);
        QObject::connect(browser->inactivityTimer(), &QTimer::timeout, panel, &TMainWindow::onHide);
        return browser;
    };
    CourseWare::setFileOpener(&CourseWareRun::start);

    // ---- Class board ----
    ShellHooks::createBoardFetcher = [](TMainWindow *panel) -> QObject * { return new OrvixPlatMgr(panel); };
    ShellHooks::startBoardFetcher = [](QObject *fetcher, const QString &groupId) {
        if (auto *board = qobject_cast<OrvixPlatMgr *>(fetcher))
            board->start(groupId);
    };
    ClassOutTipDialog::setCurrentTeacherCardsCheck([] {
        QList<TeacherCard> cards;
        loadCurrentTeacherItems(cards);
        return !cards.isEmpty();
    });
}
