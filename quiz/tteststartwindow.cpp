#include "quiz/tteststartwindow.h"

#include "foundation/compositorshape.h"
#include "foundation/ilabel.h"
#include "foundation/keyboarduse.h"
#include "foundation/scale.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace {

QString startWindowTextStyle(int px)
{
    return QStringLiteral("QLabel { color: white; font-family: Microsoft YaHei;font-size:%1px; }")
        .arg(scaledFontPixelSize(px));
}

QString startButtonStyle()
{
    return QStringLiteral(
               "QPushButton { border-image: url(:/timages/t_btn_bg_start_answer.png); color: white; "
               "font-family: Microsoft YaHei;font-size:%1px; } QPushButton:pressed { "
               "border-image: url(:/timages/t_btn_bg_end_answer.png) }")
        .arg(scaledFontPixelSize(16));
}

QString endButtonStyle()
{
    return QStringLiteral("QPushButton { border-image: url(:/timages/t_btn_bg_end_answer.png); color: white; "
                          "font-family: Microsoft YaHei;font-size:%1px; } QPushButton:pressed { "
                          "border-image: url(:/timages/t_btn_bg_start_answer.png) }")
        .arg(scaledFontPixelSize(16));
}

} // namespace

TTestStartWindow::TTestStartWindow(QWidget *parent) : QWidget(parent)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *bg = new ILabel(this);
    bg->setObjectName(QStringLiteral("bg"));
    bg->setBaseGeometry(0, 0, scaledInt(330), scaledInt(175));
    bg->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));
    CompositorShape::keepCutToPanel(this, bg, 10);

    auto *title = new ILabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setBaseGeometry(scaledInt(5), 0, scaledInt(100), scaledInt(40));
    title->setText(QStringLiteral("课堂答题"));
    title->setStyleSheet(startWindowTextStyle(16));

    auto *close = new ILabel(this);
    close->setObjectName(QStringLiteral("closeButton"));
    KeyboardUse::markCancel(close);
    close->setBaseGeometry(scaledInt(295), scaledInt(10), scaledInt(20), scaledInt(20));
    close->setPixmap(QPixmap(QStringLiteral(":/timages/t_ic_close.png")));
    close->setScaledContents(true);
    connect(close, &ILabel::clicked, this, &TTestStartWindow::onCloseClicked);

    auto *line = new ILabel(this);
    line->setObjectName(QStringLiteral("line"));
    line->setBaseGeometry(0, scaledInt(40), scaledInt(330), 1);
    line->setStyleSheet(QStringLiteral("QLabel { background: white }"));

    mStartButton = new QPushButton(this);
    mStartButton->setObjectName(QStringLiteral("startButton"));
    mStartButton->setGeometry(scaledInt(115), scaledInt(110), scaledInt(100), scaledInt(40));
    mStartButton->setText(QStringLiteral("开始"));
    mStartButton->setStyleSheet(startButtonStyle());
    connect(mStartButton, &QPushButton::clicked, this, &TTestStartWindow::onBtnStartClick);

    mChoiceIcon = new ILabel(this);
    mChoiceIcon->setObjectName(QStringLiteral("choiceIcon"));
    mChoiceIcon->setBaseGeometry(scaledInt(20), scaledInt(54), scaledInt(80), scaledInt(80));
    mChoiceIcon->setScaledContents(true);
    connect(mChoiceIcon, &ILabel::clicked, this, &TTestStartWindow::onChoiceClicked);

    mChoiceCaption = new QLabel(this);
    mChoiceCaption->setObjectName(QStringLiteral("choiceCaption"));
    mChoiceCaption->setGeometry(scaledInt(20), scaledInt(134), scaledInt(80), scaledInt(40));
    mChoiceCaption->setAlignment(Qt::AlignCenter);
    mChoiceCaption->setStyleSheet(startWindowTextStyle(16));

    mJudgeIcon = new ILabel(this);
    mJudgeIcon->setObjectName(QStringLiteral("judgeIcon"));
    mJudgeIcon->setBaseGeometry(scaledInt(230), scaledInt(54), scaledInt(80), scaledInt(80));
    mJudgeIcon->setScaledContents(true);
    connect(mJudgeIcon, &ILabel::clicked, this, &TTestStartWindow::onJudgeClicked);

    mJudgeCaption = new QLabel(this);
    mJudgeCaption->setObjectName(QStringLiteral("judgeCaption"));
    mJudgeCaption->setGeometry(scaledInt(230), scaledInt(134), scaledInt(80), scaledInt(40));
    mJudgeCaption->setText(QStringLiteral("判断题"));
    mJudgeCaption->setAlignment(Qt::AlignCenter);
    mJudgeCaption->setStyleSheet(startWindowTextStyle(16));

    mClockLabel = new ILabel(this);
    mClockLabel->setObjectName(QStringLiteral("clockLabel"));
    mClockLabel->setBaseGeometry(scaledInt(100), scaledInt(60), scaledInt(130), scaledInt(40));
    mClockLabel->setText(QStringLiteral("00 : 00"));
    mClockLabel->setAlignment(Qt::AlignCenter);
    mClockLabel->setStyleSheet(startWindowTextStyle(20));

    mClock = new QTimer(this);
    mClock->setInterval(1000);

    updateTypeIcons();
    resize(scaledInt(330), scaledInt(175));
    connect(mClock, &QTimer::timeout, this, &TTestStartWindow::onTimerOut);
}

void TTestStartWindow::resetToIdle()
{
    mStartButton->setStyleSheet(startButtonStyle());
    mStartButton->setText(QStringLiteral("开始"));
    mStartButton->setEnabled(true);
    mRunning = false;
    mClock->stop();
}

void TTestStartWindow::updateTypeIcons()
{
    QString choice = QStringLiteral(":/timages/t_choose_checked.png");
    QString judge = QStringLiteral(":/timages/t_judge_unchecked.png");
    if (mQuestionType == 2) {
        choice = QStringLiteral(":/timages/t_multi_choice_checked.png");
    } else if (mQuestionType == 3) {
        choice = QStringLiteral(":/timages/t_choose_unchecked.png");
        judge = QStringLiteral(":/timages/t_judge_checked.png");
    }
    mChoiceIcon->setPixmap(QPixmap(choice)); // own picture
    mJudgeIcon->setPixmap(QPixmap(judge));   // own picture
    mChoiceCaption->setText(mQuestionType == 2 ? QStringLiteral("多选题") : QStringLiteral("单选题"));
}

void TTestStartWindow::onCloseClicked()
{
    close();
}

void TTestStartWindow::onBtnStartClick()
{
    if (!mRunning) {
        mRunning = true;
        mStartButton->setStyleSheet(endButtonStyle());
        mStartButton->setText(QStringLiteral("结束"));
        mCountUp = true;
        mSeconds = 0;
        mClock->start();
        showClock();
        Q_EMIT test_start(mQuestionType);
        return;
    }
    mRunning = false;
    mStartButton->setEnabled(false);
    mClock->stop();
    Q_EMIT test_stop();
}

void TTestStartWindow::onTimerOut()
{
    ++mSeconds;
    showClock();
}

void TTestStartWindow::onChoiceClicked()
{
    if (mRunning)
        return;
    mQuestionType = mQuestionType == 1 ? 2 : 1;
    updateTypeIcons();
}

void TTestStartWindow::onJudgeClicked()
{
    if (mRunning || mQuestionType == 3)
        return;
    mQuestionType = 3;
    updateTypeIcons();
}

void TTestStartWindow::resizeEvent(QResizeEvent *) {}

void TTestStartWindow::showClock()
{
    mClockLabel->setText(QString::asprintf("%02d : %02d", mSeconds / 60, mSeconds % 60));
}
