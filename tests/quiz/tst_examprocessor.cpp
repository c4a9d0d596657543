#include "classtestrig.h"

#include "cloud/examapi.h"
#include "cloud/platmgr.h"
#include "cloud/resultuploadline.h"
#include "common/webaddress.h"
#include "fakestation.h"
#include "foundation/services.h"
#include "logcapture.h"
#include "messageboxwatcher.h"
#include "quiz/examprocessor.h"
#include "quiz/examprogressbar.h"
#include "quiz/examquestionlistbase.h"
#include "quiz/examstartwindow.h"
#include "quiz/tchoiceresultwindow.h"
#include "quiz/texamfloatwindow.h"
#include "quiz/texaminationquestionitem.h"
#include "quiz/tjudgeresultwindow.h"
#include "quiz/tmultiplechoiceresultwindow.h"
#include "shell/rightedgeplacement.h"
#include "shell/tmainwindow.h"
#include "station/r2208comunicator.h"
#include "station/socketwrapper.h"
#include "station/transportfactory.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kAnswer = QStringLiteral("/tiku/exam/answer.htm");
// The paper's page on the fake platform, known once it listens.
QString kPaperUrl;

QList<int> recordIds(const QList<ExamRecordQuestion> &questions)
{
    QList<int> out;
    for (const ExamRecordQuestion &q : questions)
        out << q.id;
    return out;
}

} // namespace

// The question-bank class test against the fake platform and the fake station, over the sample
// paper 8001 (single choice C, multiple choice ABD, true/false N) and class 101's unfinished
// record 6001 of it: the paper page, resuming, the question-by-question run, the uploads on the
// question-bank route, the station lost or failing, and the review windows. The paper viewer and
// the badge window are recording fakes provided to the feature registry.
class TestExamProcessor : public QObject, public ClassTestRig
{
    Q_OBJECT

    QPointer<ExamProcessor> mProcessor;
    TikuExam mExam;
    ExamRecord mRecord;

    // A processor over the paper and the record, started as the paper list starts it.
    bool startTest(const ExamRecord &record)
    {
        mProcessor = new ExamProcessor(FeatureServices::ofProgram(), mExam, record);
        mProcessor->start(100);
        return mProcessor && mProcessor->controlWindow();
    }

    // The teacher ends the question and the station reports it finished; the next question's
    // start has reached the station when `nextStarts` is set.
    void endQuestion(bool nextStarts = true)
    {
        ClassTestRig::endQuestionWith(mProcessor->controlWindow()->nextButton(), nextStarts);
    }

    // The answer uploads of this test function, in the order they came.
    QList<FakePlatform::Request> uploads() { return platform().requests(FakePlatform::Platform, kAnswer); }

    ExamProgressBar *rowBar(int index) const { return mProcessor->questionList()->rowAt(index)->bar(); }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        setUpRig();
        if (QTest::currentTestFailed())
            return;
        ResultUploadLine::instance()->setRetryInterval(200ms);

        // The paper and the record as the paper list hands them over.
        kPaperUrl = mCloud->platform().baseUrl() + QStringLiteral("/tiku/exam/page.htm?examId=8001");
        PlatMgr *platMgr = PlatMgr::instance();
        QSignalSpy listed(platMgr->exams(), &ExamApi::get_tiku_exam_list_result);
        platMgr->exams()->get_tiku_exam_list(1, 20, -1, -1, -1, -1, -1, -1);
        QVERIFY(listed.wait(15000));
        QSignalSpy detailed(platMgr->exams(), &ExamApi::get_tiku_exam_detail_result);
        platMgr->exams()->get_tiku_exam_detail(8001);
        QVERIFY(detailed.wait(15000));
        for (const TikuExam &exam : platMgr->exams()->tikuExams()) {
            if (exam.id == 8001)
                mExam = exam;
        }
        QCOMPARE(mExam.questions.size(), 3);
        QSignalSpy history(platMgr->exams(), &ExamApi::get_tiku_exam_his_detail_result);
        platMgr->exams()->get_tiku_exam_his_detail(8001, 101);
        QVERIFY(history.wait(15000));
        QCOMPARE(platMgr->exams()->tikuExamRecords().size(), 1);
        mRecord = platMgr->exams()->tikuExamRecords().first();
        QCOMPARE(mRecord.examRecordId, 6001);

        recordViewerCalls();
        provideBadgeWindows().createForQuestionBank_ = [this](const QList<TikuQuestion> &questions,
                                                              const QList<ExamRecordQuestion> &answers) {
            QList<int> q;
            for (const TikuQuestion &x : questions)
                q << x.questionId;
            return openBadgeStandIn(q, recordIds(answers));
        };
    }

    void cleanupTestCase()
    {
        clearViewerHooks();
        FeatureRegistry::instance()->provide<ExamBadgeWindows>(nullptr);
        mStation.reset();
        mCloud.reset();
    }

    void init() { resetRig(); }

    void cleanup()
    {
        if (mProcessor)
            mProcessor->onExit();
        // The processor goes by itself once its test has closed.
        QTRY_VERIFY(!mProcessor);
        verifySettled();
    }

    // Only a web page goes to the viewer; any other paper address is refused before a window opens.
    void paperAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("web");
        QTest::newRow("http") << kPaperUrl << true;
        QTest::newRow("https, upper case") << "HTTPS://127.0.0.1/tiku/page.htm?examId=8001" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("plain path") << "/tmp/paper.html" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/paper.html" << false;
    }
    void paperAddress()
    {
        QFETCH(QString, url);
        QFETCH(bool, web);
        QCOMPARE(isWebAddress(url), web);
        TikuExam exam = mExam;
        exam.tikuExamUrl = url;
        mProcessor = new ExamProcessor(FeatureServices::ofProgram(), exam, mRecord);
        mProcessor->start(100);
        if (web) {
            QVERIFY(mProcessor->controlWindow() && mProcessor->controlWindow()->isVisible());
            QCOMPARE(mViewerCalls, QStringList{QStringLiteral("play %1 play").arg(url)});
            QCOMPARE(mBoxes->count(), 0);
            return;
        }
        QCOMPARE(mBoxes->count(), 1);
        QCOMPARE(mBoxes->last().title, QStringLiteral("错误"));
        QCOMPARE(mBoxes->last().message, QStringLiteral("获取测验试卷失败"));
        QVERIFY(mViewerCalls.isEmpty());
        QTRY_VERIFY(!mProcessor);
        QVERIFY(mStation->commands().isEmpty());
    }

    // The page opens with the test; rows tapped before the start turn it to their question's
    // number in the page; the page closes with the test, and a history reply nobody here asked
    // for changes nothing.
    void pageFollowsQuestions()
    {
        QVERIFY(startTest(mRecord));
        ExamStartWindow *control = qobject_cast<ExamStartWindow *>(mProcessor->controlWindow());
        QVERIFY(control);
        QCOMPARE(control->x() + control->width(), 1920 - RightEdgePlacement::handleColumnWidth());
        QCOMPARE(mProcessor->questionList()->y(), control->y() + control->height());
        QVERIFY(control->badgeButton()->isVisible()); // the earlier record has answers
        QCOMPARE(mProcessor->questionList()->rowCount(), 3);
        QCOMPARE(mViewerCalls, QStringList{QStringLiteral("play %1 play").arg(kPaperUrl)});

        QTest::mouseClick(mProcessor->questionList()->rowAt(2), Qt::LeftButton, Qt::NoModifier,
                          QPoint(100, 20));
        QCOMPARE(mProcessor->currentIndex(), 2);
        QTest::mouseClick(mProcessor->questionList()->rowAt(0), Qt::LeftButton, Qt::NoModifier,
                          QPoint(100, 20));
        QCOMPARE(mViewerCalls.mid(1), (QStringList{QStringLiteral("examination %1 3 '' 0").arg(kPaperUrl),
                                                   QStringLiteral("examination %1 1 '' 0").arg(kPaperUrl)}));
        // The recorded question shows its result button; its countdown is its own answer time.
        QVERIFY(control->viewResultButton()->isVisible());

        const QList<TikuQuestion> questionsBefore = mProcessor->exam().questions;
        platform().clearRequests();
        QSignalSpy history(PlatMgr::instance()->exams(), &ExamApi::get_tiku_exam_his_detail_result);
        PlatMgr::instance()->exams()->get_tiku_exam_his_detail(8002, 101);
        QVERIFY(history.wait(15000));
        QCOMPARE(mProcessor->controlWindow(), control);
        QCOMPARE(mProcessor->record().examRecordId, 6001);
        QCOMPARE(recordIds(mProcessor->record().questions), QList<int>{880101});
        QCOMPARE(mViewerCalls.size(), 3);
        QCOMPARE(shownWindows<ExamStartWindow>().size(), 1);

        QPointer<ExamProcessor> processor = mProcessor;
        control->onCloseClicked();
        QTRY_VERIFY(!processor);
        QCOMPARE(mViewerCalls.last(), QStringLiteral("close %1").arg(kPaperUrl));
        QTRY_VERIFY(mStation->commands().contains("action:qa_end"));
    }

    // Whether the first start asks to go on, and where it starts: the record's id and entries
    // decide; going on starts the first question in paper order without an entry.
    void firstStart_data()
    {
        QTest::addColumn<int>("recordId");
        QTest::addColumn<QList<int>>("recorded");
        QTest::addColumn<int>("button"); // 0: no question expected
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("uploadedRecordId");
        const QList<int> first{880101};
        QTest::newRow("no record") << -1 << QList<int>() << 0 << 0 << "";
        QTest::newRow("record id 0") << 0 << first << 0 << 0 << "";
        QTest::newRow("every question recorded")
            << 6001 << QList<int>{880101, 880102, 880103} << 0 << 0 << "";
        QTest::newRow("partial, yes") << 6001 << first << int(QMessageBox::Yes) << 1 << "6001";
        QTest::newRow("partial, no") << 6001 << first << int(QMessageBox::No) << 0 << "";
        QTest::newRow("later entry kept, yes")
            << 6001 << QList<int>{880101, 880103} << int(QMessageBox::Yes) << 1 << "6001";
        QTest::newRow("first missing, yes")
            << 6001 << QList<int>{880102} << int(QMessageBox::Yes) << 0 << "6001";
    }
    void firstStart()
    {
        QFETCH(int, recordId);
        QFETCH(QList<int>, recorded);
        QFETCH(int, button);
        QFETCH(int, index);
        QFETCH(QString, uploadedRecordId);
        ExamRecord record = mRecord;
        record.examRecordId = recordId;
        record.questions.clear();
        for (int id : recorded) {
            ExamRecordQuestion q = mRecord.questions.first();
            q.id = id;
            record.questions << q;
        }
        QVERIFY(startTest(record));
        if (button != 0)
            mBoxes->answerNext(QMessageBox::StandardButton(button));
        mProcessor->controlWindow()->operateButton()->click();
        QCOMPARE(mBoxes->count(), button != 0 ? 1 : 0);
        if (button != 0) {
            QCOMPARE(mBoxes->last().title, QStringLiteral("请选择"));
            QCOMPARE(mBoxes->last().message, QStringLiteral("继续上次测验?"));
            QVERIFY(!mBoxes->last().autoTimeout);
        }
        QCOMPARE(mProcessor->currentIndex(), index);
        QVERIFY(mProcessor->isRunning());
        QCOMPARE(mViewerCalls.last(),
                 QStringLiteral("examination %1 %2 '' 0").arg(kPaperUrl).arg(mExam.questions.at(index).id));
        const bool goesOn = !uploadedRecordId.isEmpty();
        QCOMPARE(recordIds(mProcessor->record().questions), goesOn ? recorded : QList<int>());
        // A fresh start shows no earlier answers in any row.
        if (!goesOn)
            QCOMPARE(rowBar(0)->right() + rowBar(0)->wrong(), 0);

        QTRY_COMPARE(starts().size(), 1);
        cardAnswers(index == 1 ? 3 : 0, 5, QStringLiteral("C"));
        QTRY_COMPARE(mProcessor->currentAnswers().answers.size(), 1);
        endQuestion(false);
        QTRY_COMPARE(uploads().size(), 1);
        const FakePlatform::Request upload = uploads().first();
        QCOMPARE(upload.path, kAnswer);
        QCOMPARE(upload.value(QStringLiteral("examRecordId")), uploadedRecordId);
        QCOMPARE(upload.value(QStringLiteral("questionId")),
                 QString::number(mExam.questions.at(index).questionId));
    }

    // Paper 8001 run afresh: the start frame per type, the next question on the station's finish,
    // one answer per card, the selected row's counts while and after a question runs, the uploads
    // on the question-bank route, the review windows and the badge window; a question nobody
    // answered runs again on start, and start on the answered last question begins a new record.
    void runThroughPaper()
    {
        ExamRecord fresh;
        QVERIFY(startTest(fresh));
        ExamStartWindow *control = qobject_cast<ExamStartWindow *>(mProcessor->controlWindow());
        ExamQuestionListBase *list = mProcessor->questionList();
        QVERIFY(!control->badgeButton()->isVisible());
        verifyFirstQuestionStarts(control->operateButton(), list);

        // Single choice "C": a card's second answer replaces its first in the counts.
        QTest::qWait(1100); // answer times are milliseconds since the start
        cardAnswers(0, 0, QStringLiteral("C"));
        cardAnswers(0, 1, QStringLiteral("A"));
        QTRY_COMPARE(mProcessor->currentAnswers().answers.size(), 2);
        QCOMPARE(mProcessor->rightCount(), 1);
        cardAnswers(0, 0, QStringLiteral("B"));
        QTRY_COMPARE(mProcessor->wrongCount(), 2);
        QCOMPARE(mProcessor->rightCount(), 0);
        QCOMPARE(mProcessor->currentAnswers().answers.size(), 2);
        // While it runs the row shows who answered, not who was right.
        QCOMPARE(rowBar(0)->right(), 2);
        QCOMPARE(rowBar(0)->wrong(), 0);
        cardAnswers(0, 2, QStringLiteral("C"));
        QTRY_COMPARE(mProcessor->rightCount(), 1);
        QCOMPARE(rowBar(0)->right(), 3);

        endQuestion();
        QCOMPARE(rowBar(0)->right(), 1);
        QCOMPARE(rowBar(0)->wrong(), 2);
        QVERIFY(starts().at(1).endsWith("&type=3"));
        QCOMPARE(mProcessor->currentIndex(), 1);
        QVERIFY(!list->isEnabled());

        // Multiple choice: nobody answers; the station's finish moves on all the same.
        endQuestion();
        QCOMPARE(mProcessor->currentIndex(), 2);
        QVERIFY(starts().at(2).endsWith("&type=2"));
        cardAnswers(2, 3, QStringLiteral("N"));
        cardAnswers(2, 4, QStringLiteral("Y"));
        QTRY_COMPARE(mProcessor->currentAnswers().answers.size(), 2);
        endQuestion(false);
        QTRY_VERIFY(!mProcessor->isRunning());
        QVERIFY(list->isEnabled());
        QVERIFY(!ClassContext::instance()->running);
        QCOMPARE(control->operateButton()->text(), QStringLiteral("开始测验"));
        QCOMPARE(rowBar(2)->right(), 1);
        QCOMPARE(rowBar(2)->wrong(), 1);

        QTRY_COMPARE(uploads().size(), 2);
        QTRY_VERIFY(ResultUploadLine::instance()->pending().isEmpty());
        const QList<FakePlatform::Request> saved = uploads();
        const int made = mProcessor->record().examRecordId;
        QVERIFY(made > 0);
        QCOMPARE(pairsWithoutTimes(saved.at(0)),
                 (QStringList{"groupId=101", "examId=8001", "questionId=880101", "sid=101002", "answer=A",
                              "sid=101001", "answer=B", "sid=101003", "answer=C", "lastRecordData=0"}));
        QCOMPARE(pairsWithoutTimes(saved.at(1)),
                 (QStringList{"groupId=101", "examId=8001", "questionId=880103",
                              QStringLiteral("examRecordId=%1").arg(made), "sid=101004", "answer=N",
                              "sid=101005", "answer=Y", "lastRecordData=1"}));
        for (const QString &time : saved.at(0).values(QStringLiteral("answerTime")))
            QVERIFY2(time.toInt() >= 1000, qPrintable(time));
        QCOMPARE(saved.at(0).value(QStringLiteral("lesson")).isEmpty(), false);
        QCOMPARE(recordIds(mProcessor->record().questions), (QList<int>{880101, 880103}));

        // Review: each recorded question in its type's window, beside the list; none for the
        // question nobody answered.
        mProcessor->onQuestionSelected(0);
        QVERIFY(control->viewResultButton()->isVisible());
        control->viewResultButton()->click();
        QCOMPARE(shownWindows<TChoiceResultWindow>().size(), 1);
        TChoiceResultWindow *choice = shownWindows<TChoiceResultWindow>().first();
        QCOMPARE(choice->x() + choice->width(), list->x());
        mProcessor->onQuestionSelected(1);
        QVERIFY(!control->viewResultButton()->isVisible());
        mProcessor->onViewResult();
        QCOMPARE(shownWindows<TChoiceResultWindow>().size(), 1);
        mProcessor->onQuestionSelected(2);
        control->viewResultButton()->click();
        QTRY_COMPARE(shownWindows<TChoiceResultWindow>().size(), 0);
        QCOMPARE(shownWindows<TJudgeResultWindow>().size(), 1);

        control->badgeButton()->click();
        QCOMPARE(mBadgeCalls.size(), 1);
        QCOMPARE(mBadgeCalls.first().first, (QList<int>{880101, 880102, 880103}));
        QCOMPARE(mBadgeCalls.first().second, (QList<int>{880101, 880103}));
        QVERIFY(mBadgeWindow && mBadgeWindow->isVisible());
        QCOMPARE(mBadgeWindow->y(), control->y() + control->height());

        // Start on the unanswered question runs it again, and the run goes on from there.
        QTest::mouseClick(list->rowAt(1), Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
        control->operateButton()->click();
        QCOMPARE(mProcessor->currentIndex(), 1);
        QTRY_COMPARE(starts().size(), 4);
        QVERIFY(starts().last().endsWith("&type=3"));
        cardAnswers(3, 6, QStringLiteral("dba"));
        QTRY_COMPARE(mProcessor->rightCount(), 1);
        QCOMPARE(mProcessor->currentAnswers().answers.first().answer, QStringLiteral("ABD"));
        endQuestion();
        QCOMPARE(mProcessor->currentIndex(), 2);
        endQuestion(false);
        QTRY_VERIFY(!mProcessor->isRunning());
        QTRY_COMPARE(uploads().size(), 3);
        QCOMPARE(uploads().at(2).value(QStringLiteral("questionId")), QStringLiteral("880102"));
        QCOMPARE(uploads().at(2).value(QStringLiteral("lastRecordData")), QStringLiteral("0"));
        QCOMPARE(uploads().at(2).value(QStringLiteral("examRecordId")), QString::number(made));
        QCOMPARE(recordIds(mProcessor->record().questions), (QList<int>{880101, 880103, 880102}));

        // Start on the answered last question: a new record from the first question.
        control->operateButton()->click();
        QCOMPARE(mProcessor->currentIndex(), 0);
        QCOMPARE(mProcessor->record().examRecordId, -1);
        QVERIFY(mProcessor->record().questions.isEmpty());
        QCOMPARE(rowBar(2)->right() + rowBar(2)->wrong(), 0);
        QTRY_COMPARE(starts().size(), 6);
        cardAnswers(0, 7, QStringLiteral("C"));
        QTRY_COMPARE(mProcessor->currentAnswers().answers.size(), 1);
        endQuestion();
        QTRY_COMPARE(uploads().size(), 4);
        QCOMPARE(uploads().at(3).value(QStringLiteral("examRecordId")), QString());

        control->onCloseClicked();
        QTRY_VERIFY(!mBadgeWindow);
        QTRY_COMPARE(shownWindows<TJudgeResultWindow>().size(), 0);
    }

    // The test ends without saving the running question when the teacher closes the bar, when the
    // station goes, or stops (and stays open) when the station reports an error.
    void runningQuestionEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("control bar closed") << "close";
        QTest::newRow("station lost") << "lost";
        QTest::newRow("station error") << "error";
    }
    void runningQuestionEnds()
    {
        QFETCH(QString, how);
        ExamRecord fresh;
        QVERIFY(startTest(fresh));
        QPointer<ExamProcessor> processor = mProcessor;
        mProcessor->controlWindow()->operateButton()->click();
        QTRY_COMPARE(starts().size(), 1);
        cardAnswers(0, 0, QStringLiteral("C"));
        QTRY_COMPARE(mProcessor->currentAnswers().answers.size(), 1);

        if (how == QLatin1String("error")) {
            QVERIFY(mStation->send(FakeStation::report(QStringLiteral("action:qa_finish;data:error=999"))));
            QVERIFY(mBoxes->waitForBoxes(1, 15000));
            QCOMPARE(mBoxes->last().title, QStringLiteral("警告"));
            QCOMPARE(mBoxes->last().message, QStringLiteral("未知错误码: 999"));
            QVERIFY(!mProcessor->isRunning());
            QVERIFY(mProcessor->questionList()->isEnabled());
            QCOMPARE(mProcessor->controlWindow()->operateButton()->text(), QStringLiteral("开始测验"));
            QVERIFY(mProcessor->isTestOpen());
            return;
        }
        if (how == QLatin1String("close")) {
            mProcessor->controlWindow()->onCloseClicked();
            QTRY_COMPARE(ends(), 1);
        } else {
            mStation->dropConnection();
            QVERIFY(mBoxes->waitForBoxes(1, 15000));
            QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
            QCOMPARE(
                mBoxes->last().message,
                QStringLiteral("数据基站连接断开，将自动退出本次测验，本题测验结果无效，请重新进入继续测验"));
        }
        QTRY_VERIFY(!processor);
        QVERIFY(!ClassContext::instance()->running);
        QCOMPARE(mViewerCalls.last(), QStringLiteral("close %1").arg(kPaperUrl));
        QTest::qWait(300);
        QCOMPARE(platform().count(FakePlatform::Platform, kAnswer), 0);
    }
    // The session ends while the teacher is asked whether to go on with the last record: the
    // panel closes the test, the question goes with its window, nothing is started or sent.
    void sessionEndsWhileResumeAsked()
    {
        ExamRecord record = mRecord;
        record.questions = mRecord.questions.mid(0, 1);
        record.questions.first().id = 880101;
        QVERIFY(startTest(record));
        TMainWindow panel(FeatureServices::ofProgram());
        connect(&panel, &TMainWindow::close_all, mProcessor.data(), &ExamProcessor::onExit);
        mBoxes->setAnswering(false);
        QPointer<QMessageBox> question;
        const QMetaObject::Connection shown =
            connect(mBoxes.get(), &MessageBoxWatcher::boxShown, this, [&](QMessageBox *box) {
                question = box;
                QTimer::singleShot(0, box, [] { PlatMgr::instance()->logout(); });
            });
        mProcessor->controlWindow()->operateButton()->click();
        disconnect(shown);
        mBoxes->setAnswering(true);
        QVERIFY(question.isNull());
        QCOMPARE(mBoxes->last().message, QStringLiteral("继续上次测验?"));
        QTRY_VERIFY(!mProcessor);
        QTest::qWait(300);
        QVERIFY(starts().isEmpty());
        QVERIFY(uploads().isEmpty());
        QVERIFY(mCloud->login(false));
    }
};

QTEST_MAIN(TestExamProcessor)
#include "tst_examprocessor.moc"
