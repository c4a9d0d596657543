// The use-time timer with its class-over tip, and the class-out timer of the class board.
#include "cloudtest.h"

#include "shell/classouttipdialog.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "foundation/classcontext.h"
#include "foundation/settings.h"
#include "foundation/walltimer.h"
#include "testwaits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

class TestPlatMgrTimers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void useTimeLimit_data();
    void useTimeLimit();
    void oneTipAtATime();
    void resume_data();
    void resume();
    void stopLogsOutThenClassOut();
    void tipCountsDownThenStops();
    void tipButtons();
    void tipText_data();
    void tipText();
    void tipOfAClientFollowsItsSettings();
    void classOutCheck_data();
    void classOutCheck();
    void classOutRepeats();
    void timersFollowWallClock_data();
    void timersFollowWallClock();
    void resetTimerForClassOut_data();
    void resetTimerForClassOut();

private:
    // The heartbeat's timer is the client's, the lesson timers its timetable family's.
    QTimer *timer(const char *name) const
    {
        if (auto *t = mMgr->findChild<QTimer *>(QLatin1String(name)))
            return t;
        return mMgr->timetable()->findChild<QTimer *>(QLatin1String(name));
    }
    // The lesson timers end by the wall clock.
    WallTimer *wall(const char *name) const
    {
        return mMgr->timetable()->findChild<WallTimer *>(QLatin1String(name));
    }
    static QList<ClassOutTipDialog *> tips();
    void loadTimetable();

    std::unique_ptr<CloudTest> mCloud;
    std::unique_ptr<PlatMgr> mMgr;
    QDateTime mNow;
    // Whether the class board has a teacher card now, as the program's board tells its tip.
    std::function<bool()> mBoardCards;
};

void TestPlatMgrTimers::initTestCase()
{
    mCloud = std::make_unique<CloudTest>();
}

void TestPlatMgrTimers::init()
{
    mCloud->platform.clearFaults();
    mCloud->platform.clearRequests();
    mNow = QDateTime(QDate(2024, 3, 4), QTime(8, 20));
    mMgr = CloudTest::newClient(&mNow);
    // The tip comes up as it does in the program, the shell showing what the client says.
    ClassOutTipDialog::follow(*mMgr->timetable(), *Settings::instance(), [this] { return mBoardCards && mBoardCards(); });
}

void TestPlatMgrTimers::cleanup()
{
    mMgr.reset();
    qDeleteAll(tips());
    mBoardCards = nullptr;
    Settings::instance()->setDisplayOrvix(false);
    QTest::qWait(50);
}

QList<ClassOutTipDialog *> TestPlatMgrTimers::tips()
{
    QList<ClassOutTipDialog *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *tip = qobject_cast<ClassOutTipDialog *>(w))
            found.append(tip);
    }
    return found;
}

void TestPlatMgrTimers::loadTimetable()
{
    QSignalSpy spy(mMgr->timetable(), &LessonApi::get_class_timetable_result);
    mMgr->timetable()->get_class_timetable(QStringLiteral("101"), QStringLiteral("2024-03-04"));
    QVERIFY(spy.wait(kSignalWaitMs));
    QCOMPARE(spy.first().at(0).toInt(), 0);
}

void TestPlatMgrTimers::useTimeLimit_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("interval");
    QTest::newRow("no limit") << -1 << 0;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("45 minutes") << 2700 << 2700000;
}

void TestPlatMgrTimers::useTimeLimit()
{
    QFETCH(int, seconds);
    QFETCH(int, interval);
    QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("setClassOutTime: %1").arg(seconds)));
    mMgr->timetable()->setClassOutTime(seconds);
    QVERIFY(CloudTest::login(*mMgr));
    QCOMPARE(wall("useTimeTimer")->isActive(), interval > 0);
    if (interval > 0)
        QCOMPARE(wall("useTimeTimer")->interval(), interval);
}

void TestPlatMgrTimers::oneTipAtATime()
{
    mMgr->timetable()->setClassOutTime(1);
    QVERIFY(CloudTest::login(*mMgr));
    QSignalSpy fired(wall("useTimeTimer"), &WallTimer::timeout);
    mNow = mNow.addSecs(2);
    QTRY_COMPARE_WITH_TIMEOUT(tips().size(), 1, 3000);
    QVERIFY(tips().first()->isVisible());
    // The timer goes on firing while the tip is up; it does not stack tips.
    mNow = mNow.addSecs(2);
    QTRY_COMPARE_WITH_TIMEOUT(fired.count(), 2, 3000);
    QCOMPARE(tips().size(), 1);
    QVERIFY(wall("useTimeTimer")->isActive());
}

void TestPlatMgrTimers::resume_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("inLesson");
    QTest::newRow("outside any lesson") << QTime(12, 0) << 180000 << false;
    // The sample school's first lesson ends at 08:40.
    QTest::newRow("20 minutes before the end") << QTime(8, 20) << 1200000 << true;
    QTest::newRow("last second") << QTime(8, 39, 59) << 1000 << true;
}

void TestPlatMgrTimers::resume()
{
    QFETCH(QTime, time);
    QFETCH(int, interval);
    QFETCH(bool, inLesson);
    mNow.setTime(QTime(7, 0));
    loadTimetable();
    QVERIFY(!mMgr->timetable()->inLesson());
    QVERIFY(CloudTest::login(*mMgr));
    mNow.setTime(time);
    const int beats = mCloud->platform.count(FakePlatform::Platform, QStringLiteral("/session.htm"));

    mMgr->timetable()->onTimeoutForLogin();
    QCOMPARE(tips().size(), 1);
    QPointer<ClassOutTipDialog> tip = tips().first();
    tip->findChild<QPushButton *>(QStringLiteral("btnResume"))->click();
    QTRY_VERIFY(tip.isNull());

    QVERIFY(wall("useTimeTimer")->isActive());
    QCOMPARE(wall("useTimeTimer")->interval(), interval);
    QCOMPARE(mMgr->timetable()->inLesson(), inLesson);
    QVERIFY(mMgr->loggedIn());
    QTRY_COMPARE(mCloud->platform.count(FakePlatform::Platform, QStringLiteral("/session.htm")), beats + 1);
}

void TestPlatMgrTimers::stopLogsOutThenClassOut()
{
    mMgr->timetable()->setClassOutDelay(300);
    QVERIFY(CloudTest::login(*mMgr));
    QSignalSpy loggedOut(mMgr.get(), &PlatMgr::logout_platform);
    QSignalSpy classOut(mMgr->timetable(), &LessonApi::class_out);
    QElapsedTimer clock;
    qint64 classOutAt = -1;
    connect(mMgr->timetable(), &LessonApi::class_out, this, [&] { classOutAt = clock.elapsed(); });
    mMgr->timetable()->onTimeoutForLogin();
    clock.start();
    tips().first()->findChild<QPushButton *>(QStringLiteral("btnStop"))->click();
    QCOMPARE(loggedOut.count(), 1);
    QCOMPARE(classOut.count(), 0);
    QVERIFY(!mMgr->loggedIn());
    QVERIFY(!wall("useTimeTimer")->isActive());
    QVERIFY(!timer("keepSessionTimer")->isActive());
    QTRY_COMPARE(classOut.count(), 1);
    // Timed when it came, the class-out delay after the stop (coarse timers may be 5 % early).
    QVERIFY2(classOutAt >= 285, qPrintable(QString::number(classOutAt)));
    QTest::qWait(400);
    QCOMPARE(classOut.count(), 1);
}

void TestPlatMgrTimers::tipCountsDownThenStops()
{
    QPointer<ClassOutTipDialog> tip = new ClassOutTipDialog(*Settings::instance());
    tip->show();
    QCOMPARE(tip->size(), QSize(800, 400));
    QVERIFY(tip->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(tip->windowFlags() & Qt::FramelessWindowHint);
    auto *countdown = tip->findChild<QLabel *>(QStringLiteral("labelCountdown"));
    QCOMPARE(countdown->text(), QStringLiteral("60"));
    QSignalSpy stopped(tip.data(), &ClassOutTipDialog::stop);
    for (int shown = 59; shown >= 0; --shown) {
        tip->onTimeout();
        QCOMPARE(countdown->text(), QString::number(shown));
    }
    QCOMPARE(stopped.count(), 0);
    // One second after 0 the tip stops by itself: 61 ticks after it opened.
    tip->onTimeout();
    QCOMPARE(stopped.count(), 1);
    QTRY_VERIFY(tip.isNull());
}

void TestPlatMgrTimers::tipButtons()
{
    for (const char *button : {"btnResume", "btnStop"}) {
        QPointer<ClassOutTipDialog> tip = new ClassOutTipDialog(*Settings::instance());
        tip->show();
        QSignalSpy resumed(tip.data(), &ClassOutTipDialog::resume);
        QSignalSpy stopped(tip.data(), &ClassOutTipDialog::stop);
        auto *b = tip->findChild<QPushButton *>(QLatin1String(button));
        QCOMPARE(b->text(), QLatin1String(button) == QLatin1String("btnResume") ? QStringLiteral("继续使用")
                                                                                : QStringLiteral("停止使用"));
        b->click();
        QCOMPARE(resumed.count() + stopped.count(), 1);
        QCOMPARE(resumed.count(), QLatin1String(button) == QLatin1String("btnResume") ? 1 : 0);
        QTRY_VERIFY(tip.isNull());
    }
}

void TestPlatMgrTimers::tipText_data()
{
    QTest::addColumn<bool>("displayOrvix");
    QTest::addColumn<int>("cards");
    QTest::addColumn<QString>("text");
    const QString plain = QStringLiteral("下课了，即将结束使用Tavoro");
    const QString board = plain + QStringLiteral("，播放班级动态");
    // cards: -1 no class board yet, else the number of teacher cards it has now.
    QTest::newRow("board off, no board") << false << -1 << plain;
    QTest::newRow("board off, cards") << false << 2 << plain;
    QTest::newRow("board on, no board") << true << -1 << plain;
    QTest::newRow("board on, no cards") << true << 0 << plain;
    QTest::newRow("board on, cards") << true << 1 << board;
}

void TestPlatMgrTimers::tipText()
{
    QFETCH(bool, displayOrvix);
    QFETCH(int, cards);
    QFETCH(QString, text);
    // The tip reads the settings it is given, not the program's, which say the opposite.
    QTemporaryDir dir;
    Settings settings(dir.path());
    settings.setDisplayOrvix(displayOrvix);
    Settings::instance()->setDisplayOrvix(!displayOrvix);
    std::function<bool()> boardCards;
    if (cards >= 0)
        boardCards = [cards] { return cards > 0; };
    ClassOutTipDialog tip(settings, boardCards);
    QCOMPARE(tip.findChild<QLabel *>(QStringLiteral("labelMessage"))->text(), text);
}

// The client shows its tip with its own settings, not the program's (which say the opposite).
void TestPlatMgrTimers::tipOfAClientFollowsItsSettings()
{
    QTemporaryDir dir;
    Settings settings(dir.path());
    settings.setDisplayOrvix(true);
    Settings::instance()->setDisplayOrvix(false);
    ClassContext classContext;
    PlatMgr client(mCloud->platform.baseUrl(), settings, classContext);
    ClassOutTipDialog::follow(*client.timetable(), settings, [] { return true; });
    client.timetable()->onTimeoutForLogin();
    QCOMPARE(tips().size(), 1);
    QVERIFY(tips()
                .first()
                ->findChild<QLabel *>(QStringLiteral("labelMessage"))
                ->text()
                .endsWith(QStringLiteral("，播放班级动态")));
}

void TestPlatMgrTimers::classOutCheck_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("timetable");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("classOut");
    QTest::newRow("teacher logged in, break") << true << true << QTime(12, 0) << false;
    QTest::newRow("teacher logged in, no timetable") << true << false << QTime(12, 0) << false;
    QTest::newRow("no timetable") << false << false << QTime(8, 20) << true;
    QTest::newRow("in a lesson") << false << true << QTime(8, 20) << false;
    QTest::newRow("lesson begins now") << false << true << QTime(8, 50) << false;
    QTest::newRow("lesson ended now") << false << true << QTime(8, 40) << true;
    QTest::newRow("after school") << false << true << QTime(18, 0) << true;
}

void TestPlatMgrTimers::classOutCheck()
{
    QFETCH(bool, loggedIn);
    QFETCH(bool, timetable);
    QFETCH(QTime, time);
    QFETCH(bool, classOut);
    if (timetable)
        loadTimetable();
    if (loggedIn)
        QVERIFY(CloudTest::login(*mMgr));
    mNow.setTime(time);
    QSignalSpy spy(mMgr->timetable(), &LessonApi::class_out);
    mMgr->timetable()->onTimeoutForClassOut();
    QCOMPARE(spy.count(), classOut ? 1 : 0);
}

void TestPlatMgrTimers::classOutRepeats()
{
    // After the day's lessons the board's "not again this break" arms the check with the use
    // time; with a short one the board is asked for on every period while nobody logs in.
    mNow.setTime(QTime(18, 0));
    loadTimetable();
    mMgr->timetable()->setClassOutTime(1);
    QSignalSpy spy(mMgr->timetable(), &LessonApi::class_out);
    mMgr->timetable()->resetTimerForClassOut(1);
    QCOMPARE(wall("classOutTimer")->interval(), 1000);
    mNow = mNow.addSecs(1);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 3000);
    mNow = mNow.addSecs(1);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 3000);
}

// The tip at the bell and the board's next look end by the wall clock: a step back never brings
// them early (a plain timer would fire after its second, ten minutes before the bell), a step
// forward brings them at the next look at the clock, not a whole period later.
void TestPlatMgrTimers::timersFollowWallClock_data()
{
    QTest::addColumn<QString>("timer");
    QTest::addColumn<QTime>("armedAt");
    QTest::addColumn<int>("step");
    QTest::newRow("tip, clock back 10 min") << "useTimeTimer" << QTime(8, 39, 59) << -600;
    QTest::newRow("tip, clock forward 2 h") << "useTimeTimer" << QTime(8, 20) << 7200;
    QTest::newRow("board, clock back 10 min") << "classOutTimer" << QTime(8, 39, 59) << -600;
    QTest::newRow("board, clock forward 2 h") << "classOutTimer" << QTime(8, 20) << 7200;
}

void TestPlatMgrTimers::timersFollowWallClock()
{
    QFETCH(QString, timer);
    QFETCH(QTime, armedAt);
    QFETCH(int, step);
    const QDateTime bell(mNow.date(), QTime(8, 40)); // the sample school's first lesson ends then
    mNow.setTime(QTime(7, 0));
    loadTimetable();
    mNow.setTime(armedAt);
    LessonApi *lessons = mMgr->timetable();
    if (timer == QLatin1String("useTimeTimer")) {
        // The login's "until the end of the lesson".
        lessons->setClassOutTime(lessons->secs_to_lesson_end());
        QVERIFY(CloudTest::login(*mMgr));
    } else {
        lessons->resetTimerForClassOut(1);
    }
    WallTimer *t = wall(qPrintable(timer));
    QVERIFY(t->isActive());
    QCOMPARE(t->due(), bell);
    t->setCheckInterval(20);
    QSignalSpy fired(t, &WallTimer::timeout);
    mNow = mNow.addSecs(step);
    if (step > 0) {
        QTRY_COMPARE_WITH_TIMEOUT(fired.count(), 1, 2000);
        return;
    }
    // Longer than the second a plain timer would have waited.
    QTest::qWait(1500);
    QCOMPARE(fired.count(), 0);
    QCOMPARE(tips().size(), 0);
    mNow = bell;
    QTRY_COMPARE_WITH_TIMEOUT(fired.count(), 1, 2000);
    if (timer == QLatin1String("useTimeTimer"))
        QTRY_COMPARE(tips().size(), 1);
}

void TestPlatMgrTimers::resetTimerForClassOut_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<bool>("timetable");
    QTest::addColumn<int>("useTime");
    QTest::addColumn<int>("interval");
    QTest::newRow("again in three minutes") << 0 << QTime(8, 20) << true << 3000 << 180000;
    QTest::newRow("not before the lesson ends") << 1 << QTime(8, 20) << true << 3000 << 1200000;
    QTest::newRow("not before the next lesson ends") << 1 << QTime(8, 45) << true << 3000 << 2700000;
    QTest::newRow("no timetable: use time") << 1 << QTime(8, 20) << false << 3000 << 3000000;
    // Zero or negative seconds would stop the timer or spin it: at least one second.
    QTest::newRow("use time 0: one second") << 1 << QTime(18, 0) << true << 0 << 1000;
    QTest::newRow("no limit: one second") << 1 << QTime(18, 0) << true << -1 << 1000;
}

void TestPlatMgrTimers::resetTimerForClassOut()
{
    QFETCH(int, role);
    QFETCH(QTime, time);
    QFETCH(bool, timetable);
    QFETCH(int, useTime);
    QFETCH(int, interval);
    if (timetable)
        loadTimetable();
    mMgr->timetable()->setClassOutTime(useTime);
    mNow.setTime(time);
    mMgr->timetable()->resetTimerForClassOut(role);
    QVERIFY(wall("classOutTimer")->isActive());
    QCOMPARE(wall("classOutTimer")->interval(), interval);
}

QTEST_MAIN(TestPlatMgrTimers)
#include "tst_platmgrtimers.moc"
