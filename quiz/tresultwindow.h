#pragma once

#include "cloud/examrecordquestion.h"
#include "quiz/answerentry.h"
#include "quiz/answergrouping.h"
#include "quiz/answeroption.h"
#include "quiz/histogrambar.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class ColorProgressBar;
class HistogramWidget;
class ILabel;
class QLabel;
class QPushButton;
class RightAnswerWidget;
class StudentData;

// The result window of one question as the station collects it: a small dark panel that shows
// how many students have answered while the question runs and, once it ended, the result view.
// The result view is alike for every question type: the right-answer buttons under the title,
// a strip of two pages that slides under the next and previous arrows (the type's answer page,
// then how fast the class answered), and "提交结果" in the title row once a right answer is
// chosen. Each type adds its answer page to pagesContainer() and draws it in refreshCharts().
// The owner hands the answers over, switches the view, and uploads when the window asks it to;
// answer lists opened from the window close with it.
class TResultWindow : public QWidget
{
    Q_OBJECT
public:
    // `options` are the buttons the teacher picks the right answer with.
    // Those who sent nothing are counted against `roster`.
    TResultWindow(const StudentData &roster, const QList<AnswerOption> &options, QWidget *parent = nullptr);

    // The answers collected for a running question, handed over when it ends.
    void setAnswers(const QList<AnswerEntry> &answers);
    // The recorded answers of an earlier question, with its right answer fixed.
    void setRecordAnswers(const ExamRecordQuestion &question, const QString &rightAnswer);

    // The answered count in the ring and the label; the ring refuses a count above the class size.
    void setAnsweredCount(int n);
    // The class size behind the ring and after the slash; the ring keeps its maximum for 0.
    void setStudentCount(int n);
    // From the collecting view to the result view, for good.
    void showResultView();
    // The owner's upload failed: clears the uploaded flag and offers "提交结果" again, so the
    // teacher can retry without choosing the right answer anew.
    void reofferUpload();
    // The owner's upload was taken by the platform (a retry of the line after a login, say):
    // "提交结果" goes away for good.
    void markUploaded();

    // Gray before a right answer is chosen, then green for the right answer and red for the others.
    static QColor barColor(const QString &rightAnswer, const QString &label);

    QWidget *contentPanel() const { return mContentPanel; }
    QWidget *collectingView() const { return mCollectingView; }
    ColorProgressBar *ring() const { return mRing; }
    QLabel *answeredLabel() const { return mAnsweredLabel; }
    QLabel *totalLabel() const { return mTotalLabel; }
    bool isUploaded() const { return mUploaded; }

    QList<AnswerEntry> answers() const { return mAnswers; }
    QString rightAnswer() const { return mRightAnswer; }
    QMap<QString, QList<AnswerEntry>> groups() const { return mGroups; }
    QList<HistogramBar> timeBars() const { return mTimeBars; }
    qint64 averageMs() const { return mAverageMs; }
    RightAnswerWidget *picker() const { return mPicker; }
    // The strip: the answer page on its left half, the time chart on its right half.
    QWidget *pagesContainer() const { return mPagesContainer; }
    HistogramWidget *timeChart() const { return mTimeChart; }
    QPushButton *nextButton() const { return mNextButton; }
    QPushButton *prevButton() const { return mPrevButton; }
    QPushButton *uploadButton() const { return mUploadButton; }

Q_SIGNALS:
    // Every answer list opened from this window closes on it.
    void close_result_list();
    // Asks the owner to upload the answers with this right answer.
    void upload_answer(QString rightAnswer);

public Q_SLOTS:
    void closeAll();
    void onBtnNextClicked();
    void onBtnPrevClicked();
    void onRightAnswerChanged(QString rightAnswer);
    void onBtnUploadResultClicked();

protected:
    // The groups of the answer lists, without the students who sent nothing: the base adds them.
    virtual AnswerGrouping::Groups answerGroups() const = 0;
    // Draws the answer page and the time chart from the answers, groups and right answer.
    virtual void refreshCharts() = 0;
    // The one form answers and right answers are compared in; as they come unless a type says.
    virtual QString comparableForm(const QString &answer) const { return answer; }

    // Times the answers over `divisor` and shows them on the time chart.
    void showTimes(int divisor);
    // The students behind a bar or count: "未答" and "其他" stand for their groups. Replaces the
    // list opened before.
    void showAnswerList(const QString &label);
    // How many students the roster holds: those who sent nothing are counted against it.
    int rosterSize() const;

    // The layout is fixed: nothing moves with the window's size.
    void resizeEvent(QResizeEvent *event) override;

private:
    void regroup();

    QWidget *mContentPanel = nullptr;
    QWidget *mCollectingView = nullptr;
    ColorProgressBar *mRing = nullptr;
    QLabel *mAnsweredLabel = nullptr;
    QLabel *mTotalLabel = nullptr;

    RightAnswerWidget *mPicker = nullptr;
    QWidget *mPagesContainer = nullptr;
    HistogramWidget *mTimeChart = nullptr;
    QPushButton *mNextButton = nullptr;
    QPushButton *mPrevButton = nullptr;
    QPushButton *mUploadButton = nullptr;

    const StudentData &mRoster;
    QList<AnswerEntry> mAnswers;
    QString mRightAnswer;
    QMap<QString, QList<AnswerEntry>> mGroups;
    QList<HistogramBar> mTimeBars;
    qint64 mAverageMs = 0;
    // Set once the result went to the owner for upload.
    bool mUploaded = false;
    // False once a recorded question is shown: its right answer is fixed and nothing is uploaded.
    bool mPickable = true;
};
