/*
 * Fills the hooks through which the shell, CourseWare and the class-out dialog reach the
 * courseware browser and the class board. The board hooks pass plain QObject and QWidget pointers,
 * so those that use the fetcher or the window cast it back to its class first. The fetcher's
 * update signal feeds the board window, which in turn tells the panel when it is destroyed.
 */
#include "courseware/coursewarehooks.h"

#include "cloud/classouttipdialog.h"
#include "cloud/courseware.h"
#include "cloud/platmgr.h"
#include "courseware/boardfiles.h"
#include "courseware/coursewarerun.h"
#include "courseware/displaywindow.h"
#include "courseware/mycourseware.h"
#include "courseware/orvixplatmgr.h"
#include "shell/shellhooks.h"
#include "shell/tmainwindow.h"

#include <QTimer>

namespace {

// The board window has no parent: the panel keeps it and forgets it when it is gone.
QWidget *createClassBoardWindow(TMainWindow *panel, QObject *fetcher)
{
    auto *board = new DisplayWindow;
    QObject::connect(board, &DisplayWindow::next_display, PlatMgr::instance(), &PlatMgr::resetTimerForClassOut);
    QObject::connect(board, &QObject::destroyed, panel, &TMainWindow::onOrvixWinDestroyed);
    // A null fetcher, or one of another type, fails the cast: the board then plays what it read
    // when it was built.
    if (auto *client = qobject_cast<OrvixPlatMgr *>(fetcher))
        QObject::connect(client, &OrvixPlatMgr::orvix_updated, board, &DisplayWindow::updateData);
    return board;
}

} // namespace

void CoursewareHooks::install()
{
    // ---- Courseware browser ----
    ShellHooks::createCoursewareBrowser = [](TMainWindow *panel) -> QWidget * {
        auto *browser = new MyCourseWare(panel);
        QObject::connect(browser->inactivityTimer(), &QTimer::timeout, panel, &TMainWindow::onHide);
        return browser;
    };
    // True from start() means a page was shown or the file went to a pool thread; a failure after
    // that is told in a toast.
    CourseWare::setFileOpener(&CourseWareRun::start);

    // ---- Class board ----
    ShellHooks::createBoardFetcher = [](TMainWindow *panel) -> QObject * { return new OrvixPlatMgr(panel); };
    ShellHooks::startBoardFetcher = [](QObject *fetcher, const QString &groupId) {
        if (auto *board = qobject_cast<OrvixPlatMgr *>(fetcher))
            board->start(groupId);
    };
    ShellHooks::createBoardWindow = createClassBoardWindow;
    ShellHooks::startBoardDisplay = [](QWidget *window) {
        if (auto *board = qobject_cast<DisplayWindow *>(window))
            board->startDisplay();
    };
    // Reads the board folder at each check, since a card can begin or run out in the meantime.
    ClassOutTipDialog::setCurrentTeacherCardsCheck([] {
        QList<TeacherCard> cards;
        loadCurrentTeacherItems(cards);
        return !cards.isEmpty();
    });
}
