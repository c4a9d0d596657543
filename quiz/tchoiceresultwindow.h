#pragma once

#include "quiz/answerentry.h"
#include "quiz/histogrambar.h"
#include "quiz/tresultwindow.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class HistogramWidget;
class ILabel;
class QPushButton;
class RightAnswerWidget;

// The result window of a single-choice question (options A to F). Its result view has the
// right-answer buttons on top and a strip of two charts that slides under the next and previous
// arrows: first how many chose each letter and how many sent nothing, then how fast they
// answered. Choosing the right answer colours the letter bars and offers "提交结果"; a click on a
// letter bar lists the students behind it.
class TChoiceResultWindow : public TResultWindow
{
    Q_OBJECT
public:
    explicit TChoiceResultWindow(QWidget *parent = nullptr);

    void setAnswers(const QList<AnswerEntry> &answers) override;
    void setRecordAnswers(const ExamRecordQuestion &question, const QString &rightAnswer) override;

    QList<HistogramBar> answerBars() const { return mAnswerBars; }
    QList<HistogramBar> timeBars() const { return mTimeBars; }
    qint64 averageMs() const { return mAverageMs; }
    QString rightAnswer() const { return mRightAnswer; }
    QList<AnswerEntry> answers() const { return mAnswers; }
    QMap<QString, QList<AnswerEntry>> groups() const { return mGroups; }
    RightAnswerWidget *picker() const { return mPicker; }
    QWidget *chartsContainer() const { return mChartsContainer; }
    HistogramWidget *answerChart() const { return mAnswerChart; }
    HistogramWidget *timeChart() const { return mTimeChart; }
    QPushButton *nextButton() const { return mNextButton; }
    QPushButton *prevButton() const { return mPrevButton; }
    QPushButton *uploadButton() const { return mUploadButton; }

public Q_SLOTS:
    void onBtnNextClicked();
    void onBtnPrevClicked();
    void onRightAnswerChanged(QString rightAnswer);
    void onAnswerItemClicked(int index, QString text);
    void onBtnUploadResultClicked();

protected:
    // The layout is fixed: nothing moves with the window's size.
    void resizeEvent(QResizeEvent *event) override;
    void uploadReoffered() override;

private:
    void groupAnswers();
    void refreshCharts();
    void showChart(int index);

    ILabel *mAnswerLabel = nullptr;
    RightAnswerWidget *mPicker = nullptr;
    QWidget *mChartsContainer = nullptr;
    QPushButton *mNextButton = nullptr;
    QPushButton *mPrevButton = nullptr;
    QPushButton *mUploadButton = nullptr;
    HistogramWidget *mAnswerChart = nullptr;
    HistogramWidget *mTimeChart = nullptr;
    QList<HistogramBar> mAnswerBars;
    QList<HistogramBar> mTimeBars;
    qint64 mAverageMs = 0;
    QStringList mLetters;
    QList<AnswerEntry> mAnswers;
    QString mRightAnswer;
    QMap<QString, QList<AnswerEntry>> mGroups;
    // False once a recorded question is shown: its right answer is fixed and nothing is uploaded.
    bool mPickable = true;
};
