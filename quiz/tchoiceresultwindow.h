#pragma once

#include "quiz/histogrambar.h"
#include "quiz/tresultwindow.h"

#include <QList>
#include <QString>

class HistogramWidget;
class StudentData;

// The result window of a single-choice question (options A to F). Its answer page is a chart of
// how many chose each letter and how many sent nothing. Choosing the right answer colours the
// letter bars and offers "提交结果"; a click on a letter bar lists the students behind it.
class TChoiceResultWindow : public TResultWindow
{
    Q_OBJECT
public:
    explicit TChoiceResultWindow(const StudentData &roster, QWidget *parent = nullptr);

    QList<HistogramBar> answerBars() const { return mAnswerBars; }
    HistogramWidget *answerChart() const { return mAnswerChart; }
    QWidget *chartsContainer() const { return pagesContainer(); }

public Q_SLOTS:
    void onAnswerItemClicked(int index, QString text);

protected:
    AnswerGrouping::Groups answerGroups() const override;
    void refreshCharts() override;

private:
    HistogramWidget *mAnswerChart = nullptr;
    QList<HistogramBar> mAnswerBars;
};
