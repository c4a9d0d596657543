#include "quiz/teststartwindow.h"

#include "foundation/colorprogressbar.h"
#include "foundation/compositorshape.h"
#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "foundation/textspeaker.h"
#include "platform/soundeffect.h"

#include <QTimer>

namespace {

constexpr int kStartWidth = TestStartWindow::kWidth;
constexpr int kStartHeight = TestStartWindow::kHeight;
constexpr int kWarningSecond = 5;

template <typename Item> Item *startWindowItem(Item *item, int x, int y, int w, int h)
{
    const QRect r = scaledRect(QRect(x, y, w, h));
    item->setBaseGeometry(r.x(), r.y(), r.width(), r.height());
    return item;
}

ILabel *startWindowText(QWidget *window, int x, int y, int w, int h)
{
    auto *label = startWindowItem(new ILabel(window), x, y, w, h);
    label->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPointSize(scaledFontPointSize(30));
    label->setBaseFont(font);
    label->setStyleSheet(QStringLiteral("color: rgb(240, 240, 240);"));
    return label;
}

// What each type word of a started question shows and says.
struct QuestionKind
{
    QString choicePicture;
    QString judgePicture;
    QString prompt;
    bool withRing;
};

bool questionKind(const QString &type, QuestionKind *kind)
{
    const QString choice = QStringLiteral(":/images/choose_checked.png");
    const QString noChoice = QStringLiteral(":/images/choose_unchecked.png");
    const QString judge = QStringLiteral(":/images/judge_checked.png");
    const QString noJudge = QStringLiteral(":/images/judge_unchecked.png");
    const QString answerPrompt = QStringLiteral("请开始答题");
    // The digits are the class test's question types, whose answers the phone does not count.
    if (type == QLatin1String("single_choice") || type == QLatin1String("multiple_choice"))
        *kind = {choice, noJudge, answerPrompt, true};
    else if (type == QLatin1String("0") || type == QLatin1String("3"))
        *kind = {choice, noJudge, answerPrompt, false};
    else if (type == QLatin1String("true_false"))
        *kind = {noChoice, judge, answerPrompt, true};
    else if (type == QLatin1String("2"))
        *kind = {noChoice, judge, answerPrompt, false};
    else if (type == QLatin1String("group_answer"))
        *kind = {QStringLiteral(":/images/group_answer_checked.png"),
                 QStringLiteral(":/images/group_preempt_unchecked.png"), QStringLiteral("请开始小组任务"),
                 false};
    else if (type == QLatin1String("group_preempt"))
        *kind = {QStringLiteral(":/images/group_answer_unchecked.png"),
                 QStringLiteral(":/images/group_preempt_checked.png"), QStringLiteral("请开始小组抢答"),
                 false};
    else
        return false;
    return true;
}

} // namespace

TestStartWindow::TestStartWindow(QWidget *parent) : BaseWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);

    mChoiceIcon = startWindowItem(new ILabel(this), 110, 40, 90, 90);
    mChoiceIcon->setObjectName(QStringLiteral("choiceIcon"));
    mChoiceIcon->setScaledContents(true);
    mChoiceIcon->setPixmap(QPixmap(QStringLiteral(":/images/choose_checked.png")));

    mJudgeIcon = startWindowItem(new ILabel(this), 360, 40, 90, 90);
    mJudgeIcon->setObjectName(QStringLiteral("judgeIcon"));
    mJudgeIcon->setScaledContents(true);
    mJudgeIcon->setPixmap(QPixmap(QStringLiteral(":/images/judge_unchecked.png")));

    mRing = startWindowItem(new ColorProgressBar(this), 200, 120, 160, 150);
    mRing->setValue(10);

    mClockLabel = startWindowText(this, 200, 50, 160, 50);
    mCountLabel = startWindowText(this, 200, 120, 160, 150);
    showClock();

    mClock = new QTimer(this);
    mClock->setInterval(1000);
    connect(mClock, &QTimer::timeout, this, &TestStartWindow::onTimerOut);

    mWarningSound = new SoundEffect(QStringLiteral(":/sound/didi.wav"), this);

    mBackground = startWindowItem(new ILabel(this), 0, 0, kStartWidth, kStartHeight);
    mBackground->setObjectName(QStringLiteral("bg"));
    mBackground->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));
    CompositorShape::keepCutToPanel(this, mBackground, 10);
    mBackground->lower();

    resize(scaledInt(kStartWidth), scaledInt(kStartHeight));
}

TestStartWindow::~TestStartWindow()
{
    // Closed in the last seconds of a countdown: the warning must not outlive the window.
    stopWarning();
}

void TestStartWindow::setTotalCount(int n)
{
    mRing->setMaximum(n);
}

void TestStartWindow::setAnswerCount(int n)
{
    mRing->setValue(n);
    mCountLabel->setText(QStringLiteral("%1人").arg(n));
}

void TestStartWindow::startTest(const QString &type, bool countUp, int seconds)
{
    QuestionKind kind;
    bool withRing = true;
    if (questionKind(type, &kind)) {
        mChoiceIcon->setPixmap(QPixmap(kind.choicePicture)); // own picture
        mJudgeIcon->setPixmap(QPixmap(kind.judgePicture));   // own picture
        TextSpeaker::instance()->Speak(kind.prompt);
        withRing = kind.withRing;
    }
    mRing->setVisible(withRing);
    mCountLabel->setVisible(withRing);

    // A new question while the last one's countdown was warning: its warning is over.
    stopWarning();
    mCountUp = countUp;
    mSeconds = seconds;
    mClock->start();
    showClock();
    showAnimation();
}

void TestStartWindow::onTimerOut()
{
    if (mCountUp) {
        ++mSeconds;
    } else {
        --mSeconds;
        if (mSeconds < 0) {
            mSeconds = 0;
            stopWarning();
        }
        if (mSeconds == kWarningSecond) {
            mWarning = true;
            mWarningSound->play();
        }
    }
    showClock();
}

void TestStartWindow::showClock()
{
    mClockLabel->setText(QString::asprintf("%02d : %02d", mSeconds / 60, mSeconds % 60));
}

void TestStartWindow::stopWarning()
{
    if (!mWarning)
        return;
    mWarning = false;
    mWarningSound->stop();
}

void TestStartWindow::resizeEvent(QResizeEvent *)
{
    const float sx = float(width()) / float(scaledInt(kStartWidth));
    const float sy = float(height()) / float(scaledInt(kStartHeight));
    for (ILabel *label : {mBackground, mChoiceIcon, mJudgeIcon, mCountLabel, mClockLabel})
        label->scale(sx, sy);
    mRing->scale(sx, sy);
}
