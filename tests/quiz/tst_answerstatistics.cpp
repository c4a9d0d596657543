/*
 * Checks the two steps from the phone's JSON to a result chart: parsing it into answer entries,
 * completed from the class roster, and grouping those entries by question type. Parsing leaves the
 * groups alone, so grouping has to be called after it. The tests turn entries and groups into
 * short strings and compare those. The roster sits in the StudentData singleton, set once before
 * the first test, while each test makes its own statistics object.
 */
#include "resultwindowkit.h"

#include "foundation/studentdata.h"
#include "logcapture.h"
#include "quiz/answerstatistics.h"
#include "testenv.h"

#include <QtTest>

#include <memory>

// Compact expectations: one entry as "sid status time answer".
using Entries = QStringList;
// Group key to the answer texts of its entries, in order.
using Groups = QMap<QString, QStringList>;
Q_DECLARE_METATYPE(Groups)

namespace {

// The "missing" counts in the parse rows follow from this size: one roster student answering
// leaves 29.
constexpr int kRosterSize = 30;
// The parse rows rely on this start: 101, 102 and 105 are in the class, 999 is not.
constexpr int kFirstSid = 101;

// An empty answer leaves a trailing space, which is why the row with missing keys expects "0 0 0 "
// with a blank at its end.
QString describe(const AnswerEntry &e)
{
    return QStringLiteral("%1 %2 %3 %4").arg(e.sid).arg(e.status).arg(e.answerTime).arg(e.answer);
}

// A class of 30 with ids 101..130 in roster order.
QList<Student> roster()
{
    return ResultWindowKit::numberedClass(kRosterSize, kFirstSid);
}

// One element of the phone's list with the given JSON text as "status".
QByteArray withStatus(const char *status)
{
    // The status is pasted in as raw JSON, so a text value must bring its own quotes, and a null
    // pointer leaves the key out altogether. The answer time of 3 reads as 3000 ms when no upload
    // time is given.
    return QByteArray(R"([{"sid":101,"answer":"A","answerTime":3)") +
           (status ? QByteArray(",\"status\":") + status : QByteArray()) + "}]";
}

// Answers given as text per student; the sids count up from 1.
QList<AnswerEntry> entries(const QStringList &texts)
{
    QList<AnswerEntry> list;
    for (int i = 0; i < texts.size(); ++i) {
        AnswerEntry e;
        e.sid = i + 1;
        e.answer = texts.at(i);
        // Gives a "noanswer" entry the same -1 that parsing gives to students who sent nothing.
        e.status = e.answer == QLatin1String("noanswer") ? -1 : 0;
        list << e;
    }
    return list;
}

QStringList repeat(const QString &text, int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << text;
    return list;
}

// Keeps each entry's own text beside the group's key, so that "ba" filed under "AB" still shows as
// "ba".
Groups groupTexts(const AnswerStatistics &statistics)
{
    Groups out;
    for (auto it = statistics.groups.cbegin(); it != statistics.groups.cend(); ++it) {
        QStringList texts;
        for (const AnswerEntry &e : it.value())
            texts << e.answer;
        out.insert(it.key(), texts);
    }
    return out;
}

} // namespace

class TestAnswerStatistics : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        // The test environment is set up before the StudentData singleton is first used here, and
        // stays alive as a member for the whole run.
        mEnv = std::make_unique<TestEnv>();
        StudentData::instance()->setStudents(roster());
    }

    // Every parse starts from a list and groups left over from an earlier question: the list is
    // replaced, the groups stay as they were. `parsed` are the entries read from the list; the
    // roster's students without one follow as "noanswer" entries, `missing` of them.
    void parseAnswerInfo_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("uploadTime");
        QTest::addColumn<Entries>("parsed");
        QTest::addColumn<int>("missing");
        QTest::addColumn<bool>("parseError");

        const QString ten = QStringLiteral("2024-05-06 10:00:00");
        QTest::newRow("empty array") << QByteArray("[]") << ten << Entries{} << 30 << false;
        // Valid JSON that is not an array counts as an empty list, not as a parse error, so the
        // whole class is still added as missing.
        QTest::newRow("object instead of array")
            << QByteArray(R"({"sid":101,"status":1,"answer":"A"})") << ten << Entries{} << 30 << false;
        // After a parse error the roster is not added either: the old list is gone and nothing
        // takes its place, hence 0 missing instead of 30.
        QTest::newRow("not JSON") << QByteArray("sid=101&answer=A") << ten << Entries{} << 0 << true;
        QTest::newRow("nothing at all") << QByteArray() << QString() << Entries{} << 0 << true;
        // With an upload time, the answer time is a moment and the entry gets the difference:
        // 10:00:07 less 10:00:00 is 7 s, stored as 7000 ms.
        QTest::newRow("seven seconds after ten o'clock")
            << QByteArray(R"([{"sid":101,"status":1,"answerTime":"2024-05-06 10:00:07","answer":"B"}])")
            << ten << Entries{"101 1 7000 B"} << 29 << false;
        // Without an upload time, the answer time is itself a number of seconds, so 7 becomes 7000
        // ms.
        QTest::newRow("no upload time: seconds")
            << QByteArray(R"([{"sid":102,"status":0,"answerTime":7,"answer":"C"}])") << QString()
            << Entries{"102 0 7000 C"} << 29 << false;
        // A time that cannot be read costs only the time: the entry stays, with its answer and
        // status, at 0 ms.
        QTest::newRow("unreadable answer time")
            << QByteArray(R"([{"sid":101,"status":1,"answerTime":"10:00:07","answer":"B"}])") << ten
            << Entries{"101 1 0 B"} << 29 << false;
        QTest::newRow("unreadable upload time")
            << QByteArray(R"([{"sid":101,"status":1,"answerTime":"2024-05-06 10:00:07","answer":"B"}])")
            << QStringLiteral("ten o'clock") << Entries{"101 1 0 B"} << 29 << false;
        // 3000000 s would be 3000000000 ms, above the 2147483647 a 32-bit int can hold. The time
        // becomes 0 instead of wrapping to a negative number.
        QTest::newRow("seconds beyond what a time holds")
            << QByteArray(R"([{"sid":101,"status":1,"answerTime":3000000,"answer":"B"}])") << QString()
            << Entries{"101 1 0 B"} << 29 << false;
        QTest::newRow("对 and 错 as Y and N")
            << QByteArray(R"([{"sid":101,"status":1,"answerTime":1,"answer":"对"},)"
                          R"({"sid":102,"status":0,"answerTime":2,"answer":"错"}])")
            << QString() << Entries{"101 1 1000 Y", "102 0 2000 N"} << 28 << false;
        QTest::newRow("status 1") << withStatus("1") << QString() << Entries{"101 1 3000 A"} << 29 << false;
        QTest::newRow("status 0") << withStatus("0") << QString() << Entries{"101 0 3000 A"} << 29 << false;
        QTest::newRow("status true") << withStatus("true") << QString() << Entries{"101 1 3000 A"} << 29
                                     << false;
        QTest::newRow("status false")
            << withStatus("false") << QString() << Entries{"101 0 3000 A"} << 29 << false;
        // Only a JSON number or boolean sets the status; the text "1" is not converted and reads
        // as 0.
        QTest::newRow("status as text")
            << withStatus("\"1\"") << QString() << Entries{"101 0 3000 A"} << 29 << false;
        QTest::newRow("status missing")
            << withStatus(nullptr) << QString() << Entries{"101 0 3000 A"} << 29 << false;
        // Both entries are kept in list order, but they belong to one student, so 29 are missing
        // and the list ends up with 31 entries.
        QTest::newRow("one sid twice: two entries")
            << QByteArray(R"([{"sid":105,"status":0,"answerTime":2,"answer":"A"},)"
                          R"({"sid":105,"status":1,"answerTime":4,"answer":"B"}])")
            << QString() << Entries{"105 0 2000 A", "105 1 4000 B"} << 29 << false;
        // The stranger's entry is kept and takes nobody's place: all 30 of the class still follow,
        // 31 entries in total.
        QTest::newRow("student not in the roster")
            << QByteArray(R"([{"sid":999,"status":1,"answerTime":1,"answer":"A"}])") << QString()
            << Entries{"999 1 1000 A"} << 30 << false;
        // An empty object still makes an entry, with sid 0, status 0, time 0 and an empty answer.
        QTest::newRow("keys missing")
            << QByteArray(R"([{}])") << QString() << Entries{"0 0 0 "} << 30 << false;
    }
    void parseAnswerInfo()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, uploadTime);
        QFETCH(Entries, parsed);
        QFETCH(int, missing);
        QFETCH(bool, parseError);

        AnswerStatistics statistics;
        statistics.answers = entries({"stale"});
        // The leftover entry belongs to a real student of the class. If it survived the parse, it
        // would show up as an extra entry or keep 101 from being listed as missing.
        statistics.answers.first().sid = kFirstSid;
        statistics.groups.insert(QStringLiteral("stale"), statistics.answers);

        // The capture has to exist before the parse, or the error line would not be counted.
        LogCapture log;
        statistics.parseAnswerInfo(json, uploadTime, *StudentData::instance());

        Entries got;
        for (const AnswerEntry &e : qAsConst(statistics.answers))
            got << describe(e);
        // mid() stops at the end of the list, so a result that is too short fails the comparison
        // instead of reading past the end.
        QCOMPARE(got.mid(0, parsed.size()), parsed);
        QCOMPARE(got.size(), parsed.size() + missing);

        // The students who sent nothing follow in roster order.
        QSet<int> answered;
        // A set, so a student with two entries counts once.
        for (const AnswerEntry &e : statistics.answers.mid(0, parsed.size()))
            answered.insert(e.sid);
        Entries expectedMissing;
        for (const Student &s : roster()) {
            if (!answered.contains(s.sid) && !parseError)
                expectedMissing << QStringLiteral("%1 -1 0 noanswer").arg(s.sid);
        }
        QCOMPARE(got.mid(parsed.size()), expectedMissing);
        for (const AnswerEntry &e : qAsConst(statistics.answers))
            QVERIFY(e.sidText.isEmpty());

        // Parsing must leave the old group in place; replacing it is the work of groupByAnswer().
        QCOMPARE(statistics.groups.keys(), QStringList{"stale"});
        QCOMPARE(log.count(QStringLiteral("answer info parse json error: ")), parseError ? 1 : 0);
        if (parseError) {
            // The parser's own reason follows the prefix.
            const QStringList lines = log.lines();
            const auto line = std::find_if(lines.cbegin(), lines.cend(), [](const QString &l) {
                return l.startsWith(QStringLiteral("answer info parse json error: "));
            });
            QVERIFY(line->size() > QStringLiteral("answer info parse json error: ").size());
        }
    }

    // Only answers that occur get a group: with 30 "noanswer" entries there is one group and no
    // empty ones for A to D.
    void emptyListGroupsTheWholeClassAsNoAnswer()
    {
        AnswerStatistics statistics;
        statistics.parseAnswerInfo("[]", QString(), *StudentData::instance());
        statistics.groupByAnswer(AnswerStatistics::kSingleChoice);
        QCOMPARE(groupTexts(statistics), (Groups{{"noanswer", repeat("noanswer", kRosterSize)}}));
    }

    // `answers` are grouped for the question type; the right answer decides which multiple
    // answer is always kept.
    void groupByAnswer_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("rightAnswer");
        QTest::addColumn<QString>("type");
        QTest::addColumn<Groups>("groups");

        const QString multiple = AnswerStatistics::kMultipleChoice;
        // Interleaved, so that a group's order shows it is built in list order and "other" in
        // key order.
        const QStringList example = QStringList{"C", "ABC"} + repeat("AB", 5) + repeat("A", 4) +
                                    repeat("B", 4) + QStringList{"C"} + repeat("noanswer", 3);
        // Beside AB and "noanswer" the sizes are A 4, B 4, C 2 and ABC 1. A and B stay, and the
        // rest merge by key, so ABC comes before both C's although a C leads the list.
        QTest::newRow("multiple choice: right, missing, two largest, other")
            << example << "AB" << multiple
            << Groups{{"AB", repeat("AB", 5)},
                      {"noanswer", repeat("noanswer", 3)},
                      {"A", repeat("A", 4)},
                      {"B", repeat("B", 4)},
                      {"other", {"ABC", "C", "C"}}};
        // A, B and D have four each, so key order keeps A and B. D goes to "other" behind the
        // single C despite its size, and the right answer AB, which nobody gave, gets no empty
        // group.
        QTest::newRow("multiple choice: equal sizes, the first key wins")
            << (repeat("D", 4) + repeat("B", 4) + repeat("A", 4) + QStringList{"C"}) << "AB" << multiple
            << Groups{{"A", repeat("A", 4)}, {"B", repeat("B", 4)}, {"other", {"C", "D", "D", "D", "D"}}};
        // "noanswer" does not compete for the two places, so A and CD both fit and nothing is
        // merged.
        QTest::newRow("multiple choice: two other answers keep their groups")
            << QStringList{"AB", "AB", "A", "CD", "noanswer"} << "AB" << multiple
            << Groups{{"AB", {"AB", "AB"}}, {"A", {"A"}}, {"CD", {"CD"}}, {"noanswer", {"noanswer"}}};
        // "other" appears as soon as a third answer exists, even if it holds a single entry.
        QTest::newRow("multiple choice: three others, the smallest is other")
            << QStringList{"A", "A", "B", "B", "C"} << "AB" << multiple
            << Groups{{"A", {"A", "A"}}, {"B", {"B", "B"}}, {"other", {"C"}}};
        // The four spellings share the key AB, "ABB" by losing its repeated letter, while each
        // entry keeps the text the student sent.
        QTest::newRow("multiple choice: letter order and case do not split an answer")
            << QStringList{"AB", "BA", "ba", "ABB", "C", "noanswer"} << "BA" << multiple
            << Groups{{"AB", {"AB", "BA", "ba", "ABB"}}, {"C", {"C"}}, {"noanswer", {"noanswer"}}};
        // Five different answers stay five groups: merging into "other" is for multiple choice
        // only.
        QTest::newRow("single choice as read")
            << QStringList{"A", "B", "A", "C", "D", "E", "noanswer"} << "A" << AnswerStatistics::kSingleChoice
            << Groups{{"A", {"A", "A"}}, {"B", {"B"}}, {"C", {"C"}},
                      {"D", {"D"}},      {"E", {"E"}}, {"noanswer", {"noanswer"}}};
        QTest::newRow("single choice: no letters merged")
            << QStringList{"a", "A"} << "A" << AnswerStatistics::kSingleChoice
            << Groups{{"a", {"a"}}, {"A", {"A"}}};
        QTest::newRow("true/false as read")
            << QStringList{"Y", "N", "Y", "noanswer", "N", "Y"} << "Y" << AnswerStatistics::kTrueFalse
            << Groups{{"Y", {"Y", "Y", "Y"}}, {"N", {"N", "N"}}, {"noanswer", {"noanswer"}}};
    }
    void groupByAnswer()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, rightAnswer);
        QFETCH(QString, type);
        QFETCH(Groups, groups);

        AnswerStatistics statistics;
        // Set before grouping, which reads it to decide which multiple answer to keep.
        statistics.rightAnswer = rightAnswer;
        statistics.answers = entries(answers);
        // A group from an earlier question has to disappear, since grouping starts afresh instead
        // of adding to what is there.
        statistics.groups.insert(QStringLiteral("stale"), entries({"stale"}));
        statistics.groupByAnswer(type);
        QCOMPARE(groupTexts(statistics), groups);
        // Grouping reads the answers, it does not change them.
        QCOMPARE(statistics.answers.size(), answers.size());
        // A right answer given as "BA" must still read "BA" afterwards, although the groups use
        // the key AB.
        QCOMPARE(statistics.rightAnswer, rightAnswer);
    }

    void clearForgetsTheGroupsWithTheAnswers()
    {
        AnswerStatistics statistics;
        statistics.rightAnswer = QStringLiteral("A");
        statistics.answers = entries({"A", "B", "noanswer"});
        statistics.groupByAnswer(AnswerStatistics::kSingleChoice);
        // Makes sure there are groups to forget; without them the checks after clear() would pass
        // for nothing.
        QVERIFY(!statistics.groups.isEmpty());

        // A count read between the clearing and the next answer belongs to no question.
        statistics.clear();
        QVERIFY(statistics.rightAnswer.isEmpty());
        QVERIFY(statistics.answers.isEmpty());
        QVERIFY(statistics.groups.isEmpty());

        // Grouping an empty list makes no group at all, not even "noanswer": the roster is brought
        // in by parsing, not by grouping.
        statistics.groupByAnswer(AnswerStatistics::kMultipleChoice);
        QVERIFY(statistics.groups.isEmpty());
    }

    // These rows give the form used as a group key in multiple choice: letters upper-cased, sorted
    // and kept once each, so "ABBA" and "ba" both come to "AB".
    void normalizedMultipleAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("sorted") << "CA"
                                << "AC";
        QTest::newRow("upper-cased") << "bd"
                                     << "BD";
        QTest::newRow("each letter once") << "ABBA"
                                          << "AB";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("not letters") << "对"
                                     << "对";
        // One character that is not a letter leaves the whole text as it was: "B,A" is not sorted
        // into "A,B".
        QTest::newRow("letters and others") << "B,A"
                                            << "B,A";
    }
    void normalizedMultipleAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(QString, normalized);
        QCOMPARE(AnswerStatistics::normalizedMultipleAnswer(answer), normalized);
    }
};

// The included kit also deals with widgets, but only its roster function is used here, so an
// application without a GUI is enough.
QTEST_GUILESS_MAIN(TestAnswerStatistics)
#include "tst_answerstatistics.moc"
