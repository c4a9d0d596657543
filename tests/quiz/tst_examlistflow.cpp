// The question-bank paper list without its window, against the fake platform: what it asks for the
// places the teacher chose, what each answer says to the window, and that answers it did not ask
// for (another window's) say nothing.
#include "../roster/rostercloud.h"
#include "cloud/examapi.h"
#include "cloud/platmgr.h"
#include "cloud/tikuoption.h"
#include "cloud/tikutextbook.h"
#include "foundation/classcontext.h"
#include "quiz/examlistflow.h"
#include "testwaits.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString kBasicInfo = QStringLiteral("/tiku/basicinfo.htm");
const QString kTextbooks = QStringLiteral("/tiku/textbooks.htm");
const QString kList = QStringLiteral("/tiku/exam/list.htm");
const QString kHistory = QStringLiteral("/tiku/exam/his/detail.htm");

} // namespace

class TestExamListFlow : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;

    ExamApi &exams() { return *PlatMgr::instance()->exams(); }
    FakePlatform &platform() { return mCloud->platform(); }

    // The flow with its filter lists in, asked for by this flow or kept from an earlier one.
    void loadFilters(ExamListFlow &flow)
    {
        QSignalSpy arrived(&flow, &ExamListFlow::filters_arrived);
        if (flow.loadFilters())
            QVERIFY(arrived.wait(kSignalWaitMs));
        QVERIFY(!flow.subjects().isEmpty());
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
    }

    // Filters, then the textbooks of the chosen subject and level, then the papers of a query:
    // the ids sent are those of the places chosen, and each answer tells the window once.
    void filtersTextbooksAndQuery()
    {
        ExamListFlow flow(exams(), *ClassContext::instance());
        QSignalSpy pending(&flow, &ExamListFlow::pending_changed);
        QSignalSpy failed(&flow, &ExamListFlow::failed);
        loadFilters(flow);
        // A second flow finds them kept and asks nothing.
        ExamListFlow second(exams(), *ClassContext::instance());
        QVERIFY(!second.loadFilters());
        QCOMPARE(platform().count(FakePlatform::Platform, kBasicInfo), 1);

        QSignalSpy textbooks(&flow, &ExamListFlow::textbooks_arrived);
        // Places outside the lists ask nothing.
        flow.askTextbooks(-1, 0);
        flow.askTextbooks(1, flow.levels().size());
        QCOMPARE(flow.pendingRequests(), 0);
        flow.askTextbooks(1, 0);
        QCOMPARE(flow.pendingRequests(), 1);
        QVERIFY(textbooks.wait(kSignalWaitMs));
        QCOMPARE(flow.pendingRequests(), 0);
        const FakePlatform::Request asked = platform().requests(FakePlatform::Platform, kTextbooks).last();
        QCOMPARE(asked.value(QStringLiteral("subjectId")), QStringLiteral("2"));
        QCOMPARE(asked.value(QStringLiteral("levelId")), QStringLiteral("1"));
        QCOMPARE(flow.textbooks().first().id, 21);

        QSignalSpy papers(&flow, &ExamListFlow::exams_arrived);
        ExamListFlow::Query query;
        query.type = 2;
        query.subjectAt = 1;
        query.levelAt = 0;
        query.textbookAt = 0;
        query.unitAt = 1;
        query.tagAt = 99; // not in the list: any tag
        flow.query(query);
        QVERIFY(papers.wait(kSignalWaitMs));
        const FakePlatform::Request listed = platform().requests(FakePlatform::Platform, kList).last();
        QCOMPARE(listed.value(QStringLiteral("type")), QStringLiteral("2"));
        QCOMPARE(listed.value(QStringLiteral("subjectId")), QStringLiteral("2"));
        QCOMPARE(listed.value(QStringLiteral("textbookId")), QStringLiteral("21"));
        QCOMPARE(listed.value(QStringLiteral("unitId")),
                 QString::number(flow.textbooks().first().units.at(1).id));
        QVERIFY(!listed.query.contains(QStringLiteral("tagId")));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(papers.count(), 1);
        QCOMPARE(pending.last().at(0).toInt(), 0);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("textbooks refused") << kTextbooks << "code"
                                           << "获取教材失败，服务器忙";
        QTest::newRow("textbooks timed out") << kTextbooks << "slow"
                                             << "获取教材失败，网络超时";
        QTest::newRow("papers refused") << kList << "code"
                                        << "查询试卷列表失败，服务器忙";
        QTest::newRow("papers unreadable") << kList << "body"
                                           << "查询试卷列表失败，数据格式错误";
    }
    // A failed answer is one text for the teacher and leaves nothing waiting.
    void failures()
    {
        QFETCH(QString, path);
        QFETCH(QString, fault);
        QFETCH(QString, text);
        ExamListFlow flow(exams(), *ClassContext::instance());
        loadFilters(flow);
        if (fault == QLatin1String("code"))
            platform().setCode(FakePlatform::Platform, path, 1003, QStringLiteral("服务器忙"));
        else if (fault == QLatin1String("body"))
            platform().setBody(FakePlatform::Platform, path, "<html>busy</html>");
        else
            platform().setDelay(FakePlatform::Platform, path, 3000);
        PlatMgr::instance()->setReplyTimeout(std::chrono::milliseconds(500));
        QSignalSpy failed(&flow, &ExamListFlow::failed);
        QSignalSpy textbooks(&flow, &ExamListFlow::textbooks_arrived);
        QSignalSpy papers(&flow, &ExamListFlow::exams_arrived);
        if (path == kTextbooks)
            flow.askTextbooks(1, 0);
        else
            flow.query(ExamListFlow::Query());
        const bool answered = failed.wait(kSignalWaitMs);
        PlatMgr::instance()->setReplyTimeout(std::chrono::seconds(10));
        QVERIFY(answered);
        QCOMPARE(failed.first().at(0).toString(), text);
        QCOMPARE(textbooks.count() + papers.count(), 0);
        QCOMPARE(flow.pendingRequests(), 0);
    }

    // Answers this flow did not ask for (another window's requests) say nothing to its window.
    void othersAnswersIgnored()
    {
        ExamListFlow flow(exams(), *ClassContext::instance());
        loadFilters(flow);
        QSignalSpy pending(&flow, &ExamListFlow::pending_changed);
        QSignalSpy textbooks(&flow, &ExamListFlow::textbooks_arrived);
        QSignalSpy papers(&flow, &ExamListFlow::exams_arrived);
        QSignalSpy ready(&flow, &ExamListFlow::exam_ready);
        QSignalSpy otherList(&exams(), &ExamApi::get_tiku_exam_list_result);
        QSignalSpy otherTextbooks(&exams(), &ExamApi::get_tiku_textbooks_result);
        QSignalSpy otherDetail(&exams(), &ExamApi::get_tiku_exam_detail_result);
        exams().get_tiku_exam_list(1, 100, 1, -1, -1, -1, -1, -1);
        exams().get_tiku_textbooks(2, 1);
        exams().get_tiku_exam_detail(8001);
        QVERIFY(otherList.wait(kSignalWaitMs));
        QTRY_COMPARE(otherTextbooks.count() + otherDetail.count(), 2);
        QCOMPARE(textbooks.count() + papers.count() + ready.count() + pending.count(), 0);
        QCOMPARE(flow.pendingRequests(), 0);
    }

    // A start gives the paper with its questions and the class's record; a paper the platform
    // does not know ends the start with its text.
    void start()
    {
        ExamListFlow flow(exams(), *ClassContext::instance());
        QList<QPair<int, int>> ready;
        connect(&flow, &ExamListFlow::exam_ready, this, [&](const TikuExam &exam, const ExamRecord &record) {
            ready << qMakePair(exam.id, record.examRecordId);
        });
        QSignalSpy failed(&flow, &ExamListFlow::failed);
        flow.startExam(8001);
        QCOMPARE(flow.pendingRequests(), 1);
        QTRY_COMPARE(ready.size(), 1);
        QCOMPARE(ready.first(), qMakePair(8001, 6001));
        QCOMPARE(
            platform().requests(FakePlatform::Platform, kHistory).last().value(QStringLiteral("groupId")),
            QStringLiteral("101"));
        QCOMPARE(flow.pendingRequests(), 0);

        flow.startExam(9999);
        QVERIFY(failed.wait(kSignalWaitMs));
        QCOMPARE(failed.first().at(0).toString(), QStringLiteral("获取试卷数据失败，试卷不存在"));
        QCOMPARE(flow.pendingRequests(), 0);
        QCOMPARE(ready.size(), 1);
    }
};

QTEST_MAIN(TestExamListFlow)
#include "tst_examlistflow.moc"
