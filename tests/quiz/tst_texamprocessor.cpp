/*
 * Drives whole paper tests from the paper list to the review windows and checks both ends: the
 * frames that reach a fake station and the requests that reach a fake platform. A test chooses a
 * paper, starts it in the control window, sends card answers in through the station and ends the
 * questions one by one; the answers then go from the processor through the upload line to the
 * platform. Much of this happens in the event loop, so a step waits for its effect before the next
 * one builds on it. The upload line, the login and the chosen class are shared by the whole
 * program and outlive a single processor. The fake platform also keeps its saved answers and
 * record numbers from one test to the next, so some expected counts depend on the tests before
 * them.
 */
#include "classtestrig.h"
#include "cloud/examapi.h"
#include "cloud/platmgr.h"
#include "cloud/resultuploadline.h"
#include "fakestation.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/ilabel.h"
#include "foundation/progressdialog.h"
#include "foundation/services.h"
#include "foundation/studentdata.h"
#include "logcapture.h"
#include "messageboxwatcher.h"
#include "quiz/examquestionlistbase.h"
#include "quiz/tchoiceresultwindow.h"
#include "quiz/texamfloatwindow.h"
#include "quiz/texaminationlistitem.h"
#include "quiz/texaminationpaperlist.h"
#include "quiz/texamprocessor.h"
#include "quiz/texamquestionanalysiswindow.h"
#include "quiz/texamstartwindow.h"
#include "quiz/tmultiplechoiceresultwindow.h"
#include "sampleschool.h"
#include "shell/rightedgeplacement.h"
#include "station/r2208comunicator.h"
#include "station/socketwrapper.h"
#include "station/transportfactory.h"
#include "testwaits.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The paths under which the tests set replies, faults and delays on the fake platform and count
// the requests it received. kFile is also joined to the platform's base address to form a paper's
// download address.
const QString kList = QStringLiteral("/exam/list.htm");
const QString kDetail = QStringLiteral("/exam/exam.htm");
const QString kHistory = QStringLiteral("/exam/his/detail.htm");
const QString kFile = QStringLiteral("/files/courseware/7001.pptx");
const QString kAnswer = QStringLiteral("/exam/answer.htm");

} // namespace

// The paper class test against the fake platform and the fake station: papers loaded and
// downloaded, the question-by-question run, uploads through the upload line, resuming an earlier
// answering, the station lost, and the review windows afterwards. The paper viewer and the badge
// window are recording fakes set through their hooks.
class TestTExamProcessor : public QObject, public ClassTestRig
{
    Q_OBJECT

    QPointer<TExamProcessor> mProcessor;

    QString paperFile() const
    {
        // The local name is the courseware path, the teacher's sid, an underscore and the paper's
        // id, joined without separators: sid 9 would give 7001.pptx9_301.ppt. It is worked out on
        // every call because it follows the teacher who is logged in.
        return mCloud->env().dataDir() +
               QStringLiteral("/courseware/7001.pptx%1_301.ppt").arg(PlatMgr::instance()->teacherSid());
    }

    // The sample paper 301 with some fields changed, as the detail reply's body.
    QByteArray paperBody(const QJsonObject &changes)
    {
        QJsonObject whole = FakePlatform::fixtureObject(QStringLiteral("exam_301.json"));
        QJsonObject datas = whole.value(QLatin1String("datas")).toObject();
        QJsonObject exam = datas.value(QLatin1String("exam")).toObject();
        // Set before the changes are applied, so that a caller can still replace the download
        // address, as the row without a file address does.
        exam.insert(QStringLiteral("coursewareUrl"), platform().baseUrl() + kFile);
        for (auto it = changes.begin(); it != changes.end(); ++it)
            exam.insert(it.key(), it.value());
        // Qt's JSON objects are values and the ones above are copies, so the changed exam has to
        // go back into datas and datas back into the whole; without both steps the reply would
        // stay as it was in the fixture.
        datas.insert(QStringLiteral("exam"), exam);
        whole.insert(QStringLiteral("datas"), datas);
        return QJsonDocument(whole).toJson(QJsonDocument::Compact);
    }

    // A history of class 101 for paper 301 under record 5001 with answers to these questions.
    static QByteArray historyBody(const QList<int> &answered)
    {
        QJsonArray questions;
        for (int id : answered) {
            // Each question gets a single answer, B from student 101001; the tests that use this
            // body depend on which questions are answered, not on what was answered.
            questions.append(
                QJsonObject{{QStringLiteral("id"), id},
                            {QStringLiteral("answers"),
                             QJsonArray{QJsonObject{{QStringLiteral("sid"), 101001},
                                                    {QStringLiteral("answer"), QStringLiteral("B")},
                                                    {QStringLiteral("answerTime"), 3000}}}}});
        }
        // With no answered question the reply holds no record at all, rather than a record with no
        // questions. The processor then has no earlier answering to offer.
        const QJsonArray records = answered.isEmpty()
                                       ? QJsonArray()
                                       : QJsonArray{QJsonObject{{QStringLiteral("groupId"), 101},
                                                                {QStringLiteral("examId"), 301},
                                                                {QStringLiteral("examRecordId"), 5001},
                                                                {QStringLiteral("questions"), questions}}};
        return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                         {QStringLiteral("msg"), QString()},
                                         {QStringLiteral("datas"),
                                          QJsonObject{{QStringLiteral("examRecords"), records}}}})
            .toJson(QJsonDocument::Compact);
    }

    // Shows the paper list and chooses its row; true once the test windows are open.
    bool choosePaper(int row)
    {
        mProcessor->showPaperList(200);
        TExaminationPaperList *list = mProcessor->paperList();
        // The sample platform lists three papers, so three rows mean the list has arrived.
        // Returning false instead of failing here lets the caller's QVERIFY report the line that
        // asked.
        if (!list || !QTest::qWaitFor([&] { return list->items().size() == 3; }, 15000))
            return false;
        // Calls the row's slot directly instead of clicking; the mouse path has its own test in
        // the paper list's file.
        list->onMapped(row);
        return QTest::qWaitFor([this] { return mProcessor->controlWindow() != nullptr; }, 15000);
    }

    // Waits until the paper list's loading has ended in a box.
    bool waitForFailure()
    {
        // Both conditions are needed: a box alone may show while the progress dialog is still up,
        // and a missing dialog alone is also the state before loading began.
        return QTest::qWaitFor([this] { return mBoxes->count() > 0 && !mProcessor->progressDialog(); },
                               15000);
    }

    // The teacher ends the question, the station hears the end and reports the question finished;
    // the next question's start has reached the station when `nextStarts` is set.
    void endQuestion(bool nextStarts = true)
    {
        // The control window is looked up at each call, so a test must be open; without one this
        // would go through a null pointer.
        ClassTestRig::endQuestionWith(mProcessor->controlWindow()->nextButton(), nextStarts);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        setUpRig();
        // A failed check inside setUpRig returns from that function only, so the failure has to be
        // asked for here before going on with a rig that is half built.
        if (QTest::currentTestFailed())
            return;
        // A short retry interval lets the tests see several upload attempts within their waits: a
        // pause of 500 ms spans two intervals of 200 ms.
        ResultUploadLine::instance()->setRetryInterval(200ms);

        recordViewerCalls();
        // Stands in for the badge windows: it reduces both lists to their ids and hands them to
        // the rig, which keeps them for comparison and gives back a plain window. The lambda holds
        // this object, so it has to be taken out of the registry before the object goes.
        provideBadgeWindows().createForPaper_ = [this](const QList<ExamPaperQuestion> &questions,
                                                       const QList<ExamRecordQuestion> &answers) {
            QList<int> q, a;
            for (const ExamPaperQuestion &x : questions)
                q << x.id;
            for (const ExamRecordQuestion &x : answers)
                a << x.id;
            return openBadgeStandIn(q, a);
        };
    }

    void cleanupTestCase()
    {
        clearViewerHooks();
        // Withdraws the badge hook, whose lambda points at this test object; the registry would
        // otherwise keep it after the object is destroyed.
        FeatureRegistry::instance()->provide<ExamBadgeWindows>(nullptr);
        mStation.reset();
        mCloud.reset();
    }

    void init()
    {
        resetRig();
        // A new processor for every test and every data row, made after the rig was reset, so that
        // no paper, record or window is carried over inside it.
        mProcessor = new TExamProcessor(FeatureServices::ofProgram());
    }

    void cleanup()
    {
        // Closes a test that the function left open, for instance after a failed check. The
        // pointer is guarded, so it is null if no processor exists, and deleting null does
        // nothing.
        if (mProcessor)
            mProcessor->onExit();
        delete mProcessor;
        // The next test starts with an empty record.
        verifySettled();
    }

    void pathsAndPages_data()
    {
        // An empty relative path stands for a courseware path that is refused. The other rows end
        // in the file name 9_301.ppt, made of the sid 9 and the paper id 301.
        QTest::addColumn<QString>("coursewarePath");
        QTest::addColumn<QString>("relative");
        QTest::newRow("platform form") << "/courseware/"
                                       << "courseware/9_301.ppt";
        // No slash is added between the courseware path and the file name: "/courseware" and
        // "9_301.ppt" become "courseware9_301.ppt" in the data directory.
        QTest::newRow("no trailing slash, joined as sent") << "/courseware"
                                                           << "courseware9_301.ppt";
        QTest::newRow("no leading slash") << "papers/"
                                          << "papers/9_301.ppt";
        QTest::newRow("empty: the data directory itself") << ""
                                                          << "9_301.ppt";
        QTest::newRow("parent steps") << "/../../outside/"
                                      << "";
        // One step down and two up end one level above the data directory, so a path that starts
        // inside it is refused as well.
        QTest::newRow("parent steps inside") << "/courseware/../../"
                                             << "";
        // With the leading slash taken off, what remains still begins with a slash and would be an
        // absolute path.
        QTest::newRow("absolute after the slash") << "//etc/"
                                                  << "";
        // This one would resolve to a place inside the data directory, yet it is refused: a dot
        // part is enough, wherever it leads.
        QTest::newRow("dot part") << "/./courseware/"
                                  << "";
    }
    void pathsAndPages()
    {
        QFETCH(QString, coursewarePath);
        QFETCH(QString, relative);
        QTemporaryDir data;
        QString why;
        const QString path = TExamProcessor::paperFilePath(data.path(), coursewarePath, 9, 301, &why);
        QCOMPARE(path, relative.isEmpty() ? QString() : data.path() + QLatin1Char('/') + relative);
        // The reason is filled exactly when the path is empty, so a caller may test either one.
        QCOMPARE(why.isEmpty(), !relative.isEmpty());

        ExamPaperQuestion q;
        // A question without a page of its own gets the sum of the two numbers passed: 3 and 0
        // give page 3, 3 and 4 give page 7.
        q.fromPage = 0;
        QCOMPARE(TExamProcessor::pageOf(q, 3, 0), 3);
        QCOMPARE(TExamProcessor::pageOf(q, 3, 4), 7);
        q.fromPage = 7;
        QCOMPARE(TExamProcessor::pageOf(q, 3, 4), 7);
        // A negative page counts as no page, just like 0, so 2 and 1 give page 3.
        q.fromPage = -1;
        QCOMPARE(TExamProcessor::pageOf(q, 2, 1), 3);
    }

    // The file is fetched once into its name and taken from the disk afterwards; a web paper is
    // never downloaded. The viewer shows what was loaded.
    void paperDownloadedOnce()
    {
        // A copy left by an earlier test or run would be reused, and the download count below
        // would then be 0 instead of 1.
        QFile::remove(paperFile());
        platform().setBody(FakePlatform::Platform, kHistory, historyBody({}));
        QVERIFY(choosePaper(0));
        QCOMPARE(platform().count(FakePlatform::Platform, kFile), 1);
        QFile file(paperFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), FakePlatform::examPaperFile(7001));
        QCOMPARE(mProcessor->paperPath(), paperFile());
        QCOMPARE(mViewerCalls, QStringList{QStringLiteral("play %1 play").arg(paperFile())});
        QVERIFY(!mProcessor->paperList()->isVisible());

        // Chosen again while the test is open: that test closes first, the file is reused.
        QPointer<TExamStartWindow> first = mProcessor->controlWindow();
        mProcessor->paperList()->onMapped(0);
        // Checked without waiting: the open test is closed inside the call, before the second
        // loading has finished.
        QVERIFY(!mProcessor->isTestOpen());
        QTRY_VERIFY(mProcessor->controlWindow());
        // The old control window is destroyed later from the event loop, so this has to wait where
        // the check above did not.
        QTRY_VERIFY(!first);
        QCOMPARE(platform().count(FakePlatform::Platform, kFile), 1);
        // The first play is skipped with mid(1). The close must come before the new play, since
        // both name the same file and a late close would shut the paper just opened.
        QCOMPARE(mViewerCalls.mid(1), (QStringList{QStringLiteral("close %1").arg(paperFile()),
                                                   QStringLiteral("play %1 play").arg(paperFile())}));

        mProcessor->onExit();
        // Leaving the test adds a close to the recorded calls; they are cleared so that the
        // comparison below sees the web paper alone.
        mViewerCalls.clear();
        QVERIFY(choosePaper(1));
        QCOMPARE(platform().count(FakePlatform::Platform, kFile), 1);
        // The second row is paper 302, a web paper: the viewer is given its address where paper
        // 301 gave a local file, and the download count stays at 1.
        QCOMPARE(mViewerCalls,
                 QStringList{QStringLiteral("play http://127.0.0.1/tiku/exam/page.htm?examId=8002 play")});
        QCOMPARE(platform().last(FakePlatform::Platform, kHistory).rawQuery,
                 QByteArray("examId=302&groupId=101"));
    }

    void loadingFailures_data()
    {
        // Row -1 means that the list itself fails and no paper is chosen. An empty detail leaves
        // the platform's own reply in place, and a fault name is turned into a platform fault by
        // the test. Qt calls this function after initTestCase, so paperBody can already ask the
        // platform for its address.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("detail");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QByteArray none;
        QTest::newRow("list fails") << "list" << -1 << none << "错误"
                                    << "获取测验列表失败:服务器忙";
        QTest::newRow("list empty") << "empty list" << -1 << none << "提示"
                                    << "无测验试卷";
        // No fault is set for this row: the platform itself answers that the third paper does not
        // exist, and its message appears in the box after the line break.
        QTest::newRow("detail fails") << "" << 2 << none << "错误"
                                      << "获取测验试卷详情失败:\n试卷不存在";
        QTest::newRow("no file address") << "" << 0 << paperBody({{"coursewareUrl", ""}}) << "错误"
                                         << "获取测验试卷失败";
        QTest::newRow("no questions") << "" << 0 << paperBody({{"questions", QJsonArray()}}) << "错误"
                                      << "获取测验试卷失败";
        QTest::newRow("download fails") << "file" << 0 << none << "错误"
                                        << "试卷下载失败";
        QTest::newRow("path climbs out")
            << "" << 0 << paperBody({{"coursewarePath", "/../../escaped/"}}) << "错误"
            << "获取测验试卷失败";
        // The changes turn paper 301 into a web paper whose address is a local file; it is refused
        // before it reaches the viewer.
        QTest::newRow("web paper not on the web")
            << "" << 0 << paperBody({{"resourceType", 2}, {"tikuExamUrl", "file:///etc/passwd"}}) << "错误"
            << "获取测验试卷失败";
    }
    void loadingFailures()
    {
        QFETCH(QString, fault);
        QFETCH(int, row);
        QFETCH(QByteArray, detail);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // With a copy on the disk the download would be skipped, so the failing download could not
        // show and the check for a missing file would not hold.
        QFile::remove(paperFile());
        if (fault == QLatin1String("list"))
            platform().setCode(FakePlatform::Platform, kList, 7, QStringLiteral("服务器忙"));
        if (fault == QLatin1String("empty list"))
            platform().setBody(FakePlatform::Platform, kList, R"({"code":0,"msg":"","datas":{"exams":[]}})");
        if (fault == QLatin1String("file"))
            platform().setStatus(FakePlatform::Platform, kFile, 404);
        if (!detail.isEmpty())
            platform().setBody(FakePlatform::Platform, kDetail, detail);

        mProcessor->showPaperList(200);
        if (row >= 0) {
            QTRY_COMPARE_WITH_TIMEOUT(mProcessor->paperList()->items().size(), 3, 15000);
            mProcessor->paperList()->onMapped(row);
        }
        QVERIFY(waitForFailure());
        QCOMPARE(mBoxes->count(), 1);
        QCOMPARE(mBoxes->last().title, title);
        QCOMPARE(mBoxes->last().message, text);
        QVERIFY(mBoxes->last().autoTimeout);
        QVERIFY(!mProcessor->controlWindow());
        // Loading stops at the failure: the earlier answers are not asked for, and the file is
        // requested only in the case where the download itself fails.
        QCOMPARE(platform().count(FakePlatform::Platform, kHistory), 0);
        QCOMPARE(platform().count(FakePlatform::Platform, kFile), fault == QLatin1String("file") ? 1 : 0);
        // A failed download must leave nothing under the final name, because a later choice would
        // take that file for the paper.
        QVERIFY(!QFile::exists(paperFile()));
        QVERIFY(!QFileInfo::exists(mCloud->env().dataDir() + QStringLiteral("/../../escaped")));
        QVERIFY(mViewerCalls.isEmpty());
    }

    // Uploads go through the line one question at a time with the exact fields; the first names no
    // record, the later ones the record the platform made.
    void uploadsThroughTheLine()
    {
        QVERIFY(choosePaper(1));
        mProcessor->controlWindow()->operateButton()->click();
        // Answers count for the question that is running, so the start has to reach the station
        // before the first card is sent.
        QTRY_COMPARE(starts().size(), 1);
        cardAnswers(0, 0, QStringLiteral("C"));
        cardAnswers(0, 1, QStringLiteral("A"));
        // The first student answers again: B takes the place of C, so three cards leave two
        // answers.
        cardAnswers(0, 0, QStringLiteral("B"));
        QTRY_COMPARE(mProcessor->currentAnswers().answers.size(), 2);
        endQuestion();
        QTRY_COMPARE(mProcessor->currentIndex(), 1);
        // A question without answers sends no upload; of the three questions in this paper two
        // reach the platform.
        endQuestion(); // nobody answered the true/false question
        QTRY_COMPARE(mProcessor->currentIndex(), 2);
        // The letters arrive in lower case and out of order; the upload below carries them as AB.
        cardAnswers(3, 2, QStringLiteral("ba"));
        QTRY_COMPARE(mProcessor->currentAnswers().answers.size(), 1);
        endQuestion(false);
        QTRY_VERIFY(!mProcessor->isRunning());
        QTRY_COMPARE(platform().savedAnswers().size(), 2);
        QTRY_VERIFY(ResultUploadLine::instance()->pending().isEmpty());

        const QList<FakePlatform::Request> saved = platform().savedAnswers();
        // The replaced answer has moved behind the other one, which is why 101002 comes before
        // 101001 although 101001 answered first. The answer times differ from run to run and are
        // left out of the comparison; their number is checked separately.
        QCOMPARE(pairsWithoutTimes(saved.at(0)),
                 (QStringList{"groupId=101", "examId=302", "questionId=30201", "calTeamBonusPoint=1",
                              "sid=101002", "answer=A", "sid=101001", "answer=B", "lastRecordData=0"}));
        // The platform's reply to the first upload named record 7001, and this upload carries it
        // so that both questions land in one record. lastRecordData is 1 here because the paper's
        // last question has ended. This depends on the uploads going out one after the other.
        QCOMPARE(pairsWithoutTimes(saved.at(1)),
                 (QStringList{"groupId=101", "examId=302", "questionId=30203", "examRecordId=7001",
                              "calTeamBonusPoint=1", "sid=101003", "answer=AB", "lastRecordData=1"}));
        QCOMPARE(saved.at(0).values(QStringLiteral("answerTime")).size(), 2);
        // The record's id arrives with an upload's reply, so it may be set a little after the
        // platform has saved the answers.
        QTRY_COMPARE(mProcessor->record().examRecordId, 7001);
        QList<int> recorded;
        for (const ExamRecordQuestion &q : mProcessor->record().questions)
            recorded << q.id;
        // Question 30202, which nobody answered, is missing from the record just as it is from the
        // uploads.
        QCOMPARE(recorded, (QList<int>{30201, 30203}));

        // Review: the type's result window with the recorded answers, with the analysis when the
        // question has one; a later review closes the earlier windows.
        TExamStartWindow *control = mProcessor->controlWindow();
        QVERIFY(control->badgeButton()->isVisible());
        mProcessor->onQuestionSelected(0);
        QVERIFY(control->viewResultButton()->isVisible());
        control->viewResultButton()->click();
        QCOMPARE(shownWindows<TChoiceResultWindow>().size(), 1);
        TChoiceResultWindow *choice = shownWindows<TChoiceResultWindow>().first();
        // The result window ends exactly where the question list begins, so the two touch without
        // overlapping.
        QCOMPARE(choice->x() + choice->width(), mProcessor->questionList()->x());
        QCOMPARE(shownWindows<TExamQuestionAnalysisWindow>().size(), 1);
        QCOMPARE(shownWindows<TExamQuestionAnalysisWindow>().first()->textLabel()->text(),
                 QStringLiteral("3×4=12"));
        mProcessor->onQuestionSelected(2);
        control->viewResultButton()->click();
        // The earlier review windows are closed but go away from the event loop, hence the waits,
        // while the new result window is there as soon as the click returns.
        QTRY_COMPARE(shownWindows<TChoiceResultWindow>().size(), 0);
        // Question 30203 has no analysis, so the analysis window of the first review disappears
        // and none takes its place.
        QTRY_COMPARE(shownWindows<TExamQuestionAnalysisWindow>().size(), 0);
        QCOMPARE(shownWindows<TMultipleChoiceResultWindow>().size(), 1);

        // Badges: the hook gets the paper's questions and the record; the window closes with the test.
        control->badgeButton()->click();
        QCOMPARE(mBadgeCalls.size(), 1);
        QCOMPARE(mBadgeCalls.first().first, (QList<int>{30201, 30202, 30203}));
        // The first list holds every question of the paper, the second only the recorded ones, so
        // 30202 appears in the first alone.
        QCOMPARE(mBadgeCalls.first().second, (QList<int>{30201, 30203}));
        QVERIFY(mBadgeWindow && mBadgeWindow->isVisible());
        QCOMPARE(mBadgeWindow->x(), 1920 - RightEdgePlacement::handleColumnWidth() - 400);
        // The badge window's top is the control window's bottom edge, the place the question list
        // takes in the run through paper 301.
        QCOMPARE(mBadgeWindow->y(), control->y() + control->height());
        control->onCloseClicked();
        QTRY_VERIFY(!mBadgeWindow);
        QTRY_COMPARE(shownWindows<TMultipleChoiceResultWindow>().size(), 0);
        QVERIFY(!mProcessor->isTestOpen());
    }

    // A failing upload is shown once and stays in line; once the platform takes it, it is saved once.
    void failingUploadShownAndSavedOnce()
    {
        // The fault is a code inside a normal reply, not a failed connection, and its message is
        // what the box has to show.
        platform().setCode(FakePlatform::Platform, kAnswer, 500, QStringLiteral("服务器忙"));
        QVERIFY(choosePaper(1));
        mProcessor->controlWindow()->operateButton()->click();
        QTRY_COMPARE(starts().size(), 1);
        cardAnswers(0, 4, QStringLiteral("C"));
        QTRY_COMPARE(mProcessor->currentAnswers().answers.size(), 1);
        endQuestion(false);
        QVERIFY(mBoxes->waitForBoxes(1, 15000));
        // At least three attempts have gone out by now, and still a single box has been shown: a
        // retry does not warn again.
        QTRY_VERIFY(platform().count(FakePlatform::Platform, kAnswer) >= 3);
        QCOMPARE(mBoxes->count(), 1);
        QCOMPARE(mBoxes->last().title, QStringLiteral("警告"));
        QCOMPARE(mBoxes->last().message, QStringLiteral("服务器忙"));
        // -1 stands for a record that has no id yet; a refused upload must not change it.
        QCOMPARE(mProcessor->record().examRecordId, -1);
        platform().clearFaults();
        // The platform still holds the two answers saved by uploadsThroughTheLine, so this one
        // makes three. The number therefore needs that test to have run before this one.
        QTRY_COMPARE_WITH_TIMEOUT(platform().savedAnswers().size(), 3, 15000);
        QTRY_VERIFY(ResultUploadLine::instance()->pending().isEmpty());
        // Longer than two retry intervals, so an entry wrongly kept in line would be sent again
        // and push the count to 4.
        QTest::qWait(500);
        QCOMPARE(platform().savedAnswers().size(), 3);
        QCOMPARE(platform().savedAnswers().last().value(QStringLiteral("questionId")),
                 QStringLiteral("30201"));
        // The platform numbers its records in turn: 7001 went to the earlier test, so this new
        // answering gets 7002.
        QCOMPARE(mProcessor->record().examRecordId, 7002);
    }

    // Paper 301 run through: the pages, the start frames per type, no frame for type 4, the pause
    // after a question marked so, a card's second answer, an unknown card.
    void runThroughPaper()
    {
        // Without an earlier record the start asks nothing and the badge button stays hidden.
        platform().setBody(FakePlatform::Platform, kHistory, historyBody({}));
        QVERIFY(choosePaper(0));
        TExamStartWindow *control = mProcessor->controlWindow();
        ExamQuestionListBase *list = mProcessor->questionList();
        QVERIFY(control->isVisible() && list->isVisible());
        QVERIFY(!control->badgeButton()->isVisible());
        QCOMPARE(control->x() + control->width(), 1920 - RightEdgePlacement::handleColumnWidth());
        QCOMPARE(list->y(), control->y() + control->height());

        verifyFirstQuestionStarts(control->operateButton(), list); // nothing to go on with: no box

        cardAnswers(0, 0, QStringLiteral("B"));
        cardAnswers(0, 1, QStringLiteral("A"));
        cardAnswers(0, 0, QStringLiteral("C"));
        cardAnswers(0, 0, QStringLiteral("A"), QStringLiteral("FFFFFFFF"));
        QTRY_VERIFY(logged(QStringLiteral("not found sid by ctrlId: FFFFFFFF")));
        QTRY_COMPARE(mProcessor->currentAnswers().answers.size(), 2);
        // Neither student is right: C replaced B for the first one, and A is wrong as well. The
        // unknown card is counted on neither side.
        QCOMPARE(mProcessor->rightCount(), 0);
        QCOMPARE(mProcessor->wrongCount(), 2);
        QCOMPARE(mProcessor->floatWindow()->countLabel()->text().contains(QLatin1String("38")), true);

        endQuestion();
        // endQuestion has already waited for the next start, so the second frame can be read
        // without a further wait.
        QVERIFY(starts().at(1).endsWith("&type=3"));
        QCOMPARE(mProcessor->currentIndex(), 1);
        cardAnswers(3, 2, QStringLiteral("dca"));
        QTRY_COMPARE(mProcessor->rightCount(), 1);
        // Sent as "dca" and kept as "ACD": the letters are put in upper case and in order before
        // they are compared with the right answer.
        QCOMPARE(mProcessor->currentAnswers().answers.first().answer, QStringLiteral("ACD"));

        // Question 2 carries the pause mark: question 3 starts armed but paused.
        endQuestion();
        QTRY_COMPARE(mProcessor->currentIndex(), 2);
        // The pause holds the program back, not the station: the start frame checked below has
        // already gone out.
        QVERIFY(mProcessor->isPaused());
        QCOMPARE(control->operateButton()->text(), QStringLiteral("继续"));
        QVERIFY(starts().at(2).endsWith("&type=2"));
        control->operateButton()->click();
        QVERIFY(!mProcessor->isPaused());

        endQuestion();
        QTRY_COMPARE(mProcessor->currentIndex(), 3);
        // N is the false answer of a true/false question, and it is the right one here.
        cardAnswers(2, 3, QStringLiteral("N"));
        QTRY_COMPARE(mProcessor->rightCount(), 1);

        // The last question puts nothing to the cards: no start, and its end goes straight on.
        endQuestion(false);
        QTRY_COMPARE(mProcessor->currentIndex(), 4);
        // Five questions but four starts: reaching the last question sent nothing to the station.
        QCOMPARE(starts().size(), 4);
        QVERIFY(starts().at(3).endsWith("&type=2"));
        // Starts and ends taken together, so that a single number shows whether the last question
        // sends anything at all.
        const int sent = starts().size() + ends();
        QVERIFY(mProcessor->isRunning());
        control->nextButton()->click();
        // Ended inside the click: with no start sent there is no finish report from the station to
        // wait for.
        QVERIFY(!mProcessor->isRunning());
        QVERIFY(list->isEnabled());
        QVERIFY(!ClassContext::instance()->running);
        QCOMPARE(control->operateButton()->text(), QStringLiteral("开始测验"));
        // Gives a frame sent by mistake time to arrive; comparing at once would miss it.
        QTest::qWait(200);
        QCOMPARE(starts().size() + ends(), sent);

        const QString f = paperFile();
        // The file is played once when the paper opens, and then each question brings up its page:
        // 3, 4, 5, 6 and 6 again for the last two questions, which share a page.
        QCOMPARE(mViewerCalls, (QStringList{QStringLiteral("play %1 play").arg(f),
                                            QStringLiteral("examination %1 3 '' 0").arg(f),
                                            QStringLiteral("examination %1 4 '' 0").arg(f),
                                            QStringLiteral("examination %1 5 '' 0").arg(f),
                                            QStringLiteral("examination %1 6 '' 0").arg(f),
                                            QStringLiteral("examination %1 6 '' 0").arg(f)}));
        QList<int> recorded;
        for (const ExamRecordQuestion &q : mProcessor->record().questions)
            recorded << q.id;
        // 30103 had no answers and 30105 was never put to the cards, so neither enters the record.
        QCOMPARE(recorded, (QList<int>{30101, 30102, 30104}));

        // A stray finish while idle changes nothing.
        QVERIFY(mStation->send(FakeStation::report(QStringLiteral("action:qa_finish;data:"))));
        QTRY_VERIFY(logged(QStringLiteral("exam is not running")));

        mProcessor->onExit();
        QCOMPARE(mViewerCalls.last(), QStringLiteral("close %1").arg(f));
        // sent is four starts plus the ends so far, so sent - 4 is the number of ends before
        // leaving, and leaving adds one. With four ends, sent is 8 and 5 are expected.
        QTRY_COMPARE(ends(), sent - 4 + 1);
    }

    // A station may report a card address in lower case (the roster keeps them upper-cased): the
    // answer still counts for the student who holds the card, a second one replaces it, and an
    // unknown card in lower case is still unknown.
    void lowerCaseCardReachesItsStudent()
    {
        platform().setBody(FakePlatform::Platform, kHistory, historyBody({}));
        QVERIFY(choosePaper(0));
        verifyFirstQuestionStarts(mProcessor->controlWindow()->operateButton(), mProcessor->questionList());
        const QString card = FakeStation::cardId(2);
        // The sample card must contain a letter; with digits alone both spellings would be equal
        // and the test would prove nothing.
        QVERIFY(card != card.toLower());
        const int sid = StudentData::instance()->sidByMac(card);
        QVERIFY(sid > 0);

        cardAnswers(0, 2, QStringLiteral("B"), card.toLower());
        QTRY_COMPARE(mProcessor->currentAnswers().answers.size(), 1);
        QCOMPARE(mProcessor->currentAnswers().answers.first().sid, sid);
        QCOMPARE(mProcessor->currentAnswers().answers.first().answer, QStringLiteral("B"));
        cardAnswers(0, 2, QStringLiteral("C"), card);
        // The answer is waited for, not the count: the count is already 1 from the first card and
        // would pass before the second one had arrived.
        QTRY_COMPARE(mProcessor->currentAnswers().answers.first().answer, QStringLiteral("C"));
        QCOMPARE(mProcessor->currentAnswers().answers.size(), 1);
        cardAnswers(0, 0, QStringLiteral("A"), QStringLiteral("ffffffff"));
        QTRY_VERIFY(logged(QStringLiteral("not found sid by ctrlId: ffffffff")));
        QCOMPARE(mProcessor->currentAnswers().answers.size(), 1);
        // The known card must not have been reported as unknown on its way in; the log line for
        // ffffffff shows that such a line would be seen.
        QVERIFY(!logged(QStringLiteral("not found sid by ctrlId: ") + card.toLower()));
    }

    // 3 of 5 answered under record 5001: Yes goes on at the first unanswered question under the
    // old record; No starts a new answering from the first question.
    void resumeChoice_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("recordId");
        // Questions 30101, 30102 and 30104 are answered, so the first gap is 30103 at index 2.
        // Counting the answers would give 3 and skip it.
        QTest::newRow("yes") << int(QMessageBox::Yes) << 2 << "5001";
        QTest::newRow("no") << int(QMessageBox::No) << 0 << "";
    }
    void resumeChoice()
    {
        QFETCH(int, button);
        QFETCH(int, index);
        QFETCH(QString, recordId);
        platform().setBody(FakePlatform::Platform, kHistory, historyBody({30101, 30102, 30104}));
        QVERIFY(choosePaper(0));
        QVERIFY(mProcessor->controlWindow()->badgeButton()->isVisible());
        // Has to be set before the click: the question box is answered while the click is still
        // being handled, which is why the checks after it do not wait.
        mBoxes->answerNext(QMessageBox::StandardButton(button));
        mProcessor->controlWindow()->operateButton()->click();
        QCOMPARE(mBoxes->count(), 1);
        QCOMPARE(mBoxes->last().title, QStringLiteral("请选择"));
        QCOMPARE(mBoxes->last().message, QStringLiteral("继续上次测验?"));
        QVERIFY(!mBoxes->last().autoTimeout);
        QCOMPARE(mProcessor->currentIndex(), index);
        // Yes keeps the three recorded questions; No empties the record, so the old answers are
        // not mixed into the new answering.
        QCOMPARE(mProcessor->record().questions.size(), index == 0 ? 0 : 3);
        QTRY_COMPARE(starts().size(), 1);
        cardAnswers(index == 0 ? 0 : 2, 5, index == 0 ? QStringLiteral("B") : QStringLiteral("Y"));
        QTRY_COMPARE(mProcessor->currentAnswers().answers.size(), 1);
        endQuestion(false);
        QTRY_COMPARE(platform().count(FakePlatform::Platform, kAnswer), 1);
        const FakePlatform::Request upload = platform().last(FakePlatform::Platform, kAnswer);
        // A field that is not in the upload reads as an empty string, which is what the No row
        // expects: the platform is to make a new record.
        QCOMPARE(upload.value(QStringLiteral("examRecordId")), recordId);
        QCOMPARE(upload.value(QStringLiteral("questionId")), QString::number(index == 0 ? 30101 : 30103));
        // Y from a card goes up as 对, while the letter of a choice question goes up as it is.
        QCOMPARE(upload.value(QStringLiteral("answer")),
                 index == 0 ? QStringLiteral("B") : QStringLiteral("对"));
    }

    // The station lost while a question runs closes the test with the notice and uploads nothing;
    // lost while nothing runs it is only logged, and a start that cannot go out ends the test too.
    // While paper 302 opens, another reader's records request (the upload line's check of paper
    // 301) is answered first: the opening takes only the answer to its own request, so paper 302
    // opens without an earlier record (nothing to resume) and its answers start a record of their
    // own.
    void openingTakesOnlyItsOwnRecords()
    {
        int asked = 0;
        // Owner of the connection and of the timer below. It is destroyed when the test returns,
        // which cuts both off before the counter captured by reference is gone.
        QObject scope;
        connect(&platform(), &FakePlatform::requestReceived, &scope, [&](const FakePlatform::Request &r) {
            if (r.path != kHistory)
                return;
            // The first request is the opening's own. Its answer is held back for 1.5 seconds, and
            // the other reader's request is sent from the event loop, after this handler has
            // returned.
            if (++asked == 1) {
                platform().setDelay(FakePlatform::Platform, kHistory, 1500);
                QTimer::singleShot(0, &scope,
                                   [] { PlatMgr::instance()->exams()->get_exam_his_detail(301, 101); });
            } else {
                // The second request is the other reader's. With the delay lifted it is answered
                // at once and overtakes the first.
                platform().clearFaults();
            }
        });
        QSignalSpy records(PlatMgr::instance()->exams(), &ExamApi::get_exam_his_detail_result);
        QVERIFY(choosePaper(1));
        QCOMPARE(asked, 2);
        QCOMPARE(records.size(), 2);
        // The other request's answer (paper 301, record 5001) came first.
        QCOMPARE(records.first().at(2).toInt(), 301);
        // The foreign answer named record 5001 for paper 301. Had the opening taken it, this id
        // would be 5001 and the start below would ask whether to go on.
        QCOMPARE(mProcessor->record().examRecordId, -1);
        QVERIFY(mProcessor->record().questions.isEmpty());
        mProcessor->controlWindow()->operateButton()->click();
        QTRY_COMPARE(starts().size(), 1);
        QCOMPARE(mBoxes->count(), 0);
    }

    // Another teacher logs in while the test runs (the session had ended under it): the test ends
    // and says so; the answers of the question running stay the first teacher's and go up in that
    // teacher's next session, into class 101's record, never under the other teacher.
    void anotherTeacherEndsTheTest()
    {
        PlatMgr *mgr = PlatMgr::instance();
        const int teacher = mgr->teacherUserId();
        // Answers saved by earlier tests are still counted, so this test compares with the number
        // it found at its beginning.
        const int saved = platform().savedAnswers().size();
        QVERIFY(choosePaper(1));
        QPointer<TExamStartWindow> control = mProcessor->controlWindow();
        control->operateButton()->click();
        QTRY_COMPARE(starts().size(), 1);
        cardAnswers(0, 0, QStringLiteral("B"));
        QTRY_COMPARE(mProcessor->currentAnswers().answers.size(), 1);

        mgr->logout();
        QSignalSpy login(mgr, &PlatMgr::login_result);
        mgr->login(QString::fromLatin1(FakePlatform::kAgentTeacher),
                   QString::fromLatin1(FakePlatform::kPassword));
        QVERIFY(login.wait(kSignalWaitMs));
        QCOMPARE(login.first().at(0).toInt(), 0);
        QVERIFY(mgr->teacherUserId() != teacher);
        // The control window goes as soon as the other teacher is in; the guarded pointer shows it
        // without touching a deleted window.
        QTRY_VERIFY(!control);
        QVERIFY(!mProcessor->isTestOpen());
        QVERIFY(!ClassContext::instance()->running);
        QVERIFY(mBoxes->waitForBoxes(1, kSignalWaitMs));
        QCOMPARE(mBoxes->last().message,
                 QStringLiteral(
                     "已有其他教师登录，本次测验已结束。已作答的结果仍属于原教师，将在其下次登录后上传。"));
        // The running question was not finished by the station, yet its answers are in line. The
        // entry carries the teacher and the class of that moment, so a later login cannot change
        // whose they are.
        const QList<ResultUploadLine::Entry> waiting = ResultUploadLine::instance()->pending();
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting.first().teacher, teacher);
        QCOMPARE(waiting.first().groupId, 101);
        // More than two retry intervals pass with the other teacher logged in, and nothing may go
        // out in that time.
        QTest::qWait(500);
        QCOMPARE(platform().count(FakePlatform::Platform, kAnswer), 0);

        mgr->logout();
        // Logs the first teacher in again; the waiting entry goes up after that login and the
        // choice of the class.
        QVERIFY(mCloud->login(false));
        QVERIFY(chooseSampleClass());
        QTRY_VERIFY_WITH_TIMEOUT(ResultUploadLine::instance()->pending().isEmpty(), kSignalWaitMs);
        QCOMPARE(platform().savedAnswers().size(), saved + 1);
        QCOMPARE(platform().savedAnswers().last().value(QStringLiteral("groupId")), QStringLiteral("101"));
        QCOMPARE(platform().savedAnswers().last().value(QStringLiteral("questionId")),
                 QStringLiteral("30201"));
    }

    void stationLost()
    {
        platform().setBody(FakePlatform::Platform, kHistory, historyBody({}));
        QVERIFY(choosePaper(0));
        mProcessor->controlWindow()->operateButton()->click();
        QTRY_COMPARE(starts().size(), 1);
        cardAnswers(0, 0, QStringLiteral("B"));
        QTRY_COMPARE(mProcessor->currentAnswers().answers.size(), 1);
        QPointer<TExamStartWindow> control = mProcessor->controlWindow();
        mStation->dropConnection();
        QVERIFY(mBoxes->waitForBoxes(1, 15000));
        QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
        QCOMPARE(
            mBoxes->last().message,
            QStringLiteral("数据基站连接断开，将自动退出本次测验，本题测验结果无效，请重新进入继续测验"));
        QTRY_VERIFY(!control);
        QVERIFY(!mProcessor->isTestOpen());
        QVERIFY(!ClassContext::instance()->running);
        // Longer than one retry interval, so an answer put in line by mistake would have reached
        // the platform by now. Unlike a change of teacher, a lost station makes the running
        // question's answers void.
        QTest::qWait(300);
        QCOMPARE(platform().count(FakePlatform::Platform, kAnswer), 0);

        // Idle: only the log line; then the start frame cannot go out.
        mBoxes->clear();
        // The same processor opens the paper again, which shows that the lost connection left it
        // able to start another test.
        QVERIFY(choosePaper(0));
        QTRY_COMPARE_WITH_TIMEOUT(R2208Comunicator::instance()->connectState(), 2, 10000);
        // Cleared so that the line found below comes from this disconnect and not from the
        // connection dropped earlier.
        mLog->clear();
        // This time the program's own side hangs up while the paper is open but not started: no
        // box, and the test stays open.
        R2208Comunicator::instance()->disconnectDevice();
        QTRY_VERIFY(logged(QStringLiteral("bluetooth disconnected")));
        QTRY_VERIFY(!mStation->isConnected());
        QCOMPARE(mBoxes->count(), 0);
        QVERIFY(mProcessor->isTestOpen());
        mProcessor->controlWindow()->operateButton()->click();
        QVERIFY(mBoxes->waitForBoxes(1, 15000));
        QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
        QVERIFY(!mProcessor->isTestOpen());
        QVERIFY(!ClassContext::instance()->running);
    }
};

// Supplies main with an application object that widgets need. The moc file is included after the
// class because it needs the full definition, which exists in this source file alone.
QTEST_MAIN(TestTExamProcessor)
#include "tst_texamprocessor.moc"
