#include "shell/tmainwindow.h"

#include "foundation/datadir.h"
#include "foundation/globals.h"
#include "foundation/scale.h"
#include "foundation/session.h"
#include "foundation/studentdata.h"
#include "foundation/studentdatadownloader.h"
#include "shell/tfloatwindow.h"
#include "shell/updateprompt.h"
#include "shell/updater.h"
#include "shell/updatetipwindow.h"
#include "station/stationconfig.h"
#include "station/r2208comunicator.h"

#include <QDebug>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TMainWindow::TMainWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      mFloatWindow(new TFloatWindow), mDownloader(new StudentDataDownloader(this)),
      mUpdater(new Updater(this))
{
    setObjectName(QStringLiteral("TMainWindow"));
    setFixedSize(scaledSize(QSize(150, 700)));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("课堂互动"), this), 0, Qt::AlignHCenter | Qt::AlignTop);
    connect(mFloatWindow, &TFloatWindow::clicked, this, [this] {
        show();
        raise();
    });
    if (g_session)
        connect(g_session, qOverload<QString>(&Session::student_list_updated), this,
                &TMainWindow::onStudentInfo);
    connect(mUpdater, &Updater::new_version, this, &TMainWindow::onFindNewVersion);
    placeAtRightEdge();
    show();
    mFloatWindow->show();
    // A station chosen earlier is connected once the panel is up.
    if (!stationAddress().isEmpty())
        QTimer::singleShot(1000, this, &TMainWindow::onConnectToDevice);
}

TMainWindow::~TMainWindow()
{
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

void TMainWindow::onStartIssueFromMenu()
{
    qInfo() << "start issue from menu";
}

void TMainWindow::onStudentInfo(QString path)
{
    qInfo().noquote() << QStringLiteral("student list updated: ") + path;
    // A list that cannot be read or parsed keeps the roster in use.
    StudentData *roster = StudentData::instance();
    if (roster->loadFile(path))
        mDownloader->downloadStudentImages(roster->students);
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
