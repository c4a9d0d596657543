#include "courseware/coursewarefeatures.h"

#include "cloud/classouttipdialog.h"
#include "cloud/courseware.h"
#include "cloud/lessonapi.h"
#include "courseware/boardfiles.h"
#include "courseware/coursewarerun.h"
#include "courseware/displaywindow.h"
#include "courseware/mycourseware.h"
#include "courseware/orvixplatmgr.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"
#include "shell/tmainwindow.h"

#include <QTimer>

namespace {

// The board window has no parent: the panel keeps it and forgets it when it is gone.
QWidget *createClassBoardWindow(TMainWindow *panel, QObject *fetcher)
{
    auto *board = new DisplayWindow;
    QObject::connect(board, &DisplayWindow::next_display, LessonApi::instance(),
                     &LessonApi::resetTimerForClassOut);
    QObject::connect(board, &QObject::destroyed, panel, &TMainWindow::onOrvixWinDestroyed);
    if (auto *client = qobject_cast<OrvixPlatMgr *>(fetcher))
        QObject::connect(client, &OrvixPlatMgr::orvix_updated, board, &DisplayWindow::updateData);
    return board;
}

class Browser : public CoursewareBrowser
{
public:
    QWidget *create(TMainWindow &panel) override
    {
        auto *browser = new MyCourseWare(&panel);
        QObject::connect(browser->inactivityTimer(), &QTimer::timeout, &panel, &TMainWindow::onHide);
        return browser;
    }
};

class Board : public ClassBoard
{
public:
    QObject *createFetcher(TMainWindow &panel) override { return new OrvixPlatMgr(&panel); }
    void startFetcher(QObject *fetcher, const QString &groupId) override
    {
        if (auto *board = qobject_cast<OrvixPlatMgr *>(fetcher))
            board->start(groupId);
    }
    QWidget *createWindow(TMainWindow &panel, QObject *fetcher) override
    {
        return createClassBoardWindow(&panel, fetcher);
    }
    void startDisplay(QWidget *window) override
    {
        if (auto *board = qobject_cast<DisplayWindow *>(window))
            board->startDisplay();
    }
};

} // namespace

void CoursewareFeatures::install(FeatureRegistry &registry)
{
    // ---- Courseware browser ----
    registry.provide<CoursewareBrowser>(std::make_unique<Browser>());
    CourseWare::setFileOpener(&CourseWareRun::start);

    // ---- Class board ----
    registry.provide<ClassBoard>(std::make_unique<Board>());
    ClassOutTipDialog::setCurrentTeacherCardsCheck([] {
        QList<TeacherCard> cards;
        loadCurrentTeacherItems(cards);
        return !cards.isEmpty();
    });
}
