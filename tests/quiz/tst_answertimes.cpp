/*
 * Checks how answer times become a ten-bar histogram, an average and a title. Each data row gives
 * entries, a divisor and a filter, and the compute test compares the resulting bar width, average
 * and bars with the row. Expected bars are written as compact text that leaves out empty ones, so
 * labels and totals of all the bars are checked separately in a loop. The title and the
 * placeholder bars have tests of their own and share no state with the rest.
 */
#include "quiz/answertimes.h"

#include <QtTest>

#include <functional>

namespace {

// Entries with these times in milliseconds; statuses default to 0 (answered, not right).
QList<AnswerEntry> timed(const QList<int> &ms, const QList<int> &statuses = {}, const QStringList &texts = {})
{
    QList<AnswerEntry> list;
    for (int i = 0; i < ms.size(); ++i) {
        AnswerEntry e;
        e.sid = i + 1;
        e.answerTime = ms.at(i);
        e.status = i < statuses.size() ? statuses.at(i) : 0;
        e.answer = i < texts.size() ? texts.at(i) : QStringLiteral("A");
        list << e;
    }
    return list;
}

// The bars that hold anything, as "label=right/wrong" joined by spaces.
QString filledBars(const QList<HistogramBar> &bars)
{
    QStringList out;
    for (const HistogramBar &b : bars) {
        // Testing all three counts keeps a bar with a value but no shares visible: it would print
        // as "3=0/0" and fail the comparison.
        if (b.value != 0 || b.rightValue != 0 || b.wrongValue != 0)
            out << QStringLiteral("%1=%2/%3").arg(b.label).arg(b.rightValue).arg(b.wrongValue);
    }
    return out.join(QLatin1Char(' '));
}

using Filter = AnswerTimes::Filter;

} // namespace

// The macro has to stand at global scope, so it follows the unnamed namespace. Without it these
// types could not be used as test data columns.
Q_DECLARE_METATYPE(AnswerEntry)
Q_DECLARE_METATYPE(Filter)

class TestAnswerTimes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compute_data()
    {
        QTest::addColumn<QList<AnswerEntry>>("answers");
        // Streamed values must match the column type exactly, hence the qint64(...) wrappers in
        // the rows; a plain 0 is an int and would stop the test.
        QTest::addColumn<qint64>("divisor");
        QTest::addColumn<Filter>("counted");
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("averageMs");
        QTest::addColumn<QString>("filled");

        // A default-constructed filter; the rows that pass it expect every entry to be counted.
        const Filter all;
        QTest::newRow("no answers: ten empty bars 1 to 10")
            << QList<AnswerEntry>() << qint64(0) << all << 1 << qint64(0) << QString();
        QTest::newRow("one answer after 0 ms lands in bar 1")
            << timed({0}) << qint64(1) << all << 1 << qint64(0) << QStringLiteral("1=0/1");
        QTest::newRow("a whole second is not rounded up, a millisecond more is")
            << timed({1000, 1001}) << qint64(2) << all << 1 << qint64(1000) << QStringLiteral("1=0/1 2=0/1");
        // The width is the largest time over ten bars, rounded up: 95 / 10 gives 10. The average
        // drops its fraction: 187001 / 3 gives 62333.
        QTest::newRow("largest 95 s: width 10, 1001 ms in bar 10, 91 s in bar 100")
            << timed({1001, 91000, 95000}) << qint64(3) << all << 10 << qint64(62333)
            << QStringLiteral("10=0/1 100=0/2");
        QTest::newRow("largest 100 s is still width 10")
            << timed({100000}) << qint64(1) << all << 10 << qint64(100000) << QStringLiteral("100=0/1");
        // 101 / 10 rounds up to 11. 11000 ms sits on the edge of bar 11, while 11001 ms counts as
        // 12 s and moves to bar 22.
        QTest::newRow("largest 101 s: width 11") << timed({11000, 11001, 101000}) << qint64(3) << all << 11
                                                 << qint64(41000) << QStringLiteral("11=0/1 22=0/1 110=0/1");
        QTest::newRow("2.6 s and 3.4 s average 3 s")
            << timed({2600, 3400}) << qint64(2) << all << 1 << qint64(3000) << QStringLiteral("3=0/1 4=0/1");
        QTest::newRow("1.9 s and 1.95 s average 1925 ms")
            << timed({1900, 1950}) << qint64(2) << all << 1 << qint64(1925) << QStringLiteral("2=0/2");
        // Only status 1 counts as right; the 2900 ms entry with status 2 joins the wrong share of
        // bar 3.
        QTest::newRow("right and wrong shares by status")
            << timed({500, 700, 1500, 2500, 2900}, {1, 0, 1, 0, 2}) << qint64(5) << all << 1 << qint64(1620)
            << QStringLiteral("1=1/1 2=1/0 3=0/2");
        // True/false: every answer is timed, only "Y" and "N" are divided by.
        QTest::newRow("the divisor is the caller's")
            << timed({1000, 2000, 6000}, {}, {"Y", "N", "X"}) << qint64(2) << all << 1 << qint64(4500)
            << QStringLiteral("1=0/1 2=0/1 6=0/1");
        // The phone's lists: students without an answer carry status -1 and are not timed.
        QTest::newRow("a filter leaves entries out of the tallies and the total")
            << timed({4000, 50000, 8000}, {1, -1, 0}) << qint64(2)
            << Filter([](const AnswerEntry &e) { return e.status >= 0; }) << 1 << qint64(6000)
            << QStringLiteral("4=1/0 8=0/1");
        // Only the bar treats the time as 0. The total keeps the raw value: (-1500 + 3000) / 2 =
        // 750, where a clamped time would give 1500.
        QTest::newRow("a negative time counts as 0 s")
            << timed({-1500, 3000}) << qint64(2) << all << 1 << qint64(750) << QStringLiteral("1=0/1 3=0/1");
        QTest::newRow("no divisor gives no average")
            << timed({3000}) << qint64(0) << all << 1 << qint64(0) << QStringLiteral("3=0/1");
    }

    void compute()
    {
        QFETCH(QList<AnswerEntry>, answers);
        QFETCH(qint64, divisor);
        QFETCH(Filter, counted);
        QFETCH(int, width);
        QFETCH(qint64, averageMs);
        QFETCH(QString, filled);

        const AnswerTimes times = AnswerTimes::compute(answers, divisor, counted);
        QCOMPARE(times.bucketWidth, width);
        QCOMPARE(times.averageMs, averageMs);
        // A failed comparison leaves the test function, so a wrong bar count is reported before
        // the loop.
        QCOMPARE(times.bars.size(), AnswerTimes::kBarCount);
        for (int i = 0; i < times.bars.size(); ++i) {
            const HistogramBar &bar = times.bars.at(i);
            QCOMPARE(bar.kind, 1);
            // A label is its bar's upper edge in seconds: with width 11 the tenth bar reads 110.
            QCOMPARE(bar.label, QString::number((i + 1) * width));
            QCOMPARE(bar.value, bar.rightValue + bar.wrongValue);
        }
        QCOMPARE(filledBars(times.bars), filled);
    }

    void averageTitle_data()
    {
        QTest::addColumn<qint64>("averageMs");
        QTest::addColumn<QString>("title");
        QTest::newRow("nobody answered") << qint64(0) << QStringLiteral("平均答题时间: 0s");
        QTest::newRow("the fraction is dropped") << qint64(1925) << QStringLiteral("平均答题时间: 1s");
        QTest::newRow("whole seconds") << qint64(3000) << QStringLiteral("平均答题时间: 3s");
    }

    void averageTitle()
    {
        QFETCH(qint64, averageMs);
        QFETCH(QString, title);
        QCOMPARE(AnswerTimes::averageTitle(averageMs), title);
    }

    void placeholderBars()
    {
        const QList<HistogramBar> bars = AnswerTimes::placeholderBars();
        QStringList labels;
        for (const HistogramBar &bar : bars) {
            QCOMPARE(bar.kind, 1);
            QCOMPARE(bar.value + bar.rightValue + bar.wrongValue, 0);
            labels << bar.label;
        }
        QCOMPARE(labels, QStringList({"5", "10", "15", "20", "25"}));
    }
};

// No GUI application is created, so the test runs without a display.
QTEST_GUILESS_MAIN(TestAnswerTimes)
#include "tst_answertimes.moc"
