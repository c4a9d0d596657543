#pragma once

#include "foundation/basewindow.h"

#include <QString>

class ColorProgressBar;
class ILabel;
class QTimer;
class SoundEffect;

// The pop-up that announces a question started from the phone: two icons mark the kind of
// question, a prompt is spoken, a clock counts up (a quick question) or down (a timed exam
// question, with a warning sound from five seconds before the end) and, for answer questions, a
// ring shows how many students have answered. The opener fills it and closes it; it has no
// signals.
class TestStartWindow : public BaseWindow
{
    Q_OBJECT
public:
    // The size at a scale of 1 (1920 pixels wide); the window is laid out at the screen's scale.
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 300;

    explicit TestStartWindow(QWidget *parent = nullptr);
    ~TestStartWindow() override;

    // The ring's maximum, the class size; ignored unless above 0.
    void setTotalCount(int n);
    // The ring's value (within 0 and the class size) and "%1人" over it.
    void setAnswerCount(int n);
    // Marks the kind of question, speaks its prompt, starts the clock from `seconds` and fades
    // the window in. Types: "single_choice", "multiple_choice", "0" and "3" (choice),
    // "true_false" and "2" (true/false), "group_answer", "group_preempt"; another word keeps the
    // icons and speaks nothing.
    void startTest(const QString &type, bool countUp, int seconds);

    ILabel *choiceIcon() const { return mChoiceIcon; }
    ILabel *judgeIcon() const { return mJudgeIcon; }
    ColorProgressBar *ring() const { return mRing; }
    ILabel *clockLabel() const { return mClockLabel; }
    ILabel *countLabel() const { return mCountLabel; }
    QTimer *clock() const { return mClock; }
    int seconds() const { return mSeconds; }
    bool countsUp() const { return mCountUp; }
    bool isWarning() const { return mWarning; }

public Q_SLOTS:
    // One second of the clock.
    void onTimerOut();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showClock();
    void stopWarning();

    ILabel *mChoiceIcon = nullptr;
    ILabel *mJudgeIcon = nullptr;
    ColorProgressBar *mRing = nullptr;
    ILabel *mClockLabel = nullptr;
    ILabel *mCountLabel = nullptr;
    QTimer *mClock = nullptr;
    int mSeconds = 0;
    bool mCountUp = true;
    SoundEffect *mWarningSound = nullptr;
    // Whether the warning sound was started and not yet stopped.
    bool mWarning = false;
    ILabel *mBackground = nullptr;
};
