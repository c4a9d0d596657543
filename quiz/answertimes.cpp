/*
 * Computes the average answer time and the ten-bar time histogram. compute goes over the answers
 * twice, because the bucket width depends on the largest time: the first pass rounds and totals
 * the times, the second sorts them into buckets. The average uses the exact milliseconds, the
 * buckets the rounded seconds.
 */
#include "quiz/answertimes.h"

#include <algorithm>

AnswerTimes AnswerTimes::compute(const QList<AnswerEntry> &answers, qint64 divisor, const Filter &counted)
{
    AnswerTimes times;
    qint64 total = 0;
    // Tallies per second before the width is known; the buckets only need their sums.
    QList<int> seconds;
    for (const AnswerEntry &entry : answers) {
        if (counted && !counted(entry)) {
            // The -1 keeps `seconds` in step with `answers`, which the second pass reads by the
            // same index; roundedSeconds itself gives no negative value.
            seconds.append(-1);
            continue;
        }
        const int s = roundedSeconds(entry.answerTime);
        seconds.append(s);
        total += entry.answerTime;
        times.largestSeconds = std::max(times.largestSeconds, s);
    }
    times.averageMs = divisor > 0 ? total / divisor : 0;
    // A largest time of 23 s gives (23 + 9) / 10 = 3 s per bucket, and 23 s falls into bucket 7 +
    // 1 = 8. As the width is rounded up, the largest time cannot pass bucket 10, the end of the
    // arrays.
    times.bucketWidth = std::max(1, (times.largestSeconds + 9) / 10);

    int right[kBarCount] = {};
    int wrong[kBarCount] = {};
    for (int i = 0; i < answers.size(); ++i) {
        const int s = seconds.at(i);
        if (s < 0)
            continue;
        // Buckets are (k-1)w+1 .. kw seconds; 0 s joins the first.
        const int bucket = std::max(1, s / times.bucketWidth + (s % times.bucketWidth > 0 ? 1 : 0));
        if (answers.at(i).status == 1)
            ++right[bucket - 1];
        else
            ++wrong[bucket - 1];
    }
    for (int i = 0; i < kBarCount; ++i) {
        HistogramBar bar;
        bar.kind = 1;
        bar.label = QString::number((i + 1) * times.bucketWidth);
        bar.rightValue = right[i];
        bar.wrongValue = wrong[i];
        bar.value = right[i] + wrong[i];
        times.bars.append(bar);
    }
    return times;
}

int AnswerTimes::roundedSeconds(int ms)
{
    if (ms <= 0)
        return 0;
    return ms / 1000 + (ms % 1000 > 0 ? 1 : 0);
}

QString AnswerTimes::averageTitle(qint64 averageMs)
{
    return QStringLiteral("平均答题时间: %1s").arg(averageMs / 1000);
}

QList<HistogramBar> AnswerTimes::placeholderBars()
{
    QList<HistogramBar> bars;
    for (int upper = 5; upper <= 25; upper += 5) {
        HistogramBar bar;
        bar.kind = 1;
        bar.label = QString::number(upper);
        bars.append(bar);
    }
    return bars;
}
