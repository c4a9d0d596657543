#pragma once

#include "quiz/histogrambar.h"
#include "quiz/resultwindow.h"

#include <QList>

class ColorProgressBar;
class IWidget;

// The phone's result window of a true/false question: under the right answer, either the ring
// of true (green) and false (red) answers with the counts of true, false and no answer, or how
// fast the class answered.
class JudgeResultWindow : public ResultWindow
{
    Q_OBJECT
public:
    explicit JudgeResultWindow(QWidget *parent = nullptr);

    void setAnswerStatistics(const AnswerStatistics &statistics) override;
    // "result_distribution": the ring; "time_distribution": the time chart; any word fades in.
    void showView(const QString &view) override;

    HistogramWidget *timeChart() const { return mTimeChart; }
    IWidget *resultPanel() const { return mResultPanel; }
    ILabel *answerLabel() const { return mAnswerLabel; }
    RightAnswerWidget *rightAnswerPicker() const { return mRightAnswerPicker; }
    ColorProgressBar *ring() const { return mRing; }
    ILabel *rightCountLabel() const { return mRightCountLabel; }
    ILabel *wrongCountLabel() const { return mWrongCountLabel; }
    ILabel *noneCountLabel() const { return mNoneCountLabel; }
    QList<HistogramBar> timeBars() const { return mTimeBars; }

protected:
    void scaleChildren(float sx, float sy) override;

private:
    HistogramWidget *mTimeChart = nullptr;
    IWidget *mResultPanel = nullptr;
    ILabel *mAnswerLabel = nullptr;
    RightAnswerWidget *mRightAnswerPicker = nullptr;
    ColorProgressBar *mRing = nullptr;
    ILabel *mRightCountLabel = nullptr;
    ILabel *mWrongCountLabel = nullptr;
    ILabel *mNoneCountLabel = nullptr;
    ILabel *mRightImage = nullptr;
    ILabel *mWrongImage = nullptr;
    ILabel *mNoneImage = nullptr;
    ILabel *mPanelTitle = nullptr;
    QList<HistogramBar> mTimeBars;
    qint64 mAverageTimeMs = 0;
};
