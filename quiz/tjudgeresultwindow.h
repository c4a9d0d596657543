#pragma once

#include "quiz/answerentry.h"
#include "quiz/histogrambar.h"
#include "quiz/tresultwindow.h"

#include <QList>
#include <QMap>
#include <QString>

class ColorProgressBar;
class HistogramWidget;
class ILabel;
class IWidget;
class QPushButton;
class RightAnswerWidget;

// The result window of a true/false question. Its result view has the two picture buttons of the
// right answer on top and a strip of two pages under the arrows: first a ring of the true (green)
// and false (red) answers with the counts of true, false and no answer below it, then how fast
// the class answered. A tap on an icon or its count lists the students behind it; choosing the
// right answer offers "提交结果".
class TJudgeResultWindow : public TResultWindow
{
    Q_OBJECT
public:
    explicit TJudgeResultWindow(QWidget *parent = nullptr);

    void setAnswers(const QList<AnswerEntry> &answers) override;
    void setRecordAnswers(const ExamRecordQuestion &question, const QString &rightAnswer) override;

    QList<AnswerEntry> answers() const { return mAnswers; }
    QString rightAnswer() const { return mRightAnswer; }
    QMap<QString, QList<AnswerEntry>> groups() const { return mGroups; }
    QList<HistogramBar> timeBars() const { return mTimeBars; }
    qint64 averageMs() const { return mAverageMs; }
    RightAnswerWidget *picker() const { return mPicker; }
    QWidget *pagesContainer() const { return mPagesContainer; }
    IWidget *answerPage() const { return mAnswerPage; }
    ColorProgressBar *answerRing() const { return mAnswerRing; }
    ILabel *yesImage() const { return mYesImage; }
    ILabel *noImage() const { return mNoImage; }
    ILabel *noneImage() const { return mNoneImage; }
    ILabel *trueCountLabel() const { return mTrueCount; }
    ILabel *falseCountLabel() const { return mFalseCount; }
    ILabel *noAnswerCountLabel() const { return mNoAnswerCount; }
    HistogramWidget *timeChart() const { return mTimeChart; }
    QPushButton *nextButton() const { return mNextButton; }
    QPushButton *prevButton() const { return mPrevButton; }
    QPushButton *uploadButton() const { return mUploadButton; }

public Q_SLOTS:
    void onBtnNextClicked();
    void onBtnPrevClicked();
    void onRightAnswerChanged(QString rightAnswer);
    void onYesClicked();
    void onNoClicked();
    void onNoneClicked();
    void onBtnUploadResultClicked();

protected:
    // The layout is fixed: nothing moves with the window's size.
    void resizeEvent(QResizeEvent *event) override;
    void uploadReoffered() override;

private:
    void groupAnswers();
    void refreshCharts();
    // "Y", "N" or "未答".
    void showAnswerList(const QString &answer);

    QList<AnswerEntry> mAnswers;
    QString mRightAnswer;
    QMap<QString, QList<AnswerEntry>> mGroups;
    QList<HistogramBar> mTimeBars;
    qint64 mAverageMs = 0;

    QWidget *mPagesContainer = nullptr;
    QPushButton *mNextButton = nullptr;
    QPushButton *mPrevButton = nullptr;
    HistogramWidget *mTimeChart = nullptr;
    IWidget *mAnswerPage = nullptr;
    ILabel *mAnswerLabel = nullptr;
    RightAnswerWidget *mPicker = nullptr;
    ColorProgressBar *mAnswerRing = nullptr;
    ILabel *mYesImage = nullptr;
    ILabel *mNoImage = nullptr;
    ILabel *mNoneImage = nullptr;
    ILabel *mTrueCount = nullptr;
    ILabel *mFalseCount = nullptr;
    ILabel *mNoAnswerCount = nullptr;
    ILabel *mPageTitle = nullptr;
    QPushButton *mUploadButton = nullptr;
    // False once a recorded question is shown: its right answer is fixed and nothing is uploaded.
    bool mPickable = true;
};
