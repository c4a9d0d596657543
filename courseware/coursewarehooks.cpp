#include "courseware/coursewarehooks.h"

#include "cloud/classouttipdialog.h"
#include "courseware/boardfiles.h"
#include "courseware/orvixplatmgr.h"
#include "shell/shellhooks.h"
#include "shell/tmainwindow.h"

void CoursewareHooks::install()
{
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
