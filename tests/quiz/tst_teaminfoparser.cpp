// The phone's team-score JSON turned into team records.
#include "cloud/teaminfo.h"
#include "logcapture.h"
#include "quiz/teaminfoparser.h"

#include <QtTest>

// Feeds JSON texts to parseTeamInfos() and compares the records it appends with one text line per
// record. Each row of parse_data() runs through parse(), which first puts a record of its own into
// the list so that appended records can be told from what was there. In these rows the result
// follows JSON syntax alone: a valid object that is not an array still succeeds and adds nothing.
class TestTeamInfoParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("ok");
        // One line per record: "id rank name total current completed".
        QTest::addColumn<QStringList>("records");

        QTest::newRow("empty array") << "[]" << true << QStringList();
        QTest::newRow("object, not an array") << R"({"teamId":3,"teamName":"甲组"})" << true << QStringList();
        QTest::newRow("not json") << "teamId=3" << false << QStringList();
        QTest::newRow("cut short") << R"([{"teamId":3,)" << false << QStringList();
        QTest::newRow("all keys")
            << R"([{"teamId":7,"rank":2,"teamName":"火箭队","totalScore":41,"currentScore":3,"hasCompleted":true},
                   {"teamId":8,"rank":1,"teamName":"飞鹰","totalScore":50,"currentScore":0,"hasCompleted":false}])"
            << true << QStringList{"7 2 火箭队 41 3 1", "8 1 飞鹰 50 0 0"};
        // An object without keys still makes a record, so three objects give three lines. The
        // double space in "4 0  0 0 0" is the empty team name between rank and total.
        QTest::newRow("missing keys read as nothing")
            << R"([{"teamName":"乙组"},{"teamId":4},{}])" << true
            << QStringList{"0 0 乙组 0 0 0", "4 0  0 0 0", "0 0  0 0 0"};
        // A wrongly typed value reads as its default, never as garbage.
        QTest::newRow("wrong types") << R"([{"teamId":"5","totalScore":null,"hasCompleted":"yes"}])" << true
                                     << QStringList{"0 0  0 0 0"};
    }

    void parse()
    {
        QFETCH(QString, json);
        QFETCH(bool, ok);
        QFETCH(QStringList, records);

        // The caller's list keeps what it had; new records are appended after it.
        auto *earlier = new TeamInfo;
        earlier->teamId = 99;
        QList<TeamInfo *> out{earlier};
        LogCapture log;
        QCOMPARE(parseTeamInfos(json, out), ok);
        // A failed parse must log its error exactly once, a good one not at all.
        QCOMPARE(log.count(QStringLiteral("team infos parse json error: ")), ok ? 0 : 1);
        QCOMPARE(out.first(), earlier);

        QStringList got;
        // Starts at 1 to skip the record with teamId 99.
        for (int i = 1; i < out.size(); ++i) {
            const TeamInfo *t = out.at(i);
            got << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(t->teamId)
                       .arg(t->rank)
                       .arg(t->teamName)
                       .arg(t->totalScore)
                       .arg(t->currentScore)
                       .arg(int(t->hasCompleted));
            QCOMPARE(t->competeScore, 0);
            QCOMPARE(t->judged, false);
        }
        // Frees the parsed records and the earlier one before the last compare, because a failing
        // QCOMPARE returns at once.
        qDeleteAll(out);
        QCOMPARE(got, records);
    }
};

QTEST_GUILESS_MAIN(TestTeamInfoParser)
#include "tst_teaminfoparser.moc"
