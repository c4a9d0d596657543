#pragma once

#include <QWidget>

class ILabel;
class QLabel;
class QPushButton;
class QTimer;

// The small control window of the quick question at the right screen edge: the teacher picks
// single choice, multiple choice (the choice icon toggles the two) or true/false, starts and ends
// the question with one button and sees the elapsed time. It only reports the teacher's actions;
// its owner does the work and puts it back to idle.
class TTestStartWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TTestStartWindow(QWidget *parent = nullptr);

    // The start button again, usable, the clock stopped at the time it reached.
    void resetToIdle();
    void updateTypeIcons();

    int questionType() const { return mQuestionType; }
    bool isRunning() const { return mRunning; }
    int seconds() const { return mSeconds; }
    ILabel *choiceIcon() const { return mChoiceIcon; }
    ILabel *judgeIcon() const { return mJudgeIcon; }
    QLabel *choiceCaption() const { return mChoiceCaption; }
    ILabel *clockLabel() const { return mClockLabel; }
    QTimer *clock() const { return mClock; }
    QPushButton *startButton() const { return mStartButton; }

Q_SIGNALS:
    void test_start(int type);
    void test_stop();

public Q_SLOTS:
    void onCloseClicked();
    void onBtnStartClick();
    void onTimerOut();
    void onChoiceClicked();
    void onJudgeClicked();

protected:
    // The layout is fixed: nothing moves with the window's size.
    void resizeEvent(QResizeEvent *event) override;

private:
    void showClock();

    ILabel *mChoiceIcon = nullptr;
    ILabel *mJudgeIcon = nullptr;
    QLabel *mChoiceCaption = nullptr;
    QLabel *mJudgeCaption = nullptr;
    ILabel *mClockLabel = nullptr;
    QTimer *mClock = nullptr;
    int mSeconds = 0;
    bool mCountUp = false;
    int mQuestionType = 1;
    bool mRunning = false;
    QPushButton *mStartButton = nullptr;
};
