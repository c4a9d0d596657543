#pragma once

#include <QString>
#include <QWidget>

class ILabel;
class QPushButton;
class QTimer;
class SoundEffect;

// The control window of a running class test, at the right screen edge above the question list:
// the paper's name, the clock of the current question, the operate button (start, pause,
// continue), the next button, and the buttons that open a question's result and the badge award.
// It knows nothing of the test: its owner feeds it times and listens to its signals.
class TExamStartWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TExamStartWindow(QWidget *parent = nullptr);
    ~TExamStartWindow() override;

    // Timer started, clock from the seconds, sound stopped, "暂停", next enabled, badge hidden.
    void startCountdown();
    // "继续"; timer and sound stopped. The seconds are kept for resumeCountdown.
    void pauseCountdown();
    // "暂停"; timer started from the seconds left.
    void resumeCountdown();
    // Next disabled; sound and timer stopped.
    void stopCountdown();
    // "开始测验"; timer and sound stopped; next disabled; badge button shown.
    void setIdle();

    int seconds() const { return mSeconds; }
    bool isCounting() const;
    ILabel *titleLabel() const { return mTitleLabel; }
    ILabel *clockLabel() const { return mClockLabel; }
    QPushButton *operateButton() const { return mOperateButton; }
    QPushButton *nextButton() const { return mNextButton; }
    QPushButton *viewResultButton() const { return mViewResultButton; }
    QPushButton *badgeButton() const;
    ILabel *minimiseIcon() const { return mMinimiseIcon; }
    ILabel *closeIcon() const { return mCloseIcon; }
    // Tests shorten the tick; the window ticks once a second.
    void setTickInterval(int ms);

Q_SIGNALS:
    void operate_clicked();
    void next_clicked();
    void view_result();
    void answer_time_left(int time);
    void answer_time_out();
    void mini_clicked();
    void badge_issue_clicked();

public Q_SLOTS:
    void updateTitle(const QString &title);
    // The clock shows duration; "查看结果" is offered only for a question that has answers.
    // The type is not shown.
    void updateQuestion(int duration, int type, int answerCount);
    void setBadgeIssueVisible(bool visible);
    void onCloseClicked();
    void onBtnViewResultClick();
    // One countdown tick.
    void onTimerOut();

private:
    void showClock();

    ILabel *mTitleLabel = nullptr;
    QPushButton *mOperateButton = nullptr;
    QPushButton *mNextButton = nullptr;
    ILabel *mClockLabel = nullptr;
    QTimer *mTimer = nullptr;
    int mSeconds = 0;
    SoundEffect *mSound = nullptr;
    QPushButton *mViewResultButton = nullptr;
    ILabel *mMinimiseIcon = nullptr;
    ILabel *mCloseIcon = nullptr;
};
