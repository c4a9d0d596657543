/*
 * Registers one object that makes courseware browsers and one that runs the class board. The board
 * object ties two long-lived parts together: a fetcher that signals a changed board folder, and
 * the window that plays the cards. createFetcher() has to come before the first display(), since
 * the update signal is connected only when a window is made.
 */
#include "courseware/coursewarefeatures.h"

#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "courseware/boardfiles.h"
#include "courseware/displaywindow.h"
#include "courseware/mycourseware.h"
#include "courseware/orvixplatmgr.h"
#include "shell/featurepanel.h"
#include "shell/featureregistry.h"
#include "shell/panelfeatures.h"

#include <QPointer>
#include <QTimer>

namespace {

class Browser : public CoursewareBrowser
{
public:
    QWidget *create(FeaturePanel &panel, const FeatureServices &services) override
    {
        auto *browser = new MyCourseWare(services, panel.widget());
        QObject::connect(browser->inactivityTimer(), &QTimer::timeout, panel.widget(),
                         [&panel] { panel.makeWay(); });
        return browser;
    }
};

// The board window has no parent; it is kept until it is gone.
class Board : public ClassBoard
{
public:
    QObject *createFetcher(FeaturePanel &panel) override
    {
        mFetcher = new OrvixPlatMgr(panel.widget());
        return mFetcher;
    }
    void startFetcher(const QString &groupId) override
    {
        if (mFetcher)
            mFetcher->start(groupId);
    }
    QWidget *display(const FeatureServices &services) override
    {
        // A closed window deletes itself and leaves this pointer null, so the next call builds a
        // new one that reads the cards afresh.
        if (!mWindow) {
            mWindow = new DisplayWindow;
            QObject::connect(mWindow, &DisplayWindow::next_display, services.platform.timetable(),
                             &LessonApi::resetTimerForClassOut);
            if (mFetcher)
                QObject::connect(mFetcher, &OrvixPlatMgr::orvix_updated, mWindow, &DisplayWindow::updateData);
        }
        // Without cards nothing is shown, yet the hidden window is still returned.
        mWindow->startDisplay();
        return mWindow;
    }
    bool hasTeacherCards() const override
    {
        QList<TeacherCard> cards;
        // Reads the board folder on each call, so the answer follows the clock and not the
        // window's list.
        loadCurrentTeacherItems(cards);
        return !cards.isEmpty();
    }

private:
    QPointer<OrvixPlatMgr> mFetcher;
    QPointer<DisplayWindow> mWindow;
};

} // namespace

void CoursewareFeatures::install(FeatureRegistry &registry)
{
    // ---- Courseware browser ----
    registry.provide<CoursewareBrowser>(std::make_unique<Browser>());

    // ---- Class board ----
    registry.provide<ClassBoard>(std::make_unique<Board>());
}
