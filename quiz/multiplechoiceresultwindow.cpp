#include "quiz/multiplechoiceresultwindow.h"

#include "foundation/scale.h"
#include "quiz/answergrouping.h"
#include "quiz/resultviewparts.h"
#include "quiz/rightanswerwidget.h"

#include <QLayout>

namespace {

QString comparableRightAnswer(const QString &answer)
{
    return AnswerStatistics::normalizedMultipleAnswer(answer);
}

} // namespace

MultipleChoiceResultWindow::MultipleChoiceResultWindow(const QString &rightAnswer, QWidget *parent)
    : ChoiceResultWindow({{comparableRightAnswer(rightAnswer), ResultViewParts::letterOptionStyle(),
                           comparableRightAnswer(rightAnswer)}},
                         parent),
      mRightAnswer(comparableRightAnswer(rightAnswer))
{
    // One button: beside its caption, not adrift in the middle of the row.
    rightAnswerPicker()->layout()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    rightAnswerPicker()->layout()->setContentsMargins(scaledInt(10), 0, 0, 0);
}

QList<HistogramBar> MultipleChoiceResultWindow::buildAnswerBars(const AnswerStatistics &statistics) const
{
    AnswerGrouping::Groups rest = statistics.groups;
    QList<HistogramBar> bars;
    bars.append(answerBar(mRightAnswer, int(rest.take(mRightAnswer).size())));
    const int noAnswer = int(rest.take(AnswerStatistics::kNoAnswer).size());
    const int other = int(rest.take(AnswerStatistics::kOther).size());
    for (const QString &key : AnswerGrouping::keysBySize(rest))
        bars.append(answerBar(key, int(rest.value(key).size())));
    if (other >= 1)
        bars.append(answerBar(ResultViewParts::kOtherLabel, other));
    HistogramBar none = answerBar(ResultViewParts::kNoAnswerLabel, noAnswer);
    none.rightValue = noAnswer;
    bars.append(none);
    return bars;
}

QString MultipleChoiceResultWindow::pickerAnswer(const QString &rightAnswer) const
{
    return comparableRightAnswer(rightAnswer);
}
