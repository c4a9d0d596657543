/*
 * Lets the teacher run a class vote from one button that starts it, ends it and starts it anew.
 * mState selects the button's action, while VoteFlow collects the votes and reports each change of
 * the count for the live label. Ending the vote enlarges the window and draws the flow's result as
 * a pie; a new start hides the pie and shrinks the window again. A refused start leaves window and
 * state as they were.
 */
#include "activities/votewindow.h"

#include "activities/pieitem.h"
#include "activities/piewidget.h"
#include "foundation/labelfit.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "shell/stationrefusal.h"
#include "station/basedevice.h"
#include "station/r2208comunicator.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// %1 is the font size in pixels. LabelFit receives the pattern unfilled, so the marker must stay.
const QString kVoteLabelStyle = QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: #333333;}");

// The radius comes in screen pixels, already scaled by the caller. The grey disabled style shows
// during the pause after a press.
QString voteButtonStyle(bool green, int radius)
{
    const QString normal = green ? QStringLiteral("#00BA7C") : QStringLiteral("#FF563F");
    const QString pressed = green ? QStringLiteral("#00FF7C") : QStringLiteral("#FF763F");
    return QStringLiteral("QPushButton { background-color: %1; color: white; font: %3px \"Microsoft YaHei\"; "
                          "border-radius: %4px; } QPushButton:pressed { background-color: %2; } "
                          "QPushButton:disabled { background-color: #cccccc; }")
        .arg(normal, pressed)
        .arg(scaledFontPixelSize(18))
        .arg(radius);
}

} // namespace

VoteWindow::VoteWindow(const FeatureServices &services, QWidget *parent)
    : ShadowWindow(parent), mServices(services), mFlow(services.station, services.studentData)
{
    setAttribute(Qt::WA_DeleteOnClose);

    auto *titleBar = new RoundTitleBar(mPanel);
    titleBar->setObjectName(QStringLiteral("title_bar"));
    titleBar->setGeometry(0, 0, scaledInt(750), scaledInt(50));
    titleBar->setTitle(QStringLiteral("表决"));
    titleBar->setDraggable(true);
    connect(titleBar, &RoundTitleBar::close_clicked, this, &QWidget::close);

    auto *motionLabel = new QLabel(QStringLiteral("表决项"), mPanel);
    motionLabel->setGeometry(scaledInt(70), scaledInt(100), scaledInt(100), scaledInt(60));
    motionLabel->setAlignment(Qt::AlignCenter);
    motionLabel->setStyleSheet(kVoteLabelStyle.arg(scaledFontPixelSize(24)));

    // Shown to the class only; the station knows nothing of it.
    auto *motion = new QLineEdit(mPanel);
    motion->setObjectName(QStringLiteral("motion"));
    motion->setGeometry(scaledInt(170), scaledInt(100), scaledInt(400), scaledInt(60));
    motion->setPlaceholderText(QStringLiteral("表决项标题"));
    motion->setStyleSheet(
        QStringLiteral("QLineEdit { font: %1px \"Microsoft Yahei\"; color: #333333; border: 2px "
                       "solid #CCCCCC; border-radius: 12px; padding-left: 10px; }")
            .arg(scaledFontPixelSize(24)));

    mVoteButton = new QPushButton(mPanel);
    mVoteButton->setObjectName(QStringLiteral("vote"));
    mVoteButton->setGeometry(scaledInt(210), scaledInt(210), scaledInt(280), scaledInt(60));
    setButton(QStringLiteral("开始表决"), true, scaledInt(30));
    connect(mVoteButton, &QPushButton::clicked, this, &VoteWindow::onBtnVoteClicked);

    mCountPanel = new QWidget(mPanel);
    mCountPanel->setObjectName(QStringLiteral("countPanel"));
    mCountPanel->setGeometry(0, scaledInt(310), scaledInt(750), scaledInt(80));
    auto *countCaption = new QLabel(mCountPanel);
    countCaption->setGeometry(scaledInt(260), 0, scaledInt(120), scaledInt(60));
    // As wide as its five characters at the design size: a font whose colon runs wider is set smaller.
    LabelFit::setFittedText(countCaption, QStringLiteral("表决人数："), kVoteLabelStyle,
                            scaledFontPixelSize(24));
    mCountLabel = new QLabel(QStringLiteral("0"), mCountPanel);
    mCountLabel->setGeometry(scaledInt(380), 0, scaledInt(80), scaledInt(60));
    mCountLabel->setStyleSheet(
        QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: black;}").arg(scaledFontPixelSize(40)));
    // Shown by the first successful start and not hidden again, so the final count stays visible
    // beside the result.
    mCountPanel->hide();

    mResultPanel = new QWidget(mPanel);
    mResultPanel->setObjectName(QStringLiteral("resultPanel"));
    // Starts at 410 and is 440 high, so it ends at 850, the height the window takes for a result.
    mResultPanel->setGeometry(0, scaledInt(410), scaledInt(750), scaledInt(440));
    mPieWidget = new PieWidget(mResultPanel);
    mPieWidget->setGeometry(0, 0, scaledInt(750), scaledInt(440));
    mResultPanel->hide();

    setPanelSize(750, 450);
    const QRect area = ScreenPlacement::usableArea();
    // Placed as if already 850 high, so that opening the result does not push it off the bottom.
    // At scale 1 an area of 1920 by 1040 at the origin gives x 585 and y 160.
    move(area.x() + (area.width() - scaledInt(750)) / 2, area.y() + area.height() - scaledInt(850) - 30);

    connect(&mFlow, &VoteFlow::count_changed, this,
            [this](int students) { mCountLabel->setText(QString::number(students)); });
    // A lost connection matters only during a vote. This handler leaves mState alone, so the
    // button still ends the vote and shows the votes received so far.
    connect(&mServices.station, &R2208Comunicator::connect_state_changed, this, [this](int state) {
        if (state == BaseDevice::Disconnected && mFlow.isRunning())
            StationRefusal::lostWhileRunning(this, QStringLiteral("本次表决"), mFlow.count(), QStringLiteral("表决"));
    });
}

void VoteWindow::setButton(const QString &text, bool green, int radius)
{
    mVoteButton->setText(text);
    mVoteButton->setStyleSheet(voteButtonStyle(green, radius));
}

// Takes design units; the 20 pixels for the margin around the panel are added after scaling and do
// not scale.
void VoteWindow::setPanelSize(int w, int h)
{
    resize(scaledInt(w) + 20, scaledInt(h) + 20);
}

// Called after each successful start and each end, so a quick second click cannot trigger the
// opposite action at once. With the window as context, the timer does nothing if the window is
// gone by then.
void VoteWindow::pauseButton()
{
    mVoteButton->setEnabled(false);
    // Precise: a coarse timer may fire up to 5 % early, and the pause is the whole 3 s.
    QTimer::singleShot(kButtonPauseMs, Qt::PreciseTimer, this, &VoteWindow::enableButton);
}

void VoteWindow::enableButton()
{
    mVoteButton->setEnabled(true);
}

// State 1 means a vote is running and a click ends it; in any other state a click starts one,
// which covers both the first vote and a repeat after state 2.
void VoteWindow::onBtnVoteClicked()
{
    if (mState != 1) {
        // Nothing changes unless the station heard the start: a vote it never began would
        // collect nothing and look as if nobody voted.
        if (StationRefusal::shown(this, mFlow.start()))
            return;
        mState = 1;
        setButton(QStringLiteral("结束表决"), false, scaledInt(20));
        mCountPanel->show();
        // Reset by hand, because count_changed comes only with a vote and the label would
        // otherwise show the last vote's count.
        mCountLabel->setText(QStringLiteral("0"));
        mResultPanel->hide();
        setPanelSize(750, 450);
        pauseButton();
        return;
    }

    mState = 2;
    setButton(QStringLiteral("重新表决"), true, scaledInt(20));
    mResultPanel->show();
    setPanelSize(750, 850);
    // The result covers the whole roster, so students without a vote appear as the grey slice.
    const VoteTally::Result r = mFlow.end();
    pauseButton();

    mPieWidget->setData({new PieItem(QStringLiteral("同意："), r.agree, QColor(85, 227, 39)),
                         new PieItem(QStringLiteral("不同意："), r.disagree, QColor(246, 57, 57)),
                         new PieItem(QStringLiteral("未投票："), r.notVoted, QColor(221, 221, 221))});
}
