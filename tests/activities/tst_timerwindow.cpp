// The classroom timer with its tick stepped by hand (the real 1000 ms timer is slowed down so that
// it never fires on its own): the digit selectors, the countdown's beeps and end, pause and
// restart, mode switches and the stopwatch's long run. Beeps are heard through the sound monitor.
#include "activities/numberselector.h"
#include "activities/timerwindow.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "platform/soundmonitor.h"
#include "testenv.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Used twice: to check that the sound is in the resources and to tell beeps from other sounds the
// monitor reports.
const QString kBeep = QStringLiteral(":/sound/didi1.wav");

// Returns null after the warning. Most callers use the result unchecked, so the warning is what
// names the widget if a test then crashes.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning() << "no child" << name;
    return c;
}

NumberSelector *selector(QWidget *w, const char *name)
{
    return child<NumberSelector>(w, name);
}

// What the four digits show, as "mm:ss" read from their labels.
QString countdownText(QWidget *w)
{
    // The colon goes in when two characters are there, which relies on each label showing exactly
    // one digit: 0, 0, then ":", 0, 7 gives "00:07".
    QString text;
    for (const char *name : {"minuteSelector0", "minuteSelector1", "secondSelector0", "secondSelector1"}) {
        if (text.size() == 2)
            text += QLatin1Char(':');
        text += selector(w, name)->findChild<QLabel *>(QStringLiteral("labelNumber"))->text();
    }
    return text;
}

QString stopwatchText(QWidget *w)
{
    // Joins the labels as they are, without padding, so the window itself must supply the leading
    // zeros. The hours may be longer than two digits, as in "100:00:00".
    return child<QLabel>(w, "labelHour")->text() + QLatin1Char(':') +
           child<QLabel>(w, "labelMinute")->text() + QLatin1Char(':') +
           child<QLabel>(w, "labelSecond")->text();
}

// One argument per digit, from left to right: 0, 3, 2, 0 means 03:20. A selector ignores a digit
// outside its range and keeps the old one.
void setCountdown(QWidget *w, int m0, int m1, int s0, int s1)
{
    selector(w, "minuteSelector0")->setValue(m0);
    selector(w, "minuteSelector1")->setValue(m1);
    selector(w, "secondSelector0")->setValue(s0);
    selector(w, "secondSelector1")->setValue(s1);
}

bool digitButtonsShown(QWidget *w)
{
    // False means that not all buttons are shown, which includes a mixture; the warning tells that
    // case from all hidden. isHidden() looks at each button's own state, so the result does not
    // depend on whether the window is on the screen.
    bool all = true;
    bool none = true;
    for (NumberSelector *s : w->findChildren<NumberSelector *>()) {
        for (const char *name : {"btnAdd", "btnSub"}) {
            const bool shown = !s->findChild<QPushButton *>(QLatin1String(name))->isHidden();
            all = all && shown;
            none = none && !shown;
        }
    }
    if (!all && !none)
        qWarning() << "some digit buttons shown, others hidden";
    return all;
}

// Idle: "开始" shown, "暂停" and "重新开始" hidden, the tick stopped.
bool isIdle(TimerWindow *w)
{
    // A paused timer satisfies this too. What tells it from a stopped countdown is
    // digitButtonsShown(), which is false during a pause.
    return !child<QPushButton>(w, "btnStart")->isHidden() &&
           child<QWidget>(w, "pause_stop_container")->isHidden() && !w->tickTimer()->isActive();
}

bool isRunning(TimerWindow *w)
{
    // Not simply the opposite of isIdle(): if the buttons and the tick disagree, both are false,
    // so a half-finished switch is caught by either check.
    return child<QPushButton>(w, "btnStart")->isHidden() &&
           !child<QWidget>(w, "pause_stop_container")->isHidden() && w->tickTimer()->isActive();
}

} // namespace

class TestTimerWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    // The window deletes itself when closed. This pointer then turns null, so the deletes in
    // open() and cleanup() do nothing instead of deleting twice.
    QPointer<TimerWindow> mWindow;
    int mBeeps = 0;

    // A fresh window whose tick only comes from the test.
    TimerWindow *open()
    {
        // Lets a test call open() again without leaving the earlier window behind.
        delete mWindow;
        mWindow = new TimerWindow(nullptr);
        // One day, set before any start. It only holds because the window starts its tick without
        // giving an interval; otherwise real ticks would mix with those of the test.
        mWindow->tickTimer()->setInterval(24 * 3600 * 1000);
        mWindow->show();
        mBeeps = 0;
        return mWindow;
    }

    // click() runs the connected slots before it returns, so results can be checked on the next
    // line. It also works on a hidden button, which is why the tests check separately what is
    // shown.
    void click(const char *name) { child<QPushButton>(mWindow, name)->click(); }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        // Fixed rates, set before the first window, so that the expected size of 650 x 430 does
        // not depend on the machine's screen.
        setScaleRates(96, 1920);
        QVERIFY(QFile::exists(kBeep));
        // The tests compare mBeeps right after onTimerOut() without running the event loop, so the
        // monitor has to report a sound while it is being started.
        connect(SoundMonitor::instance(), &SoundMonitor::started, this, [this](const QString &source) {
            if (source == kBeep)
                ++mBeeps;
        });
    }

    void cleanup() { delete mWindow; }

    void selectorSteps_data()
    {
        // The action is a small script: steps separated by "; ", each a word with its numbers, as
        // in "range 4 4; sub".
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected");

        QTest::newRow("plus at the top wraps to the bottom") << 0 << 5 << 5 << "add" << 0;
        QTest::newRow("minus at the bottom wraps to the top") << 0 << 9 << 0 << "sub" << 9;
        QTest::newRow("plus inside the range") << 0 << 9 << 3 << "add" << 4;
        QTest::newRow("minus inside the range") << 0 << 5 << 3 << "sub" << 2;
        // A value outside the range is refused, not clamped: 6 in 0..5 leaves the 2 and does not
        // give 5.
        QTest::newRow("setValue above the range") << 0 << 5 << 2 << "set 6" << 2;
        QTest::newRow("setValue below the range") << 0 << 5 << 2 << "set -1" << 2;
        QTest::newRow("setValue at the top") << 0 << 5 << 2 << "set 5" << 5;
        // A refused range leaves 0..9: minus at 0 still goes to 9, plus at 9 to 0.
        QTest::newRow("setRange with min equal to max") << 0 << 9 << 0 << "range 4 4; sub" << 9;
        QTest::newRow("setRange with min above max") << 0 << 9 << 9 << "range 7 2; add" << 0;
        // A narrower range keeps a value outside it: plus from 8 passes 5 and wraps to 0.
        QTest::newRow("setRange keeps the value") << 0 << 9 << 8 << "range 0 5; add" << 0;
    }

    void selectorSteps()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, start);
        QFETCH(QString, action);
        QFETCH(int, expected);

        NumberSelector s;
        QCOMPARE(s.value(), 0);
        QCOMPARE(s.findChild<QLabel *>(QStringLiteral("labelNumber"))->text(), QStringLiteral("0"));
        // The range comes before the value, since setValue() refuses what the current range does
        // not hold. The check after it makes sure that the row really starts where it says.
        s.setRange(min, max);
        s.setValue(start);
        QCOMPARE(s.value(), start);
        for (const QString &step : action.split(QStringLiteral("; "))) {
            const QStringList words = step.split(QLatin1Char(' '));
            if (words[0] == QLatin1String("add"))
                s.findChild<QPushButton *>(QStringLiteral("btnAdd"))->click();
            else if (words[0] == QLatin1String("sub"))
                s.findChild<QPushButton *>(QStringLiteral("btnSub"))->click();
            else if (words[0] == QLatin1String("set"))
                s.setValue(words[1].toInt());
            else if (words[0] == QLatin1String("range"))
                s.setRange(words[1].toInt(), words[2].toInt());
        }
        QCOMPARE(s.value(), expected);
        // The label is compared as well as the value, so a step that changes one without the other
        // fails.
        QCOMPARE(s.findChild<QLabel *>(QStringLiteral("labelNumber"))->text(), QString::number(expected));
    }

    void startsAsIdleStopwatch()
    {
        TimerWindow *w = open();
        // The mask leaves out window flags the test does not care about, such as those the
        // platform adds.
        QCOMPARE(w->windowFlags() & (Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint),
                 Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
        QCOMPARE(w->size(), QSize(650, 430));
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        // Needs a window of its own, because open() has already slowed the tick of w.
        QCOMPARE(TimerWindow(nullptr).tickTimer()->interval(), 1000);
        QCOMPARE(w->mode(), 0);
        QCOMPARE(stopwatchText(w), QStringLiteral("00:00:00"));
        QVERIFY(isIdle(w));
        QVERIFY(child<QPushButton>(w, "btnTimer")->isChecked());
        QVERIFY(!child<QPushButton>(w, "btnAlarm")->isChecked());
        QVERIFY(!child<QWidget>(w, "frameTimer")->isHidden());
        QVERIFY(child<QWidget>(w, "frameAlarm")->isHidden());

        // The title bar's close button closes the window for good.
        Q_EMIT child<RoundTitleBar>(w, "title_bar")->close_clicked();
        // Closing only schedules the deletion, so the event loop has to run first. From here on w
        // must not be used.
        QTRY_VERIFY(!mWindow);
    }

    // From 00:07: one beep a tick at 5, 4, 3, 2 and 1 second left, 00:00 for one tick, then the end.
    void countdownBeepsAndEnds()
    {
        TimerWindow *w = open();
        click("btnAlarm");
        QCOMPARE(countdownText(w), QStringLiteral("05:00"));
        QVERIFY(digitButtonsShown(w));
        setCountdown(w, 0, 0, 0, 7);
        click("btnStart");
        QVERIFY(isRunning(w));
        QVERIFY(!digitButtonsShown(w));

        // Seven ticks bring 00:07 down to 00:00 and the eighth ends the countdown without changing
        // the digits, so the last text appears twice.
        const QStringList shown = {"00:06", "00:05", "00:04", "00:03", "00:02", "00:01", "00:00", "00:00"};
        // Running totals, not beeps per tick: 1 at 00:05 up to 5 at 00:01, after which 00:00 and
        // the end add none.
        const QList<int> beeps = {0, 1, 2, 3, 4, 5, 5, 5};
        for (int tick = 0; tick < shown.size(); ++tick) {
            w->onTimerOut();
            QCOMPARE(countdownText(w), shown.at(tick));
            QCOMPARE(mBeeps, beeps.at(tick));
            // The last tick is left out because it is the one that stops the timer; the countdown
            // must still run at the first 00:00.
            if (tick < shown.size() - 1)
                QVERIFY2(isRunning(w), qPrintable(shown.at(tick)));
        }
        QVERIFY(isIdle(w));
        QVERIFY(digitButtonsShown(w));
        QCOMPARE(child<QPushButton>(w, "btnStart")->text(), QStringLiteral("开始"));
        QVERIFY(w->isVisible());
    }

    void countdownFromZero()
    {
        TimerWindow *w = open();
        click("btnAlarm");
        setCountdown(w, 0, 0, 0, 0);
        click("btnStart");
        // A start at zero is accepted, and the first tick ends it. The digits must not wrap below
        // 00:00, and no beep is due since none of the last five seconds was passed.
        QVERIFY(isRunning(w));
        w->onTimerOut();
        QCOMPARE(countdownText(w), QStringLiteral("00:00"));
        QCOMPARE(mBeeps, 0);
        QVERIFY(isIdle(w));
        QVERIFY(digitButtonsShown(w));
    }

    void countdownPauseContinues()
    {
        TimerWindow *w = open();
        click("btnAlarm");
        setCountdown(w, 0, 3, 2, 0);
        click("btnStart");
        // 03:20 less eight seconds is 03:12, a value that differs from both the time set and the
        // 05:00 of a reset.
        for (int i = 0; i < 8; ++i)
            w->onTimerOut();
        QCOMPARE(countdownText(w), QStringLiteral("03:12"));
        click("btnPause");
        QVERIFY(isIdle(w));
        // The digits stay locked during a pause, so the remaining time cannot be edited before the
        // timer goes on.
        QVERIFY(!digitButtonsShown(w));
        QCOMPARE(countdownText(w), QStringLiteral("03:12"));

        click("btnStart");
        QVERIFY(isRunning(w));
        // 03:11 shows that the second start goes on from the pause and does not take up the 03:20
        // again.
        w->onTimerOut();
        QCOMPARE(countdownText(w), QStringLiteral("03:11"));
        QCOMPARE(mBeeps, 0);
    }

    // Restart (reachable while running) brings the countdown back to five minutes whatever was
    // set, and the stopwatch to zero.
    void restart_data()
    {
        QTest::addColumn<bool>("countdown");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("afterOneTick");
        QTest::newRow("countdown") << true << "05:00"
                                   << "04:59";
        QTest::newRow("stopwatch") << false << "00:00:00"
                                   << "00:00:01";
    }

    void restart()
    {
        QFETCH(bool, countdown);
        QFETCH(QString, shown);
        QFETCH(QString, afterOneTick);
        TimerWindow *w = open();
        if (countdown) {
            click("btnAlarm");
            setCountdown(w, 1, 2, 3, 4);
        }
        click("btnStart");
        // The 75 ticks take the countdown from 12:34 to 11:19 and the stopwatch to 00:01:15. Both
        // are far from the values after a restart, and both have carried from seconds into
        // minutes.
        for (int i = 0; i < 75; ++i)
            w->onTimerOut();
        click("btnRestart");
        QVERIFY(isIdle(w));
        QCOMPARE(countdown ? countdownText(w) : stopwatchText(w), shown);
        if (countdown)
            QVERIFY(digitButtonsShown(w));
        // The next start counts from what is shown.
        click("btnStart");
        // The text alone could be reset while the count behind it is not; one tick more shows that
        // both were.
        w->onTimerOut();
        QCOMPARE(countdown ? countdownText(w) : stopwatchText(w), afterOneTick);
    }

    void switchingModesStopsAndResets()
    {
        TimerWindow *w = open();
        click("btnAlarm");
        setCountdown(w, 0, 0, 4, 5);
        click("btnStart");
        // One tick moves the countdown off its start, so the switch happens while it is really
        // running.
        w->onTimerOut();
        click("btnTimer");
        QCOMPARE(w->mode(), 0);
        QVERIFY(isIdle(w));
        QCOMPARE(stopwatchText(w), QStringLiteral("00:00:00"));
        QVERIFY(!child<QWidget>(w, "frameTimer")->isHidden());
        QVERIFY(child<QWidget>(w, "frameAlarm")->isHidden());

        click("btnStart");
        w->onTimerOut();
        w->onTimerOut();
        click("btnAlarm");
        QCOMPARE(w->mode(), 1);
        QVERIFY(isIdle(w));
        // The countdown is back at its default and not at the 00:44 it was left with: a switch
        // forgets the old mode's time.
        QCOMPARE(countdownText(w), QStringLiteral("05:00"));
        QVERIFY(digitButtonsShown(w));
        QVERIFY(child<QWidget>(w, "frameTimer")->isHidden());

        // The stopwatch had counted two seconds before the switch and must come back at zero, this
        // time from an idle countdown.
        click("btnTimer");
        QCOMPARE(stopwatchText(w), QStringLiteral("00:00:00"));
    }

    // Clicking the button of the mode shown changes nothing, idle or running.
    void shownModeButtonStaysChecked_data()
    {
        QTest::addColumn<bool>("countdown");
        QTest::addColumn<bool>("running");
        QTest::newRow("stopwatch idle") << false << false;
        QTest::newRow("stopwatch running") << false << true;
        QTest::newRow("countdown idle") << true << false;
        QTest::newRow("countdown running") << true << true;
    }

    void shownModeButtonStaysChecked()
    {
        QFETCH(bool, countdown);
        QFETCH(bool, running);
        TimerWindow *w = open();
        const char *own = countdown ? "btnAlarm" : "btnTimer";
        const char *other = countdown ? "btnTimer" : "btnAlarm";
        if (countdown)
            click("btnAlarm");
        if (running) {
            click("btnStart");
            // One tick makes the running states differ from fresh ones, 04:59 or 00:00:01, so a
            // reset by the click would show in the text.
            w->onTimerOut();
        }
        const QString before = countdown ? countdownText(w) : stopwatchText(w);
        click(own);
        // A checkable button would normally turn off when clicked again; the shown mode's button
        // has to stay checked, and the other one unchecked.
        QVERIFY(child<QPushButton>(w, own)->isChecked());
        QVERIFY(!child<QPushButton>(w, other)->isChecked());
        QCOMPARE(running ? isRunning(w) : isIdle(w), true);
        QCOMPARE(countdown ? countdownText(w) : stopwatchText(w), before);
        w->onTimerOut();
        // The second tick gives 04:58 or 00:00:02, so the click has neither stopped nor restarted
        // the count.
        if (running)
            QCOMPARE(countdown ? countdownText(w) : stopwatchText(w),
                     countdown ? QStringLiteral("04:58") : QStringLiteral("00:00:02"));
    }

    // Every tick is one second; a pause keeps the count, and the hours go past two digits.
    void stopwatchCountsLong()
    {
        TimerWindow *w = open();
        click("btnStart");
        QVERIFY(isRunning(w));
        // Stops one second short of the minute, so that the carry to 00:01:00 comes after the
        // pause and proves that the seconds were kept.
        for (int i = 0; i < 59; ++i)
            w->onTimerOut();
        QCOMPARE(stopwatchText(w), QStringLiteral("00:00:59"));
        click("btnPause");
        QVERIFY(isIdle(w));
        click("btnStart");
        w->onTimerOut();
        QCOMPARE(stopwatchText(w), QStringLiteral("00:01:00"));
        // i is the number of ticks made so far, 60 at this point, so the loop ends with 3600 in
        // all, one hour.
        for (int i = 60; i < 3600; ++i)
            w->onTimerOut();
        QCOMPARE(stopwatchText(w), QStringLiteral("01:00:00"));
        // Ends after 359,999 ticks, at 99:59:59. The next one is made alone, so that the step to
        // three hour digits is seen by itself.
        for (int i = 3600; i < 100 * 3600 - 1; ++i)
            w->onTimerOut();
        QCOMPARE(stopwatchText(w), QStringLiteral("99:59:59"));
        w->onTimerOut();
        QCOMPARE(stopwatchText(w), QStringLiteral("100:00:00"));
        // The beeps belong to the countdown: the stopwatch passes the same last seconds of a
        // minute thousands of times without one.
        QCOMPARE(mBeeps, 0);
    }
};

// Supplies main() with the application object and runs the slots. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTimerWindow)
#include "tst_timerwindow.moc"
