// The quick question end to end: the start window's taps reach the fake station as command
// frames, the station's reports become the answers the result window shows, and the teacher's
// upload reaches the fake platform with the team points and the badge that follow it.
#include "shell/pcclass.h"
#include "quickquestionrig.h"

#include "cloud/badge.h"
#include "cloud/badgeapi.h"
#include "cloud/classdataapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "foundation/textspeaker.h"
#include "messageboxwatcher.h"
#include "quiz/quizfeatures.h"
#include "quiz/rightanswerwidget.h"
#include "quiz/tchoiceresultwindow.h"
#include "quiz/tjudgeresultwindow.h"
#include "quiz/tmultiplechoiceresultwindow.h"
#include "quiz/ttestprocessor.h"
#include "quiz/tteststartwindow.h"
#include "shell/classitem.h"
#include "shell/featureregistry.h"
#include "shell/tclassselectwindow.h"
#include "shell/tmainwindow.h"
#include "testwaits.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kSave = QStringLiteral("/student/answer/save.htm");
const QString kIssue = QStringLiteral("/badge/issue.htm");
const QString kTeamPoints = QStringLiteral("/class/student/team/bonuspointlist.htm");

QByteArray report(int qid, int type, int card, const QString &answer)
{
    return FakeStation::answerReport(qid, type, FakeStation::cardId(card), answer);
}

int stationType(int questionType)
{
    return questionType == 1 ? 0 : (questionType == 2 ? 3 : 2);
}

} // namespace

class TestTTestProcessor : public QObject
{
    Q_OBJECT
    std::unique_ptr<QuickQuestionRig> mRig;
    QPointer<TTestProcessor> mProcessor;
    std::unique_ptr<MessageBoxWatcher> mBoxes;

    // A processor with its windows shown, as the panel's "课堂答题" makes it.
    TTestProcessor *open()
    {
        mProcessor = new TTestProcessor(FeatureServices::ofProgram());
        mProcessor->showWindows();
        return mProcessor;
    }

    TTestStartWindow *startWindow() { return mProcessor->startWindow(); }

    void chooseType(int type)
    {
        // From single choice: one tap on the choice icon gives multiple choice; true/false has its own.
        if (type == 2)
            startWindow()->onChoiceClicked();
        else if (type == 3)
            startWindow()->onJudgeClicked();
        QCOMPARE(startWindow()->questionType(), type);
    }

    // Starts a question of the type and waits for its frame; returns the id it carried.
    int start(int type)
    {
        const int qid = R2208Comunicator::instance()->currentQid();
        mRig->station.clearRecords();
        chooseType(type);
        QTest::mouseClick(startWindow()->startButton(), Qt::LeftButton);
        const QByteArray frame =
            QStringLiteral("action:qa_start;data:qid=%1&type=%2").arg(qid).arg(stationType(type)).toUtf8();
        [&] { QTRY_COMPARE_WITH_TIMEOUT(mRig->station.commands(), QList<QByteArray>{frame}, 10000); }();
        return qid;
    }

    // The end press; waits until the station's finish report made the start button usable.
    void end()
    {
        QTest::mouseClick(startWindow()->startButton(), Qt::LeftButton);
        QVERIFY(!startWindow()->startButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(mRig->station.commands().contains("action:qa_end"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(startWindow()->startButton()->isEnabled(), 10000);
        QCOMPARE(startWindow()->startButton()->text(), QStringLiteral("开始"));
    }

    // Sends the reports and waits until the processor holds `expected` answers.
    void answer(const QByteArray &reports, int expected)
    {
        QVERIFY(mRig->station.send(reports));
        QTRY_COMPARE_WITH_TIMEOUT(mProcessor->answers().size(), expected, 10000);
    }

    // Picks the right answer on the result window and presses "提交结果".
    void submit(const QStringList &letters)
    {
        TResultWindow *w = mProcessor->resultWindow();
        QVERIFY(w);
        RightAnswerWidget *picker = nullptr;
        QPushButton *upload = nullptr;
        if (auto *c = qobject_cast<TChoiceResultWindow *>(w)) {
            picker = c->picker();
            upload = c->uploadButton();
        } else if (auto *m = qobject_cast<TMultipleChoiceResultWindow *>(w)) {
            picker = m->picker();
            upload = m->uploadButton();
        } else if (auto *j = qobject_cast<TJudgeResultWindow *>(w)) {
            picker = j->picker();
            upload = j->uploadButton();
        }
        QVERIFY(picker && upload);
        for (const QString &letter : letters)
            picker->buttons().value(letter)->click();
        QVERIFY(upload->isVisible());
        QTest::mouseClick(upload, Qt::LeftButton);
    }

    QPushButton *uploadButton()
    {
        TResultWindow *w = mProcessor->resultWindow();
        if (auto *c = qobject_cast<TChoiceResultWindow *>(w))
            return c->uploadButton();
        if (auto *m = qobject_cast<TMultipleChoiceResultWindow *>(w))
            return m->uploadButton();
        if (auto *j = qobject_cast<TJudgeResultWindow *>(w))
            return j->uploadButton();
        return nullptr;
    }

    QList<FakePlatform::Request> saves() const
    {
        return mRig->platform.requests(FakePlatform::CmdClient, kSave);
    }

    QList<FakePlatform::Request> awards() const
    {
        return mRig->platform.requests(FakePlatform::Platform, kIssue);
    }

    void closeProcessor()
    {
        if (mProcessor)
            startWindow()->close();
        QTRY_VERIFY_WITH_TIMEOUT(mProcessor.isNull(), 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mRig = std::make_unique<QuickQuestionRig>();
        QVERIFY(!QTest::currentTestFailed());
        mBoxes = std::make_unique<MessageBoxWatcher>();
    }

    void init()
    {
        mRig->platform.clearFaults();
        mRig->platform.clearRequests();
        mRig->board.calls.clear();
        mBoxes->clear();
        Settings::instance()->setPlayBadgeAudio(true);
        if (!PlatMgr::instance()->loggedIn()) {
            QVERIFY(mRig->login());
            QVERIFY(mRig->loadClassData());
        }
        QTRY_COMPARE_WITH_TIMEOUT(R2208Comunicator::instance()->connectState(), 2, 10000);
    }

    void cleanup()
    {
        closeProcessor();
        // Results still on their way land before the next test begins.
        QTest::qWait(50);
        mRig->station.setFinishOnEnd(true);
    }

    void cleanupTestCase()
    {
        mBoxes.reset();
        mRig.reset();
    }

    // The frame of each type and id, the id stored next, the end press and the close.
    void startFrames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("qid");
        QTest::addColumn<QString>("given");
        QTest::newRow("single, 7") << 1 << 7 << "B";
        QTest::newRow("multiple, 7") << 2 << 7 << "BA";
        QTest::newRow("true/false, 7") << 3 << 7 << "Y";
        QTest::newRow("single, 255") << 1 << 255 << "D";
    }
    void startFrames()
    {
        QFETCH(int, type);
        QFETCH(int, qid);
        QFETCH(QString, given);
        mRig->advanceQidTo(qid);
        open();
        QCOMPARE(start(type), qid);
        const int stored = qid == 255 ? 1 : qid + 1;
        QCOMPARE(R2208Comunicator::instance()->currentQid(), stored);
        QCOMPARE(QSettings(mRig->env.dataFile(QStringLiteral("answer.ini")), QSettings::IniFormat)
                     .value(QStringLiteral("answer/qid"))
                     .toInt(),
                 stored);
        answer(report(qid, stationType(type), 0, given), 1);
        end();

        // The upload names the question by the id its start frame carried.
        const QString right = type == 2 ? QStringLiteral("AB") : given;
        submit(type == 2 ? QStringList{"A", "B"} : QStringList{right});
        QTRY_COMPARE_WITH_TIMEOUT(saves().size(), 1, 10000);
        QCOMPARE(saves().first().form.value(QStringLiteral("questionId")), QString::number(qid));
        QCOMPARE(saves().first().form.value(QStringLiteral("rightAnswer")), right);

        // Closing the idle window still tells the station to stop.
        mRig->station.clearRecords();
        startWindow()->close();
        QTRY_COMPARE_WITH_TIMEOUT(mRig->station.commands(), QList<QByteArray>{"action:qa_end"}, 10000);
        QTRY_VERIFY(mProcessor.isNull());
    }

    // The intake: the latest answer per student, unknown cards and late reports left out.
    void answersOfOneQuestion()
    {
        open();
        const int qid = start(1);
        answer(report(qid, 0, 0, "A") + report(qid, 0, 1, "B") + report(qid, 0, 2, "D"), 3);
        QVERIFY(mRig->station.send(report(qid, 0, 0, "C")));
        // A card of no roster student, a report of an earlier question, a lower-case card id.
        QVERIFY(mRig->station.send(FakeStation::answerReport(qid, 0, "FFFF0001", "A") +
                                   report(qid - 1, 0, 5, "A") +
                                   FakeStation::answerReport(qid, 0, FakeStation::cardId(3).toLower(), "B")));
        QTRY_COMPARE_WITH_TIMEOUT(mProcessor->answers().size(), 4, 10000);
        QTest::qWait(100);
        QStringList seen;
        for (const AnswerEntry &e : mProcessor->answers())
            seen << QStringLiteral("%1=%2").arg(e.sid).arg(e.answer);
        QCOMPARE(seen, (QStringList{"101002=B", "101003=D", "101001=C", "101004=B"}));
        QCOMPARE(mProcessor->answers().at(2).sidText, FakeStation::cardId(0));
        QCOMPARE(mProcessor->resultWindow()->answeredLabel()->text(), QStringLiteral("4"));
        QCOMPARE(mProcessor->resultWindow()->totalLabel()->text(), QStringLiteral("/40"));
        QVERIFY(mProcessor->resultWindow()->collectingView()->isVisible());

        end();
        QVERIFY(mProcessor->resultWindow()->contentPanel()->isVisible());
        // After the end press the station's late report counts for nothing.
        QVERIFY(mRig->station.send(report(qid, 0, 9, "A")));
        QTest::qWait(200);
        QCOMPARE(mProcessor->answers().size(), 4);
        auto *w = qobject_cast<TChoiceResultWindow *>(mProcessor->resultWindow());
        QVERIFY(w);
        QCOMPARE(w->answers().size(), 4);
    }

    // Multiple-choice answers are compared in one form: letters upper-cased, sorted, once each.
    void multipleAnswersNormalised()
    {
        open();
        const int qid = start(2);
        answer(report(qid, 3, 0, "CA") + report(qid, 3, 1, "bca") + report(qid, 3, 2, "AAC"), 3);
        QStringList seen;
        for (const AnswerEntry &e : mProcessor->answers())
            seen << e.answer;
        QCOMPARE(seen, (QStringList{"AC", "ABC", "AC"}));
        end();
        submit({"A", "C"});
        QTRY_COMPARE_WITH_TIMEOUT(saves().size(), 1, 10000);
        const QJsonArray info =
            QJsonDocument::fromJson(saves().first().form.value(QStringLiteral("studentAnswerInfo")).toUtf8())
                .array();
        QCOMPARE(info.size(), 3);
        QCOMPARE(info.at(0)[QLatin1String("status")].toBool(), true);
        QCOMPARE(info.at(1)[QLatin1String("status")].toBool(), false);
        QCOMPARE(info.at(2)[QLatin1String("status")].toBool(), true);
    }

    // The upload's fields in order and its answer list to the byte; then nobody right; then none.
    void uploadBody()
    {
        open();
        const int qid = start(1);
        answer(report(qid, 0, 4, "B") + report(qid, 0, 0, "A") + report(qid, 0, 7, "B"), 3);
        end();
        const QList<AnswerEntry> taken = mProcessor->answers();
        submit({"B"});
        QTRY_COMPARE_WITH_TIMEOUT(saves().size(), 1, 10000);
        const FakePlatform::Request save = saves().first();
        QStringList names;
        for (const auto &pair : save.formPairs)
            names << pair.first;
        QCOMPARE(names, (QStringList{"questionId", "studentAnswerInfo", "course", "uploadTime", "rightAnswer",
                                     "groupId", "teacherId", "calTeamBonusPoint", "lesson"}));
        QCOMPARE(save.form.value("course"), QStringLiteral("英语"));
        QCOMPARE(save.form.value("groupId"), QStringLiteral("101"));
        QCOMPARE(save.form.value("teacherId"), QString::number(PlatMgr::instance()->teacherSid()));
        QCOMPARE(save.form.value("calTeamBonusPoint"), QStringLiteral("1"));
        QCOMPARE(save.form.value("lesson"), QStringLiteral("3"));
        const QDateTime began = QDateTime::fromString(save.form.value("uploadTime"), "yyyy-MM-dd hh:mm:ss");
        QVERIFY(began.isValid());
        QVERIFY(qAbs(began.secsTo(QDateTime::currentDateTime())) < 60);
        // The start time has whole seconds on the wire; the answer times add the station's
        // milliseconds to the exact start, so they can only be a second later than that.
        QString expected = QStringLiteral("[");
        const QStringList status{"true", "false", "true"};
        for (int i = 0; i < taken.size(); ++i) {
            const QDateTime at =
                QDateTime::fromString(QJsonDocument::fromJson(save.form.value("studentAnswerInfo").toUtf8())
                                          .array()
                                          .at(i)[QLatin1String("answerTime")]
                                          .toString(),
                                      "yyyy-MM-dd hh:mm:ss");
            const qint64 late = began.addMSecs(taken.at(i).answerTime).secsTo(at);
            QVERIFY2(late == 0 || late == 1, qPrintable(QString::number(late)));
            expected += QStringLiteral(R"(%1{"answerTime":"%2","sid":%3,"status":%4})")
                            .arg(i ? "," : "")
                            .arg(at.toString("yyyy-MM-dd hh:mm:ss"))
                            .arg(taken.at(i).sid)
                            .arg(status.at(i));
        }
        expected += QLatin1Char(']');
        QCOMPARE(save.form.value("studentAnswerInfo"), expected);
        QCOMPARE(taken.at(0).sid, 101005);
        // The badge question follows the platform's answer.
        QTRY_COMPARE_WITH_TIMEOUT(mBoxes->count(), 1, 10000);

        // Two were right: the badge question follows once the platform has taken the answers, and it
        // must be in before the boxes are counted afresh.
        QVERIFY(mBoxes->waitForBoxes(1, kSignalWaitMs));

        // Nobody right: every status false, and no badge question.
        mRig->platform.clearRequests();
        mBoxes->clear();
        const int second = start(1);
        answer(report(second, 0, 4, "A") + report(second, 0, 0, "C"), 2);
        end();
        submit({"D"});
        QTRY_COMPARE_WITH_TIMEOUT(saves().size(), 1, 10000);
        QCOMPARE(saves().first().form.value("studentAnswerInfo").count(QStringLiteral("\"status\":false")),
                 2);
        QCOMPARE(saves().first().form.value("studentAnswerInfo").count(QStringLiteral("\"status\":true")), 0);
        QTest::qWait(200);
        QCOMPARE(mBoxes->count(), 0);
        QVERIFY(awards().isEmpty());

        // No answers at all: no request, no points.
        mRig->platform.clearRequests();
        mRig->board.calls.clear();
        start(3);
        end();
        submit({"Y"});
        QTest::qWait(300);
        QVERIFY(saves().isEmpty());
        QVERIFY(mRig->board.calls.isEmpty());
    }

    // The team points of today fill the panel; right answers give their teams a point; four right
    // answerers and a Yes award the question's badge, announced as the audio setting and the
    // reason's points allow, once the platform has given it.
    void teamPointsAndBadge_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::addColumn<int>("reasonPoints");
        QTest::addColumn<QByteArray>("issueReply");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QStringList>("boxes");
        const QString sentence = QStringLiteral("刘佳怡、黄可馨、林梓轩等同学获得1枚红星");
        QTest::newRow("audio on") << true << 2 << QByteArray() << sentence << QStringList();
        QTest::newRow("audio off") << false << 2 << QByteArray() << QString() << QStringList();
        QTest::newRow("no points") << true << 0 << QByteArray() << QString() << QStringList();
        QTest::newRow("notice, then given")
            << true << 2
            << QByteArray(R"({"code":0,"msg":"","datas":{"alertInfo":[{"msg":"本周额度已用去九成"}]}})")
            << sentence << QStringList{"提示:本周额度已用去九成"};
        QTest::newRow("refused") << true << 2 << QByteArray(R"({"code":3001,"msg":"本周额度已用完"})")
                                 << QString() << QStringList{"警告:本周额度已用完"};
    }
    void teamPointsAndBadge()
    {
        QFETCH(bool, audio);
        QFETCH(int, reasonPoints);
        QFETCH(QByteArray, issueReply);
        QFETCH(QString, spoken);
        QFETCH(QStringList, boxes);
        Settings::instance()->setPlayBadgeAudio(audio);
        if (reasonPoints != 2) {
            // The reason marked for questions (21) brings no points.
            QJsonDocument doc =
                QJsonDocument::fromJson(FakePlatform::fixture(QStringLiteral("badgelist.json")));
            QJsonObject root = doc.object();
            QJsonArray datas = root.value("datas").toArray();
            QJsonObject badge = datas.at(1).toObject();
            QJsonArray res = badge.value("res").toArray();
            QJsonObject reason = res.at(0).toObject();
            QCOMPARE(reason.value("id").toInt(), 21);
            reason.insert("bonuspoint", reasonPoints);
            res.replace(0, reason);
            badge.insert("res", res);
            datas.replace(1, badge);
            root.insert("datas", datas);
            QByteArray list = QJsonDocument(root).toJson();
            mRig->platform.setBody(FakePlatform::Platform, QStringLiteral("/badge/list.htm"),
                                   list.replace("{base}", mRig->platform.baseUrl().toUtf8()));
        }
        QVERIFY(QuickQuestionRig::load(PlatMgr::instance()->badges(), &BadgeApi::get_badge_list_result,
                                       [] { PlatMgr::instance()->badges()->get_badge_list(QStringLiteral("101")); }));
        if (!issueReply.isEmpty())
            mRig->platform.setBody(FakePlatform::Platform, kIssue, issueReply);

        open();
        QCOMPARE(mProcessor->rewardBadge().id, 2);
        QCOMPARE(mProcessor->rewardReason().id, 21);
        QTRY_VERIFY_WITH_TIMEOUT(mRig->board.calls.contains(QStringLiteral("expand")), 10000);
        const FakePlatform::Request points = mRig->platform.last(FakePlatform::Platform, kTeamPoints);
        QCOMPARE(points.value("day"), PlatMgr::instance()->timetable()->today().toString("yyyy-MM-dd"));
        QCOMPARE(points.value("groupId"), QStringLiteral("101"));
        QCOMPARE(points.value("lesson"), QStringLiteral("3"));
        QCOMPARE(mRig->board.calls,
                 (QStringList{"setData 301:第一组=0 302:第二组=0 303:第三组=0 304:第四组=0", "expand"}));

        const int qid = start(1);
        // Right: C0DE0001, C0DE0002, C0DE0006 (team 301) and C0DE0025 (team 303); wrong: C0DE0013.
        answer(report(qid, 0, 0, "A") + report(qid, 0, 1, "A") + report(qid, 0, 13 - 1, "B") +
                   report(qid, 0, 5, "A") + report(qid, 0, 25 - 1, "A"),
               5);
        end();
        mRig->board.calls.clear();
        QSignalSpy speech(TextSpeaker::instance(), &TextSpeaker::speak_requested);
        mBoxes->answerNext(QMessageBox::Yes);
        submit({"A"});
        QTRY_COMPARE_WITH_TIMEOUT(awards().size(), 1, 10000);
        // A point for each right answerer's team.
        QCOMPARE(mRig->board.calls,
                 (QStringList{"clear", "add 301 1", "add 301 1", "add 301 1", "add 303 1", "commit manual"}));
        QCOMPARE(mRig->board.totals, (QMap<int, int>{{301, 3}, {302, 0}, {303, 1}, {304, 0}}));
        const SeenMessageBox question = mBoxes->boxes().first();
        QCOMPARE(question.title, QStringLiteral("提示"));
        QCOMPARE(question.text, QStringLiteral("是否给答题正确学生颁发小红花"));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);

        const FakePlatform::Request award = awards().first();
        QCOMPARE(award.form.value("studentIds"), QStringLiteral("101001,101002,101006,101025"));
        QCOMPARE(award.form.value("badgeId"), QStringLiteral("2"));
        QCOMPARE(award.form.value("resId"), QStringLiteral("21"));
        QCOMPARE(award.form.value("count"), QStringLiteral("1"));
        QCOMPARE(award.form.value("calTeamBonusPoint"), QStringLiteral("0"));
        QCOMPARE(award.form.value("lesson"), QStringLiteral("3"));
        QCOMPARE(award.form.value("way"), QStringLiteral("7"));
        QVERIFY(!award.form.contains("teamIds"));

        QTRY_COMPARE_WITH_TIMEOUT(mBoxes->count(), 1 + boxes.size(), 10000);
        QTest::qWait(300);
        QStringList seen;
        for (int i = 1; i < mBoxes->count(); ++i)
            seen << mBoxes->boxes().at(i).title + QLatin1Char(':') + mBoxes->boxes().at(i).message;
        QCOMPARE(seen, boxes);
        QCOMPARE(speech.size(), spoken.isEmpty() ? 0 : 1);
        if (!spoken.isEmpty())
            QCOMPARE(speech.first().first().toString(), spoken);
        QCOMPARE(saves().size(), 1);
    }

    // The day's recorded points: the first record's teams, in its order, where the class has them.
    void teamPointsOfTheDay()
    {
        mRig->platform.setBody(
            FakePlatform::Platform, kTeamPoints,
            R"({"code":0,"msg":"","datas":[{"groupId":101,"lesson":3,"teams":[{"id":302,"name":"第二组","bonusPoint":5},)"
            R"({"id":999,"name":"别班","bonusPoint":9},{"id":301,"name":"第一组","bonusPoint":3}]},)"
            R"({"groupId":101,"lesson":2,"teams":[{"id":303,"name":"第三组","bonusPoint":7}]}]})");
        open();
        QTRY_VERIFY_WITH_TIMEOUT(mRig->board.calls.contains(QStringLiteral("expand")), 10000);
        QCOMPARE(mRig->board.calls, (QStringList{"setData 302:第二组=5 301:第一组=3", "expand"}));
        QCOMPARE(mProcessor->teams().size(), 2);
    }

    // A badge result that is not this question's award says nothing here.
    void foreignAwardResultIgnored()
    {
        open();
        QSignalSpy speech(TextSpeaker::instance(), &TextSpeaker::speak_requested);
        Q_EMIT PlatMgr::instance()->badges()->badge_issue_result(0, QString());
        Q_EMIT PlatMgr::instance()->badges()->badge_issue_result(3001, QStringLiteral("x"));
        QTest::qWait(100);
        QCOMPARE(speech.size(), 0);
        QCOMPARE(mBoxes->count(), 0);
    }

    // A failed upload is shown and offered again; the retry sends the answers alone.
    void failedUploadOfferedAgain_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << "refused"
                                 << "参数错误";
        QTest::newRow("server error") << "status"
                                      << "";
        QTest::newRow("session expired") << "expired"
                                         << "";
        QTest::newRow("logged out") << "logged out"
                                    << "登录已失效，请重新登录";
    }
    void failedUploadOfferedAgain()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        open();
        QTRY_VERIFY_WITH_TIMEOUT(mRig->board.calls.contains(QStringLiteral("expand")), 10000);
        const int qid = start(1);
        answer(report(qid, 0, 0, "A") + report(qid, 0, 1, "B"), 2);
        end();
        if (fault == QLatin1String("refused"))
            mRig->platform.setCode(FakePlatform::CmdClient, kSave, 1011, message);
        else if (fault == QLatin1String("status"))
            mRig->platform.setStatus(FakePlatform::CmdClient, kSave, 500);
        else if (fault == QLatin1String("expired"))
            mRig->platform.expireSessions();
        else
            PlatMgr::instance()->logout();
        mRig->board.calls.clear();
        QSignalSpy invalid(PlatMgr::instance(), &PlatMgr::session_invalid);
        submit({"A"});
        QPushButton *upload = uploadButton();
        QTRY_VERIFY_WITH_TIMEOUT(upload->isVisible(), 10000);
        // Logged out, the class's teams are gone with the session: no team is found to gain.
        QCOMPARE(mRig->board.calls.count(QStringLiteral("add 301 1")),
                 fault == QLatin1String("logged out") ? 0 : 1);
        QCOMPARE(saves().size(), fault == QLatin1String("logged out") ? 0 : 1);
        if (fault == QLatin1String("expired")) {
            QCOMPARE(invalid.size(), 1);
            QVERIFY(!PlatMgr::instance()->loggedIn());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(
                std::any_of(mBoxes->boxes().cbegin(), mBoxes->boxes().cend(),
                            [](const SeenMessageBox &b) { return b.title == QStringLiteral("警告"); }),
                10000);
            const SeenMessageBox shown =
                *std::find_if(mBoxes->boxes().cbegin(), mBoxes->boxes().cend(),
                              [](const SeenMessageBox &b) { return b.title == QStringLiteral("警告"); });
            QVERIFY(shown.autoTimeout);
            if (!message.isEmpty())
                QCOMPARE(shown.message, message);
            QVERIFY(!shown.message.isEmpty());
        }

        // No badge is offered for answers the platform does not hold.
        const auto badgeQuestions = [this] {
            return std::count_if(mBoxes->boxes().cbegin(), mBoxes->boxes().cend(),
                                 [](const SeenMessageBox &b) {
                                     return b.message == QStringLiteral("是否给答题正确学生颁发小红花");
                                 });
        };
        QCOMPARE(badgeQuestions(), 0);

        // The answers arrive once more, with no second point: after a session that ended, by
        // themselves once the teacher has logged in again; else by the teacher's retry. Then, and
        // only then, the badge question comes, once.
        const bool sessionEnded = fault == QLatin1String("expired") || fault == QLatin1String("logged out");
        const int savesBefore = saves().size();
        const int questionsBefore = mBoxes->count();
        mRig->platform.clearFaults();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->inherits("LoginWindow"))
                w->close();
        }
        QVERIFY(mRig->login());
        QVERIFY(mRig->loadClassData());
        mRig->board.calls.clear();
        if (sessionEnded)
            QTRY_VERIFY_WITH_TIMEOUT(!upload->isVisible(), 10000);
        else
            QTest::mouseClick(upload, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(saves().size(), savesBefore + 1, 10000);
        // A press after the answers arrived sends nothing.
        QTest::mouseClick(upload, Qt::LeftButton);
        QTest::qWait(300);
        QCOMPARE(saves().size(), savesBefore + 1);
        QVERIFY(!upload->isVisible());
        QVERIFY(mRig->board.calls.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(badgeQuestions(), 1, 10000);
        // A send the platform answered with a server error may have been saved: the teacher is
        // told once that the result may show twice; the other faults leave no doubt.
        const auto maybeTwice = [this] {
            return std::count_if(mBoxes->boxes().cbegin(), mBoxes->boxes().cend(), [](const SeenMessageBox &b) {
                return b.message.contains(QStringLiteral("在平台上可能出现两次"));
            });
        };
        const int toldTwice = fault == QLatin1String("status") ? 1 : 0;
        QTRY_COMPARE_WITH_TIMEOUT(int(maybeTwice()), toldTwice, 10000);
        QCOMPARE(mBoxes->count(), questionsBefore + 1 + toldTwice);
        QCOMPARE(saves().last().form.value("questionId"), QString::number(qid));
    }

    // The station refusals and the lost link.
    void linkRefusalsAndLoss()
    {
        open();
        mRig->station.setFinishOnEnd(false);
        start(1);
        QTest::mouseClick(startWindow()->startButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(mRig->station.commands().contains("action:qa_end"), 10000);
        QVERIFY(!startWindow()->startButton()->isEnabled());
        // Awaiting the finish report, the link goes: the window is idle again and says so.
        mRig->station.dropConnection();
        QTRY_VERIFY_WITH_TIMEOUT(startWindow()->startButton()->isEnabled(), 10000);
        QTRY_COMPARE(mBoxes->count(), 1);
        QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
        QCOMPARE(mBoxes->last().message, QStringLiteral("数据基站连接已断开"));

        // A start while the link is down is refused and leaves the last result as it was.
        TResultWindow *before = mProcessor->resultWindow();
        mRig->station.clearRecords();
        QTest::mouseClick(startWindow()->startButton(), Qt::LeftButton);
        QCOMPARE(mBoxes->last().message, QStringLiteral("数据基站连接已断开，正在重试，请稍候"));
        QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
        QVERIFY(startWindow()->startButton()->isEnabled());
        QCOMPARE(startWindow()->startButton()->text(), QStringLiteral("开始"));
        QVERIFY(!startWindow()->isRunning());
        QCOMPARE(mProcessor->resultWindow(), before);
        QVERIFY(!mProcessor->isRunning());

        // The link comes back by itself (3 s).
        QTRY_COMPARE_WITH_TIMEOUT(R2208Comunicator::instance()->connectState(), 2, 15000);
    }

    // The link goes while a question runs: the teacher is told how many answers came before.
    void linkLostWhileAQuestionRuns()
    {
        open();
        const int qid = start(1);
        answer(report(qid, 0, 0, "A") + report(qid, 0, 1, "B"), 2);
        mRig->station.dropConnection();
        QTRY_COMPARE(mBoxes->count(), 1);
        QCOMPARE(mBoxes->last().message, QStringLiteral("数据基站连接已断开，本题已收到2人的答案"));
        QTRY_COMPARE_WITH_TIMEOUT(R2208Comunicator::instance()->connectState(), 2, 15000);
    }

    // A finish report before the end press ends the question as that press would.
    void finishBeforeEnd()
    {
        open();
        const int qid = start(1);
        answer(report(qid, 0, 0, "A") + report(qid, 0, 1, "B"), 2);
        QVERIFY(mRig->station.send(FakeStation::report(QStringLiteral("action:qa_finish;data:error=01"))));
        QTRY_VERIFY_WITH_TIMEOUT(!mProcessor->isRunning(), 10000);
        QVERIFY(startWindow()->startButton()->isEnabled());
        QCOMPARE(startWindow()->startButton()->text(), QStringLiteral("开始"));
        QVERIFY(mProcessor->resultWindow()->contentPanel()->isVisible());
        QCOMPARE(qobject_cast<TChoiceResultWindow *>(mProcessor->resultWindow())->answers().size(), 2);
        QCOMPARE(mRig->station.commands().count("action:qa_end"), 0);
        QTRY_COMPARE(mBoxes->count(), 1);
        QCOMPARE(mBoxes->last().title, QStringLiteral("警告"));
    }

    // Another feature starts a station question meanwhile: the id this question carried stays
    // its own, the other question's answers are not taken, and its end is left alone.
    void anotherQuestionTakesTheStation()
    {
        open();
        const int qid = start(1);
        answer(report(qid, 0, 0, "A"), 1);
        R2208Comunicator *link = R2208Comunicator::instance();
        const int other = link->currentQid();
        QVERIFY(link->startJudge());
        QVERIFY(mRig->station.send(FakeStation::answerReport(other, 2, FakeStation::cardId(1), "Y")));
        QTRY_VERIFY_WITH_TIMEOUT(!mProcessor->isRunning(), 10000);
        QCOMPARE(mProcessor->answers().size(), 1);
        QVERIFY(startWindow()->startButton()->isEnabled());
        QVERIFY(mProcessor->resultWindow()->contentPanel()->isVisible());
        mRig->station.clearRecords();
        submit({"A"});
        QTRY_COMPARE_WITH_TIMEOUT(saves().size(), 1, 10000);
        QCOMPARE(saves().first().form.value("questionId"), QString::number(qid));
        // Closing the window leaves the other question running.
        startWindow()->close();
        QTRY_VERIFY(mProcessor.isNull());
        QTest::qWait(200);
        QVERIFY(!mRig->station.commands().contains("action:qa_end"));
        QVERIFY(link->endQuestion());
    }

    // The end press after the teacher closed the result window opens a fresh one with the answers.
    void resultWindowClosedDuringQuestion()
    {
        open();
        const int qid = start(3);
        answer(report(qid, 2, 0, "Y") + report(qid, 2, 1, "N"), 2);
        mProcessor->resultWindow()->closeAll();
        QTRY_VERIFY(!mProcessor->resultWindow());
        answer(report(qid, 2, 2, "Y"), 3);
        end();
        auto *w = qobject_cast<TJudgeResultWindow *>(mProcessor->resultWindow());
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->contentPanel()->isVisible());
        QCOMPARE(w->pos().y(), startWindow()->y() + startWindow()->height());
    }

    // The panel's opener: the processor follows the panel's close signals; a second tap closes
    // the first one's windows, with the end command, before the new ones open.
    // The session ends while the badge question is open: the panel closes the quick question's
    // windows and the processor (a logout, the platform's "session invalid", the lesson's end), the
    // question goes with them, nothing is awarded and nothing crashes.
    void sessionEndsWhileBadgeOffered_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("logout") << "logout";
        QTest::newRow("session invalid") << "invalid";
        QTest::newRow("lesson end") << "lesson end";
    }
    void sessionEndsWhileBadgeOffered()
    {
        QFETCH(QString, ending);
        TMainWindow panel(FeatureServices::ofProgram());
        open();
        connect(&panel, &TMainWindow::close_all, mProcessor.data(), &TTestProcessor::onExit);
        QTRY_VERIFY_WITH_TIMEOUT(mRig->board.calls.contains(QStringLiteral("expand")), 10000);
        const int qid = start(1);
        answer(report(qid, 0, 0, "A") + report(qid, 0, 1, "A"), 2);
        end();

        mBoxes->setAnswering(false);
        QPointer<QMessageBox> question;
        bool asked = false;
        QMetaObject::Connection shown =
            connect(mBoxes.get(), &MessageBoxWatcher::boxShown, this, [&](QMessageBox *box) {
                if (box->text() != QStringLiteral("是否给答题正确学生颁发小红花"))
                    return;
                question = box;
                asked = true;
                QTimer::singleShot(0, box, [this, ending] {
                    if (ending == QLatin1String("logout")) {
                        PlatMgr::instance()->logout();
                    } else if (ending == QLatin1String("invalid")) {
                        mRig->platform.expireSessions();
                        PlatMgr::instance()->badges()->get_badge_list(QStringLiteral("101"));
                    } else {
                        // The end-of-lesson tip's "下课" (its own countdown presses it too).
                        PlatMgr::instance()->timetable()->onStop();
                    }
                });
            });
        submit({"A"});
        QTRY_VERIFY_WITH_TIMEOUT(asked, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(mProcessor.isNull(), 10000);
        QTRY_VERIFY(question.isNull());
        disconnect(shown);
        mBoxes->setAnswering(true);
        QVERIFY(!PlatMgr::instance()->loggedIn());
        QCOMPARE(saves().size(), 1);
        QTest::qWait(300);
        QCOMPARE(awards().size(), 0);
        // The panel forgot the class with the session: the next tests find it as they expect.
        mRig->platform.clearFaults();
        QVERIFY(mRig->login());
        QVERIFY(chooseSampleClass());
        QVERIFY(mRig->loadClassData());
    }

    void panelOpener()
    {
        QuizFeatures::install(*FeatureRegistry::instance());
        QVERIFY(FeatureRegistry::instance()->find(FeatureId::kQuickQuestion));
        TMainWindow panel(FeatureServices::ofProgram());
        const auto quickQuestionWindows = [] {
            int n = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                n += (qobject_cast<TTestStartWindow *>(w) && w->isVisible()) ? 1 : 0;
            return n;
        };
        FeatureRegistry::instance()->find(FeatureId::kQuickQuestion)->open(panel.featureContext());
        QCOMPARE(quickQuestionWindows(), 1);
        mRig->station.clearRecords();
        Q_EMIT panel.close_old_win();
        FeatureRegistry::instance()->find(FeatureId::kQuickQuestion)->open(panel.featureContext());
        QTRY_COMPARE(quickQuestionWindows(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(mRig->station.commands(), QList<QByteArray>{"action:qa_end"}, 10000);
        Q_EMIT panel.close_all();
        QTRY_COMPARE(quickQuestionWindows(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(mRig->station.commands().size(), 2, 10000);
    }

    // The class pop-up takes a class only once its roster is in. A roster that fails keeps the
    // class, its roster and the strip as they were, so the next answers go up under the old class
    // with its students; a roster that comes switches the class, and they go up under the new one.
    void classSwitchWaitsForItsRoster()
    {
        PlatMgr *mgr = PlatMgr::instance();
        QSignalSpy classes(mgr->classes(), &ClassDataApi::get_group_list_result);
        mgr->classes()->get_group_list(9);
        QVERIFY(classes.wait(20000));
        PcClass(*Settings::instance()).set(QString(), QString(), PcClass::AtThePc);
        const QString kStudents = QStringLiteral("/student/list.htm");

        const auto choose102 = [&] {
            auto *choice = new TClassSelectWindow(FeatureServices::ofProgram(), 800, nullptr);
            choice->show();
            int row = -1;
            for (int i = 0; i < choice->classes().size(); ++i) {
                if (choice->classes().at(i).id == 102)
                    row = i;
            }
            if (row < 0) {
                delete choice;
                return QPointer<TClassSelectWindow>();
            }
            QTest::mouseClick(choice->classItems().at(row)->findChild<QLabel *>(QStringLiteral("text")),
                              Qt::LeftButton);
            QSignalSpy roster(mgr->classes(), &ClassDataApi::get_student_list_result);
            QTest::mouseClick(choice->findChild<QPushButton *>(QStringLiteral("btnConfirm")), Qt::LeftButton);
            roster.wait(20000);
            return QPointer<TClassSelectWindow>(choice);
        };
        // One question answered by the first card of each class; returns the upload.
        const auto askAndUpload = [&](const QList<int> &cards) {
            mRig->platform.clearRequests();
            open();
            const int qid = start(1);
            QByteArray reports;
            for (int card : cards)
                reports += report(qid, stationType(1), card, QStringLiteral("A"));
            answer(reports, 1);
            end();
            submit({"A"});
            [&] { QTRY_COMPARE_WITH_TIMEOUT(saves().size(), 1, 10000); }();
            const FakePlatform::Request save = saves().value(0);
            closeProcessor();
            return save;
        };

        mRig->platform.setCode(FakePlatform::Platform, kStudents, 1010, QStringLiteral("server error"));
        QPointer<TClassSelectWindow> failed = choose102();
        QVERIFY(failed);
        QVERIFY(mBoxes->waitForBoxes(1, 20000));
        QCOMPARE(mBoxes->last().message,
                 QStringLiteral("学生列表更新失败: server error\n仍在上课的班级: 三年级一班"));
        QCOMPARE(ClassContext::instance()->classId, QStringLiteral("101"));
        QCOMPARE(ClassContext::instance()->className, QStringLiteral("三年级一班"));
        QCOMPARE(StudentData::instance()->students.size(), 40);
        QCOMPARE(StudentData::instance()->students.first().sid / 1000, 101);
        // Nothing of class 102 was asked for beyond its roster.
        QCOMPARE(
            mRig->platform.requests(FakePlatform::Platform, QStringLiteral("/class/student/team.htm")).size(),
            0);
        delete failed;

        // Card 1 is a student of class 101, card 41 one of class 102.
        FakePlatform::Request save = askAndUpload({0, 40});
        QCOMPARE(save.form.value(QStringLiteral("groupId")), QStringLiteral("101"));
        QString info = save.form.value(QStringLiteral("studentAnswerInfo"));
        QVERIFY(info.contains(QStringLiteral("\"sid\":101001")));
        QVERIFY(!info.contains(QStringLiteral("\"sid\":102")));

        mRig->platform.clearFaults();
        mBoxes->clear();
        QPointer<TClassSelectWindow> chosen = choose102();
        QVERIFY(chosen);
        QTRY_VERIFY_WITH_TIMEOUT(!chosen, 20000);
        QCOMPARE(mBoxes->count(), 0);
        QCOMPARE(ClassContext::instance()->classId, QStringLiteral("102"));
        QCOMPARE(ClassContext::instance()->className, QStringLiteral("三年级二班"));
        QCOMPARE(StudentData::instance()->students.size(), 40);
        QCOMPARE(StudentData::instance()->students.first().sid / 1000, 102);

        save = askAndUpload({0, 40});
        QCOMPARE(save.form.value(QStringLiteral("groupId")), QStringLiteral("102"));
        info = save.form.value(QStringLiteral("studentAnswerInfo"));
        QVERIFY(info.contains(QStringLiteral("\"sid\":102001")));
        QVERIFY(!info.contains(QStringLiteral("\"sid\":101")));

        // Back to the class the other tests use.
        QVERIFY(chooseSampleClass());
        QVERIFY(mRig->loadClassData());
    }

    // A class of 200 answering three times each, one link drop and its reconnect in between: the
    // upload holds every student's latest delivered answer and nothing of the earlier question.
    void fullClassWithLinkDrop()
    {
        QList<Student> students;
        for (int i = 0; i < 200; ++i) {
            Student s;
            s.sid = 500000 + i;
            s.empName = QStringLiteral("学生%1").arg(i);
            s.macs << FakeStation::cardId(i);
            students << s;
        }
        const QList<Student> sample = StudentData::instance()->students;
        StudentData::instance()->setStudents(students);
        const auto letter = [](int card, int round) {
            return QString(QLatin1Char(char('A' + (card + round) % 4)));
        };

        open();
        const int qid = start(1);
        QByteArray earlier;
        for (int i = 0; i < 200; ++i)
            earlier += report(qid - 1, 0, i, "F");
        QVERIFY(mRig->station.send(earlier));
        for (int round = 0; round < 2; ++round) {
            QByteArray burst;
            for (int i = 0; i < 200; ++i)
                burst += report(qid, 0, i, letter(i, round));
            QVERIFY(mRig->station.send(burst));
        }
        QTRY_VERIFY_WITH_TIMEOUT(mProcessor->answers().size() == 200 &&
                                     mProcessor->answers().last().sid == 500199 &&
                                     mProcessor->answers().last().answer == letter(199, 1),
                                 10000);
        QCOMPARE(mProcessor->resultWindow()->answeredLabel()->text(), QStringLiteral("200"));
        mRig->station.dropConnection();
        QTRY_VERIFY_WITH_TIMEOUT(mRig->station.isConnected(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(R2208Comunicator::instance()->connectState(), 2, 15000);
        QByteArray last;
        for (int i = 0; i < 200; ++i)
            last += report(qid, 0, i, letter(i, 2));
        QVERIFY(mRig->station.send(last));
        QTRY_VERIFY_WITH_TIMEOUT(mProcessor->answers().last().answer == letter(199, 2) &&
                                     mProcessor->answers().last().sid == 500199,
                                 10000);
        end();
        submit({"C"});
        QTRY_COMPARE_WITH_TIMEOUT(saves().size(), 1, 10000);
        const QJsonArray info =
            QJsonDocument::fromJson(saves().first().form.value("studentAnswerInfo").toUtf8()).array();
        QCOMPARE(info.size(), 200);
        for (int i = 0; i < 200; ++i) {
            QCOMPARE(info.at(i)[QLatin1String("sid")].toInt(), 500000 + i);
            QCOMPARE(info.at(i)[QLatin1String("status")].toBool(), letter(i, 2) == QLatin1String("C"));
        }
        StudentData::instance()->setStudents(sample);
    }
};

QTEST_MAIN(TestTTestProcessor)
#include "tst_ttestprocessor.moc"
