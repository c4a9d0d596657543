#pragma once

#include "quiz/answerentry.h"
#include "quiz/histogrambar.h"

#include <QList>
#include <QString>

#include <functional>

// How fast a question was answered: the average time and a histogram of exactly ten time
// buckets, each stacking the right answers under the wrong ones. The result windows of every
// question type draw their time chart from it; they differ only in which entries are timed and
// in what the total is divided by, so both are the caller's to say.
struct AnswerTimes
{
    static constexpr int kBarCount = 10;

    // Which entries enter the tallies and the total; an empty filter takes every entry.
    using Filter = std::function<bool(const AnswerEntry &)>;

    // Ten kind-1 bars labelled by their bucket's upper bound in seconds (bucketWidth, 2 x
    // bucketWidth, ..), `rightValue` the entries of `status` 1, `wrongValue` the others.
    QList<HistogramBar> bars;
    // The total of the counted times over the divisor; 0 while the divisor is not above 0.
    qint64 averageMs = 0;
    // Seconds per bucket: the largest time over ten, rounded up, and at least 1.
    int bucketWidth = 1;
    // The largest counted time in whole seconds, rounded up.
    int largestSeconds = 0;

    static AnswerTimes compute(const QList<AnswerEntry> &answers, qint64 divisor,
                               const Filter &counted = Filter());

    // Milliseconds as whole seconds rounded up: 1 to 1000 ms is 1 s, 0 ms is 0 s. An answer
    // cannot come before its question, so a negative time counts as 0 s.
    static int roundedSeconds(int ms);
    // The time chart's title: "平均答题时间: %1s" with whole seconds, the fraction dropped.
    static QString averageTitle(qint64 averageMs);
    // What a time chart shows before any answer arrived: five empty buckets of 5 s.
    static QList<HistogramBar> placeholderBars();
};
