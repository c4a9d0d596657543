#include "shell/classboardshow.h"

#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "foundation/ambientwindow.h"
#include "foundation/classcontext.h"
#include "foundation/settings.h"
#include "shell/featureregistry.h"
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

QWidget *ClassBoardShow::windowInUse() const
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!window->isVisible() || window == mWindow || AmbientWindow::is(window))
            continue;
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
            continue;
        return window;
    }
    return nullptr;
}

void ClassBoardShow::showAfterWait()
{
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
    if (!mServices.settings.displayOrvix() || mServices.classContext.running)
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
    ClassBoard *board = featureInterface<ClassBoard>();
    if (!board) {
        qInfo() << "class board not available";
        return;
    }
    // The board's window deletes itself when closed; the guard then forgets it.
    if (QWidget *window = board->display(mServices))
        mWindow = window;
}
