/*
 * Brings questions from either source into one shape, tallies right answers and their points per
 * student in the constructor, and afterwards only reads those tallies. Both tables are written at
 * the same match, so they hold the same students. The ids picked by threshold can then go to the
 * static text builder, which needs a roster but no instance.
 */
#include "rewards/exambadgequalifier.h"

#include "foundation/saturatedsum.h"

#include "foundation/student.h"
#include "foundation/studentdata.h"
#include "quiz/answerstatistics.h"

#include <algorithm>

QList<ExamBadgeQualifier::Question> ExamBadgeQualifier::fromPaper(const QList<ExamPaperQuestion> &questions)
{
    QList<Question> out;
    for (const ExamPaperQuestion &q : questions)
        out << Question{q.id, q.answer, q.score};
    return out;
}

QList<ExamBadgeQualifier::Question> ExamBadgeQualifier::fromQuestionBank(const QList<TikuQuestion> &questions)
{
    QList<Question> out;
    for (const TikuQuestion &q : questions)
        out << Question{q.questionId, q.rightAnswer, q.score};
    return out;
}

// Repeats are not filtered out: two matching answers of one student to the same question both
// count.
ExamBadgeQualifier::ExamBadgeQualifier(const QList<Question> &questions,
                                       const QList<ExamRecordQuestion> &answers)
{
    for (const Question &question : questions) {
        const QString right = comparable(question.rightAnswer);
        // Without a right answer nobody can be right; an empty answer must not count as one.
        if (right.isEmpty())
            continue;
        for (const ExamRecordQuestion &record : answers) {
            if (record.id != question.id)
                continue;
            for (const StudentAnswer &answer : record.answers) {
                if (comparable(answer.answer) != right)
                    continue;
                // The first match enters the student at 0 before adding, so a right answer worth 0
                // points still gives an entry, which a threshold of 0 selects.
                addSaturated(mPoints[answer.sid], question.score);
                addSaturated(mRightAnswers[answer.sid], 1);
            }
        }
    }
}

QList<int> ExamBadgeQualifier::qualifying(Criterion criterion, int threshold) const
{
    const QHash<int, int> &table = criterion == ByPoint ? mPoints : mRightAnswers;
    QList<int> out;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value() >= threshold)
            out << it.key();
    }
    // QHash iterates in no fixed order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

QString ExamBadgeQualifier::description(const StudentData &roster, const QList<int> &sids)
{
    QStringList names;
    for (int i = 0; i < sids.size() && i < 2; ++i) {
        Student student;
        // The label shows rich text: a name is text, never markup.
        if (roster.findBySid(sids.at(i), student))
            names << student.empName.toHtmlEscaped();
    }
    QString text = names.join(QStringLiteral("、"));
    if (sids.size() > 2)
        text += QStringLiteral("等共");
    // arg() is applied before the +, so a "%1" inside a name stays as it is. The count covers ids
    // the roster lacks: of three ids with the first unknown, one name shows, then 3.
    return text + QStringLiteral("<font color = #ff734f >%1</font>人").arg(sids.size());
}

QString ExamBadgeQualifier::comparable(const QString &answer)
{
    return AnswerStatistics::normalizedMultipleAnswer(answer);
}
