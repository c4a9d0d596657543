#include "shell/tmainwindow.h"

#include "cloud/platmgr.h"
#include "foundation/apprandom.h"
#include "foundation/datadir.h"
#include "foundation/floatactionbutton.h"
#include "foundation/globals.h"
#include "foundation/scale.h"
#include "foundation/session.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "foundation/studentdatadownloader.h"
#include "shell/shellhooks.h"
#include "shell/tfloatwindow.h"
#include "shell/updateprompt.h"
#include "shell/updater.h"
#include "shell/updatetipwindow.h"
#include "station/r2208comunicator.h"
#include "station/stationconfig.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

TMainWindow::TMainWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      mFloatWindow(new TFloatWindow), mDownloader(new StudentDataDownloader(this)),
      mUpdater(new Updater(this))
{
    setObjectName(QStringLiteral("TMainWindow"));
    // The one seeding of the draws the teacher sees (the roll call's picks).
    AppRandom::seed(quint32(QTime::currentTime().msec()));
    setFixedSize(scaledSize(QSize(150, 700)));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("课堂互动"), this), 0, Qt::AlignHCenter | Qt::AlignTop);
    connect(mFloatWindow, &TFloatWindow::show_main, this, [this] {
        show();
        raise();
    });
    if (g_session)
        connect(g_session, qOverload<QString>(&Session::student_list_updated), this,
                &TMainWindow::onStudentInfo);
    connect(mUpdater, &Updater::new_version, this, &TMainWindow::onFindNewVersion);
    connect(mDownloader, &StudentDataDownloader::student_image_downloaded, this,
            &TMainWindow::onStudentImageDownloaded);
    connect(PlatMgr::instance(), &PlatMgr::get_team_result, this, &TMainWindow::onGetTeamResult);
    placeAtRightEdge();
    show();
    mFloatWindow->show();

    Settings *settings = Settings::instance();
    const int w = settings->screenWidth();
    const int h = settings->usableScreenHeight();
    mBadgeFloatButton = FloatActionButton::createFromImage(QStringLiteral(":/timages/float_btn.png"), true,
                                                           QStringLiteral("badge_float"));
    mBadgeFloatButton->move(settings->floatActionPos(QStringLiteral("badge_float"),
                                                     QPoint(w - scaledInt(200), h - scaledInt(400))));
    connect(mBadgeFloatButton, &FloatActionButton::clicked, this, &TMainWindow::onBadgeFloatClicked);
    if (settings->onlyBadge())
        mBadgeFloatButton->show();
    connect(settings, &Settings::only_badge_changed, this, &TMainWindow::onOnlyBadgeChanged);
    // A station chosen earlier is connected once the panel is up.
    if (!stationAddress().isEmpty())
        QTimer::singleShot(1000, this, &TMainWindow::onConnectToDevice);
}

TMainWindow::~TMainWindow()
{
    delete mRosterWindow;
    delete mBadgeFloatButton;
    delete mFloatWindow;
}

void TMainWindow::placeAtRightEdge()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    int top = screen.top() + (screen.height() - height()) / 2;
    if (top + height() > screen.bottom())
        top = qMax(0, screen.bottom() - height());
    move(screen.right() - width() + 1, top);
    mFloatWindow->move(screen.right() - mFloatWindow->width() + 1, top);
}

void TMainWindow::activate()
{
    mFloatWindow->show();
    mIpodConnected = false;
    Q_EMIT ipod_connected(false);
}

void TMainWindow::disactivate()
{
    mFloatWindow->hide();
    mIpodConnected = true;
    Q_EMIT ipod_connected(true);
}

void TMainWindow::onScreenSizeChanged()
{
    placeAtRightEdge();
}

void TMainWindow::onHide()
{
    Q_EMIT hide_main();
    hide();
}

void TMainWindow::onExit()
{
    QCoreApplication::quit();
}

void TMainWindow::onOrvixWinDestroyed() {}

void TMainWindow::onStartIssueFromMenu()
{
    qInfo() << "start issue from menu";
}

void TMainWindow::onStudentInfo(QString path)
{
    qInfo().noquote() << QStringLiteral("student list updated: ") + path;
    // A list that cannot be read or parsed keeps the roster in use.
    StudentData *roster = StudentData::instance();
    if (roster->loadFile(path)) {
        mDownloader->downloadStudentImages(roster->students);
        // The kept roster shows the old students.
        dropRosterWindow();
    }
}

void TMainWindow::openBadgeRoster()
{
    if (!ShellHooks::openBadgeRoster) {
        qInfo() << "badge roster not available";
        return;
    }
    mRosterWindow = ShellHooks::openBadgeRoster(this, mRosterWindow.data());
}

void TMainWindow::dropRosterWindow()
{
    if (!mRosterWindow)
        return;
    if (ShellHooks::deleteRosterLater)
        ShellHooks::deleteRosterLater(mRosterWindow);
    else
        mRosterWindow->deleteLater();
    mRosterWindow = nullptr;
}

void TMainWindow::onBadgeFloatClicked()
{
    openBadgeRoster();
}

void TMainWindow::onOnlyBadgeChanged(bool enabled)
{
    if (!enabled) {
        mBadgeFloatButton->hide();
        return;
    }
    const bool rosterUp =
        mRosterWindow && ShellHooks::rosterVisible && ShellHooks::rosterVisible(mRosterWindow);
    if (!rosterUp)
        mBadgeFloatButton->show();
}

void TMainWindow::onStudentImageDownloaded(QString url)
{
    if (mRosterWindow && ShellHooks::updateRosterPhoto)
        ShellHooks::updateRosterPhoto(mRosterWindow, url);
}

void TMainWindow::onGetTeamResult(int code, QString msg)
{
    Q_UNUSED(msg)
    // The kept roster shows the old teams.
    if (code == 0)
        dropRosterWindow();
}

QString TMainWindow::stationAddress()
{
    return StationConfig::deviceAddress();
}

void TMainWindow::onConnectToDevice()
{
    R2208Comunicator::instance()->connectDevice(stationAddress());
}

void TMainWindow::onFindNewVersion(QString version, QString desc)
{
    auto *tip = new UpdateTipWindow(version, desc);
    connect(tip, &UpdateTipWindow::confirm, this, &TMainWindow::onStartUpdate);
    tip->show();
}

void TMainWindow::onStartUpdate()
{
    UpdatePrompt::startDownload(mUpdater);
}
