// A class test's run without its windows: the flow object against the wired station link on
// loopback, the fake platform taking the uploads and the sample class's roster.
#include "quickquestionrig.h"
#include "testwaits.h"

#include "cloud/resultuploadline.h"
#include "foundation/classcontext.h"
#include "quiz/classtestflow.h"
#include "station/activeruns.h"

namespace {

using Step = ClassTestFlow::Step;
using End = ClassTestFlow::End;
using Intake = ClassTestFlow::Intake;

ExamRunQuestion question(int recordId, int type, const QString &rightAnswer = QString(), int pause = 0)
{
    ExamRunQuestion q;
    q.recordId = recordId;
    q.page = recordId % 100;
    q.type = type;
    q.rightAnswer = rightAnswer;
    q.answerTime = 30;
    q.pause = pause;
    return q;
}

// The question type as the station's reports name it.
int stationType(int type)
{
    return type == ExamRunQuestion::SingleChoice ? 0 : type == ExamRunQuestion::MultipleChoice ? 3 : 2;
}

QString answersText(const QList<StudentAnswer> &answers)
{
    QStringList out;
    for (const StudentAnswer &a : answers)
        out << QStringLiteral("%1=%2").arg(a.sid).arg(a.answer);
    return out.join(QLatin1Char(' '));
}

QString recordText(const ExamRecord &record)
{
    QStringList out;
    for (const ExamRecordQuestion &q : record.questions)
        out << QStringLiteral("%1[%2]").arg(q.id).arg(answersText(q.answers));
    return out.join(QLatin1Char(' '));
}

} // namespace

Q_DECLARE_METATYPE(QList<ExamRunQuestion>)

class TestClassTestFlow : public QObject
{
    Q_OBJECT
    std::unique_ptr<QuickQuestionRig> mRig;

    R2208Comunicator &link() { return *R2208Comunicator::instance(); }
    FakeStation &station() { return mRig->station; }
    ResultUploadLine &line() { return *ResultUploadLine::instance(); }
    static int sidOf(int card) { return StudentData::instance()->sidByMac(FakeStation::cardId(card)); }

    std::unique_ptr<ClassTestFlow> makeFlow(const QList<ExamRunQuestion> &questions, const ExamRecord &record,
                                            ResultUploadLine::Route route = ResultUploadLine::Paper)
    {
        auto flow = std::make_unique<ClassTestFlow>(link(), *StudentData::instance(),
                                                    *ClassContext::instance(), line());
        flow->load(questions, record, 77);
        flow->open(route);
        return flow;
    }

    QList<QByteArray> starts() const
    {
        QList<QByteArray> out;
        for (const QByteArray &c : mRig->station.commands()) {
            if (c.startsWith("action:qa_start"))
                out << c;
        }
        return out;
    }

    // The qid of the last start the station heard.
    int lastQid() const
    {
        const QByteArray start = starts().value(starts().size() - 1);
        const QByteArray data = start.mid(start.indexOf("qid=") + 4);
        return data.left(data.indexOf('&')).toInt();
    }

    // Waits until the station has heard `count` commands since the last clear.
    bool heard(int count)
    {
        return QTest::qWaitFor([&] { return station().commands().size() >= count; }, 10000);
    }

    // Closes the flow and waits until its end command has reached the station.
    void closeAndSettle(ClassTestFlow &flow)
    {
        const int before = station().commands().size();
        QVERIFY(flow.close());
        QVERIFY(heard(before + 1));
        QCOMPARE(station().commands().last(), QByteArray("action:qa_end"));
        QVERIFY(!ClassContext::instance()->running);
        QCOMPARE(link().runs().count(), 0);
    }

    // The station reports the cards' answers, in the order sent, and the flow hears them itself;
    // returns, once every report has come, for each whether the flow took it (a report it did
    // not take is a card of nobody here).
    QList<Intake> answerThroughStation(ClassTestFlow &flow, int stationType,
                                       const QList<QPair<QString, QString>> &answers)
    {
        QObject scope;
        QList<Intake> intakes;
        QSignalSpy taken(&flow, &ClassTestFlow::answer_taken);
        // Heard after the flow, which has taken the report or left it by then.
        const auto heard = [&](const QString &, const QString &, int) {
            const int before = intakes.count(Intake::Taken);
            intakes << (taken.size() > before ? Intake::Taken : Intake::UnknownCard);
        };
        connect(&link(), &R2208Comunicator::answer_one, &scope, heard);
        connect(&link(), &R2208Comunicator::decision_one, &scope, heard);
        for (const auto &a : answers)
            station().send(FakeStation::answerReport(lastQid(), stationType, a.first, a.second));
        if (!QTest::qWaitFor([&] { return intakes.size() >= answers.size(); }, 10000))
            qWarning() << "station reports missing:" << intakes.size() << "of" << answers.size();
        return intakes;
    }

private Q_SLOTS:
    void initTestCase()
    {
        mRig = std::make_unique<QuickQuestionRig>();
        QVERIFY(StudentData::instance()->students.size() >= 5);
        QCOMPARE(ClassContext::instance()->groupId(), 101);
        station().setFinishOnEnd(false);
    }
    void cleanupTestCase() { mRig.reset(); }
    void init()
    {
        QTRY_COMPARE_WITH_TIMEOUT(link().connectState(), 2, 10000);
        QTRY_VERIFY(station().isConnected());
        station().clearRecords();
    }
    void cleanup() { QTRY_VERIFY_WITH_TIMEOUT(line().pending().isEmpty(), 10000); }

    // The first start of a test without an earlier record begins a new answering at the first
    // question and arms the station by its type; a question the cards do not answer sends
    // nothing, and its end finishes it at once.
    void armsByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("frameType");
        QTest::addColumn<int>("ended");
        QTest::newRow("single choice")
            << int(ExamRunQuestion::SingleChoice) << QByteArray("&type=0") << int(End::NoAnswers);
        QTest::newRow("multiple choice")
            << int(ExamRunQuestion::MultipleChoice) << QByteArray("&type=3") << int(End::NoAnswers);
        QTest::newRow("true or false")
            << int(ExamRunQuestion::TrueFalse) << QByteArray("&type=2") << int(End::NoAnswers);
        QTest::newRow("no cards") << int(ExamRunQuestion::NoCards) << QByteArray() << int(End::NoCards);
    }
    void armsByType()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, frameType);
        QFETCH(int, ended);
        const auto flow = makeFlow({question(501, type, QStringLiteral("A"))}, ExamRecord());
        const int qid = link().currentQid();
        QVERIFY(!flow->offersResume());
        const Step step = flow->start(false);
        QCOMPARE(int(step.kind), int(Step::Started));
        QCOMPARE(step.index, 0);
        QVERIFY(step.restarted);
        QVERIFY(flow->isRunning());
        QVERIFY(ClassContext::instance()->running);
        QVERIFY(flow->answering() != 0);
        QCOMPARE(flow->currentAnswers().id, 501);

        QCOMPARE(int(flow->end(false).kind), ended);
        if (frameType.isEmpty()) {
            // Still running: the finish moves it on.
            QVERIFY(flow->isRunning());
            QCOMPARE(int(flow->finish(0, QString()).kind), int(Step::Done));
            closeAndSettle(*flow);
            QVERIFY(starts().isEmpty());
            QCOMPARE(station().commands().size(), 1);
        } else {
            QVERIFY(heard(2));
            QCOMPARE(station().commands(), (QList<QByteArray>{QByteArray("action:qa_start;data:qid=") +
                                                                  QByteArray::number(qid) + frameType,
                                                              QByteArray("action:qa_end")}));
            closeAndSettle(*flow);
        }
        QVERIFY(line().pending().isEmpty());
    }

    // Each student's latest answer counts once, whatever the card's letter case; the right and
    // wrong counts follow a replaced answer; a multiple answer is kept normalised; a card that
    // nobody in the roster holds is left out.
    void answersPerStudent_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("rightAnswer");
        QTest::addColumn<QStringList>("given"); // "<card index or -1>:<answer>"
        QTest::addColumn<QString>("kept");      // "<card index>=<answer>" in the order kept
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::newRow("right then wrong")
            << int(ExamRunQuestion::SingleChoice) << QStringLiteral("B") << QStringList{"0:B", "1:C", "0:A"}
            << QStringLiteral("1=C 0=A") << 0 << 2;
        QTest::newRow("wrong then right, multiple normalised")
            << int(ExamRunQuestion::MultipleChoice) << QStringLiteral("ACD")
            << QStringList{"2:AB", "3:DA", "2:dca"} << QStringLiteral("3=AD 2=ACD") << 1 << 1;
        QTest::newRow("lower-case card is the same student")
            << int(ExamRunQuestion::SingleChoice) << QStringLiteral("D") << QStringList{"4:D", "4l:D", "1:D"}
            << QStringLiteral("4=D 1=D") << 2 << 0;
        QTest::newRow("true or false, unknown card left out")
            << int(ExamRunQuestion::TrueFalse) << QStringLiteral("Y")
            << QStringList{"-1:Y", "0:N", "-1:N", "0:Y"} << QStringLiteral("0=Y") << 1 << 0;
    }
    void answersPerStudent()
    {
        QFETCH(int, type);
        QFETCH(QString, rightAnswer);
        QFETCH(QStringList, given);
        QFETCH(QString, kept);
        QFETCH(int, right);
        QFETCH(int, wrong);
        const auto flow = makeFlow({question(601, type, rightAnswer)}, ExamRecord());
        QCOMPARE(int(flow->start(false).kind), int(Step::Started));
        QVERIFY(heard(1));

        QList<QPair<QString, QString>> answers;
        QList<Intake> expected;
        for (const QString &g : given) {
            const QString who = g.section(QLatin1Char(':'), 0, 0);
            QString card = who == QLatin1String("-1") ? QStringLiteral("FFFFFFFF")
                                                      : FakeStation::cardId(who.left(1).toInt());
            if (who.endsWith(QLatin1Char('l')))
                card = card.toLower();
            answers << qMakePair(card, g.section(QLatin1Char(':'), 1));
            expected << (who == QLatin1String("-1") ? Intake::UnknownCard : Intake::Taken);
        }
        QCOMPARE(answerThroughStation(*flow, stationType(type), answers), expected);

        QStringList keptText;
        for (const QString &k : kept.split(QLatin1Char(' ')))
            keptText << QStringLiteral("%1=%2")
                            .arg(sidOf(k.section(QLatin1Char('='), 0, 0).toInt()))
                            .arg(k.section(QLatin1Char('='), 1));
        QCOMPARE(answersText(flow->currentAnswers().answers), keptText.join(QLatin1Char(' ')));
        QCOMPARE(flow->rightCount(), right);
        QCOMPARE(flow->wrongCount(), wrong);
        QCOMPARE(flow->unanswered(), flow->classSize() - right - wrong);
        closeAndSettle(*flow);
        QCOMPARE(flow->take(FakeStation::cardId(0), QStringLiteral("A"), 1), Intake::NotOpen);
    }

    // A question's end queues its answers on the upload line (the test's route and exam, the
    // class, the answering, the last question marked) and keeps them in the record; the record id
    // the platform gives the answering is taken, another answering's is not. The last question
    // run again replaces its entry in place.
    void endUploadsAndRecords()
    {
        const auto flow = makeFlow({question(701, ExamRunQuestion::SingleChoice, QStringLiteral("A")),
                                    question(702, ExamRunQuestion::TrueFalse, QStringLiteral("Y"))},
                                   ExamRecord(), ResultUploadLine::QuestionBank);
        QCOMPARE(int(flow->start(false).kind), int(Step::Started));
        QCOMPARE(flow->record().examRecordId, -1);
        QVERIFY(heard(1));
        answerThroughStation(*flow, 0, {{FakeStation::cardId(0), "A"}, {FakeStation::cardId(1), "B"}});

        const auto endAndCheck = [&](int questionId, int last, int right, int wrong) {
            const End ended = flow->end(true);
            QCOMPARE(int(ended.kind), int(End::Queued));
            QCOMPARE(ended.right, right);
            QCOMPARE(ended.wrong, wrong);
            const ResultUploadLine::Entry entry = line().pending().value(line().pending().size() - 1);
            QCOMPARE(entry.route, ResultUploadLine::QuestionBank);
            QCOMPARE(entry.answering, flow->answering());
            QCOMPARE(entry.groupId, 101);
            QCOMPARE(entry.examId, 77);
            QCOMPARE(entry.questionId, questionId);
            QCOMPARE(entry.lastRecordData, last);
            QCOMPARE(answersText(entry.answers), answersText(flow->currentAnswers().answers));
        };
        endAndCheck(701, 0, 1, 1);
        QCOMPARE(recordText(flow->record()), QStringLiteral("701[%1=A %2=B]").arg(sidOf(0)).arg(sidOf(1)));
        QTRY_VERIFY_WITH_TIMEOUT(flow->record().examRecordId > 0, 10000);
        const int recordId = flow->record().examRecordId;
        QVERIFY(!flow->uploadResult(flow->answering() + 1, 0, QString(), recordId + 1));
        QCOMPARE(flow->record().examRecordId, recordId);

        Step step = flow->finish(0, QString());
        QCOMPARE(int(step.kind), int(Step::Started));
        QCOMPARE(step.index, 1);
        QVERIFY(heard(3));
        answerThroughStation(*flow, 2, {{FakeStation::cardId(2), "Y"}});
        endAndCheck(702, 1, 1, 0);
        QCOMPARE(int(flow->finish(0, QString()).kind), int(Step::Done));

        // The teacher picks the first question and starts: it has answers, so the second runs
        // again, on the same answering.
        QVERIFY(flow->select(0));
        step = flow->start(false);
        QCOMPARE(int(step.kind), int(Step::Started));
        QCOMPARE(step.index, 1);
        QVERIFY(!step.restarted);
        QVERIFY(heard(5));
        answerThroughStation(*flow, 2, {{FakeStation::cardId(3), "N"}, {FakeStation::cardId(4), "Y"}});
        endAndCheck(702, 1, 1, 1);
        QCOMPARE(recordText(flow->record()), QStringLiteral("701[%1=A %2=B] 702[%3=N %4=Y]")
                                                 .arg(sidOf(0))
                                                 .arg(sidOf(1))
                                                 .arg(sidOf(3))
                                                 .arg(sidOf(4)));
        QTRY_VERIFY_WITH_TIMEOUT(line().pending().isEmpty(), 10000);
        QCOMPARE(flow->record().examRecordId, recordId);
        const QList<FakePlatform::Request> sent =
            mRig->platform.requests(FakePlatform::Platform, QStringLiteral("/tiku/exam/answer.htm"));
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.last().form.value(QStringLiteral("examRecordId")), QString::number(recordId));
        closeAndSettle(*flow);
    }

    // A command that does not go out while a question runs loses the station: the run stops
    // at once and nothing is queued or recorded; so does the link going down under it.
    void stationLost()
    {
        const auto flow = makeFlow({question(801, ExamRunQuestion::SingleChoice, QStringLiteral("A")),
                                    question(802, ExamRunQuestion::SingleChoice, QStringLiteral("A"))},
                                   ExamRecord());
        QCOMPARE(int(flow->start(false).kind), int(Step::Started));
        QVERIFY(heard(1));
        answerThroughStation(*flow, 0, {{FakeStation::cardId(0), "A"}});
        QVERIFY(!flow->connectStateChanged(2));
        QVERIFY(flow->isRunning());

        {
            // The link goes without the flow hearing of it: the end command cannot go out.
            const QSignalBlocker unheard(&link());
            link().disconnectDevice();
            QTRY_VERIFY(link().connectState() != 2);
        }
        QVERIFY(flow->isRunning());
        QCOMPARE(int(flow->end(true).kind), int(End::StationLost));
        QVERIFY(!flow->isRunning());
        QVERIFY(flow->record().questions.isEmpty());
        QVERIFY(line().pending().isEmpty());
        QCOMPARE(int(flow->finish(0, QString()).kind), int(Step::None));
        QCOMPARE(flow->currentIndex(), 0);

        // A later start that cannot arm the station is lost the same way.
        const Step step = flow->start(false);
        QCOMPARE(int(step.kind), int(Step::StationLost));
        QCOMPARE(step.index, 0);
        QVERIFY(!flow->isRunning());
        QVERIFY(!flow->connectStateChanged(0));
        QVERIFY(flow->close());

        QVERIFY(link().connectDevice(station().mac()));
        QTRY_COMPARE_WITH_TIMEOUT(link().connectState(), 2, 10000);
        QTRY_VERIFY(station().isConnected());

        // The link going down under a running question: the flow hears it, stops and says so.
        const auto again =
            makeFlow({question(803, ExamRunQuestion::TrueFalse, QStringLiteral("Y"))}, ExamRecord());
        QSignalSpy lost(again.get(), &ClassTestFlow::station_lost);
        QCOMPARE(int(again->start(false).kind), int(Step::Started));
        QVERIFY(heard(1));
        station().dropConnection();
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, kSignalWaitMs);
        QVERIFY(!again->isRunning());
        QVERIFY(again->isTestOpen());
        QVERIFY(!again->connectStateChanged(0));
        QTRY_COMPARE_WITH_TIMEOUT(link().connectState(), 2, 15000);
        QTRY_VERIFY(station().isConnected());
        closeAndSettle(*again);
    }

    // The first start with an earlier record that leaves questions unanswered offers to go on:
    // going on starts the first question the cards answer that the record lacks, on the
    // earlier record; declining, or nothing left to answer, starts over from the first.
    void resume_data()
    {
        QTest::addColumn<int>("recordId");
        QTest::addColumn<QList<int>>("recorded"); // question indexes in the earlier record
        QTest::addColumn<bool>("resume");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<int>("index");
        QTest::newRow("after the first, past a no-cards question")
            << 55 << QList<int>{0} << true << true << 2;
        QTest::newRow("a gap later on") << 55 << QList<int>{0, 2} << true << true << 3;
        QTest::newRow("only no-cards questions left") << 55 << QList<int>{0, 2, 3} << true << true << 0;
        QTest::newRow("declined") << 55 << QList<int>{0} << false << true << 0;
        QTest::newRow("no record id") << -1 << QList<int>{0} << true << false << 0;
        QTest::newRow("nothing left") << 55 << QList<int>{0, 1, 2, 3, 4} << true << false << 0;
    }
    void resume()
    {
        QFETCH(int, recordId);
        QFETCH(QList<int>, recorded);
        QFETCH(bool, resume);
        QFETCH(bool, offered);
        QFETCH(int, index);
        const QList<ExamRunQuestion> questions{
            question(901, ExamRunQuestion::SingleChoice, QStringLiteral("A")),
            question(902, ExamRunQuestion::NoCards),
            question(903, ExamRunQuestion::MultipleChoice, QStringLiteral("AB")),
            question(904, ExamRunQuestion::TrueFalse, QStringLiteral("N")),
            question(905, ExamRunQuestion::NoCards),
        };
        ExamRecord record;
        record.examRecordId = recordId;
        for (const int i : recorded) {
            ExamRecordQuestion q;
            q.id = questions.at(i).recordId;
            q.answers << StudentAnswer{};
            record.questions << q;
        }
        const auto flow = makeFlow(questions, record);
        QCOMPARE(flow->offersResume(), offered);
        const Step step = flow->start(resume);
        QCOMPARE(int(step.kind), int(Step::Started));
        QCOMPARE(step.index, index);
        QCOMPARE(flow->currentIndex(), index);
        const bool resumed = offered && resume && index > 0;
        QCOMPARE(step.restarted, !resumed);
        QCOMPARE(flow->record().questions.size(), resumed ? recorded.size() : 0);
        QCOMPARE(flow->record().examRecordId, resumed ? recordId : -1);
        QCOMPARE(line().recordId(flow->answering()), resumed ? recordId : -1);
        QVERIFY(!flow->offersResume());
        closeAndSettle(*flow);
    }

    // The station's finish report: the next question is armed (held when the question before
    // pauses the test), the last one ends the run, a failure stops it where it is.
    void finish_data()
    {
        QTest::addColumn<int>("finishedBefore");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QByteArray>("frameType");
        QTest::newRow("next after a pausing question")
            << 0 << 0 << int(Step::Started) << 1 << true << QByteArray("&type=2");
        QTest::newRow("next") << 1 << 0 << int(Step::Started) << 2 << false << QByteArray("&type=3");
        QTest::newRow("last") << 2 << 0 << int(Step::Done) << 2 << false << QByteArray();
        QTest::newRow("failure") << 1 << 3 << int(Step::Failed) << 1 << false << QByteArray();
    }
    void finish()
    {
        QFETCH(int, finishedBefore);
        QFETCH(int, code);
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(bool, paused);
        QFETCH(QByteArray, frameType);
        const QList<ExamRunQuestion> questions{
            question(1001, ExamRunQuestion::SingleChoice, QStringLiteral("A"), 1),
            question(1002, ExamRunQuestion::TrueFalse, QStringLiteral("Y")),
            question(1003, ExamRunQuestion::MultipleChoice, QStringLiteral("BC")),
        };
        const auto flow = makeFlow(questions, ExamRecord());
        // An open test is no run an update waits for; from its first start it is, between
        // questions too.
        QCOMPARE(link().runs().count(), 0);
        QCOMPARE(int(flow->start(false).kind), int(Step::Started));
        QVERIFY(link().runs().count() > 0);
        for (int i = 0; i < finishedBefore; ++i) {
            QCOMPARE(int(flow->finish(0, QString()).kind), int(Step::Started));
            // The teacher goes on after a pause.
            if (flow->isPaused())
                QVERIFY(!flow->togglePause());
        }
        QVERIFY(heard(finishedBefore + 1));
        const int type = questions.at(finishedBefore).type;
        QCOMPARE(answerThroughStation(*flow, stationType(type), {{FakeStation::cardId(0), "Y"}}),
                 QList<Intake>{Intake::Taken});
        const int heardBefore = station().commands().size();

        const Step step = flow->finish(code, QStringLiteral("busy"));
        QCOMPARE(int(step.kind), kind);
        QCOMPARE(flow->currentIndex(), index);
        QCOMPARE(flow->isPaused(), paused);
        QCOMPARE(step.paused, paused);
        QCOMPARE(flow->isRunning(), kind == int(Step::Started));
        QCOMPARE(ClassContext::instance()->running, kind == int(Step::Started));
        QCOMPARE(link().runs().count() > 0, kind == int(Step::Started));
        if (kind == int(Step::Started)) {
            QCOMPARE(step.index, index);
            QVERIFY(flow->currentAnswers().answers.isEmpty());
            QCOMPARE(flow->currentAnswers().id, 1001 + index);
            QCOMPARE(flow->rightCount() + flow->wrongCount(), 0);
            QVERIFY(heard(heardBefore + 1));
            QVERIFY(station().commands().last().endsWith(frameType));
        }
        // Nothing runs any more, or the next report comes for a running question only.
        if (kind != int(Step::Started))
            QCOMPARE(int(flow->finish(0, QString()).kind), int(Step::None));
        closeAndSettle(*flow);
        QCOMPARE(station().commands().size(), heardBefore + (kind == int(Step::Started) ? 2 : 1));
    }

    // The station's finish report reaches the flow itself while the test is open and moves the
    // run as finish() does: the next question armed, or the run stopped with the station's
    // message. Once the test is closed a report moves nothing.
    void finishReportFromTheStation_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::newRow("next") << "action:qa_finish;" << int(Step::Started) << 1;
        QTest::newRow("failure") << "action:qa_finish;data:error=5" << int(Step::Failed) << 0;
    }
    void finishReportFromTheStation()
    {
        QFETCH(QString, frame);
        QFETCH(int, kind);
        QFETCH(int, index);
        qRegisterMetaType<ClassTestFlow::Step>();
        const auto flow = makeFlow({question(1101, ExamRunQuestion::SingleChoice, QStringLiteral("A")),
                                    question(1102, ExamRunQuestion::TrueFalse, QStringLiteral("Y"))},
                                   ExamRecord());
        QSignalSpy finished(flow.get(), &ClassTestFlow::finished);
        // Heard after the flow: once this spy has a report, the flow has had it.
        QSignalSpy reports(&link(), &R2208Comunicator::qa_finish);
        QCOMPARE(int(flow->start(false).kind), int(Step::Started));
        QVERIFY(heard(1));

        QVERIFY(station().send(FakeStation::report(frame)));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kSignalWaitMs);
        const Step step = finished.first().at(0).value<Step>();
        const QString msg = finished.first().at(1).toString();
        QCOMPARE(int(step.kind), kind);
        QCOMPARE(flow->currentIndex(), index);
        QCOMPARE(flow->isRunning(), kind == int(Step::Started));
        QCOMPARE(msg.isEmpty(), kind == int(Step::Started));
        if (kind == int(Step::Started)) {
            QCOMPARE(step.index, 1);
            QVERIFY(heard(2));
            QVERIFY(station().commands().last().endsWith("&type=2"));
        }

        closeAndSettle(*flow);
        QVERIFY(station().send(FakeStation::report(QStringLiteral("action:qa_finish;"))));
        QTRY_COMPARE_WITH_TIMEOUT(reports.size(), 2, kSignalWaitMs);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(flow->currentIndex(), index);
    }

    // The panel switches class between two questions of a run and during the second: every card
    // of the run is taken to the class it started with, and both questions go up under that
    // class with its students; the platform's record holds no student of the other class.
    void classSwitchedMidRun()
    {
        const auto flow = makeFlow({question(721, ExamRunQuestion::SingleChoice, QStringLiteral("A")),
                                    question(722, ExamRunQuestion::SingleChoice, QStringLiteral("B"))},
                                   ExamRecord(), ResultUploadLine::QuestionBank);
        const QString path = QStringLiteral("/tiku/exam/answer.htm");
        mRig->platform.clearRequests();
        const QList<int> sids{sidOf(0), sidOf(1), sidOf(2)};
        const int size = flow->classSize();
        QCOMPARE(int(flow->start(false).kind), int(Step::Started));
        QVERIFY(heard(1));
        const QuickQuestionRig::PanelClass before = QuickQuestionRig::switchToOtherClass();
        const auto back = qScopeGuard([&] { QuickQuestionRig::switchBack(before); });
        QCOMPARE(answerThroughStation(*flow, 0, {{FakeStation::cardId(0), "A"}}),
                 QList<Intake>{Intake::Taken});
        QCOMPARE(int(flow->end(true).kind), int(End::Queued));
        QCOMPARE(int(flow->finish(0, QString()).kind), int(Step::Started));
        QVERIFY(heard(3));
        answerThroughStation(*flow, 0, {{FakeStation::cardId(1), "B"}, {FakeStation::cardId(2), "C"}});
        QCOMPARE(flow->classSize(), size);
        QCOMPARE(flow->unanswered(), size - 2);
        QCOMPARE(int(flow->end(true).kind), int(End::Queued));
        QTRY_VERIFY_WITH_TIMEOUT(line().pending().isEmpty(), kSignalWaitMs);
        const QList<FakePlatform::Request> sent = mRig->platform.requests(FakePlatform::Platform, path);
        QCOMPARE(sent.size(), 2);
        QStringList got;
        for (const FakePlatform::Request &r : sent) {
            QCOMPARE(r.value(QStringLiteral("groupId")), QStringLiteral("101"));
            got << r.values(QStringLiteral("sid")).join(QLatin1Char(','));
        }
        QCOMPARE(got, (QStringList{QString::number(sids.at(0)),
                                   QStringLiteral("%1,%2").arg(sids.at(1)).arg(sids.at(2))}));
        closeAndSettle(*flow);
    }

    // The bell rings (or midnight passes) between two questions: the run's record stays one
    // lesson's, the one under way when it began.
    void lessonOfTheRunStaysAfterTheBell()
    {
        const auto flow = makeFlow({question(731, ExamRunQuestion::SingleChoice, QStringLiteral("A")),
                                    question(732, ExamRunQuestion::SingleChoice, QStringLiteral("B"))},
                                   ExamRecord(), ResultUploadLine::QuestionBank);
        const QString path = QStringLiteral("/tiku/exam/answer.htm");
        mRig->platform.clearRequests();
        PlatMgr *mgr = PlatMgr::instance();
        const auto clockBack = qScopeGuard([mgr] { mgr->setClock([] { return QuickQuestionRig::now(); }); });
        QCOMPARE(int(flow->start(false).kind), int(Step::Started));
        QVERIFY(heard(1));
        answerThroughStation(*flow, 0, {{FakeStation::cardId(0), "A"}});
        QCOMPARE(int(flow->end(true).kind), int(End::Queued));
        QTRY_VERIFY_WITH_TIMEOUT(line().pending().isEmpty(), kSignalWaitMs);
        mgr->setClock([] { return QuickQuestionRig::now().addSecs(14 * 3600); });
        QCOMPARE(mgr->timetable()->current_lesson(), -1);
        QCOMPARE(int(flow->finish(0, QString()).kind), int(Step::Started));
        QVERIFY(heard(3));
        answerThroughStation(*flow, 0, {{FakeStation::cardId(1), "B"}});
        QCOMPARE(int(flow->end(true).kind), int(End::Queued));
        QTRY_VERIFY_WITH_TIMEOUT(line().pending().isEmpty(), kSignalWaitMs);
        const QList<FakePlatform::Request> sent = mRig->platform.requests(FakePlatform::Platform, path);
        QCOMPARE(sent.size(), 2);
        for (const FakePlatform::Request &r : sent)
            QCOMPARE(r.value(QStringLiteral("lesson")), QStringLiteral("3"));
        closeAndSettle(*flow);
    }

    // The session ends between two questions of a run (the panel forgets the class on a logout)
    // and another teacher logs in: the next question keeps the run's teacher, class and record.
    // Nothing goes out under class 0 or in the other teacher's session; the first teacher's next
    // login sends it into the record its first question made.
    void sessionLostKeepsTeacherAndClass()
    {
        const auto flow = makeFlow({question(711, ExamRunQuestion::SingleChoice, QStringLiteral("A")),
                                    question(712, ExamRunQuestion::SingleChoice, QStringLiteral("B"))},
                                   ExamRecord(), ResultUploadLine::QuestionBank);
        const QString path = QStringLiteral("/tiku/exam/answer.htm");
        mRig->platform.clearRequests();
        PlatMgr *mgr = PlatMgr::instance();
        const int teacher = mgr->teacherUserId();
        QCOMPARE(int(flow->start(false).kind), int(Step::Started));
        QVERIFY(heard(1));
        answerThroughStation(*flow, 0, {{FakeStation::cardId(0), "A"}});
        QCOMPARE(int(flow->end(true).kind), int(End::Queued));
        QTRY_VERIFY_WITH_TIMEOUT(flow->record().examRecordId > 0, 10000);
        const int recordId = flow->record().examRecordId;

        mgr->logout();
        ClassContext::instance()->reset();
        QSignalSpy login(mgr, &PlatMgr::login_result);
        mgr->login(QString::fromLatin1(FakePlatform::kAgentTeacher),
                   QString::fromLatin1(FakePlatform::kPassword));
        QVERIFY(login.wait(20000));
        QCOMPARE(login.first().at(0).toInt(), 0);
        QVERIFY(mgr->teacherUserId() != teacher);

        QCOMPARE(int(flow->finish(0, QString()).kind), int(Step::Started));
        QVERIFY(heard(3));
        answerThroughStation(*flow, 0, {{FakeStation::cardId(1), "B"}});
        QCOMPARE(int(flow->end(true).kind), int(End::Queued));
        const ResultUploadLine::Entry entry = line().pending().value(0);
        QCOMPARE(entry.questionId, 712);
        QCOMPARE(entry.groupId, 101);
        QCOMPARE(entry.teacher, teacher);
        QTest::qWait(1500);
        QCOMPARE(mRig->platform.requests(FakePlatform::Platform, path).size(), 1);

        mgr->logout();
        QVERIFY(mRig->login());
        QVERIFY(chooseSampleClass());
        QTRY_VERIFY_WITH_TIMEOUT(line().pending().isEmpty(), 10000);
        const QList<FakePlatform::Request> sent = mRig->platform.requests(FakePlatform::Platform, path);
        QCOMPARE(sent.size(), 2);
        for (const FakePlatform::Request &r : sent)
            QCOMPARE(r.value(QStringLiteral("groupId")), QStringLiteral("101"));
        QCOMPARE(sent.last().value(QStringLiteral("examRecordId")), QString::number(recordId));
        QCOMPARE(flow->record().examRecordId, recordId);
        QVERIFY(mRig->loadClassData());
        closeAndSettle(*flow);
    }
};

QTEST_MAIN(TestClassTestFlow)
#include "tst_classtestflow.moc"
