/*
 * Checks how answers are sorted into groups by their text, how students without an answer are
 * found, and how rare groups are folded into "other". Answers are written as plain texts and
 * numbered from sid 1, so an expected group is simply a list of input positions. The tests share
 * no state: each builds its own input and compares the sids that come back.
 */
#include "quiz/answergrouping.h"
#include "quiz/answerstatistics.h"

#include <QtTest>

// Group key to the sids of its entries, in order.
using SidGroups = QMap<QString, QList<int>>;
// The alias is needed because a type with a comma in it cannot be passed to this macro. The
// declaration lets the map travel through addColumn and QFETCH.
Q_DECLARE_METATYPE(SidGroups)

namespace {

// Answers given as text per student; the sids count up from 1.
QList<AnswerEntry> answered(const QStringList &texts)
{
    QList<AnswerEntry> list;
    for (int i = 0; i < texts.size(); ++i) {
        AnswerEntry e;
        e.sid = i + 1;
        e.answer = texts.at(i);
        list << e;
    }
    return list;
}

// A group without entries keeps its key with an empty list, so a test can tell an empty group from
// an absent one.
SidGroups sids(const AnswerGrouping::Groups &groups)
{
    SidGroups out;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        QList<int> ids;
        for (const AnswerEntry &e : it.value())
            ids << e.sid;
        out.insert(it.key(), ids);
    }
    return out;
}

} // namespace

class TestAnswerGrouping : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void byEveryText()
    {
        const AnswerGrouping::Groups groups = AnswerGrouping::byAnswer(answered({"B", "A", "B", "X"}));
        QCOMPARE(sids(groups), SidGroups({{"A", {2}}, {"B", {1, 3}}, {"X", {4}}}));
    }

    // True/false keeps "Y" and "N" only, both present even when nobody gave them.
    void byGivenKeysOnly()
    {
        const AnswerGrouping::Groups groups =
            AnswerGrouping::byAnswer(answered({"Y", "A", "Y", "noanswer"}), QStringList{"Y", "N"});
        QCOMPARE(sids(groups), SidGroups({{"N", {}}, {"Y", {1, 3}}}));
    }

    // Sid 2 is in the roster and answered, so it drops out. Sid 1 answered but is not in the
    // roster, and adds nothing. That leaves 7, 9, 4 in roster order, not sorted.
    void withoutAnswerFollowsTheRoster()
    {
        QList<Student> roster;
        for (int sid : {7, 2, 9, 4}) {
            Student s;
            s.sid = sid;
            roster << s;
        }
        QList<AnswerEntry> given = answered({"A", "B"}); // sids 1 and 2
        const QList<AnswerEntry> missing = AnswerGrouping::withoutAnswer(given, roster, 0);
        QList<int> ids;
        for (const AnswerEntry &e : missing) {
            ids << e.sid;
            QCOMPARE(e.answer, AnswerStatistics::kNoAnswer);
            QCOMPARE(e.status, 0);
            QCOMPARE(e.answerTime, 0);
        }
        QCOMPARE(ids, QList<int>({7, 9, 4}));
        // The last argument is passed through as the status of the entries made up.
        QCOMPARE(AnswerGrouping::withoutAnswer(given, roster, -1).first().status, -1);
    }

    void keepCommonest_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("rightAnswer");
        QTest::addColumn<SidGroups>("expected");

        const QStringList texts = {"AB", "AB", "AB", "A", "A", "C", "C", "D"};
        QTest::newRow("right answer, then the two largest, the rest merged")
            << texts << "AB" << SidGroups({{"AB", {1, 2, 3}}, {"A", {4, 5}}, {"C", {6, 7}}, {"other", {8}}});
        // AB has three and takes the first place; A and C tie at two and A wins by key order, so
        // C's 6 and 7 join D's 8.
        QTest::newRow("without a right answer every text competes")
            << texts << "" << SidGroups({{"AB", {1, 2, 3}}, {"A", {4, 5}}, {"other", {6, 7, 8}}});
        QTest::newRow("two other answers both stay")
            << QStringList{"AB", "A", "C", "noanswer"} << "AB"
            << SidGroups({{"AB", {1}}, {"A", {2}}, {"C", {3}}, {"noanswer", {4}}});
        // No empty "A" group is made. D with two is kept, B beats C on the tie, and C becomes
        // "other".
        QTest::newRow("a right answer nobody gave") << QStringList{"B", "C", "D", "D"} << "A"
                                                    << SidGroups({{"D", {3, 4}}, {"B", {1}}, {"other", {2}}});
    }

    void keepCommonest()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, rightAnswer);
        QFETCH(SidGroups, expected);
        AnswerGrouping::Groups groups = AnswerGrouping::byAnswer(answered(texts));
        AnswerGrouping::keepCommonest(groups, rightAnswer);
        QCOMPARE(sids(groups), expected);
    }
};

QTEST_GUILESS_MAIN(TestAnswerGrouping)
#include "tst_answergrouping.moc"
