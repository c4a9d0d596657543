// The vote's and the election's flows without their windows, over the real station link to a
// fake station on loopback: a card's answer counts only while the flow's own round runs, and a
// flow that goes while its round runs ends it on the station.
#include "activities/electflow.h"
#include "activities/voteflow.h"
#include "activitystation.h"
#include "logcapture.h"
#include "station/stationround.h"

#include <QSignalSpy>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(StationRound::Start)

namespace {

QList<Student> flowRoster()
{
    return {activityStudent(301, QStringLiteral("王一"), {"EE:00:00:01", "EE:00:00:02"}),
            activityStudent(302, QStringLiteral("李二"), {"EE:00:00:03"}),
            activityStudent(303, QStringLiteral("张三"), {})};
}

// The vote and the election seen the same way: how a round starts and ends, the answer a card
// gives in it, the question type of that answer, how many students it counts, and how the
// station is armed by some other feature.
struct CardFlow
{
    std::unique_ptr<QObject> flow;
    std::function<bool()> start;
    std::function<void()> end;
    std::function<int()> counted;
    std::function<bool()> armElsewhere;
    int type = 0;
    QString answer;
    // A spy on the flow's signal that its count changed.
    std::function<std::unique_ptr<QSignalSpy>()> spyChanged;
};

CardFlow makeFlow(const QString &kind)
{
    R2208Comunicator &link = *R2208Comunicator::instance();
    const StudentData &roster = *StudentData::instance();
    CardFlow f;
    if (kind == QLatin1String("vote")) {
        auto *vote = new VoteFlow(link, roster);
        f.flow.reset(vote);
        f.start = [vote] { return vote->start() == StationRound::Start::Started; };
        f.end = [vote] { vote->end(); };
        f.counted = [vote] { return vote->count(); };
        f.armElsewhere = [&link] { return link.startJudge(); };
        f.type = 2;
        f.answer = QStringLiteral("Y");
        f.spyChanged = [vote] { return std::make_unique<QSignalSpy>(vote, &VoteFlow::count_changed); };
    } else {
        auto *elect = new ElectFlow(link, roster);
        elect->setCandidates({roster.students.at(1), roster.students.at(2)});
        f.flow.reset(elect);
        f.start = [elect] { return elect->start() == StationRound::Start::Started; };
        f.end = [elect] { elect->end(); };
        f.counted = [elect] { return elect->tally().voterCount(); };
        f.armElsewhere = [&link] { return link.startSingleChoice(); };
        f.type = 0;
        f.answer = QStringLiteral("A");
        f.spyChanged = [elect] { return std::make_unique<QSignalSpy>(elect, &ElectFlow::voters_changed); };
    }
    return f;
}

} // namespace

class TestCardFlows : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<ActivityStation> mLink;
    std::unique_ptr<LogCapture> mLog;

    // Sends one card's answer to the running question and waits until the link has read it.
    bool answer(int type, const QString &card, const QString &value)
    {
        R2208Comunicator *link = R2208Comunicator::instance();
        const auto read = type == 2 ? std::make_unique<QSignalSpy>(link, &R2208Comunicator::decision_one)
                                    : std::make_unique<QSignalSpy>(link, &R2208Comunicator::answer_one);
        // The running question's id is the one of the last start the station received since the
        // records were cleared.
        int qid = -1;
        const bool started = QTest::qWaitFor(
            [&] {
                const QList<QByteArray> commands = mLink->station.commands();
                for (int i = commands.size() - 1; i >= 0 && qid < 0; --i) {
                    const QByteArray &c = commands.at(i);
                    if (c.startsWith("action:qa_start;data:qid="))
                        qid = c.mid(25, c.indexOf('&') - 25).toInt();
                }
                return qid >= 0;
            },
            10000);
        if (!started)
            return false;
        return mLink->station.send(FakeStation::answerReport(qid, type, card, value)) &&
               QTest::qWaitFor([&] { return read->size() == 1; }, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        mEnv = std::make_unique<TestEnv>(0);
        mLink = std::make_unique<ActivityStation>();
        QVERIFY(mLink->install(*mEnv));
        mLog = std::make_unique<LogCapture>();
        StudentData::instance()->setStudents(flowRoster());
    }

    void init()
    {
        QVERIFY(mLink->useStation());
        mLog->clear();
    }

    void cleanupTestCase() { mLog.reset(); }

    void answersCountOnlyInTheFlowsOwnRound_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("vote") << "vote";
        QTest::newRow("election") << "election";
    }
    void answersCountOnlyInTheFlowsOwnRound()
    {
        QFETCH(QString, kind);
        CardFlow f = makeFlow(kind);
        const std::unique_ptr<QSignalSpy> changedSpy = f.spyChanged();
        QSignalSpy &changed = *changedSpy;

        // Another feature's question while the flow is idle: its answers are not the flow's.
        mLink->station.clearRecords();
        QVERIFY(f.armElsewhere());
        QVERIFY(answer(f.type, QStringLiteral("EE:00:00:03"), f.answer));
        QCOMPARE(f.counted(), 0);
        QVERIFY(R2208Comunicator::instance()->endQuestion());

        mLink->station.clearRecords();
        QVERIFY(f.start());
        // Two cards of one student are one voter; a lower-case address is the same card; a card
        // of nobody is left out with its log line.
        QVERIFY(answer(f.type, QStringLiteral("EE:00:00:01"), f.answer));
        QVERIFY(answer(f.type, QStringLiteral("ee:00:00:02"), f.answer));
        QVERIFY(answer(f.type, QStringLiteral("EE:00:00:09"), f.answer));
        QCOMPARE(f.counted(), 1);
        QVERIFY(mLog->contains(QStringLiteral("not found sid by ctrlId: EE:00:00:09")));
        QVERIFY(answer(f.type, QStringLiteral("EE:00:00:03"), f.answer));
        QCOMPARE(f.counted(), 2);
        QCOMPARE(changed.size(), 3);
        f.end();

        mLink->station.clearRecords();
        QVERIFY(f.armElsewhere());
        QVERIFY(answer(f.type, QStringLiteral("EE:00:00:01"), f.answer));
        QCOMPARE(f.counted(), 2);
        QCOMPARE(changed.size(), 3);
        QVERIFY(R2208Comunicator::instance()->endQuestion());
    }

    // A round's start by the link's state: only a start frame that went out starts it and uses up
    // the question id; a started round still running when its owner goes ends its question.
    void roundStart_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("sendGoesOut");
        QTest::addColumn<StationRound::Start>("result");
        QTest::newRow("connecting") << 1 << true << StationRound::Start::Connecting;
        QTest::newRow("disconnected") << 0 << true << StationRound::Start::Disconnected;
        QTest::newRow("failed") << 3 << true << StationRound::Start::Disconnected;
        QTest::newRow("connected, frame lost") << 2 << false << StationRound::Start::Disconnected;
        QTest::newRow("connected") << 2 << true << StationRound::Start::Started;
    }
    void roundStart()
    {
        QFETCH(int, state);
        QFETCH(bool, sendGoesOut);
        QFETCH(StationRound::Start, result);
        R2208Comunicator &link = *R2208Comunicator::instance();
        FakeDevice *device = mLink->useFake(state, sendGoesOut);
        const int qid = link.currentQid();
        const bool started = result == StationRound::Start::Started;
        {
            StationRound round(link, *StudentData::instance());
            QCOMPARE(round.start(&R2208Comunicator::startJudge), result);
            QCOMPARE(round.isRunning(), started);
            QCOMPARE(round.owns(), started);
            QCOMPARE(link.currentQid() != qid, started);
            QCOMPARE(device->sent().size(), started ? 1 : 0);
        }
        QCOMPARE(device->sent().size(), started ? 2 : 0);
        if (started)
            QVERIFY(device->sent().last().contains("qa_end"));
    }

    // The end frame goes out only for the round's own question: not once another feature has
    // started one, and never for a round without an end frame (the attendance run's).
    void roundEndsOnlyItsOwnQuestion_data()
    {
        QTest::addColumn<bool>("otherStarts");
        QTest::addColumn<bool>("withEndFrame");
        QTest::addColumn<QList<QByteArray>>("sent");
        QTest::newRow("its own question")
            << false << true << QList<QByteArray>{"action:attence_start", "action:qa_end"};
        QTest::newRow("another question since")
            << true << true << QList<QByteArray>{"action:attence_start", "action:qa_start"};
        QTest::newRow("no end frame") << false << false << QList<QByteArray>{"action:attence_start"};
    }
    void roundEndsOnlyItsOwnQuestion()
    {
        QFETCH(bool, otherStarts);
        QFETCH(bool, withEndFrame);
        QFETCH(QList<QByteArray>, sent);
        R2208Comunicator &link = *R2208Comunicator::instance();
        // Nothing of the row before is still on its way.
        mLink->settledCommands();
        mLink->station.clearRecords();
        {
            StationRound round(link, *StudentData::instance(),
                               withEndFrame ? &R2208Comunicator::endQuestion : nullptr);
            QVERIFY(round.stillOurs());
            QCOMPARE(round.start(&R2208Comunicator::startAttence), StationRound::Start::Started);
            if (otherStarts)
                QVERIFY(link.startSingleChoice());
            QCOMPARE(round.stillOurs(), !otherStarts);
            QCOMPARE(round.owns(), !otherStarts);
            QCOMPARE(round.end(), withEndFrame && !otherStarts);
            QVERIFY(!round.isRunning());
        }
        QList<QByteArray> commands;
        for (const QByteArray &c : mLink->settledCommands())
            commands << c.left(c.indexOf(';') < 0 ? c.size() : c.indexOf(';'));
        QCOMPARE(commands, sent);
        if (otherStarts)
            QVERIFY(link.endQuestion());
    }

    // The round's card intake: the roster's student for any case of the address; a card of
    // nobody is logged with its text made safe for the log.
    void roundCardIntake()
    {
        StationRound round(*R2208Comunicator::instance(), *StudentData::instance());
        QCOMPARE(round.studentOf(QStringLiteral("ee:00:00:02")), 301);
        QCOMPARE(round.take(QStringLiteral("ee:00:00:03")).address, QStringLiteral("EE:00:00:03"));
        QCOMPARE(mLog->count(QStringLiteral("not found sid by ctrlId: ")), 0);
        QCOMPARE(round.studentOf(QStringLiteral("EE:00:00:09\nforged")), -1);
        QVERIFY(mLog->contains(QStringLiteral("not found sid by ctrlId: EE:00:00:09\\x0aforged")));
    }

    // A start that did not go out changes nothing; a round still running when its flow goes is
    // ended on the station, an idle or ended one is not ended again.
    void startAndGoing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("endFirst");
        QTest::addColumn<QList<QByteArray>>("sent");
        const QList<QByteArray> both{"action:qa_start", "action:qa_end"};
        QTest::newRow("vote running") << "vote" << false << both;
        QTest::newRow("vote ended") << "vote" << true << both;
        QTest::newRow("election running") << "election" << false << both;
        QTest::newRow("election ended") << "election" << true << both;
    }
    void startAndGoing()
    {
        QFETCH(QString, kind);
        QFETCH(bool, endFirst);
        QFETCH(QList<QByteArray>, sent);
        {
            CardFlow f = makeFlow(kind);
            mLink->useFake(0, false);
            QVERIFY(!f.start());
            QVERIFY(mLink->useStation());
            QVERIFY(f.start());
            if (endFirst)
                f.end();
        }
        QList<QByteArray> commands;
        for (const QByteArray &c : mLink->settledCommands())
            commands << c.left(c.indexOf(';') < 0 ? c.size() : c.indexOf(';'));
        QCOMPARE(commands, sent);
    }
};

QTEST_MAIN(TestCardFlows)
#include "tst_cardflows.moc"
