#include "shell/classboardshow.h"

#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "cloud/replycode.h"
#include "foundation/ambientwindow.h"
#include "foundation/classcontext.h"
#include "foundation/settings.h"
#include "shell/featureregistry.h"
#include "shell/opengate.h"
#include "shell/panelfeatures.h"

#include <QApplication>
#include <QDebug>
#include <QTimer>
#include <QWidget>

ClassBoardShow::ClassBoardShow(FeaturePanel &panel, const FeatureServices &services, QObject *parent)
    : QObject(parent), mServices(services), mWait(new QTimer(this))
{
    mWait->setSingleShot(true);
    mWait->setInterval(1000);
    connect(mWait, &QTimer::timeout, this, &ClassBoardShow::showAfterWait);
    if (auto *board = featureInterface<ClassBoard>())
        mFetcher = board->createFetcher(panel);
    else
        qInfo() << "class board not available";
    connect(mServices.platform.timetable(), &LessonApi::class_out, this, &ClassBoardShow::show);
    connect(&mServices.platform, &PlatMgr::login_result, this, [this](int code) {
        if (code == ReplyCode::Success)
            endForTheBreak("a teacher logged in");
    });
    // A window of the program coming up while the board shows, whatever opened it.
    qApp->installEventFilter(this);
}

ClassBoardShow::~ClassBoardShow()
{
    delete mWindow;
}

void ClassBoardShow::startFetcher(const QString &groupId)
{
    ClassBoard *board = featureInterface<ClassBoard>();
    if (mFetcher && board)
        board->startFetcher(groupId);
}

bool ClassBoardShow::isWaiting() const
{
    return mWait->isActive();
}

bool ClassBoardShow::isWindowInUse(const QWidget *window) const
{
    if (!window->isWindow() || AmbientWindow::is(window))
        return false;
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
        return false;
    // The board's own windows (its close choice) are the board.
    for (const QWidget *w = window; w; w = w->parentWidget()) {
        if (w == mWindow)
            return false;
    }
    return true;
}

QWidget *ClassBoardShow::windowInUse() const
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && isWindowInUse(window))
            return window;
    }
    return nullptr;
}

bool ClassBoardShow::eventFilter(QObject *watched, QEvent *event)
{
    // Show comes before the window is mapped: the board goes before it could cover it.
    if (event->type() != QEvent::Show || !mWindow || !mWindow->isVisible() || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    if (!isWindowInUse(window))
        return false;
    qInfo().noquote() << QStringLiteral("class board closed for the window ") +
                             window->metaObject()->className();
    mWindow->close();
    // It comes back once that window has closed, within the break.
    QTimer::singleShot(0, this, &ClassBoardShow::show);
    return false;
}

void ClassBoardShow::endForTheBreak(const char *why)
{
    mWait->stop();
    mWaitingSince.invalidate();
    if (mWindow) {
        qInfo().noquote() << QStringLiteral("class board ended for the break: %1").arg(QLatin1String(why));
        mWindow->close();
    }
}

void ClassBoardShow::showAfterWait()
{
    // The board was opened meanwhile, or the teacher logged in.
    if ((mWindow && mWindow->isVisible()) || mServices.platform.loggedIn()) {
        mWaitingSince.invalidate();
        return;
    }
    // A break lasts about ten minutes: a board still waiting after that would come into the lesson.
    if (mWaitingSince.hasExpired(kWaitLimitMs)) {
        qInfo() << "class board not shown: the break went by while a window was open";
        mWaitingSince.invalidate();
        return;
    }
    show();
}

void ClassBoardShow::show()
{
    if (!mServices.settings.displayOrvix() || mServices.classContext.running || mServices.platform.loggedIn())
        return;
    // The board fills the screen: it never covers a window the teacher works in (the login, the
    // settings, a feature window), it starts once that window has closed.
    if (QWidget *open = windowInUse()) {
        if (!mWaitingSince.isValid()) {
            qInfo().noquote() << QStringLiteral("class board waits for the open window ") +
                                     open->metaObject()->className();
            mWaitingSince.start();
        }
        mWait->start();
        return;
    }
    mWaitingSince.invalidate();
    if (!mServices.gate.mayOpen(QStringLiteral("class board")))
        return;
    ClassBoard *board = featureInterface<ClassBoard>();
    if (!board) {
        qInfo() << "class board not available";
        return;
    }
    // The board's window deletes itself when closed; the guard then forgets it.
    if (QWidget *window = board->display(mServices))
        mWindow = window;
}
