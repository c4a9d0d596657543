// Starting a question-bank test without a screen, against the fake platform's question bank: the
// paper's questions, then the class's earlier answering, and what each failure means.
#include "../roster/rostercloud.h"
#include "cloud/examapi.h"
#include "cloud/platmgr.h"
#include "foundation/classcontext.h"
#include "quiz/examstartflow.h"
#include "testwaits.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kDetail = QStringLiteral("/tiku/exam/detail.htm");
const QString kHistory = QStringLiteral("/tiku/exam/his/detail.htm");

} // namespace

class TestExamStartFlow : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;

    ExamApi &exams() { return *PlatMgr::instance()->exams(); }
    FakePlatform &platform() { return mCloud->platform(); }

    // The paper list as the list window shows it, every paper of the catalogue whatever the
    // filters; questions not included.
    void loadList()
    {
        QByteArray body = FakePlatform::fixture(QStringLiteral("tiku_exams.json"));
        body.replace("{base}", platform().baseUrl().toUtf8());
        platform().setBody(FakePlatform::Platform, QStringLiteral("/tiku/exam/list.htm"), body);
        QSignalSpy list(&exams(), &ExamApi::get_tiku_exam_list_result);
        exams().get_tiku_exam_list(1, 100, 1, -1, -1, -1, -1, -1);
        QVERIFY(list.wait(10000));
        QCOMPARE(list.first().at(0).toInt(), 0);
    }

    // Waits for the next detail or record reply and hands it to the flow.
    ExamStartFlow::Step next(ExamStartFlow &flow, bool detail)
    {
        std::unique_ptr<QSignalSpy> made;
        if (detail)
            made = std::make_unique<QSignalSpy>(&exams(), &ExamApi::get_tiku_exam_detail_result);
        else
            made = std::make_unique<QSignalSpy>(&exams(), &ExamApi::get_tiku_exam_his_detail_result);
        QSignalSpy &spy = *made;
        if (!spy.wait(10000))
            return ExamStartFlow::Step::Ignored;
        const int code = spy.first().at(0).toInt();
        const QString msg = spy.first().at(1).toString();
        return detail ? flow.detailArrived(code, msg)
                      : flow.recordArrived(code, msg, spy.first().at(4).toInt());
    }

private Q_SLOTS:
    void initTestCase()
    {
        mCloud = std::make_unique<RosterCloud>();
        QVERIFY(mCloud->login(false));
        ClassContext::instance()->classId = QStringLiteral("101");
    }
    void cleanupTestCase() { mCloud.reset(); }
    void init()
    {
        platform().clearFaults();
        platform().clearRequests();
        loadList();
    }

    // The questions first, then the record of the class, then the test is ready with both.
    void questionsThenRecord()
    {
        ExamStartFlow flow(exams(), *ClassContext::instance());
        // Nothing asked yet: any reply is another window's.
        QCOMPARE(flow.detailArrived(0, QString()), ExamStartFlow::Step::Ignored);
        QCOMPARE(flow.recordArrived(0, QString(), 1), ExamStartFlow::Step::Ignored);

        flow.start(8001);
        QVERIFY(flow.isPending());
        QCOMPARE(next(flow, true), ExamStartFlow::Step::Asked);
        QCOMPARE(next(flow, false), ExamStartFlow::Step::Ready);
        QVERIFY(!flow.isPending());
        QCOMPARE(flow.exam().id, 8001);
        QCOMPARE(flow.exam().questions.size(), 3);
        QCOMPARE(flow.record().examRecordId, 6001);
        QCOMPARE(platform().requests(FakePlatform::Platform, kHistory).first().query,
                 (QMap<QString, QString>{{"examId", "8001"}, {"groupId", "101"}}));
        // A late reply after the start is over changes nothing.
        QCOMPARE(flow.recordArrived(0, QString(), 1), ExamStartFlow::Step::Ignored);

        // The list now holds the questions: a second start asks for the record only.
        platform().clearRequests();
        flow.start(8001);
        QCOMPARE(next(flow, false), ExamStartFlow::Step::Ready);
        QCOMPARE(platform().count(FakePlatform::Platform, kDetail), 0);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("examId");
        QTest::addColumn<QString>("text");
        QTest::newRow("paper detail") << kDetail << 8002 << "获取试卷数据失败，服务器忙";
        QTest::newRow("no such paper") << QString() << 8003 << "获取试卷数据失败，试卷不存在";
        QTest::newRow("paper without questions")
            << QStringLiteral("empty detail") << 8002 << "启动测验失败，该试卷中无题目";
    }
    // A failed or empty paper ends the start with the teacher's text, and nothing more is asked.
    void failures()
    {
        QFETCH(QString, fault);
        QFETCH(int, examId);
        QFETCH(QString, text);
        if (fault == QLatin1String("empty detail"))
            platform().setBody(FakePlatform::Platform, kDetail,
                               R"({"code":0,"msg":"","datas":{"id":8002,"questionDetail":[]}})");
        else if (!fault.isEmpty())
            platform().setCode(FakePlatform::Platform, fault, 1003, QStringLiteral("服务器忙"));
        ExamStartFlow flow(exams(), *ClassContext::instance());
        flow.start(examId);
        QCOMPARE(next(flow, true), ExamStartFlow::Step::Failed);
        QCOMPARE(flow.failure(), text);
        QVERIFY(!flow.isPending());
        QCOMPARE(platform().count(FakePlatform::Platform, kHistory), 0);
        QCOMPARE(flow.detailArrived(0, QString()), ExamStartFlow::Step::Ignored);
    }

    // Records another reader asked for (the upload line's check of another paper) are not the
    // start's: it waits for the answer to its own request and takes that paper's record.
    void otherReadersRecordsIgnored()
    {
        ExamStartFlow flow(exams(), *ClassContext::instance());
        flow.start(8001);
        QCOMPARE(next(flow, true), ExamStartFlow::Step::Asked);
        // Each reply goes to the flow as the list window hands it on, while it is emitted.
        QList<QPair<int, ExamStartFlow::Step>> steps;
        QObject scope;
        connect(&exams(), &ExamApi::get_tiku_exam_his_detail_result, &scope,
                [&](int code, const QString &msg, int examId, int, int request) {
                    steps << qMakePair(examId, flow.recordArrived(code, msg, request));
                });
        exams().get_tiku_exam_his_detail(8002, 101);
        QTRY_COMPARE_WITH_TIMEOUT(steps.size(), 2, kSignalWaitMs);
        for (const auto &step : qAsConst(steps))
            QCOMPARE(step.second,
                     step.first == 8002 ? ExamStartFlow::Step::Ignored : ExamStartFlow::Step::Ready);
        QCOMPARE(flow.exam().id, 8001);
        QCOMPARE(flow.record().examRecordId, 6001);
    }

    // A failed record request starts the test afresh.
    void recordFails()
    {
        platform().setStatus(FakePlatform::Platform, kHistory, 500);
        ExamStartFlow flow(exams(), *ClassContext::instance());
        flow.start(8002);
        QCOMPARE(next(flow, true), ExamStartFlow::Step::Asked);
        QCOMPARE(next(flow, false), ExamStartFlow::Step::Ready);
        QCOMPARE(flow.exam().id, 8002);
        QCOMPARE(flow.record().examRecordId, -1);
    }
};

QTEST_MAIN(TestExamStartFlow)
#include "tst_examstartflow.moc"
