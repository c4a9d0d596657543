/*
 * Shows the controls and the clock of a class test and counts the seconds down. Apart from the
 * close icon, the buttons only emit signals; whoever owns the window answers by calling the
 * countdown methods, which switch timer, sound and buttons together. updateQuestion loads the
 * seconds and has to come before startCountdown, which does not set them. While the timer runs,
 * onTimerOut reports each tick through answer_time_left and ends the countdown with
 * answer_time_out.
 */
#include "quiz/texamstartwindow.h"

#include "foundation/compositorshape.h"
#include "foundation/ilabel.h"
#include "foundation/keyboarduse.h"
#include "foundation/scale.h"
#include "platform/soundeffect.h"

#include <QPushButton>
#include <QTimer>

namespace {

QString startWindowLabelStyle(int px)
{
    return QStringLiteral("QLabel { color: white; font-family: Microsoft YaHei;font-size:%1px; }")
        .arg(scaledFontPixelSize(px));
}

QString startWindowPictureButtonStyle()
{
    return QStringLiteral(
               "QPushButton { border-image: url(:/timages/t_btn_bg_start_answer.png); color: white; "
               "font-family: Microsoft YaHei;font-size:%1px; } QPushButton:pressed { border-image: "
               "url(:/timages/t_btn_bg_end_answer.png) }")
        .arg(scaledFontPixelSize(16));
}

QString startWindowRoundButtonStyle()
{
    return QStringLiteral("QPushButton { background-color: #00BA7C; border-radius: %1px; color: white; "
                          "font-family: Microsoft YaHei; font-size: %2px; } "
                          "QPushButton:pressed { background-color: #00FF7C; } "
                          "QPushButton:disabled { background-color: #cccccc; }")
        .arg(scaledInt(40))
        .arg(scaledFontPixelSize(16));
}

} // namespace

TExamStartWindow::TExamStartWindow(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(scaledInt(330), scaledInt(225));

    auto *bg = new ILabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setBaseGeometry(0, 0, scaledInt(330), scaledInt(225));
    bg->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));
    CompositorShape::keepCutToPanel(this, bg, 10);

    mTitleLabel = new ILabel(this);
    mTitleLabel->setBaseGeometry(scaledInt(5), 0, scaledInt(200), scaledInt(40));
    mTitleLabel->setText(QStringLiteral("课堂测验"));
    mTitleLabel->setStyleSheet(startWindowLabelStyle(16));

    mMinimiseIcon = new ILabel(this);
    mMinimiseIcon->setBaseGeometry(scaledInt(265), scaledInt(10), scaledInt(20), scaledInt(20));
    mMinimiseIcon->setPixmap(QPixmap(QStringLiteral(":/timages/t_ic_min.png")));
    mMinimiseIcon->setScaledContents(true);
    connect(mMinimiseIcon, &ILabel::clicked, this, &TExamStartWindow::mini_clicked);

    mCloseIcon = new ILabel(this);
    mCloseIcon->setBaseGeometry(scaledInt(295), scaledInt(10), scaledInt(20), scaledInt(20));
    mCloseIcon->setPixmap(QPixmap(QStringLiteral(":/timages/t_ic_close.png")));
    mCloseIcon->setScaledContents(true);
    connect(mCloseIcon, &ILabel::clicked, this, &TExamStartWindow::onCloseClicked);
    KeyboardUse::markCancel(mCloseIcon);

    auto *line = new ILabel(this);
    line->setBaseGeometry(0, scaledInt(40), scaledInt(330), 1);
    line->setStyleSheet(QStringLiteral("QLabel { background: white }"));

    mViewResultButton = new QPushButton(QStringLiteral("查看结果"), this);
    mViewResultButton->setGeometry(scaledInt(115), scaledInt(110), scaledInt(100), scaledInt(40));
    mViewResultButton->setStyleSheet(startWindowPictureButtonStyle());
    // Stays hidden until updateQuestion reports at least one answer.
    mViewResultButton->hide();
    connect(mViewResultButton, &QPushButton::clicked, this, &TExamStartWindow::onBtnViewResultClick);

    auto *badge = new QPushButton(QStringLiteral("颁发小红花"), this);
    // No member keeps this button: badgeButton() finds it by this name. If the two names differed,
    // setBadgeIssueVisible would silently do nothing.
    badge->setObjectName(QStringLiteral("btnBadgeIssue"));
    badge->setGeometry(scaledInt(115), scaledInt(160), scaledInt(100), scaledInt(40));
    badge->setStyleSheet(startWindowPictureButtonStyle());
    connect(badge, &QPushButton::clicked, this, &TExamStartWindow::badge_issue_clicked);

    mOperateButton = new QPushButton(QStringLiteral("开始测验"), this);
    mOperateButton->setGeometry(scaledInt(20), scaledInt(54), scaledInt(80), scaledInt(80));
    mOperateButton->setDefault(false);
    mOperateButton->setAutoDefault(false);
    mOperateButton->setStyleSheet(startWindowRoundButtonStyle());
    connect(mOperateButton, &QPushButton::clicked, this, &TExamStartWindow::operate_clicked);

    mNextButton = new QPushButton(QStringLiteral("下一题"), this);
    mNextButton->setGeometry(scaledInt(230), scaledInt(54), scaledInt(80), scaledInt(80));
    mNextButton->setAutoDefault(false);
    mNextButton->setStyleSheet(startWindowRoundButtonStyle());
    // Only startCountdown enables it; stopCountdown and setIdle disable it again.
    mNextButton->setEnabled(false);
    connect(mNextButton, &QPushButton::clicked, this, &TExamStartWindow::next_clicked);

    mClockLabel = new ILabel(this);
    mClockLabel->setBaseGeometry(scaledInt(100), scaledInt(60), scaledInt(130), scaledInt(40));
    mClockLabel->setAlignment(Qt::AlignCenter);
    mClockLabel->setStyleSheet(startWindowLabelStyle(20));
    showClock();

    mTimer = new QTimer(this);
    mTimer->setInterval(1000);
    connect(mTimer, &QTimer::timeout, this, &TExamStartWindow::onTimerOut);

    mSound = new SoundEffect(QStringLiteral(":/sound/didi.wav"), this);
}

TExamStartWindow::~TExamStartWindow() = default;

QPushButton *TExamStartWindow::badgeButton() const
{
    return findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"));
}

bool TExamStartWindow::isCounting() const
{
    return mTimer->isActive();
}

void TExamStartWindow::setTickInterval(int ms)
{
    // Changes the pace, not the amount: every tick still takes one off. At 100 ms a question of 60
    // runs down in about 6 seconds.
    mTimer->setInterval(ms);
}

void TExamStartWindow::updateTitle(const QString &title)
{
    // A title containing markup characters is shown as written instead of being read as rich text.
    mTitleLabel->setTextFormat(Qt::PlainText);
    mTitleLabel->setText(title);
}

void TExamStartWindow::updateQuestion(int duration, int, int answerCount)
{
    // The timer is left alone, so a countdown that is already running goes on from the new value.
    // The unnamed second parameter is not used.
    mSeconds = duration;
    showClock();
    mViewResultButton->setVisible(answerCount > 0);
}

void TExamStartWindow::setBadgeIssueVisible(bool visible)
{
    if (QPushButton *badge = badgeButton())
        badge->setVisible(visible);
}

void TExamStartWindow::onCloseClicked()
{
    close();
}

void TExamStartWindow::onBtnViewResultClick()
{
    Q_EMIT view_result();
}

void TExamStartWindow::onTimerOut()
{
    // Zero is shown for a whole tick before time is up. From 1, the first tick reports 0 and the
    // clock reads 00 : 00; the next reports -1 and ends the countdown. A question of 10 seconds
    // thus ends on the eleventh tick.
    --mSeconds;
    Q_EMIT answer_time_left(mSeconds);
    if (mSeconds < 0) {
        // The seconds are reset and the timer is stopped before the signal goes out, so a receiver
        // may load the next question and start again from within it without being undone here.
        mSeconds = 0;
        mSound->stop();
        mTimer->stop();
        Q_EMIT answer_time_out();
    }
    // The test is for equality, so the sound starts once in a countdown rather than at every tick
    // below 5. From 6 seconds it starts at the first tick.
    if (mSeconds == 5)
        mSound->play();
    showClock();
}

void TExamStartWindow::startCountdown()
{
    // Counts from whatever updateQuestion loaded. If the timer is already running, this restarts
    // its current second.
    mTimer->start();
    showClock();
    mSound->stop();
    mOperateButton->setText(QStringLiteral("暂停"));
    mNextButton->setEnabled(true);
    // Badges are not offered while a question runs; setIdle brings the button back.
    setBadgeIssueVisible(false);
}

void TExamStartWindow::pauseCountdown()
{
    mOperateButton->setText(QStringLiteral("继续"));
    // mSeconds is kept, so resumeCountdown goes on from the same value, beginning with a full
    // tick.
    mTimer->stop();
    mSound->stop();
}

void TExamStartWindow::resumeCountdown()
{
    // Unlike startCountdown, this leaves the next button and the badge button as they are.
    mOperateButton->setText(QStringLiteral("暂停"));
    mTimer->start();
}

void TExamStartWindow::stopCountdown()
{
    // The operate button keeps its text and the clock its value; going back to the opening state
    // is left to setIdle.
    mNextButton->setEnabled(false);
    mSound->stop();
    mTimer->stop();
}

void TExamStartWindow::setIdle()
{
    // Restores the text from the constructor. The seconds stay as they are until the next
    // updateQuestion.
    mOperateButton->setText(QStringLiteral("开始测验"));
    mTimer->stop();
    mSound->stop();
    mNextButton->setEnabled(false);
    setBadgeIssueVisible(true);
}

void TExamStartWindow::showClock()
{
    // The minutes do not roll over into hours: 75 shows 01 : 15 and 3725 shows 62 : 05.
    mClockLabel->setText(QString::asprintf("%02d : %02d", mSeconds / 60, mSeconds % 60));
}
