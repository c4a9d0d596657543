// The phone's result texts as the hub reads them: the answer list of "/iqa_result"
// (studentAnswerInfo) through the answer statistics, their grouping for each question type and
// the answer-time chart of the result windows, and the team scores of "/group_info" (teamInfos).
// Input: byte 0 chooses the reader (and the upload time's form), the rest is the text.

#include "fuzzkit.h"

#include "cloud/teaminfo.h"
#include "foundation/studentdata.h"
#include "quiz/answerstatistics.h"
#include "quiz/answertimes.h"
#include "quiz/teaminfoparser.h"
#include "testenv.h"

#include <algorithm>

namespace {

int groupedCount(const AnswerStatistics &stats)
{
    int n = 0;
    for (const QList<AnswerEntry> &group : stats.groups)
        n += group.size();
    return n;
}

// The time chart as the result windows draw it: ten bars that hold every counted answer once,
// whatever the times.
void answerTimes(const AnswerStatistics &stats, std::uint8_t mode)
{
    const auto answered = [](const AnswerEntry &entry) { return entry.status >= 0; };
    const qint64 divisor = (mode & 2) ? qint64(stats.answers.size()) : qint64(mode >> 2) - 8;
    for (int pass = 0; pass < 2; ++pass) {
        const AnswerTimes times = pass == 0 ? AnswerTimes::compute(stats.answers, divisor, answered)
                                            : AnswerTimes::compute(stats.answers, divisor);
        FUZZ_CHECK(times.bars.size() == AnswerTimes::kBarCount);
        FUZZ_CHECK(times.bucketWidth >= 1);
        FUZZ_CHECK(times.largestSeconds >= 0);
        qint64 barred = 0;
        for (const HistogramBar &bar : times.bars) {
            FUZZ_CHECK(bar.rightValue >= 0 && bar.wrongValue >= 0);
            barred += bar.rightValue + bar.wrongValue;
        }
        const qint64 counted = pass == 0
                                   ? std::count_if(stats.answers.cbegin(), stats.answers.cend(), answered)
                                   : stats.answers.size();
        FUZZ_CHECK(barred == counted);
        AnswerTimes::averageTitle(times.averageMs);
    }
}

void answerInfo(const QByteArray &text, std::uint8_t mode)
{
    AnswerStatistics stats;
    const QString uploadTime = (mode & 1) ? QStringLiteral("2026-03-02 08:00:00") : QString();
    stats.parseAnswerInfo(text, uploadTime, *StudentData::instance());
    stats.rightAnswer = QStringLiteral("AC");
    const QString types[] = {AnswerStatistics::kSingleChoice, AnswerStatistics::kMultipleChoice,
                             AnswerStatistics::kTrueFalse};
    for (const QString &type : types) {
        stats.groupByAnswer(type);
        // Grouping neither loses nor invents an answer.
        FUZZ_CHECK(groupedCount(stats) == stats.answers.size());
        for (auto it = stats.groups.cbegin(); it != stats.groups.cend(); ++it)
            FUZZ_CHECK(!it.value().isEmpty());
        // A multiple-choice question shows at most the right answer, "noanswer", the two
        // commonest others and "other".
        if (type == AnswerStatistics::kMultipleChoice)
            FUZZ_CHECK(stats.groups.size() <= 5);
    }
    // The normal form of a multiple answer is its own normal form.
    for (const AnswerEntry &entry : qAsConst(stats.answers)) {
        const QString once = AnswerStatistics::normalizedMultipleAnswer(entry.answer);
        FUZZ_CHECK(AnswerStatistics::normalizedMultipleAnswer(once) == once);
    }
    answerTimes(stats, mode);
}

void teamInfos(const QByteArray &text)
{
    QList<TeamInfo *> teams;
    const bool read = parseTeamInfos(QString::fromUtf8(text), teams);
    if (!read)
        FUZZ_CHECK(teams.isEmpty());
    for (TeamInfo *team : qAsConst(teams))
        FUZZ_CHECK(team != nullptr);
    qDeleteAll(teams);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    // An empty roster in a data directory of the run's own.
    static TestEnv env(5);
    if (size < 1)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (data[0] % 2 == 0)
        answerInfo(text, data[0] >> 1);
    else
        teamInfos(text);
    return 0;
}
