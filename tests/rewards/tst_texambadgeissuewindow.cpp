// The badge window of a class test against the fake platform: who qualifies by points or by right
// answers and how they are named, in both forms of test; what the award sends; and what the
// window does with the platform's answer: closes and speaks on success, stays with the reason on
// a refusal (and sends again on a retry), shows a notice before the success, ignores answers it
// did not ask for, and goes when the session ends.
#include "../roster/badgeawardrig.h"

#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/mymenu.h"
#include "foundation/progressdialog.h"
#include "foundation/shadowwindow.h"
#include "foundation/textspeaker.h"
#include "messageboxwatcher.h"
#include "rewards/badgeselector.h"
#include "rewards/texambadgeissuewindow.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

const QString kIssue = QStringLiteral("/badge/issue.htm");
// Not in the sample class.
constexpr int kStranger = 990001;

QString count(int n)
{
    return QStringLiteral("<font color = #ff734f >%1</font>人").arg(n);
}

StudentAnswer answer(int sid, const QString &text)
{
    StudentAnswer a;
    a.sid = sid;
    a.answer = text;
    return a;
}

// Three questions worth 5, 0 and 10 points, right answers "A", "Y" and "BD"; five students:
//   101001 刘佳怡  a  Y  B   -> 5 points, 2 right
//   101002 黄可馨  A  N  B   -> 5 points, 1 right
//   101003 周欣怡  -  Y  -   -> 0 points, 1 right (the 0-point question)
//   101004 马一诺  B  -  BD  -> 10 points, 1 right
//   990001 (none)  A  y  DB  -> 15 points, 3 right
// and answers to a question that is not in the test, which count for nothing.
QList<ExamRecordQuestion> records(const QList<int> &ids)
{
    ExamRecordQuestion q1{
        ids.at(0), {answer(101001, "a"), answer(101002, "A"), answer(101004, "B"), answer(kStranger, "A")}};
    ExamRecordQuestion q2{
        ids.at(1), {answer(101001, "Y"), answer(101002, "N"), answer(101003, "Y"), answer(kStranger, "y")}};
    ExamRecordQuestion q3{
        ids.at(2), {answer(101001, "B"), answer(101002, "B"), answer(101004, "BD"), answer(kStranger, "DB")}};
    ExamRecordQuestion other{777, {answer(101002, "A"), answer(101003, "A")}};
    return {q1, q2, q3, other};
}

const QStringList kRight{"A", "Y", "BD"};
const QList<int> kScores{5, 0, 10};

TExamBadgeIssueWindow *paperWindow()
{
    QList<ExamPaperQuestion> questions;
    for (int i = 0; i < 3; ++i) {
        ExamPaperQuestion q;
        q.id = 301 + i;
        q.answer = kRight.at(i);
        q.score = kScores.at(i);
        // A paper made from the question bank: the records still carry the paper's own ids.
        q.questionId = 880 + i;
        questions << q;
    }
    return new TExamBadgeIssueWindow(FeatureServices::ofProgram(), questions, records({301, 302, 303}),
                                     nullptr);
}

TExamBadgeIssueWindow *questionBankWindow()
{
    QList<TikuQuestion> questions;
    for (int i = 0; i < 3; ++i) {
        TikuQuestion q;
        q.questionId = 880101 + i;
        // The page id: the records carry the question id, never this.
        q.id = 301 + i;
        q.rightAnswer = kRight.at(i);
        q.score = kScores.at(i);
        questions << q;
    }
    return new TExamBadgeIssueWindow(FeatureServices::ofProgram(), questions,
                                     records({880101, 880102, 880103}), nullptr);
}

template <typename T> T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QLatin1String(name));
}

BadgeRes reason(int points)
{
    BadgeRes res;
    res.id = 21;
    res.title = QStringLiteral("测验优秀");
    res.bonuspoint = points;
    return res;
}

} // namespace

class TestTExamBadgeIssueWindow : public QObject, public BadgeAwardRig
{
    Q_OBJECT

    TExamBadgeIssueWindow *open(bool questionBank = false)
    {
        return showKept(questionBank ? questionBankWindow() : paperWindow());
    }

    // Sets the criterion and threshold as the teacher would.
    static void choose(TExamBadgeIssueWindow *w, bool byPoint, int threshold)
    {
        if (byPoint) {
            child<QRadioButton>(w, "btnByPoint")->click();
            child<QSpinBox>(w, "spinPoint")->setValue(threshold);
        } else {
            child<QRadioButton>(w, "btnByCount")->click();
            child<QSpinBox>(w, "spinCount")->setValue(threshold);
        }
    }

    // Opens the picker from the window's button and makes the choice there.
    BadgeSelector *award(TExamBadgeIssueWindow *w, int points, int badges)
    {
        child<QPushButton>(w, "btnSelectBadge")->click();
        return pickIn(w->pickerWindow(), reason(points), badges);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        setUpAwardRig();
    }

    void init() { resetAwardRig(); }

    void cleanup() { deleteWindows(); }

    void cleanupTestCase() { mCloud.reset(); }

    // The window as a test opens it: its own kind of window, points chosen from 1, and its rows.
    void layout()
    {
        TExamBadgeIssueWindow *w = open();
        QCOMPARE(w->mode(), 0);
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(w->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(w->windowFlags() & (Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
                 Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        QCOMPARE(w->size(), QSize(520, 290));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QCOMPARE(child<QLabel>(w, "title")->text(), QStringLiteral("颁发小红花"));
        QCOMPARE(child<QPushButton>(w, "btnSelectBadge")->text(), QStringLiteral("选择小红花"));
        QCOMPARE(child<QPushButton>(w, "btnSelectBadge")->geometry(), QRect(130, 200, 260, 40));
        QCOMPARE(child<QRadioButton>(w, "btnByPoint")->text(), QStringLiteral("测验得分>="));
        QCOMPARE(child<QRadioButton>(w, "btnByCount")->text(), QStringLiteral("答对题目数>="));
        QVERIFY(child<QRadioButton>(w, "btnByPoint")->isChecked());
        for (const char *name : {"spinPoint", "spinCount"}) {
            QSpinBox *spin = child<QSpinBox>(w, name);
            QCOMPARE(spin->minimum(), 1);
            QCOMPARE(spin->maximum(), 99);
            QCOMPARE(spin->value(), 1);
        }
        QCOMPARE(child<QLabel>(w, "labelPointDesc")->geometry(), QRect(280, 60, 220, 40));
        QCOMPARE(child<QLabel>(w, "labelCountDesc")->geometry(), QRect(280, 110, 220, 40));
        QCOMPARE(questionBankWindow()->mode(), 1);

        QPointer<TExamBadgeIssueWindow> alive = w;
        child<QToolButton>(w, "btnClose")->click();
        QTRY_VERIFY(!alive);
    }

    // Who qualifies, how they are named, and which row shows it, in both forms of test.
    void qualifying_data()
    {
        QTest::addColumn<bool>("questionBank");
        QTest::addColumn<bool>("byPoint");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<QList<int>>("sids");
        QTest::addColumn<QString>("description");

        const struct
        {
            const char *name;
            bool byPoint;
            int threshold;
            QList<int> sids;
            QString description;
        } rows[] = {
            {"points >= 1: every right answer worth points",
             true,
             1,
             {101001, 101002, 101004, kStranger},
             QStringLiteral("刘佳怡、黄可馨等共") + count(4)},
            {"points >= 6: the stranger left unnamed",
             true,
             6,
             {101004, kStranger},
             QStringLiteral("马一诺") + count(2)},
            {"points >= 15: only the stranger", true, 15, {kStranger}, count(1)},
            {"points >= 16: nobody", true, 16, {}, count(0)},
            {"right >= 1: the 0-point answer counts",
             false,
             1,
             {101001, 101002, 101003, 101004, kStranger},
             QStringLiteral("刘佳怡、黄可馨等共") + count(5)},
            {"right >= 2: \"DB\" is right",
             false,
             2,
             {101001, kStranger},
             QStringLiteral("刘佳怡") + count(2)},
            {"right >= 4: nobody", false, 4, {}, count(0)},
        };
        for (const bool bank : {false, true}) {
            for (const auto &row : rows) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(bank ? "bank" : "paper", row.name)))
                    << bank << row.byPoint << row.threshold << row.sids << row.description;
            }
        }
    }
    void qualifying()
    {
        QFETCH(bool, questionBank);
        QFETCH(bool, byPoint);
        QFETCH(int, threshold);
        QFETCH(QList<int>, sids);
        QFETCH(QString, description);

        TExamBadgeIssueWindow *w = open(questionBank);
        choose(w, byPoint, threshold);
        QCOMPARE(w->qualifying(), sids);
        QLabel *shown = child<QLabel>(w, byPoint ? "labelPointDesc" : "labelCountDesc");
        QLabel *hidden = child<QLabel>(w, byPoint ? "labelCountDesc" : "labelPointDesc");
        QVERIFY(shown->isVisible());
        QVERIFY(hidden->isHidden());
        QCOMPARE(shown->text(), description);
        QCOMPARE(child<QSpinBox>(w, "spinPoint")->isEnabled(), byPoint);
        QCOMPARE(child<QSpinBox>(w, "spinCount")->isEnabled(), !byPoint);
        QCOMPARE(child<QPushButton>(w, "btnSelectBadge")->isEnabled(), !sids.isEmpty());
    }

    // Back to points: the first row shows again with the points threshold kept.
    void switchingBack()
    {
        TExamBadgeIssueWindow *w = open();
        choose(w, true, 6);
        choose(w, false, 3);
        QCOMPARE(w->qualifying(), QList<int>{kStranger});
        child<QRadioButton>(w, "btnByPoint")->click();
        QCOMPARE(w->qualifying(), (QList<int>{101004, kStranger}));
        QVERIFY(child<QLabel>(w, "labelPointDesc")->isVisible());
        QVERIFY(child<QLabel>(w, "labelCountDesc")->isHidden());
        QVERIFY(child<QSpinBox>(w, "spinPoint")->isEnabled());
        QVERIFY(!child<QSpinBox>(w, "spinCount")->isEnabled());
    }

    // The picker names exactly those who qualify, sits in its own window, and goes when the
    // criterion changes (it would name others) or when this window goes.
    void picker()
    {
        TExamBadgeIssueWindow *w = open();
        choose(w, false, 1);
        child<QPushButton>(w, "btnSelectBadge")->click();
        QPointer<ShadowWindow> window = w->pickerWindow();
        QVERIFY(window && window->isVisible());
        mWindows << window.data();
        auto *picker = window->panel()->findChild<BadgeSelector *>();
        QVERIFY(picker);
        QCOMPARE(picker->title(), QStringLiteral("颁发给 刘佳怡、黄可馨、周欣怡..."));
        QCOMPARE(window->size(), QSize(picker->width() + 20, 410 + 220 + 20));

        child<QSpinBox>(w, "spinCount")->setValue(2);
        QTRY_VERIFY(!window);

        child<QPushButton>(w, "btnSelectBadge")->click();
        window = w->pickerWindow();
        QVERIFY(window);
        mWindows << window.data();
        w->close();
        QTRY_VERIFY(!window);
    }

    // The award goes to all who qualify in one request, for the students alone; the class hears
    // of it once the platform has made it, and then the window goes.
    void awardRequest()
    {
        TExamBadgeIssueWindow *w = open(true);
        QPointer<TExamBadgeIssueWindow> alive = w;
        choose(w, false, 1);
        mCloud->platform().setDelay(FakePlatform::Platform, kIssue, 300);
        QSignalSpy speech(TextSpeaker::instance(), &TextSpeaker::speak_requested);
        QSignalSpy result(PlatMgr::instance()->badges(), &BadgeApi::badge_issue_result);
        QVERIFY(award(w, 3, 2));

        QVERIFY(w->awardPending());
        verifyIssueBusy(w);
        QCOMPARE(speech.count(), 0);

        QVERIFY(result.wait(15000));
        const QList<FakePlatform::Request> sent = mCloud->sent(kIssue);
        QCOMPARE(sent.size(), 1);
        verifyIssueForm(sent.first(), QStringLiteral("101001,101002,101003,101004,990001"), 2, 3);
        QCOMPARE(sent.first().form.value("way"), QStringLiteral("7"));

        QTRY_VERIFY(!alive);
        QCOMPARE(speech.count(), 1);
        QCOMPARE(speech.first().first().toString(),
                 QStringLiteral("刘佳怡、黄可馨、周欣怡等同学获得2枚小红花"));
    }

    // The platform's answers and what the teacher sees and hears of each.
    void outcomes_data()
    {
        QTest::addColumn<int>("threshold"); // by points
        QTest::addColumn<int>("points");
        QTest::addColumn<QByteArray>("reply"); // empty: the sample platform's success
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("boxes"); // title|message
        QTest::addColumn<QString>("spoken");

        const QByteArray refusal = refusalReply();
        const QByteArray notice = noticeReply();
        QTest::newRow("one known name")
            << 6 << 2 << QByteArray() << true << QStringList() << "马一诺获得1枚小红花";
        QTest::newRow("no known name: silent") << 15 << 2 << QByteArray() << true << QStringList() << "";
        QTest::newRow("negative reason: silent") << 1 << -1 << QByteArray() << true << QStringList() << "";
        QTest::newRow("no points: silent") << 1 << 0 << QByteArray() << true << QStringList() << "";
        QTest::newRow("refused: kept with the reason")
            << 6 << 2 << refusal << false << QStringList{"颁发失败|原因：本周额度已用完"} << "";
        QTest::newRow("unreadable reply: kept")
            << 6 << 2 << QByteArray("<html>busy</html>") << false << QStringList{"颁发失败|"} << "";
        QTest::newRow("notice, then the success")
            << 6 << 2 << notice << true << QStringList{"颁发成功|本周额度已用去九成"}
            << "马一诺获得1枚小红花";
    }
    void outcomes()
    {
        QFETCH(int, threshold);
        QFETCH(int, points);
        QFETCH(QByteArray, reply);
        QFETCH(bool, closes);
        QFETCH(QStringList, boxes);
        QFETCH(QString, spoken);

        if (!reply.isEmpty())
            mCloud->platform().setBody(FakePlatform::Platform, kIssue, reply);
        TExamBadgeIssueWindow *w = open();
        QPointer<TExamBadgeIssueWindow> alive = w;
        choose(w, true, threshold);
        MessageBoxWatcher watcher;
        QSignalSpy speech(TextSpeaker::instance(), &TextSpeaker::speak_requested);
        QVERIFY(award(w, points, 1));

        if (closes) {
            QTRY_VERIFY_WITH_TIMEOUT(!alive, 15000);
        } else {
            QVERIFY(watcher.waitForBoxes(boxes.size(), 15000));
            QTest::qWait(200);
            QVERIFY(alive);
            QVERIFY(w->isVisible());
            QVERIFY(!w->awardPending());
            QVERIFY(!w->findChild<ProgressDialog *>(QStringLiteral("issueProgress")));
            QVERIFY(child<QPushButton>(w, "btnSelectBadge")->isEnabled());
        }
        verifyBoxesAndSpeech(watcher, boxes, speech, spoken);
        QCOMPARE(mCloud->sent(kIssue).size(), 1);
    }

    // After a refusal the teacher chooses again: the same students are sent again, and this
    // time the award is made.
    void retryAfterFailure()
    {
        mCloud->platform().setCode(FakePlatform::Platform, kIssue, 5, QStringLiteral("本周额度已用完"));
        TExamBadgeIssueWindow *w = open();
        QPointer<TExamBadgeIssueWindow> alive = w;
        choose(w, true, 6);
        MessageBoxWatcher watcher;
        QVERIFY(award(w, 2, 1));
        QVERIFY(watcher.waitForBoxes(1, 15000));
        QTRY_VERIFY(!w->awardPending());
        QVERIFY(alive);

        mCloud->platform().clearFaults();
        QSignalSpy speech(TextSpeaker::instance(), &TextSpeaker::speak_requested);
        QVERIFY(award(w, 2, 1));
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 15000);
        const QList<FakePlatform::Request> sent = mCloud->sent(kIssue);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).form.value("studentIds"), QStringLiteral("101004,990001"));
        QCOMPARE(sent.at(1).form.value("studentIds"), QStringLiteral("101004,990001"));
        QCOMPARE(speech.count(), 1);
        QCOMPARE(watcher.count(), 1);
    }

    // Answers to awards the window did not make leave it as it is: open, silent, no box.
    void othersAnswersChangeNothing()
    {
        TExamBadgeIssueWindow *w = open();
        QPointer<TExamBadgeIssueWindow> alive = w;
        MessageBoxWatcher watcher;
        QSignalSpy speech(TextSpeaker::instance(), &TextSpeaker::speak_requested);
        QSignalSpy result(PlatMgr::instance()->badges(), &BadgeApi::badge_issue_result);
        answerOthersAwards(reason(2), result);
        QTest::qWait(200);

        QVERIFY(alive);
        QVERIFY(w->isVisible());
        QCOMPARE(watcher.count(), 0);
        QCOMPARE(speech.count(), 0);
    }

    // The session ends while the award waits: no result will come, so the dialog and the window
    // go instead of locking the program over the login window.
    void logoutWhileWaiting()
    {
        mCloud->platform().setDelay(FakePlatform::Platform, kIssue, 1500);
        TExamBadgeIssueWindow *w = open();
        QPointer<TExamBadgeIssueWindow> alive = w;
        choose(w, true, 6);
        QVERIFY(award(w, 2, 1));
        QPointer<ProgressDialog> busy = w->findChild<ProgressDialog *>(QStringLiteral("issueProgress"));
        QVERIFY(busy && busy->isVisible());

        QSignalSpy speech(TextSpeaker::instance(), &TextSpeaker::speak_requested);
        Q_EMIT PlatMgr::instance()->logout_platform();
        QTRY_VERIFY(!busy);
        QTRY_VERIFY(!alive);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QTest::qWait(2500);
        QCOMPARE(speech.count(), 0);
    }
};

QTEST_MAIN(TestTExamBadgeIssueWindow)
#include "tst_texambadgeissuewindow.moc"
