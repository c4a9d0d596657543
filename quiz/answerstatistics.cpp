/*
 * Turns the phone's JSON answer list into entries and groups them by answer. parseAnswerInfo fills
 * `answers` and completes it from the roster; groupByAnswer then builds `groups` from it. For
 * multiple choice the grouping also reads `rightAnswer`, so that has to be set before the call.
 * Answers and right answer pass through the same normalization there, which is what lets their
 * keys match.
 */
#include "quiz/answerstatistics.h"

#include "cloud/platformapi.h"
#include "cloud/studentanswer.h"
#include "foundation/jsontext.h"
#include "foundation/logging.h"
#include "foundation/studentdata.h"
#include "quiz/answergrouping.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

const QString AnswerStatistics::kNoAnswer = QStringLiteral("noanswer");
const QString AnswerStatistics::kOther = QStringLiteral("other");
const QString AnswerStatistics::kSingleChoice = QStringLiteral("single_choice");
const QString AnswerStatistics::kMultipleChoice = QStringLiteral("multiple_choice");
const QString AnswerStatistics::kTrueFalse = QStringLiteral("true_false");

namespace {

const QString kAnswerTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A time that does not fit the record is as unreadable as one that does not parse.
int answerMillis(qint64 ms)
{
    // The record holds an int, which ends at 2147483647 ms, a little under 25 days. The check
    // comes before the cast because a larger value would be changed by it.
    if (ms < std::numeric_limits<int>::min() || ms > std::numeric_limits<int>::max())
        return 0;
    return int(ms);
}

// The phone has sent "status" both as 1/0 and as true/false: either way 1 is a right answer.
int answerStatus(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return jsonWholeInt(value);
}

} // namespace

void AnswerStatistics::parseAnswerInfo(const QByteArray &answerInfo, const QString &uploadTime,
                                       const StudentData &roster)
{
    // Emptied before parsing, so a failed parse leaves no answers of an earlier question. That
    // early return also skips the roster step: no "noanswer" entries are added then.
    answers.clear();

    // Without an upload time the phone sends each answer time as seconds since the start.
    const bool timesInSeconds = uploadTime.isEmpty();
    const QDateTime start =
        timesInSeconds ? QDateTime() : QDateTime::fromString(uploadTime, kAnswerTimeFormat);

    QJsonParseError error;
    const QJsonDocument document = JsonText::parse(answerInfo, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning().noquote() << QStringLiteral("answer info parse json error: ") + error.errorString();
        return;
    }

    // A valid document that is an object rather than an array gives an empty list here, so the
    // whole roster ends up as "noanswer".
    const QJsonArray list = document.array();
    for (const QJsonValue &element : list) {
        const QJsonObject object = element.toObject();
        AnswerEntry entry;
        entry.sid = jsonWholeInt(object.value(QLatin1String("sid")));
        entry.status = answerStatus(object.value(QLatin1String("status")));
        const QJsonValue time = object.value(QLatin1String("answerTime"));
        if (timesInSeconds) {
            // Widened before the multiplication: from 2147484 s on, the product no longer fits an
            // int. answerMillis then turns such a time into 0.
            entry.answerTime = answerMillis(qint64(jsonWholeInt(time)) * 1000);
        } else {
            // msecsTo gives 0 when either time is invalid.
            entry.answerTime =
                answerMillis(start.msecsTo(QDateTime::fromString(time.toString(), kAnswerTimeFormat)));
        }
        entry.answer = StudentAnswer::fromPlatformAnswer(object.value(QLatin1String("answer")).toString());
        if (Logging::wireOn())
            qDebug().noquote().nospace() << "answer info sid: " << entry.sid << " status: " << entry.status
                                         << " time: " << entry.answerTime << " answer: " << entry.answer;
        answers.append(entry);
    }

    // Runs after the loop, since it compares the roster with the sids already read. Status -1 sets
    // these students apart from wrong answers, which have 0 or more.
    answers += AnswerGrouping::withoutAnswer(answers, roster.students, -1);
}

void AnswerStatistics::groupByAnswer(const QString &questionType)
{
    if (questionType != kMultipleChoice) {
        groups = AnswerGrouping::byAnswer(answers);
        return;
    }
    // "noanswer" is all letters, so normalizing it would give "AENORSW", and keepCommonest would
    // no longer find the group under its fixed key.
    groups = AnswerGrouping::byAnswer(answers, [](const AnswerEntry &entry) {
        return entry.answer == kNoAnswer ? entry.answer : normalizedMultipleAnswer(entry.answer);
    });
    // The right answer is brought to the form of the keys: given as "BA", it still finds the group
    // "AB" and keeps it out of "other".
    AnswerGrouping::keepCommonest(groups, normalizedMultipleAnswer(rightAnswer));
}

void AnswerStatistics::clear()
{
    rightAnswer.clear();
    answers.clear();
    groups.clear();
}

QString AnswerStatistics::normalizedMultipleAnswer(const QString &answer)
{
    QString letters = answer.toUpper();
    for (const QChar c : qAsConst(letters)) {
        // One character outside A to Z returns the text as it came, not the upper-cased copy:
        // "a,b" stays "a,b".
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return answer;
    }
    std::sort(letters.begin(), letters.end());
    // std::unique drops only neighbouring repeats, hence the sort before it. "BAB" becomes "ABB",
    // then two letters are kept: "AB".
    letters.truncate(int(std::unique(letters.begin(), letters.end()) - letters.begin()));
    return letters;
}
