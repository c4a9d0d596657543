#include "activities/toolswindow.h"

#include "activities/electwindow.h"
#include "activities/noisecheckerwidget.h"
#include "activities/screenboard.h"
#include "activities/timerwindow.h"
#include "activities/votewindow.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/compositorshape.h"
#include "foundation/progressdialog.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "shell/stationgate.h"
#include "station/basedevice.h"
#include "station/r2208comunicator.h"
#include "station/stationconfig.h"

#include <QDebug>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

QString toolsButtonStyle()
{
    return QStringLiteral("QPushButton { border: none; background-color: #00BA7C; border-radius: %1px; "
                          "color: white; font: %2px \"Microsoft YaHei\"; }"
                          "QPushButton:pressed { background-color: #00FF7C; }"
                          "QPushButton:disabled { background-color: #cccccc; }")
        .arg(scaledInt(25))
        .arg(scaledFontPixelSize(18));
}

} // namespace

ToolsWindow::ToolsWindow(const FeatureServices &services, QWidget *parent)
    : QWidget(parent), mServices(services)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);

    // The card lock exists only for R4412 schools, and only as known when the menu is built.
    mHasCardLock = mServices.studentData.r4412School;
    struct Entry
    {
        const char *name;
        QString text;
        void (ToolsWindow::*slot)();
    };
    QList<Entry> entries{
        {"btnTimer", QStringLiteral("计时器"), &ToolsWindow::onTimerClicked},
        {"btnScreenBoard", QStringLiteral("屏幕标记"), &ToolsWindow::onScreenBoardClicked},
        {"btnNoiseCheck", QStringLiteral("声音花园"), &ToolsWindow::onNoiseCheckClicked},
        {"btnVote", QStringLiteral("表决"), &ToolsWindow::onVoteClicked},
        {"btnElect", QStringLiteral("选举评优"), &ToolsWindow::onElectClicked},
    };
    if (mHasCardLock) {
        entries.append({"btnLockCard", QStringLiteral("锁定学生设备"), &ToolsWindow::onLockCardClicked});
        entries.append({"btnUnlockCard", QStringLiteral("解锁学生设备"), &ToolsWindow::onUnlockCardClicked});
    }
    const int h = scaledInt(20) + scaledInt(80) * entries.size();

    auto *bg = new QLabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setGeometry(0, 0, scaledInt(200), h);
    bg->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));
    CompositorShape::keepCutToPanel(this, bg, 10);

    const QString style = toolsButtonStyle();
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries.at(i);
        auto *button = new QPushButton(entry.text, this);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setGeometry(scaledInt(30), scaledInt(20 + 80 * i), scaledInt(140), scaledInt(50));
        button->setStyleSheet(style);
        button->setFocusPolicy(Qt::TabFocus);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, entry.slot);
    }

    mArrowY = h - scaledInt(53);
    auto *arrow = new QLabel(this);
    arrow->setObjectName(QStringLiteral("arrow"));
    arrow->setGeometry(scaledInt(200), mArrowY, scaledInt(8), scaledInt(16));
    arrow->setPixmap(QPixmap(QStringLiteral(":/timages/t_menu.png")));
    arrow->setScaledContents(true);

    setFixedSize(scaledInt(208), h);

    connect(&mServices.station, &R2208Comunicator::connect_state_changed, this,
            &ToolsWindow::onConnectStateChanged);
}

ToolsWindow::~ToolsWindow() = default;

void ToolsWindow::openToolWindow(QWidget *window)
{
    Q_EMIT tool_selected();
    window->show();
    close();
}

void ToolsWindow::onTimerClicked()
{
    openToolWindow(new TimerWindow(nullptr));
}

void ToolsWindow::onScreenBoardClicked()
{
    openToolWindow(new ScreenBoard(nullptr));
}

void ToolsWindow::onNoiseCheckClicked()
{
    openToolWindow(new NoiseCheckerWidget(nullptr));
}

void ToolsWindow::onVoteClicked()
{
    if (ensureStation(VoteTool))
        startStationTool(VoteTool);
}

void ToolsWindow::onElectClicked()
{
    if (ensureStation(ElectTool))
        startStationTool(ElectTool);
}

void ToolsWindow::onLockCardClicked()
{
    if (ensureStation(LockCardTool))
        startStationTool(LockCardTool);
}

void ToolsWindow::onUnlockCardClicked()
{
    if (ensureStation(UnlockCardTool))
        startStationTool(UnlockCardTool);
}

bool ToolsWindow::ensureStation(int tool)
{
    if (!StationGate::usable(mServices.station))
        return false;
    mPendingTool = tool;
    return StationGate::connect(mServices.station, this, mConnectDialog) == StationGate::Ready;
}

void ToolsWindow::startStationTool(int tool)
{
    R2208Comunicator *station = &mServices.station;
    switch (tool) {
    case VoteTool:
        openToolWindow(new VoteWindow(mServices, nullptr));
        return;
    case ElectTool:
        openToolWindow(new ElectWindow(mServices, nullptr));
        return;
    case LockCardTool:
        if (!station->lockCard(mServices.platform.timetable()->secs_to_lesson_end()))
            qWarning() << "tools: the card lock was not sent";
        close();
        return;
    case UnlockCardTool:
        if (!station->unlockCard())
            qWarning() << "tools: the card unlock was not sent";
        close();
        return;
    default:
        return;
    }
}

void ToolsWindow::onConnectStateChanged(int state)
{
    qInfo().noquote() << QStringLiteral("onConnectStateChanged: ") + QString::number(state);
    if (!mConnectDialog || !mConnectDialog->isVisible())
        return;
    if (state == BaseDevice::Connecting)
        return;
    mConnectDialog->hide();
    if (state == BaseDevice::Connected) {
        startStationTool(mPendingTool);
    } else if (state == BaseDevice::Failed) {
        AutoTimeoutMessageBox::critical(this, QStringLiteral("错误"), QStringLiteral("数据基站连接失败"));
    }
}
