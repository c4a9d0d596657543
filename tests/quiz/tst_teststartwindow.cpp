// The announcement of a question started from the phone: the icons, prompt and ring of each type
// word, the clock counting up and down with the warning sound of the last five seconds, and the
// answered count in the ring.
#include "foundation/colorprogressbar.h"
#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "foundation/textspeaker.h"
#include "platform/soundmonitor.h"
#include "quiz/teststartwindow.h"
#include "testenv.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// ClockLog records the start and stop of this sound and ignores other sounds.
const QString kDidi = QStringLiteral(":/sound/didi.wav");

// Compares pixels, as a QPixmap has no comparison of contents. A picture that fails to load gives
// a null image, which would equal that of an empty label, so kinds() first checks that its
// pictures load.
bool shows(const ILabel *label, const QString &picture)
{
    return label->pixmap(Qt::ReturnByValue).toImage() == QPixmap(picture).toImage();
}

// What the class sees and hears, in order: the warning sound starting and stopping, and the
// clock after each tick the test makes.
class ClockLog : public QObject
{
public:
    explicit ClockLog(TestStartWindow *window) : mWindow(window)
    {
        // Passing this as the context ends the connection with the log, so the shared SoundMonitor
        // does not call into a destroyed one.
        connect(SoundMonitor::instance(), &SoundMonitor::started, this, [this](const QString &s) {
            if (s == kDidi)
                lines << QStringLiteral("sound");
        });
        connect(SoundMonitor::instance(), &SoundMonitor::stopped, this, [this](const QString &s) {
            if (s == kDidi)
                lines << QStringLiteral("silence");
        });
    }
    // Calls the timer's handler directly instead of waiting for seconds to pass. A sound that
    // starts or stops inside the handler is logged before the clock text of the same tick, which
    // is why "sound" stands before "00 : 05" in the expected lists.
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            mWindow->onTimerOut();
            lines << mWindow->clockLabel()->text();
        }
    }
    QStringList lines;

private:
    // Not owned. tick() needs the window alive, though the log itself may outlast it, as it does
    // when warningEnds() closes the window.
    TestStartWindow *mWindow;
};

// A window whose clock the test turns by hand.
TestStartWindow *started(const QString &type, bool countUp, int seconds)
{
    auto *window = new TestStartWindow;
    window->setTotalCount(30);
    window->setAnswerCount(0);
    window->startTest(type, countUp, seconds);
    // Has to come after startTest(), which sets the clock running; a real timeout would otherwise
    // slip an extra tick between those of the test. The window is left to cleanup() to delete.
    window->clock()->stop();
    return window;
}

} // namespace

// Checks the window through its accessors, mostly with the clock stopped and turned by ClockLog,
// so that whole countdowns run without waiting. clockRuns() is the one that lets the real timer
// work. Windows made with new are not deleted by the tests themselves but by cleanup() after each
// row.
class TestTestStartWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        // The sizes and fonts checked below depend on these rates, so they are set before a window
        // is made.
        setScaleRates(96, 1920);
        QVERIFY(QFile::exists(kDidi));
        // Without a speech engine, the prompts are checked through the speak_requested signal.
        QVERIFY(!TextSpeaker::instance()->hasEngine());
    }

    void cleanup()
    {
        // Runs after every row, also a failed one, so no window or running clock reaches the next.
        // The list is taken once, so a window here must not own another that is also in it, or
        // that one would be deleted twice.
        for (QWidget *w : QApplication::topLevelWidgets())
            delete w;
    }

    void constructed()
    {
        TestStartWindow window;
        QVERIFY(shows(window.choiceIcon(), QStringLiteral(":/images/choose_checked.png")));
        QVERIFY(shows(window.judgeIcon(), QStringLiteral(":/images/judge_unchecked.png")));
        // The state before any startTest(): the ring already has a value, while the count is empty
        // and the clock stands still.
        QCOMPARE(window.ring()->value(), 10);
        QCOMPARE(window.clockLabel()->text(), QStringLiteral("00 : 00"));
        QCOMPARE(window.countLabel()->text(), QString());
        QCOMPARE(window.clock()->interval(), 1000);
        QVERIFY(!window.clock()->isActive());
        QCOMPARE(window.size(), QSize(560, 300));
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("choicePicture");
        QTest::addColumn<QString>("judgePicture");
        QTest::addColumn<QString>("prompt"); // "" when nothing is spoken
        QTest::addColumn<bool>("ring");

        const QString choice = QStringLiteral(":/images/choose_checked.png");
        const QString noChoice = QStringLiteral(":/images/choose_unchecked.png");
        const QString judge = QStringLiteral(":/images/judge_checked.png");
        const QString noJudge = QStringLiteral(":/images/judge_unchecked.png");
        const QString answer = QStringLiteral("请开始答题");
        QTest::newRow("single_choice") << "single_choice" << choice << noJudge << answer << true;
        QTest::newRow("multiple_choice") << "multiple_choice" << choice << noJudge << answer << true;
        // The digit words choose the same icons and prompt as the named ones, "0" and "3" for
        // choice and "2" for true/false, but the ring and the count are hidden.
        QTest::newRow("0") << "0" << choice << noJudge << answer << false;
        QTest::newRow("3") << "3" << choice << noJudge << answer << false;
        QTest::newRow("true_false") << "true_false" << noChoice << judge << answer << true;
        QTest::newRow("2") << "2" << noChoice << judge << answer << false;
        // The group words put group pictures in the places of both icons, with the chosen kind
        // checked and the other unchecked.
        QTest::newRow("group_answer") << "group_answer"
                                      << ":/images/group_answer_checked.png"
                                      << ":/images/group_preempt_unchecked.png"
                                      << "请开始小组任务" << false;
        QTest::newRow("group_preempt") << "group_preempt"
                                       << ":/images/group_answer_unchecked.png"
                                       << ":/images/group_preempt_checked.png"
                                       << "请开始小组抢答" << false;
        // An unknown word keeps the icons of the question before (true/false here) and says nothing.
        QTest::newRow("other word") << "essay" << noChoice << judge << "" << true;
    }
    void kinds()
    {
        QFETCH(QString, type);
        QFETCH(QString, choicePicture);
        QFETCH(QString, judgePicture);
        QFETCH(QString, prompt);
        QFETCH(bool, ring);

        // A missing picture would otherwise let shows() succeed by comparing two null images.
        for (const QString &picture : {choicePicture, judgePicture})
            QVERIFY2(!QPixmap(picture).isNull(), qPrintable(picture));

        auto *window = new TestStartWindow;
        // A group task before it: the ring must come back for an answer question.
        window->startTest(QStringLiteral("group_answer"), true, 0);
        window->startTest(QStringLiteral("true_false"), true, 0);
        // Made after the two questions that prepare the window, so their prompts are not counted
        // and the row's own word accounts for the one expected.
        QSignalSpy speech(TextSpeaker::instance(), &TextSpeaker::speak_requested);
        window->startTest(type, true, 0);

        QVERIFY(shows(window->choiceIcon(), choicePicture));
        QVERIFY(shows(window->judgeIcon(), judgePicture));
        QCOMPARE(speech.count(), prompt.isEmpty() ? 0 : 1);
        if (!prompt.isEmpty())
            QCOMPARE(speech.first().first().toString(), prompt);
        QVERIFY(window->isVisible());
        // isVisible() is also false for a child of a hidden window, so this says something about
        // the ring just because the window was found visible above.
        QCOMPARE(window->ring()->isVisible(), ring);
        QCOMPARE(window->countLabel()->isVisible(), ring);
        QVERIFY(window->clock()->isActive());
        QCOMPARE(window->size(), QSize(560, 300));
    }

    void clock_data()
    {
        QTest::addColumn<bool>("countUp");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("ticks");
        // The clock before the first tick, then the log; empty where only the end matters.
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("last");

        // 75 ticks from 0 make one minute and 15 seconds. The empty list leaves the log unchecked.
        QTest::newRow("up 75 s") << true << 0 << 75 << QStringList{} << "01 : 15";
        // Minutes run on past 59 with no hours part: 3598 s shows 59 : 58, and two ticks later
        // 3600 s shows 60 : 00.
        QTest::newRow("up past an hour")
            << true << 3598 << 3 << QStringList{"59 : 58", "59 : 59", "60 : 00", "60 : 01"} << "60 : 01";
        // Ticks 1 and 2 show 07 and 06, and tick 3 starts the sound and shows 05. Tick 8 reaches
        // 00, but the sound stops on tick 9; after that the clock stays at 00 and does not go
        // negative.
        QTest::newRow("down from 8 s")
            << false << 8 << 11
            << QStringList{"00 : 08", "00 : 07", "00 : 06", "sound",   "00 : 05", "00 : 04", "00 : 03",
                           "00 : 02", "00 : 01", "00 : 00", "silence", "00 : 00", "00 : 00", "00 : 00"}
            << "00 : 00";
        // Too short to warn.
        QTest::newRow("down from 3 s")
            << false << 3 << 5
            << QStringList{"00 : 03", "00 : 02", "00 : 01", "00 : 00", "00 : 00", "00 : 00"} << "00 : 00";
        // One tick borrows from the minutes: 120 s is 02 : 00 and 119 s is 01 : 59.
        QTest::newRow("down from 2 min")
            << false << 120 << 1 << QStringList{"02 : 00", "01 : 59"} << "01 : 59";
    }
    void clock()
    {
        QFETCH(bool, countUp);
        QFETCH(int, from);
        QFETCH(int, ticks);
        QFETCH(QStringList, expected);
        QFETCH(QString, last);

        TestStartWindow *window = started(QStringLiteral("single_choice"), countUp, from);
        ClockLog log(window);
        // The text before the first tick goes in by hand, so a full list has one clock entry more
        // than there are ticks, plus the sound events.
        log.lines << window->clockLabel()->text();
        log.tick(ticks);
        if (!expected.isEmpty())
            QCOMPARE(log.lines, expected);
        QCOMPARE(window->clockLabel()->text(), last);
        // Holds at the end of every row, either because the warning has run out or because it was
        // not reached.
        QVERIFY(!window->isWarning());
    }

    // The real clock turns once a second and is never stopped by the window.
    void clockRuns()
    {
        auto *window = new TestStartWindow;
        window->startTest(QStringLiteral("true_false"), false, 2);
        // Two real ticks are enough; the generous limit is for a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(window->clockLabel()->text(), QStringLiteral("00 : 00"), 10000);
        QVERIFY(window->clock()->isActive());
    }

    // The warning belongs to its countdown: a new question or a closed window ends it.
    void warningEnds_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("next question") << false;
        QTest::newRow("window closed") << true;
    }
    void warningEnds()
    {
        QFETCH(bool, close);
        // From 6 s the first tick starts the sound at 00 : 05 and the second shows 00 : 04, so the
        // warning is still on when the question changes or the window closes.
        QPointer<TestStartWindow> window = started(QStringLiteral("single_choice"), false, 6);
        ClockLog log(window);
        log.tick(2);
        QCOMPARE(log.lines, (QStringList{"sound", "00 : 05", "00 : 04"}));
        if (close) {
            window->close();
            // The window is deleted through the event loop after close(), so the test has to wait
            // for the pointer to clear.
            QTRY_VERIFY(window.isNull());
        } else {
            window->startTest(QStringLiteral("single_choice"), true, 0);
            QCOMPARE(window->clockLabel()->text(), QStringLiteral("00 : 00"));
        }
        // No tick follows, so the stop of the sound must be the last entry.
        QCOMPARE(log.lines.last(), QStringLiteral("silence"));
    }

    void answeredCount()
    {
        TestStartWindow *window = started(QStringLiteral("single_choice"), true, 0);
        window->setAnswerCount(12);
        QCOMPARE(window->countLabel()->text(), QStringLiteral("12人"));
        // The maximum is the class size that started() set, and the value is the number who have
        // answered.
        QCOMPARE(window->ring()->maximum(), 30);
        QCOMPARE(window->ring()->value(), 12);
        // A class size of 0 or less leaves the ring as it was.
        window->setTotalCount(0);
        window->setTotalCount(-3);
        QCOMPARE(window->ring()->maximum(), 30);
    }

    void followsWindowSize()
    {
        auto *window = new TestStartWindow;
        window->startTest(QStringLiteral("single_choice"), true, 0);
        window->resize(1120, 600);
        QTRY_COMPARE(window->findChild<ILabel *>(QStringLiteral("bg"))->geometry(), QRect(0, 0, 1120, 600));
        // The three parts meet without a gap: the choice icon ends at 220 + 180 = 400, where the
        // ring begins, and the ring ends at 400 + 320 = 720, where the judge icon begins.
        QCOMPARE(window->choiceIcon()->geometry(), QRect(220, 80, 180, 180));
        QCOMPARE(window->judgeIcon()->geometry(), QRect(720, 80, 180, 180));
        QCOMPARE(window->ring()->geometry(), QRect(400, 240, 320, 300));
        QCOMPARE(window->clockLabel()->geometry(), QRect(400, 100, 320, 100));
        // From 560 x 300 both sides double, so the factor is 2 and the test does not tell which
        // side the font follows. The product is cut to a whole number, not rounded.
        QCOMPARE(window->countLabel()->font().pointSize(), int(float(scaledFontPointSize(30)) * 2.0f));
    }
};

QTEST_MAIN(TestTestStartWindow)
#include "tst_teststartwindow.moc"
