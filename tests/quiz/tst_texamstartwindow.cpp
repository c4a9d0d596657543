// The class-test control window and its question-bank twin: the countdown tick by tick with its
// warning sound, pause and continue, the clock and the result button of a selected question, the
// button texts through the states the owner sets, and the signals of every button and icon.
#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "platform/soundmonitor.h"
#include "quiz/examstartwindow.h"
#include "quiz/texamstartwindow.h"
#include "testenv.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The log compares this path with the name SoundMonitor reports, so other sounds leave no line.
// initTestCase checks that the resource exists.
const QString kDidi = QStringLiteral(":/sound/didi.wav");

// Both kinds come back through the base pointer, so one test body can run on either. The caller
// owns the window; the tests here put it in a unique_ptr.
TExamStartWindow *makeStartWindow(bool bank)
{
    return bank ? new ExamStartWindow : new TExamStartWindow;
}

// Everything the window says, in order: its two time signals, the warning sound starting and
// stopping, and the clock after each tick the test makes.
class CountdownLog : public QObject
{
public:
    // Recording starts at construction, so whatever the window emitted earlier is absent from the
    // lines. The class declares no signals or slots of its own and therefore does without
    // Q_OBJECT.
    explicit CountdownLog(TExamStartWindow *window) : mWindow(window)
    {
        connect(window, &TExamStartWindow::answer_time_left, this,
                [this](int t) { lines << QStringLiteral("left %1").arg(t); });
        connect(window, &TExamStartWindow::answer_time_out, this, [this] { lines << QStringLiteral("out"); });
        // The monitor is a shared instance that outlives each data row. Passing this as the
        // context ends the connection with the log, so a later row cannot call into a destroyed
        // one.
        connect(SoundMonitor::instance(), &SoundMonitor::started, this, [this](const QString &s) {
            if (s == kDidi)
                lines << QStringLiteral("sound");
        });
        connect(SoundMonitor::instance(), &SoundMonitor::stopped, this, [this](const QString &s) {
            if (s == kDidi)
                lines << QStringLiteral("silence");
        });
    }
    // Calls the timer handler directly, so a countdown takes no real time. The clock text is read
    // after the handler returns, which puts the clock line behind the signals of the same tick.
    void tick()
    {
        mWindow->onTimerOut();
        lines << QStringLiteral("clock ") + mWindow->clockLabel()->text();
    }
    QStringList lines;

private:
    // Not owned. The window must outlive the log, which the tests ensure by declaring the log
    // after it.
    TExamStartWindow *mWindow;
};

} // namespace

class TestTExamStartWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        // The resource has to be registered before the checks below and before any window loads
        // its pictures from it.
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        setScaleRates(96, 1920);
        QVERIFY(QFile::exists(kDidi));
        // QPixmap does not fail loudly on a missing file, it just stays null, so the pictures are
        // checked once here.
        QVERIFY(!QPixmap(QStringLiteral(":/timages/t_ic_min.png")).isNull());
        QVERIFY(!QPixmap(QStringLiteral(":/timages/t_btn_bg_start_answer.png")).isNull());
    }

    void countdown_data()
    {
        QTest::addColumn<bool>("bank");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QStringList>("expected");

        // The first tick takes 6 to 5, and that is where the warning starts, between the time
        // signal and the new clock text. The ticks from 4 to 0 add no second start.
        QStringList six;
        six << QStringLiteral("left 5") << QStringLiteral("sound") << QStringLiteral("clock 00 : 05");
        for (int s = 4; s >= 0; --s)
            six << QStringLiteral("left %1").arg(s) << QStringLiteral("clock 00 : 0%1").arg(s);
        // Zero is still a normal tick. The time-out comes one tick later with -1, while the clock
        // stays at 00 : 00.
        six << QStringLiteral("left -1") << QStringLiteral("silence") << QStringLiteral("out")
            << QStringLiteral("clock 00 : 00");
        QTest::newRow("6 s: warning at 00 : 05, out after 00 : 00") << false << 6 << six;
        QTest::newRow("6 s, question-bank bar") << true << 6 << six;

        // Starting below 5 seconds, the countdown never reaches the value that starts the warning,
        // so no "sound" line is expected. The stop at time-out is reported all the same.
        const QStringList one{QStringLiteral("left 0"),  QStringLiteral("clock 00 : 00"),
                              QStringLiteral("left -1"), QStringLiteral("silence"),
                              QStringLiteral("out"),     QStringLiteral("clock 00 : 00")};
        QTest::newRow("1 s: 0, then -1 with the time-out") << false << 1 << one;
        QTest::newRow("1 s, question-bank bar") << true << 1 << one;

        QTest::newRow("0 s: out on the first tick")
            << false << 0
            << QStringList{QStringLiteral("left -1"), QStringLiteral("silence"), QStringLiteral("out"),
                           QStringLiteral("clock 00 : 00")};

        // Minutes roll over, and no sound before 5 seconds are left.
        QTest::newRow("1:01 turns to 1:00 and 0:59")
            << false << 61
            << QStringList{QStringLiteral("left 60"), QStringLiteral("clock 01 : 00"),
                           QStringLiteral("left 59"), QStringLiteral("clock 00 : 59")};
    }

    void countdown()
    {
        QFETCH(bool, bank);
        QFETCH(int, duration);
        QFETCH(QStringList, expected);
        std::unique_ptr<TExamStartWindow> window(makeStartWindow(bank));
        // The unique_ptr owns the window. With the attribute left on, a close would make Qt delete
        // it as well.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->updateQuestion(duration, 1, 0);
        window->startCountdown();
        QVERIFY(window->isCounting());

        // Created after startCountdown, so the lines hold only what the ticks below cause.
        CountdownLog log(window.get());
        // A row that ends in "out" needs one tick more than its seconds: 6 s takes 7 ticks, 5 down
        // to 0 and then -1. The 61 s row stops after 2 ticks, still counting.
        const int ticks = expected.count(QStringLiteral("out")) ? duration + 1 : 2;
        for (int i = 0; i < ticks; ++i)
            log.tick();
        QCOMPARE(log.lines, expected);
        QCOMPARE(window->isCounting(), !expected.contains(QStringLiteral("out")));
    }

    // The window's own timer drives the same ticks, one a second.
    void timerDrivesTheTicks()
    {
        ExamStartWindow window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        QSignalSpy left(&window, &TExamStartWindow::answer_time_left);
        QSignalSpy out(&window, &TExamStartWindow::answer_time_out);
        window.updateQuestion(1, 2, 0);
        window.startCountdown();
        // Here the event loop runs and real time passes. The wait ends as soon as the signal
        // comes; 15 seconds is only the upper limit.
        QVERIFY(out.wait(15000));
        // One second gives two signals, 0 and -1. The -1 is emitted before the time-out, so both
        // are already in the spy when the wait returns.
        QCOMPARE(left.count(), 2);
        QCOMPARE(left.at(0).at(0).toInt(), 0);
        QCOMPARE(left.at(1).at(0).toInt(), -1);
        QCOMPARE(window.clockLabel()->text(), QStringLiteral("00 : 00"));
        QVERIFY(!window.isCounting());
    }

    void pauseAndContinue()
    {
        TExamStartWindow window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.updateQuestion(8, 1, 0);
        window.startCountdown();
        CountdownLog log(&window);
        // Three ticks bring 8 down to 5, the value at which the warning starts, so the pause below
        // has a sound to stop.
        for (int i = 0; i < 3; ++i)
            log.tick();
        QVERIFY(log.lines.contains(QStringLiteral("sound")));

        // Emptied so that the next comparison sees the pause alone: it must stop the sound and
        // emit neither time signal.
        log.lines.clear();
        window.pauseCountdown();
        QCOMPARE(log.lines, QStringList{QStringLiteral("silence")});
        QVERIFY(!window.isCounting());
        QCOMPARE(window.operateButton()->text(), QStringLiteral("继续"));
        QCOMPARE(window.seconds(), 5);
        QCOMPARE(window.clockLabel()->text(), QStringLiteral("00 : 05"));

        window.resumeCountdown();
        QVERIFY(window.isCounting());
        QCOMPARE(window.operateButton()->text(), QStringLiteral("暂停"));
        QCOMPARE(window.seconds(), 5);
        // The countdown goes on from the kept 5, not from the original 8, so this tick shows 4.
        log.tick();
        QCOMPARE(log.lines.last(), QStringLiteral("clock 00 : 04"));
    }

    void updateQuestion_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("answerCount");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<bool>("resultOffered");
        QTest::newRow("30 s, nobody answered") << 30 << 0 << QStringLiteral("00 : 30") << false;
        QTest::newRow("30 s, two answers") << 30 << 2 << QStringLiteral("00 : 30") << true;
        // 125 s is 2 minutes and 5 seconds, each padded to two digits.
        QTest::newRow("125 s") << 125 << 0 << QStringLiteral("02 : 05") << false;
        QTest::newRow("one answer") << 45 << 1 << QStringLiteral("00 : 45") << true;
    }

    void updateQuestion()
    {
        QFETCH(int, duration);
        QFETCH(int, answerCount);
        QFETCH(QString, clock);
        QFETCH(bool, resultOffered);
        for (bool bank : {false, true}) {
            std::unique_ptr<TExamStartWindow> window(makeStartWindow(bank));
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            // A question with answers first, so that hiding is seen as well as showing.
            window->updateQuestion(10, 1, 3);
            window->updateQuestion(duration, 2, answerCount);
            QCOMPARE(window->clockLabel()->text(), clock);
            QCOMPARE(window->seconds(), duration);
            // The window is never shown here, so isVisible would be false for every child.
            // isVisibleTo tells whether the button would appear if the window were shown.
            QCOMPARE(window->viewResultButton()->isVisibleTo(window.get()), resultOffered);
            QCOMPARE(window->viewResultButton()->text(), QStringLiteral("查看结果"));
        }
    }

    // What the owner sets, step by step, and what the buttons then read.
    void buttonStates()
    {
        TExamStartWindow window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(window.size(), QSize(scaledInt(330), scaledInt(225)));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window.titleLabel()->text(), QStringLiteral("课堂测验"));
        QCOMPARE(window.clockLabel()->text(), QStringLiteral("00 : 00"));
        QVERIFY(!window.operateButton()->isDefault());
        QVERIFY(window.badgeButton());
        QCOMPARE(window.badgeButton()->text(), QStringLiteral("颁发小红花"));
        window.updateTitle(QStringLiteral("第三单元测验"));
        QCOMPARE(window.titleLabel()->text(), QStringLiteral("第三单元测验"));

        // One row of the walk: act is run first, and the remaining fields are what the window must
        // then read.
        struct Step
        {
            const char *name;
            std::function<void()> act;
            QString operate;
            bool nextEnabled;
            bool badgeShown;
            bool counting;
        };
        // The steps build on each other, so their order matters. Starting enables the next button
        // and hides the badge button; a pause changes neither. Stopping disables the next button
        // but leaves the operate text and the hidden badge, and only setIdle brings both back to
        // the first state.
        const QList<Step> steps{
            {"idle at first", [] {}, QStringLiteral("开始测验"), false, true, false},
            {"badge hidden by the owner", [&] { window.setBadgeIssueVisible(false); },
             QStringLiteral("开始测验"), false, false, false},
            {"badge shown again", [&] { window.setBadgeIssueVisible(true); }, QStringLiteral("开始测验"),
             false, true, false},
            {"start", [&] { window.startCountdown(); }, QStringLiteral("暂停"), true, false, true},
            {"pause", [&] { window.pauseCountdown(); }, QStringLiteral("继续"), true, false, false},
            {"continue", [&] { window.resumeCountdown(); }, QStringLiteral("暂停"), true, false, true},
            {"stop keeps 暂停", [&] { window.stopCountdown(); }, QStringLiteral("暂停"), false, false, false},
            {"idle", [&] { window.setIdle(); }, QStringLiteral("开始测验"), false, true, false},
        };
        window.updateQuestion(30, 1, 0);
        // All steps share one test function, so the step's name goes along as the message to show
        // which one failed.
        for (const Step &step : steps) {
            step.act();
            const QByteArray what = step.name;
            QVERIFY2(window.operateButton()->text() == step.operate, what);
            QVERIFY2(window.nextButton()->isEnabled() == step.nextEnabled, what);
            QVERIFY2(window.badgeButton()->isVisibleTo(&window) == step.badgeShown, what);
            QVERIFY2(window.isCounting() == step.counting, what);
            QVERIFY2(window.nextButton()->text() == QStringLiteral("下一题"), what);
        }
    }

    // The first column is a key into the control map of the test, the second the text its lambdas
    // record.
    void buttonsSignal_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("operate") << QStringLiteral("operate") << QByteArray("operate_clicked");
        QTest::newRow("next") << QStringLiteral("next") << QByteArray("next_clicked");
        QTest::newRow("view result") << QStringLiteral("result") << QByteArray("view_result");
        QTest::newRow("badge") << QStringLiteral("badge") << QByteArray("badge_issue_clicked");
        QTest::newRow("minimise icon") << QStringLiteral("mini") << QByteArray("mini_clicked");
    }

    void buttonsSignal()
    {
        QFETCH(QString, control);
        QFETCH(QByteArray, signal);
        ExamStartWindow window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        // Each call readies a control for its click: one answer offers the result button, and
        // starting enables the next button. The badge must be shown after the start, because
        // starting hides it.
        window.updateQuestion(30, 1, 1);
        window.startCountdown();
        window.setBadgeIssueVisible(true);

        // All five signals write to the same list, so the final comparison also fails if a click
        // emits a second signal or the same one twice.
        QStringList heard;
        connect(&window, &TExamStartWindow::operate_clicked, this, [&] { heard << "operate_clicked"; });
        connect(&window, &TExamStartWindow::next_clicked, this, [&] { heard << "next_clicked"; });
        connect(&window, &TExamStartWindow::view_result, this, [&] { heard << "view_result"; });
        connect(&window, &TExamStartWindow::badge_issue_clicked, this,
                [&] { heard << "badge_issue_clicked"; });
        connect(&window, &TExamStartWindow::mini_clicked, this, [&] { heard << "mini_clicked"; });

        const QMap<QString, QWidget *> controls{{QStringLiteral("operate"), window.operateButton()},
                                                {QStringLiteral("next"), window.nextButton()},
                                                {QStringLiteral("result"), window.viewResultButton()},
                                                {QStringLiteral("badge"), window.badgeButton()},
                                                {QStringLiteral("mini"), window.minimiseIcon()}};
        QWidget *target = controls.value(control);
        // A key that is not in the map gives a null pointer, which is caught here before the click
        // uses it.
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
        QCOMPARE(heard, QStringList{QString::fromLatin1(signal)});
    }

    void closeIconDeletes()
    {
        // The delete-on-close attribute stays as the window sets it, and the window lives on the
        // heap because it has to delete itself. The QPointer turns null when that happens.
        QPointer<TExamStartWindow> window = new TExamStartWindow;
        window->show();
        QSignalSpy destroyed(window.data(), &QObject::destroyed);
        QTest::mouseClick(window->closeIcon(), Qt::LeftButton, Qt::NoModifier,
                          window->closeIcon()->rect().center());
        // Deletion may wait for the event loop, so the check is repeated while events are
        // processed, for 10 seconds at most.
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
        QCOMPARE(destroyed.count(), 1);
    }
};

QTEST_MAIN(TestTExamStartWindow)
#include "tst_texamstartwindow.moc"
