#include "activities/timerwindow.h"

#include "activities/numberselector.h"
#include "foundation/labelfit.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "platform/soundeffect.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

// The widgets of the timer's form, built in code on the window's panel.
struct TimerWindowForm
{
    RoundTitleBar *titleBar = nullptr;
    QPushButton *btnTimer = nullptr;
    QPushButton *btnAlarm = nullptr;
    QFrame *frameTimer = nullptr;
    QLabel *labelHour = nullptr;
    QLabel *labelMinute = nullptr;
    QLabel *labelSecond = nullptr;
    QFrame *frameAlarm = nullptr;
    NumberSelector *minuteSelector0 = nullptr;
    NumberSelector *minuteSelector1 = nullptr;
    NumberSelector *secondSelector0 = nullptr;
    NumberSelector *secondSelector1 = nullptr;
    QPushButton *btnStart = nullptr;
    QWidget *pauseStopContainer = nullptr;
    QPushButton *btnPause = nullptr;
    QPushButton *btnRestart = nullptr;
};

namespace {

// The countdown starts from five minutes whenever it is reset.
constexpr int kTimerDefaultCountdown = 300;

QString timerModeButtonStyle(bool leftHalf)
{
    const int r = scaledInt(20);
    const QString corners =
        leftHalf ? QStringLiteral("border-top-left-radius: %1px; border-bottom-left-radius: %1px; "
                                  "border-top-right-radius: 0px; border-bottom-right-radius: 0px;")
                 : QStringLiteral("border-top-right-radius: %1px; border-bottom-right-radius: %1px; "
                                  "border-top-left-radius: 0px; border-bottom-left-radius: 0px;");
    return QStringLiteral(
               "QPushButton { border: 1px solid #cccccc; %1 background-color: white; color: #333333; "
               "font: %2px \"Microsoft Yahei\"; } "
               "QPushButton:checked { background-color: #00BA7C; color: white; }")
        .arg(corners.arg(r))
        .arg(scaledFontPixelSize(18));
}

QString timerActionButtonStyle()
{
    return QStringLiteral("QPushButton { border: none; border-radius: %1px; background-color: #00BA7C; "
                          "color: white; font: %2px \"Microsoft Yahei\"; } "
                          "QPushButton:pressed { background-color: #00FF7C; }")
        .arg(scaledInt(20))
        .arg(scaledFontPixelSize(18));
}

QPushButton *makeTimerButton(const QString &name, const QString &text, const QRect &design, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(scaledRect(design));
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

const char *const kTimerDigitsStyle =
    "QLabel { font: %1px \"Microsoft Yahei\"; color: #333333; background-color: transparent; }";

QLabel *makeTimerDigits(const QString &name, int x, int width, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(scaledRect(QRect(x, 50, width, 80)));
    label->setAlignment(Qt::AlignCenter);
    // 98 px where the digits fit the 80 px row; a font with a taller line than the one the row
    // was drawn for gets the size at which they do.
    LabelFit::setFittedText(label, QStringLiteral("00"), QString::fromLatin1(kTimerDigitsStyle),
                            scaledFontPixelSize(98));
    return label;
}

// Two round dots, one above the other, between two groups of digits.
void makeTimerColon(int x, int y, QWidget *parent)
{
    auto *colon = new QWidget(parent);
    colon->setGeometry(scaledRect(QRect(x, y, 12, 44)));
    colon->setStyleSheet(QStringLiteral("background-color: transparent;"));
    for (int dotY : {0, 32}) {
        auto *dot = new QWidget(colon);
        dot->setGeometry(scaledRect(QRect(0, dotY, 12, 12)));
        dot->setStyleSheet(
            QStringLiteral("background-color: #666666; border-radius: %1px;").arg(scaledInt(6)));
    }
}

NumberSelector *makeTimerSelector(const QString &name, int x, QWidget *parent)
{
    auto *selector = new NumberSelector(parent);
    selector->setObjectName(name);
    selector->setGeometry(scaledRect(QRect(x, 0, 70, 182)));
    return selector;
}

QFrame *makeTimerFrame(const QString &name, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setGeometry(scaledRect(QRect(0, 140, 630, 200)));
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: transparent; }").arg(name));
    return frame;
}

} // namespace

TimerWindow::TimerWindow(QWidget *parent) : ShadowWindow(parent), mUi(std::make_unique<TimerWindowForm>())
{
    buildForm();
    setAttribute(Qt::WA_DeleteOnClose);

    mUi->titleBar->setTitle(QStringLiteral("计时器"));
    mUi->titleBar->setDraggable(true);
    connect(mUi->titleBar, &RoundTitleBar::close_clicked, this, &QWidget::close);

    mTimer = new QTimer(this);
    mTimer->setInterval(1000);
    connect(mTimer, &QTimer::timeout, this, &TimerWindow::onTimerOut);

    resize(mPanel->size() + QSize(20, 20));

    mUi->minuteSelector0->setRange(0, 5);
    mUi->minuteSelector1->setRange(0, 9);
    mUi->secondSelector0->setRange(0, 5);
    mUi->secondSelector1->setRange(0, 9);

    mMode = 0;
    applyMode();

    mBeep = new SoundEffect(QStringLiteral(":/sound/didi1.wav"), this);
}

TimerWindow::~TimerWindow() = default;

void TimerWindow::buildForm()
{
    TimerWindowForm &ui = *mUi;
    mPanel->resize(scaledSize(QSize(630, 410)));

    ui.titleBar = new RoundTitleBar(mPanel);
    ui.titleBar->setObjectName(QStringLiteral("title_bar"));
    ui.titleBar->setGeometry(scaledRect(QRect(0, 0, 630, 50)));

    ui.btnTimer =
        makeTimerButton(QStringLiteral("btnTimer"), QStringLiteral("计时"), QRect(215, 81, 100, 40), mPanel);
    ui.btnTimer->setCheckable(true);
    ui.btnTimer->setStyleSheet(timerModeButtonStyle(true));
    ui.btnAlarm = makeTimerButton(QStringLiteral("btnAlarm"), QStringLiteral("倒计时"),
                                  QRect(314, 81, 100, 40), mPanel);
    ui.btnAlarm->setCheckable(true);
    ui.btnAlarm->setStyleSheet(timerModeButtonStyle(false));

    ui.frameTimer = makeTimerFrame(QStringLiteral("frameTimer"), mPanel);
    // The hours grow a third digit after 100 hours: their box reaches further either side of the
    // same centre, up to the colon, so that it is not cut off.
    ui.labelHour = makeTimerDigits(QStringLiteral("labelHour"), 28, 166, ui.frameTimer);
    ui.labelMinute = makeTimerDigits(QStringLiteral("labelMinute"), 253, 112, ui.frameTimer);
    ui.labelSecond = makeTimerDigits(QStringLiteral("labelSecond"), 451, 112, ui.frameTimer);
    makeTimerColon(204, 70, ui.frameTimer);
    makeTimerColon(400, 70, ui.frameTimer);

    ui.frameAlarm = makeTimerFrame(QStringLiteral("frameAlarm"), mPanel);
    ui.minuteSelector0 = makeTimerSelector(QStringLiteral("minuteSelector0"), 91, ui.frameAlarm);
    ui.minuteSelector1 = makeTimerSelector(QStringLiteral("minuteSelector1"), 200, ui.frameAlarm);
    ui.secondSelector0 = makeTimerSelector(QStringLiteral("secondSelector0"), 360, ui.frameAlarm);
    ui.secondSelector1 = makeTimerSelector(QStringLiteral("secondSelector1"), 471, ui.frameAlarm);
    makeTimerColon(309, 70, ui.frameAlarm);

    auto *line = new QWidget(mPanel);
    line->setObjectName(QStringLiteral("line"));
    line->setGeometry(scaledRect(QRect(0, 340, 630, 1)));
    line->setStyleSheet(QStringLiteral("background-color:#cccccc;"));

    ui.btnStart =
        makeTimerButton(QStringLiteral("btnStart"), QStringLiteral("开始"), QRect(215, 355, 200, 40), mPanel);
    ui.btnStart->setStyleSheet(timerActionButtonStyle());

    ui.pauseStopContainer = new QWidget(mPanel);
    ui.pauseStopContainer->setObjectName(QStringLiteral("pause_stop_container"));
    ui.pauseStopContainer->setGeometry(scaledRect(QRect(0, 355, 630, 40)));
    ui.pauseStopContainer->setStyleSheet(
        QStringLiteral("QWidget#pause_stop_container { background-color: transparent; }"));
    ui.btnPause = makeTimerButton(QStringLiteral("btnPause"), QStringLiteral("暂停"), QRect(180, 0, 120, 40),
                                  ui.pauseStopContainer);
    ui.btnPause->setStyleSheet(timerActionButtonStyle());
    ui.btnRestart = makeTimerButton(QStringLiteral("btnRestart"), QStringLiteral("重新开始"),
                                    QRect(330, 0, 120, 40), ui.pauseStopContainer);
    ui.btnRestart->setStyleSheet(timerActionButtonStyle());

    // Connected here by pointer: an automatic by-name connection as well would run each slot twice.
    connect(ui.btnTimer, &QPushButton::clicked, this, &TimerWindow::on_btnTimer_clicked);
    connect(ui.btnAlarm, &QPushButton::clicked, this, &TimerWindow::on_btnAlarm_clicked);
    connect(ui.btnStart, &QPushButton::clicked, this, &TimerWindow::on_btnStart_clicked);
    connect(ui.btnPause, &QPushButton::clicked, this, &TimerWindow::on_btnPause_clicked);
    connect(ui.btnRestart, &QPushButton::clicked, this, &TimerWindow::on_btnRestart_clicked);
}

void TimerWindow::applyMode()
{
    TimerWindowForm &ui = *mUi;
    mElapsed = 0;
    if (mMode == 1) {
        ui.frameTimer->hide();
        ui.frameAlarm->show();
        ui.btnTimer->setChecked(false);
        ui.btnAlarm->setChecked(true);
        mTotal = kTimerDefaultCountdown;
        showCountdown();
        setSelectorButtonsVisible(true);
    } else {
        ui.frameTimer->show();
        ui.frameAlarm->hide();
        ui.btnTimer->setChecked(true);
        ui.btnAlarm->setChecked(false);
        showStopwatch();
    }
    showStartButton(true);
    mTimer->stop();
}

void TimerWindow::showStopwatch()
{
    const QString hours = QString::asprintf("%02d", mElapsed / 3600);
    // A hundred hours and more take a third digit: the font is fitted again for it.
    if (hours.size() != mUi->labelHour->text().size())
        LabelFit::setFittedText(mUi->labelHour, hours, QString::fromLatin1(kTimerDigitsStyle),
                                scaledFontPixelSize(98));
    mUi->labelHour->setText(hours);
    mUi->labelMinute->setText(QString::asprintf("%02d", (mElapsed % 3600) / 60));
    mUi->labelSecond->setText(QString::asprintf("%02d", mElapsed % 60));
}

void TimerWindow::showCountdown()
{
    // Past the end r is negative and its last digit falls outside the selector's range, which
    // ignores it: the display holds 00:00.
    const int r = mTotal - mElapsed;
    const int m = r / 60;
    const int s = r - 60 * m;
    mUi->minuteSelector0->setValue(m / 10);
    mUi->minuteSelector1->setValue(m % 10);
    mUi->secondSelector0->setValue(s / 10);
    mUi->secondSelector1->setValue(s % 10);
}

void TimerWindow::showStartButton(bool idle)
{
    mUi->btnStart->setVisible(idle);
    mUi->pauseStopContainer->setVisible(!idle);
}

void TimerWindow::setSelectorButtonsVisible(bool visible)
{
    mUi->minuteSelector0->setButtonsVisible(visible);
    mUi->minuteSelector1->setButtonsVisible(visible);
    mUi->secondSelector0->setButtonsVisible(visible);
    mUi->secondSelector1->setButtonsVisible(visible);
}

void TimerWindow::on_btnTimer_clicked()
{
    if (mMode == 0) {
        // A second click on the shown mode would uncheck its button; the mode stays.
        mUi->btnTimer->setChecked(true);
        return;
    }
    mMode = 0;
    applyMode();
}

void TimerWindow::on_btnAlarm_clicked()
{
    if (mMode == 1) {
        mUi->btnAlarm->setChecked(true);
        return;
    }
    mMode = 1;
    applyMode();
}

void TimerWindow::on_btnStart_clicked()
{
    if (mMode == 0) {
        // mElapsed is kept, so a start after a pause goes on counting.
        showStopwatch();
        mTimer->start();
        showStartButton(false);
        return;
    }
    // The selectors show the remaining time after a pause, so a new start continues from it.
    const TimerWindowForm &ui = *mUi;
    mTotal = 600 * ui.minuteSelector0->value() + 60 * ui.minuteSelector1->value() +
             10 * ui.secondSelector0->value() + ui.secondSelector1->value();
    mElapsed = 0;
    mTimer->start();
    showStartButton(false);
    setSelectorButtonsVisible(false);
}

void TimerWindow::on_btnPause_clicked()
{
    mTimer->stop();
    showStartButton(true);
}

void TimerWindow::on_btnRestart_clicked()
{
    mTimer->stop();
    mElapsed = 0;
    showStartButton(true);
    showStopwatch();
    if (mMode == 1) {
        mTotal = kTimerDefaultCountdown;
        showCountdown();
        setSelectorButtonsVisible(true);
    }
}

void TimerWindow::onTimerOut()
{
    ++mElapsed;
    if (mMode == 0) {
        showStopwatch();
        return;
    }
    showCountdown();
    const int r = mTotal - mElapsed;
    if (r >= 1 && r <= 5)
        mBeep->play();
    if (r < 0) {
        mTimer->stop();
        showStartButton(true);
        setSelectorButtonsVisible(true);
    }
}
