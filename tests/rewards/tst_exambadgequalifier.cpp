// Who earns a class test's badge, without a screen: points and right answers summed per student
// over the platform's questions and answer records.
#include "cloud/studentanswer.h"
#include "rewards/exambadgequalifier.h"

#include <QtTest>

#include <limits>

namespace {

ExamRecordQuestion record(int id, const QList<QPair<int, QString>> &answers)
{
    ExamRecordQuestion question;
    question.id = id;
    for (const auto &a : answers) {
        StudentAnswer answer;
        answer.sid = a.first;
        answer.answer = a.second;
        question.answers << answer;
    }
    return question;
}

} // namespace

class TestExamBadgeQualifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the points of the two questions; student 1 is right on both.
    void points_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("ordinary") << 10 << 20;
        QTest::newRow("largest scores held at the end of the range")
            << std::numeric_limits<int>::max() << std::numeric_limits<int>::max();
        QTest::newRow("lowest scores held at the other end")
            << std::numeric_limits<int>::min() << std::numeric_limits<int>::min();
    }
    void points()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        // Student 1 is right on question 11 and, as "DB" in another order, on 12 too.
        const QList<ExamBadgeQualifier::Question> questions{{11, QStringLiteral("A"), first},
                                                            {12, QStringLiteral("BD"), second}};
        const QList<ExamRecordQuestion> answers{
            record(11, {{1, QStringLiteral("A")}, {2, QStringLiteral("B")}}),
            record(12, {{1, QStringLiteral("DB")}, {2, QStringLiteral("B")}})};
        const ExamBadgeQualifier qualifier(questions, answers);
        const qint64 sum = qint64(first) + qint64(second);
        const int expected = sum > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
                             : sum < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                                     : int(sum);
        QCOMPARE(qualifier.points(1), expected);
        QCOMPARE(qualifier.rightAnswers(1), 2);
        QCOMPARE(qualifier.rightAnswers(2), 0);
        QCOMPARE(qualifier.qualifying(ExamBadgeQualifier::ByCount, 2), QList<int>{1});
        // A sum past the largest int still counts as the most points, never as fewer.
        if (first > 0)
            QCOMPARE(qualifier.qualifying(ExamBadgeQualifier::ByPoint, 30), QList<int>{1});
    }
};

QTEST_GUILESS_MAIN(TestExamBadgeQualifier)
#include "tst_exambadgequalifier.moc"
