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

// The result window of a multiple-choice question (any of the letters A to F). Each whole answer
// string is an answer of its own: "AB" and "ABD" are different answers, and only the whole right
// answer is right. The strip's first page has one bar per answer string, the right answer first;
// past two other answers the rarer ones are merged into "其他". The second page shows how fast
// the class answered. The right answer is the set of letters checked in the picker.
//
// Letters are compared as a set: every answer, recorded or collected, and every right answer is
// put into one form first (upper case, sorted, each letter once), so a card's "BA" is "AB".
class TMultipleChoiceResultWindow : public TResultWindow
{
    Q_OBJECT
public:
    explicit TMultipleChoiceResultWindow(QWidget *parent = nullptr);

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

    // The one form answers are compared and grouped in; "noanswer" stays as it is.
    static QString comparableAnswer(const QString &answer);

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

    QStringList mOptionValues;
    QList<AnswerEntry> mAnswers;
    QString mRightAnswer;
    QMap<QString, QList<AnswerEntry>> mGroups;
    QList<HistogramBar> mAnswerBars;
    QList<HistogramBar> mTimeBars;
    qint64 mAverageMs = 0;

    ILabel *mAnswerLabel = nullptr;
    RightAnswerWidget *mPicker = nullptr;
    QWidget *mChartsContainer = nullptr;
    HistogramWidget *mAnswerChart = nullptr;
    HistogramWidget *mTimeChart = nullptr;
    QPushButton *mNextButton = nullptr;
    QPushButton *mPrevButton = nullptr;
    QPushButton *mUploadButton = nullptr;
    // False once a recorded question is shown: its right answer is fixed and nothing is uploaded.
    bool mPickable = true;
};
