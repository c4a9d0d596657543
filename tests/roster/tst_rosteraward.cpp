// Awarding badges from the roster against the fake platform: what is sent for students and
// teams, what the class hears and sees, the platform's notice and refusal, taking the award back
// one badge at a time, and results that are not the roster's own.
#include "badgeawardrig.h"
#include "rostercloud.h"
#include "rosterseams.h"

#include "cloud/badge.h"
#include "cloud/badgeapi.h"
#include "cloud/badgeres.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "foundation/progressdialog.h"
#include "foundation/textspeaker.h"
#include "logcapture.h"
#include "messageboxwatcher.h"
#include "platform/soundeffect.h"
#include "roster/celebrationwidget.h"
#include "roster/roundbottombar.h"
#include "roster/studentitem.h"
#include "roster/studentmainwindow.h"
#include "roster/studentselector.h"
#include "screenshots.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolButton>

namespace {

const QString kIssue = QStringLiteral("/badge/issue.htm");
const QString kUndo = QStringLiteral("/badge/undo.htm");
const QString kCounts = QStringLiteral("/student/badgecount.htm");
const QString kTeamPoints = QStringLiteral("/class/student/team/bonuspointlist.htm");
const QString kQuota = QStringLiteral("/badgeissue/limit.htm");
const QString kBadgeSound = QStringLiteral(":/sound/badge.wav");

Badge praiseBadge(int id = 11)
{
    Badge badge;
    badge.id = id;
    badge.name = QStringLiteral("积极发言");
    return badge;
}

// The praise reason of the award rig, worth the given points.
BadgeRes (*const reason)(int points) = &BadgeAwardRig::praiseReason;

RoundBottomBar *bottomBar(StudentMainWindow *w)
{
    return w->panel()->findChild<RoundBottomBar *>(QStringLiteral("bottom_bar"));
}

QToolButton *undoButton(StudentMainWindow *w)
{
    return bottomBar(w)->findChild<QToolButton *>(QStringLiteral("btnUndo"));
}

Team team(int id, const QList<int> &memberSids)
{
    Team t;
    t.id = id;
    t.name = QStringLiteral("第%1组").arg(id);
    for (int sid : memberSids) {
        TeamMember m;
        m.sid = sid;
        t.members << m;
    }
    return t;
}

QStringList names(const QList<QPair<QString, QString>> &pairs)
{
    QStringList out;
    for (const auto &p : pairs)
        out << p.first;
    return out;
}

} // namespace

// What the badge picker is to the roster: opened over the panel, it hands back one choice.
class RecordingPicker : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    QList<int> students;
    QList<Team> teams;
Q_SIGNALS:
    void badge_selected(Badge badge, BadgeRes res, QPoint ptSrc, int badgeCount);
};

class TestRosterAward : public QObject
{
    Q_OBJECT

    std::unique_ptr<RosterCloud> mCloud;
    QList<QPointer<QWidget>> mWindows;
    QPointer<RecordingPicker> mPicker;
    QStringList mSounds;

    StudentMainWindow *openRoster()
    {
        auto *w = new StudentMainWindow(FeatureServices::ofProgram(), 0, QString(), {}, nullptr);
        mWindows << w;
        w->move(w->homePosition());
        w->show();
        return w;
    }

    static RecordingPicker *newPicker(StudentMainWindow *roster, QWidget *panel)
    {
        auto *picker = new RecordingPicker(panel);
        QObject::connect(picker, &RecordingPicker::badge_selected, roster,
                         &StudentMainWindow::onBadgeSelected);
        return picker;
    }

    // The badge data a success or the end of an undo asks for: counts, team points, quota.
    bool waitForRefreshes(int rounds)
    {
        QElapsedTimer clock;
        clock.start();
        const auto done = [&] {
            return mCloud->sent(kCounts).size() >= rounds && mCloud->sent(kTeamPoints).size() >= rounds &&
                   mCloud->sent(kQuota).size() >= rounds;
        };
        while (!done() && clock.elapsed() < 15000)
            QTest::qWait(20);
        QTest::qWait(100);
        return mCloud->sent(kCounts).size() == rounds && mCloud->sent(kTeamPoints).size() == rounds &&
               mCloud->sent(kQuota).size() == rounds;
    }

    // A roster up, its first badge data in, the records cleared.
    StudentMainWindow *readyRoster()
    {
        StudentMainWindow *w = openRoster();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000 &&
               (mCloud->sent(kCounts).isEmpty() || mCloud->sent(kTeamPoints).isEmpty() ||
                mCloud->sent(kQuota).isEmpty()))
            QTest::qWait(20);
        // Answers to the last window's requests may still be on their way.
        QTest::qWait(200);
        mCloud->platform().clearRequests();
        return w;
    }

    // Taps the students' cards on the grid, in this order, and presses the award button.
    void pickStudents(StudentMainWindow *w, const QList<int> &sids)
    {
        bottomBar(w)->findChild<QToolButton *>(QStringLiteral("btnMultiSelect"))->click();
        for (int sid : sids) {
            for (StudentItem *card : w->studentSelector()->items()) {
                if (card->student().sid == sid)
                    QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, card->rect().center());
            }
        }
        bottomBar(w)->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"))->click();
    }

    // The roster awards `count` badges to one student and gets the result.
    bool awardOne(StudentMainWindow *w, int sid, int badgeId, int count)
    {
        pickStudents(w, {sid});
        if (!mPicker)
            return false;
        QSignalSpy result(PlatMgr::instance()->badges(), &BadgeApi::badge_issue_result);
        Q_EMIT mPicker->badge_selected(praiseBadge(badgeId), reason(2), QPoint(960, 900), count);
        return result.wait(15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mCloud = std::make_unique<RosterCloud>();
        SoundEffect::setObserver([this](const QString &source, bool playing) {
            if (playing)
                mSounds << source;
        });
        TestRosterRewards &rewards = TestRosterRewards::provide();
        rewards.studentBadgePicker = [this](StudentMainWindow *roster, const QList<int> &students,
                                            QWidget *panel) {
            mPicker = newPicker(roster, panel);
            mPicker->students = students;
        };
        rewards.teamBadgePicker = [this](StudentMainWindow *roster, const QList<Team> &teams,
                                         QWidget *panel) {
            mPicker = newPicker(roster, panel);
            mPicker->teams = teams;
        };
    }
    void init()
    {
        QVERIFY(mCloud->login(false));
        mCloud->platform().clearFaults();
        mCloud->platform().clearRequests();
        Settings::instance()->setPlayBadgeAudio(true);
        Settings::instance()->setPlayBadgeAnimation(true);
        mSounds.clear();
    }
    void cleanup()
    {
        for (const QPointer<QWidget> &w : qAsConst(mWindows))
            delete w.data();
        mWindows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mCloud->platform().clearFaults();
        // The fixture's undo answers ok again.
        mCloud->platform().routeFixture(FakePlatform::Platform, kUndo, QStringLiteral("ok.json"), true);
    }
    void cleanupTestCase()
    {
        SoundEffect::setObserver(nullptr);
        FeatureRegistry::instance()->clear();
        mCloud.reset();
    }

    // Each award: the form sent, the sentence spoken once the platform has accepted it, the
    // sound, the celebration and the flying badges.
    void awards_data()
    {
        QTest::addColumn<QString>("target");    // "grid", "members" (some of a team), "team"
        QTest::addColumn<QList<int>>("picked"); // ids, in the order tapped
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QString>("studentIds");
        QTest::addColumn<QString>("teamIds"); // "" when not sent
        QTest::addColumn<QString>("spoken");  // "" when nothing is
        QTest::addColumn<bool>("celebrated");
        QTest::addColumn<int>("flights");

        QTest::newRow("one student, three badges")
            << "grid" << QList<int>{101001} << 2 << 3 << true << "101001"
            << ""
            << "刘佳怡获得3枚小红花" << true << 1;
        QTest::newRow("five students") << "grid" << QList<int>{101001, 101002, 101003, 101004, 101005} << 2
                                       << 1 << true << "101001,101002,101003,101004,101005"
                                       << ""
                                       << "刘佳怡、黄可馨、周欣怡等5位同学获得1枚小红花" << true << 5;
        QTest::newRow("two students")
            << "grid" << QList<int>{101002, 101001} << 1 << 2 << true << "101002,101001"
            << ""
            << "黄可馨、刘佳怡2位同学获得2枚小红花" << true << 2;
        QTest::newRow("negative reason: only the flight")
            << "grid" << QList<int>{101003} << -1 << 1 << true << "101003"
            << ""
            << "" << false << 1;
        QTest::newRow("audio off") << "grid" << QList<int>{101003} << 2 << 1 << false << "101003"
                                   << ""
                                   << "" << true << 1;
        QTest::newRow("some members of a team")
            << "members" << QList<int>{101002, 101003} << 2 << 1 << true << "101002,101003"
            << "7"
            << "黄可馨、周欣怡2位同学获得1枚小红花" << true << 0;
        QTest::newRow("a team none of whose members is in the roster")
            << "team" << QList<int>{999001, 999002} << 2 << 1 << true << ""
            << "8"
            << "0位同学获得1枚小红花" << true << 0;
    }
    void awards()
    {
        QFETCH(QString, target);
        QFETCH(QList<int>, picked);
        QFETCH(int, points);
        QFETCH(int, count);
        QFETCH(bool, audio);
        QFETCH(QString, studentIds);
        QFETCH(QString, teamIds);
        QFETCH(QString, spoken);
        QFETCH(bool, celebrated);
        QFETCH(int, flights);
        Settings::instance()->setPlayBadgeAudio(audio);

        LogCapture log;
        StudentMainWindow *w = readyRoster();
        QVERIFY(w);
        QSignalSpy speech(TextSpeaker::instance(), &TextSpeaker::speak_requested);
        QSignalSpy topList(w, &StudentMainWindow::close_top_list);
        if (target == QLatin1String("grid"))
            pickStudents(w, picked);
        else if (target == QLatin1String("members"))
            w->onWillBadgeToStudents(team(7, {101001, 101002, 101003, 101004}), picked, false);
        else
            w->onWillBadgeToTeams({team(8, picked)});
        QVERIFY(mPicker);
        QCOMPARE(mPicker->parentWidget(), w->panel());
        QCOMPARE(topList.count(), 1);

        QSignalSpy result(PlatMgr::instance()->badges(), &BadgeApi::badge_issue_result);
        Q_EMIT mPicker->badge_selected(praiseBadge(), reason(points), QPoint(960, 900), count);
        // Nothing is said, heard or seen before the platform has answered.
        QCOMPARE(speech.count(), 0);
        QCOMPARE(mSounds, QStringList());
        QVERIFY(!w->celebrateLabel() || !w->celebrateLabel()->isVisible());
        QCOMPARE(log.count(QStringLiteral("playBadgeIssueAnimation count: ")), 0);

        QVERIFY(result.wait(15000));
        QCOMPARE(mSounds, audio && points > 0 ? QStringList{kBadgeSound} : QStringList());
        QCOMPARE(bool(w->celebrateLabel() && w->celebrateLabel()->isVisible()), celebrated);
        // Students' badges fly on the grid, a team's on the team tiles (none of which this test
        // has selected).
        QCOMPARE(log.count(QStringLiteral("playBadgeIssueAnimation count: ") + QString::number(flights)), 1);
        const QList<FakePlatform::Request> sent = mCloud->sent(kIssue);
        QCOMPARE(sent.size(), 1);
        QStringList fields = {"studentIds", "badgeId",           "count",  "resId", "bonuspoint", "title",
                              "remark",     "calTeamBonusPoint", "lesson", "way"};
        if (!teamIds.isEmpty())
            fields << "teamIds";
        QCOMPARE(names(sent.first().formPairs), fields);
        const FakePlatform::Request &r = sent.first();
        QCOMPARE(r.form.value("studentIds"), studentIds);
        QCOMPARE(r.form.value("badgeId"), QStringLiteral("11"));
        QCOMPARE(r.form.value("count"), QString::number(count));
        QCOMPARE(r.form.value("resId"), QStringLiteral("21"));
        QCOMPARE(r.form.value("bonuspoint"), QString::number(points));
        QCOMPARE(r.form.value("calTeamBonusPoint"), QStringLiteral("1"));
        QCOMPARE(r.form.value("lesson"), QString::number(PlatMgr::instance()->timetable()->current_lesson()));
        QCOMPARE(r.form.value("way"), QStringLiteral("7"));
        QCOMPARE(r.form.value("teamIds"), teamIds);

        QTRY_COMPARE_WITH_TIMEOUT(speech.count(), spoken.isEmpty() ? 0 : 1, 5000);
        if (!spoken.isEmpty())
            QCOMPARE(speech.first().first().toString(), spoken);
        QVERIFY(undoButton(w)->isEnabled());
        QVERIFY(!bottomBar(w)->isMultiSelect());
        QCOMPARE(w->award().undoSids(), studentIds);
        QCOMPARE(w->award().undoCount(), count);
        QVERIFY(waitForRefreshes(1));
    }

    // A notice comes first, then the success: both refresh, the notice is shown, and the award
    // is spoken and undone as one.
    void noticeThenSuccess()
    {
        StudentMainWindow *w = readyRoster();
        QVERIFY(w);
        mCloud->platform().setBody(
            FakePlatform::Platform, kIssue,
            R"({"code":0,"msg":"颁发成功","datas":{"alertInfo":[{"msg":"本周额度已用去九成"}]}})");
        MessageBoxWatcher boxes;
        QSignalSpy speech(TextSpeaker::instance(), &TextSpeaker::speak_requested);
        QVERIFY(awardOne(w, 101001, 11, 2));
        QVERIFY(boxes.waitForBoxes(1));
        QCOMPARE(boxes.last().title, QStringLiteral("颁发成功"));
        QCOMPARE(boxes.last().message, QStringLiteral("本周额度已用去九成"));
        QVERIFY(waitForRefreshes(2));
        QCOMPARE(speech.count(), 1);
        QCOMPARE(speech.first().first().toString(), QStringLiteral("刘佳怡获得2枚小红花"));
        QVERIFY(undoButton(w)->isEnabled());
        QVERIFY(!w->award().pending());
        QCOMPARE(w->award().undoCount(), 2);
    }

    // A refusal or a connection that dies: only the failure box, with its reason. No
    // celebration, no flying badge, no chime, no speech; undo and the badge data are untouched.
    void failedAwardIsNotCelebrated_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message"); // "" when the client's own words are not checked
        QTest::newRow("refused") << "refused"
                                 << "原因：本周额度已用完";
        QTest::newRow("connection dropped") << "dropped"
                                            << "";
    }
    void failedAwardIsNotCelebrated()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        LogCapture log;
        StudentMainWindow *w = readyRoster();
        QVERIFY(w);
        if (fault == QLatin1String("refused"))
            mCloud->platform().setCode(FakePlatform::Platform, kIssue, 5, QStringLiteral("本周额度已用完"));
        else
            mCloud->platform().setCut(FakePlatform::Platform, kIssue, FakePlatform::Cut::ResetMidBody);
        MessageBoxWatcher boxes;
        QSignalSpy speech(TextSpeaker::instance(), &TextSpeaker::speak_requested);
        QVERIFY(awardOne(w, 101001, 11, 1));
        QVERIFY(boxes.waitForBoxes(1));
        QCOMPARE(boxes.last().title, QStringLiteral("颁发失败"));
        if (!message.isEmpty())
            QCOMPARE(boxes.last().message, message);
        QTest::qWait(200);
        QCOMPARE(speech.count(), 0);
        QCOMPARE(mSounds, QStringList());
        QVERIFY(!w->celebrateLabel() || !w->celebrateLabel()->isVisible());
        QCOMPARE(log.count(QStringLiteral("playBadgeIssueAnimation count: ")), 0);
        QVERIFY(w->findChildren<QLabel *>(QStringLiteral("badgeFlight")).isEmpty());
        QVERIFY(!undoButton(w)->isEnabled());
        QCOMPARE(w->award().undoCount(), 0);
        QCOMPARE(mCloud->sent(kCounts).size(), 0);
    }

    // Three badges come back in three requests, each sent after the previous answer and behind
    // its own progress dialog; a failure keeps what is left, and undo goes on from there.
    void undoOneBadgeAtATime()
    {
        StudentMainWindow *w = readyRoster();
        QVERIFY(w);
        QVERIFY(awardOne(w, 101001, 11, 3));
        QVERIFY(waitForRefreshes(1));
        mCloud->platform().clearRequests();

        QSignalSpy undone(PlatMgr::instance()->badges(), &BadgeApi::undo_latest_badge_issue_result);
        QList<int> answersBefore; // answers the roster had when each request arrived
        QList<bool> dialogUp;
        int served = 0;
        mCloud->platform().route(
            FakePlatform::Platform, kUndo,
            [&](const FakePlatform::Request &) {
                answersBefore << undone.count();
                bool up = false;
                for (auto *d : w->findChildren<ProgressDialog *>())
                    up = up || (d->isVisible() && d->text() == QStringLiteral("正在撤销勋章"));
                dialogUp << up;
                ++served;
                return served == 2 ? FakePlatform::Reply::code(7, QStringLiteral("该勋章已审核"))
                                   : FakePlatform::Reply::code(0, QStringLiteral("撤销成功"));
            },
            true);
        MessageBoxWatcher boxes;
        undoButton(w)->click();
        QVERIFY(boxes.waitForBoxes(1, 15000));
        QCOMPARE(boxes.last().title, QStringLiteral("提示"));
        QCOMPARE(boxes.last().message, QStringLiteral("撤销失败:该勋章已审核"));
        QCOMPARE(answersBefore, (QList<int>{0, 1}));
        QCOMPARE(w->award().undoCount(), 2);
        QVERIFY(undoButton(w)->isEnabled());
        QCOMPARE(mCloud->sent(kCounts).size(), 0);

        undoButton(w)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!undoButton(w)->isEnabled(), 15000);
        QCOMPARE(answersBefore, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(dialogUp, (QList<bool>{true, true, true, true}));
        QCOMPARE(w->award().undoCount(), 0);
        for (const FakePlatform::Request &r : mCloud->sent(kUndo)) {
            QCOMPARE(r.values("studentId"), QStringList{"101001"});
            QCOMPARE(r.values("badgeId"), QStringList{"11"});
            QCOMPARE(r.values("calTeamBonusPoint"), QStringList{"1"});
        }
        QVERIFY(waitForRefreshes(1));
        QTRY_VERIFY(w->findChildren<ProgressDialog *>().isEmpty());
    }

    // After a refused award, undo still takes back the award before it.
    void refusedAwardLeavesTheLastOneToUndo()
    {
        StudentMainWindow *w = readyRoster();
        QVERIFY(w);
        QVERIFY(awardOne(w, 101001, 11, 2));
        mCloud->platform().setCode(FakePlatform::Platform, kIssue, 5, QStringLiteral("本周额度已用完"));
        MessageBoxWatcher boxes;
        QVERIFY(awardOne(w, 101002, 12, 1));
        QVERIFY(boxes.waitForBoxes(1));
        QCOMPARE(boxes.last().title, QStringLiteral("颁发失败"));

        QSignalSpy undone(PlatMgr::instance()->badges(), &BadgeApi::undo_latest_badge_issue_result);
        undoButton(w)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!undoButton(w)->isEnabled(), 15000);
        const QList<FakePlatform::Request> sent = mCloud->sent(kUndo);
        QCOMPARE(sent.size(), 2);
        for (const FakePlatform::Request &r : sent) {
            QCOMPARE(r.values("studentId"), QStringList{"101001"});
            QCOMPARE(r.values("badgeId"), QStringList{"11"});
        }
    }

    // Another window's award succeeds while the roster is up: undo stays as it was, also when
    // the roster's own award was dropped by a minimise before its result came.
    void othersResultsLeaveUndoAlone_data()
    {
        QTest::addColumn<bool>("droppedAward");
        QTest::newRow("nothing pending") << false;
        QTest::newRow("award dropped at a minimise") << true;
    }
    void othersResultsLeaveUndoAlone()
    {
        QFETCH(bool, droppedAward);
        StudentMainWindow *w = readyRoster();
        QVERIFY(w);
        QSignalSpy speech(TextSpeaker::instance(), &TextSpeaker::speak_requested);
        QSignalSpy result(PlatMgr::instance()->badges(), &BadgeApi::badge_issue_result);
        if (droppedAward) {
            mCloud->platform().setDelay(FakePlatform::Platform, kIssue, 400);
            pickStudents(w, {101001});
            Q_EMIT mPicker->badge_selected(praiseBadge(), reason(2), QPoint(960, 900), 1);
            QVERIFY(w->award().pending());
            w->onMiniClicked();
            QVERIFY(!w->award().pending());
            w->onMaxiClicked();
            QVERIFY(w->receivesAwardResults());
            QVERIFY(result.wait(15000));
            QCOMPARE(mCloud->sent(kIssue).size(), 1);
        }
        // A class test's award, say.
        PlatMgr::instance()->badges()->badge_issue(QStringLiteral("101009"), praiseBadge(13), reason(1), 0,
                                          PlatMgr::instance()->timetable()->current_lesson(), 1, QString());
        QTRY_COMPARE_WITH_TIMEOUT(result.count(), droppedAward ? 2 : 1, 15000);
        QTest::qWait(200);
        QVERIFY(!undoButton(w)->isEnabled());
        QCOMPARE(w->award().undoCount(), 0);
        QCOMPARE(speech.count(), 0);
        // The restore asks for the badge data itself; the results ask for nothing more.
        QCOMPARE(mCloud->sent(kCounts).size(), droppedAward ? 1 : 0);
    }

    // The celebration plays in the middle of the usable screen, 1000 × 1000: drawn by the program
    // at the screen's frame rate, it steps through frames 0 to 90 (70 ms each) and hides itself
    // at frame 90. Its pieces are drawn in many colours over a see-through window.
    void celebration()
    {
        StudentMainWindow *w = readyRoster();
        QVERIFY(w);
        w->playCelebration();
        CelebrationWidget *label = w->celebrateLabel();
        QVERIFY(label);
        QVERIFY(label->isVisible());
        QVERIFY(label->isRunning());
        QCOMPARE(label->geometry(), QRect((1920 - 1000) / 2, (1040 - 1000) / 2, 1000, 1000));
        QVERIFY(label->paintIntervalMs() <= 1000 / 20);
        QSignalSpy frames(label, &CelebrationWidget::frameChanged);
        QTRY_VERIFY_WITH_TIMEOUT(!label->isVisible(), 30000);
        QList<int> seen;
        for (const QList<QVariant> &frame : qAsConst(frames))
            seen << frame.first().toInt();
        QCOMPARE(seen.size(), 90);
        QCOMPARE(seen.first(), 1);
        QCOMPARE(seen.last(), 90);
        QVERIFY(!label->isRunning());

        // A moment of the burst: confetti of several colours, the corners still see-through.
        QImage picture(label->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        label->showMoment(900);
        label->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        picture.save(Screenshots::artefactPath(QStringLiteral("celebration")));
        QSet<QRgb> colours;
        for (int y = 0; y < picture.height(); y += 3) {
            for (int x = 0; x < picture.width(); x += 3) {
                if (qAlpha(picture.pixel(x, y)) == 255)
                    colours.insert(picture.pixel(x, y));
            }
        }
        QVERIFY2(colours.size() >= 6, qPrintable(QString::number(colours.size())));
        QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);

        // Again: the same window, shown again.
        w->playCelebration();
        QCOMPARE(w->celebrateLabel(), label);
        QVERIFY(label->isVisible());
        QVERIFY(label->isRunning());
        QPointer<CelebrationWidget> gone = label;
        delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
    }
};

QTEST_MAIN(TestRosterAward)
#include "tst_rosteraward.moc"
