// The attendance window over the real station link to a fake station on loopback: what it sends,
// how it counts check-ins (per student), how runs end, the box of each failure, the present and
// absent lists, and the panel's opener.
#include "activities/activitiesfeatures.h"
#include "activities/tattencewindow.h"
#include "activitystation.h"
#include "foundation/colorprogressbar.h"
#include "foundation/ilabel.h"
#include "foundation/progressbar.h"
#include "foundation/scale.h"
#include "logcapture.h"
#include "messageboxwatcher.h"
#include "quiz/gridwidget.h"
#include "quiz/resultlistwindow.h"
#include "shell/featureregistry.h"
#include "shell/tmainwindow.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {

// Five students and five cards, but not one each: 101 has two cards and 104 has none. That is what
// tells counting students from counting cards. The name lists below depend on this order.
QList<Student> attendanceRoster()
{
    return {activityStudent(101, QStringLiteral("王一"), {"AA:00:00:01", "AA:00:00:02"}),
            activityStudent(102, QStringLiteral("李二"), {"AA:00:00:03"}),
            activityStudent(103, QStringLiteral("张三"), {"AA:00:00:04"}),
            activityStudent(104, QStringLiteral("刘四"), {}),
            activityStudent(105, QStringLiteral("陈五"), {"AA:00:00:05"})};
}

QByteArray checkIn(const QString &mac)
{
    // The address goes out exactly as given, so a caller can send it in lower case to check how it
    // is matched.
    return FakeStation::report(QStringLiteral("action:attence_report;data:mac=") + mac);
}

// The open list windows, newest last.
QList<ResultListWindow *> openLists()
{
    QList<ResultListWindow *> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *list = qobject_cast<ResultListWindow *>(w); list && list->isVisible())
            out << list;
    }
    return out;
}

// Reads the child named "label" of each grid cell. A cell without one is left out and does not
// show as an empty name.
QStringList namesIn(ResultListWindow *list)
{
    QStringList names;
    for (IWidget *cell : list->grid()->items()) {
        if (auto *label = cell->findChild<ILabel *>(QStringLiteral("label")))
            names << label->text();
    }
    return names;
}

} // namespace

// The window talks to the fake station over the real link, except in startRefused, where a fake
// device takes the link's place. Counted check-ins are seen on the window's labels and ring,
// dropped ones through the log line they leave. init() restores the roster and the station link,
// so a test may change both.
class TestAttenceWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<ActivityStation> mLink;
    std::unique_ptr<MessageBoxWatcher> mBoxes;
    // A dropped check-in changes nothing on the window, so its log line is the sign that the
    // report has arrived and been handled.
    std::unique_ptr<LogCapture> mLog;
    // The window goes away by itself when closed. The pointer is then null, and the delete in
    // cleanup() does nothing.
    QPointer<TAttenceWindow> mWindow;

    // A fresh window, shown, with a short run.
    TAttenceWindow *openWindow(int runMs = 60000)
    {
        mWindow = new TAttenceWindow(FeatureServices::ofProgram(), nullptr);
        // The length is set before a run starts. The default of a minute keeps the time from
        // running out in tests that end the run in another way.
        mWindow->setRunInterval(runMs);
        mWindow->show();
        return mWindow;
    }

    // Gives the window's state right after the click, so a refused start shows as false with no
    // waiting.
    bool start()
    {
        QTest::mouseClick(mWindow->startButton(), Qt::LeftButton);
        return mWindow->isRunning();
    }

    // The number and its caption have to be visible together. A missing caption also counts as not
    // shown.
    bool absentShown() const
    {
        auto *caption = mWindow->findChild<QWidget *>(QStringLiteral("notAtHere"));
        return mWindow->absentLabel()->isVisible() && caption && caption->isVisible();
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        setScaleRates(96, 1920);
        mEnv = std::make_unique<TestEnv>(0);
        mLink = std::make_unique<ActivityStation>();
        // The station is installed into the test environment, so mEnv has to exist first.
        QVERIFY(mLink->install(*mEnv));
        mBoxes = std::make_unique<MessageBoxWatcher>();
        mLog = std::make_unique<LogCapture>();
    }

    void init()
    {
        // lateFinishShowsTheResultAgain leaves a roster of six behind, and the counts in the other
        // tests are based on five.
        StudentData::instance()->setStudents(attendanceRoster());
        // Puts the real link back after startRefused has swapped in its fake device.
        QVERIFY(mLink->useStation());
        mBoxes->clear();
        mLog->clear();
    }

    void cleanup()
    {
        // openLists() returns a list of its own, so windows can be deleted while the loop runs.
        // The attendance window follows last.
        for (ResultListWindow *list : openLists())
            delete list;
        delete mWindow;
    }

    void cleanupTestCase()
    {
        mLog.reset();
        mBoxes.reset();
    }

    void constructionShowsTheRoster()
    {
        openWindow();
        // Students are counted, so the one without a card is among the five.
        QCOMPARE(mWindow->expectedLabel()->text(), QStringLiteral("5人"));
        QCOMPARE(mWindow->presentLabel()->text(), QStringLiteral("0人"));
        QCOMPARE(mWindow->ring()->maximum(), 5);
        QVERIFY(mWindow->startButton()->isVisible());
        QVERIFY(!mWindow->busyIndicator()->isVisible());
        QVERIFY(!absentShown());
        // The expected size goes through scaledInt() too, so the check follows the rates set in
        // initTestCase.
        QCOMPARE(mWindow->size(), QSize(scaledInt(330), scaledInt(330)));
    }

    // One run, check-in by check-in; a student counts once whichever card comes.
    void checkInsOverARun()
    {
        // A run of 1.5 seconds leaves room for the six steps below and still runs out within the
        // test.
        openWindow(1500);
        struct Step
        {
            // Printed when a check fails, to name the step.
            const char *what;
            QString mac;
            int present; // count and ring afterwards
            QString log; // the warning a dropped check-in leaves; empty: counted
        };
        const QString idle = QStringLiteral("It's not attencing, ignore data");

        // Before any start.
        QVERIFY(mLink->station.send(checkIn(QStringLiteral("AA:00:00:03"))));
        // The log line shows that the report has been handled. Checking the count of 0 without it
        // could pass before anything had arrived.
        QVERIFY(mLog->waitFor(idle));
        QCOMPARE(mWindow->presentCount(), 0);

        QVERIFY(start());
        QTRY_COMPARE(mLink->station.commands(), QList<QByteArray>{"action:attence_start"});
        QVERIFY(mWindow->busyIndicator()->isVisible());
        QVERIFY(mWindow->busyIndicator()->isTurning());
        QVERIFY(!mWindow->startButton()->isVisible());

        // The present number is the running total: 1, 1, 2, 2, 2, 3. The first address is sent in
        // lower case and its repeat in upper case, and both are taken as the same card.
        const Step steps[] = {
            {"a roster card, as the station writes it", "aa:00:00:03", 1, {}},
            {"the same card again", "AA:00:00:03", 1, "AA:00:00:03 is already attended"},
            {"a student's first card", "AA:00:00:01", 2, {}},
            {"the same student's second card", "AA:00:00:02", 2, "AA:00:00:02 is already attended"},
            {"a card of nobody in the class", "BB:00:00:09", 2, "not found sid by ctrlId: BB:00:00:09"},
            {"another student", "AA:00:00:05", 3, {}},
        };
        for (const Step &step : steps) {
            // Old lines go first, so the wait below cannot be satisfied by the warning of an
            // earlier step.
            mLog->clear();
            QVERIFY2(mLink->station.send(checkIn(step.mac)), step.what);
            // A counted check-in is awaited on the count. A dropped one leaves the count as it
            // was, so its log line is awaited first and the count compared afterwards.
            if (step.log.isEmpty()) {
                QTRY_COMPARE(mWindow->presentCount(), step.present);
            } else {
                QVERIFY2(mLog->waitFor(step.log), step.what);
                QCOMPARE(mWindow->presentCount(), step.present);
            }
            QCOMPARE(mWindow->presentLabel()->text(), QStringLiteral("%1人").arg(step.present));
            QCOMPARE(mWindow->ring()->value(), step.present);
        }

        // The run's time runs out: the absent result, and nothing more counts.
        QTRY_VERIFY_WITH_TIMEOUT(absentShown(), 10000);
        QVERIFY(!mWindow->isRunning());
        QVERIFY(mWindow->startButton()->isVisible());
        QVERIFY(!mWindow->busyIndicator()->isVisible());
        QVERIFY(!mWindow->busyIndicator()->isTurning());
        // Five expected less three present: students 103 and 104 are missing.
        QCOMPARE(mWindow->absentLabel()->text(), QStringLiteral("2人"));
        mLog->clear();
        // This card belongs to student 103, who has not checked in and would have counted during
        // the run. The count staying at 3 is therefore due to the run being over.
        QVERIFY(mLink->station.send(checkIn(QStringLiteral("AA:00:00:04"))));
        QVERIFY(mLog->waitFor(idle));
        QCOMPARE(mWindow->presentCount(), 3);
        QCOMPARE(mWindow->ring()->value(), 3);
        // Nothing went back to the station at the end.
        QCOMPARE(mLink->settledCommands(), QList<QByteArray>{"action:attence_start"});
        // Running out of time is the normal end of a run and brings no box.
        QCOMPARE(mBoxes->count(), 0);
    }

    void stationReportsAFailure_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("message");
        QTest::newRow("known code") << "action:attence_finish;data:error=4"
                                    << "考勤失败，原因：正在课堂模式";
        // A code without a text of its own is shown by its number.
        QTest::newRow("unknown code") << "action:attence_finish;data:error=999"
                                      << "考勤失败，原因：未知错误码: 999";
    }
    void stationReportsAFailure()
    {
        QFETCH(QString, frame);
        QFETCH(QString, message);
        openWindow();
        QVERIFY(start());
        QVERIFY(mLink->station.send(checkIn(QStringLiteral("AA:00:00:04"))));
        // One student is in before the failure, so the last check can show that a failed run keeps
        // its count.
        QTRY_COMPARE(mWindow->presentCount(), 1);

        QVERIFY(mLink->station.send(FakeStation::report(frame)));
        QVERIFY(mBoxes->waitForBoxes(1));
        QCOMPARE(mBoxes->last().title, QStringLiteral("考勤失败"));
        QCOMPARE(mBoxes->last().message, message);
        QCOMPARE(mBoxes->last().icon, QMessageBox::Critical);
        QVERIFY(!mWindow->isRunning());
        QVERIFY(mWindow->startButton()->isVisible());
        // A run that failed gives no absent result, unlike one whose time ran out.
        QVERIFY(!absentShown());
        QCOMPARE(mWindow->presentLabel()->text(), QStringLiteral("1人"));
    }

    // The link drops mid-run: the run fails at once and its time running out shows nothing.
    void linkDropEndsTheRun()
    {
        openWindow(800);
        QVERIFY(start());
        QVERIFY(mLink->station.send(checkIn(QStringLiteral("AA:00:00:03"))));
        QTRY_COMPARE(mWindow->presentCount(), 1);

        mLink->station.dropConnection();
        QVERIFY(mBoxes->waitForBoxes(1));
        QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
        QCOMPARE(mBoxes->last().message, QStringLiteral("数据基站连接已断开，本次考勤失败"));
        // A lost link is a warning, while a failure reported by the station is shown as critical.
        QCOMPARE(mBoxes->last().icon, QMessageBox::Warning);
        QVERIFY(!mWindow->isRunning());
        QVERIFY(mWindow->startButton()->isVisible());
        QVERIFY(!mWindow->busyIndicator()->isVisible());

        // Twice the length of the run, so its time would have run out by now had the failure not
        // stopped it.
        QTest::qWait(1600);
        QVERIFY(!absentShown());
        QCOMPARE(mWindow->presentLabel()->text(), QStringLiteral("1人"));
        QCOMPARE(mBoxes->count(), 1);
    }

    // A finish the station sends after the run's time ran out shows the result again, worked
    // out anew from the same students present.
    void lateFinishShowsTheResultAgain()
    {
        openWindow(300);
        QVERIFY(start());
        QVERIFY(mLink->station.send(checkIn(QStringLiteral("AA:00:00:05"))));
        QTRY_COMPARE(mWindow->presentCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(absentShown(), 10000);
        // Five students less the one present.
        QCOMPARE(mWindow->absentLabel()->text(), QStringLiteral("4人"));

        // With the same roster the label would read "4人" both times and the second result could
        // not be told from the first. A sixth student makes it 6 - 1 = 5.
        QList<Student> bigger = attendanceRoster();
        bigger << activityStudent(106, QStringLiteral("杨六"), {"AA:00:00:06"});
        StudentData::instance()->setStudents(bigger);
        // The report carries no error, so it leads to the result and not to a failure box.
        QVERIFY(mLink->station.send(FakeStation::report(QStringLiteral("action:attence_finish;"))));
        QTRY_COMPARE(mWindow->absentLabel()->text(), QStringLiteral("5人"));
        QVERIFY(absentShown());
        QCOMPARE(mWindow->presentLabel()->text(), QStringLiteral("1人"));
        QVERIFY(mWindow->startButton()->isVisible());
        QCOMPARE(mBoxes->count(), 0);
    }

    // The lists: students, not cards; one list at a time; a new start closes it and clears the
    // counts.
    void listsAndANewStart()
    {
        openWindow(1000);
        // Before any run the present list is empty.
        mWindow->onAtHereClicked();
        QTRY_COMPARE(openLists().size(), 1);
        QVERIFY(namesIn(openLists().first()).isEmpty());

        // The empty list from above is still open here, and the start has to close it.
        QVERIFY(start());
        QTRY_COMPARE(openLists().size(), 0);
        // Three cards but two students: the first two addresses both belong to student 101.
        for (const char *mac : {"AA:00:00:02", "AA:00:00:01", "AA:00:00:03"})
            QVERIFY(mLink->station.send(checkIn(QLatin1String(mac))));
        QTRY_COMPARE(mWindow->presentCount(), 2);

        // A tap on the present count, during the run.
        QTest::mouseClick(mWindow->presentLabel(), Qt::LeftButton);
        QTRY_COMPARE(openLists().size(), 1);
        QPointer<ResultListWindow> present = openLists().first();
        QCOMPARE(present->titleLabel()->text(), QStringLiteral("实到"));
        QCOMPARE(namesIn(present), (QStringList{"王一", "李二"}));

        QTRY_VERIFY_WITH_TIMEOUT(absentShown(), 10000);
        // Five students less the two present, and the list opened next has to hold the same three.
        QCOMPARE(mWindow->absentLabel()->text(), QStringLiteral("3人"));
        // The tap is on the caption, not on the number, and it opens the absent list.
        QTest::mouseClick(mWindow->findChild<ILabel *>(QStringLiteral("notAtHere")), Qt::LeftButton);
        // The present list has to be deleted, not just hidden, when the other list opens.
        QTRY_VERIFY(!present);
        QTRY_COMPARE(openLists().size(), 1);
        QPointer<ResultListWindow> absent = openLists().first();
        QCOMPARE(absent->titleLabel()->text(), QStringLiteral("未到"));
        // The absent count and the absent list agree; a student without a card is absent.
        QCOMPARE(namesIn(absent), (QStringList{"张三", "刘四", "陈五"}));

        QVERIFY(start());
        QTRY_VERIFY(!absent);
        QCOMPARE(mWindow->presentLabel()->text(), QStringLiteral("0人"));
        QCOMPARE(mWindow->ring()->value(), 0);
        QVERIFY(!absentShown());

        // Closing the window takes an open list with it, and tells the station nothing.
        mWindow->onAtHereClicked();
        QTRY_COMPARE(openLists().size(), 1);
        QPointer<ResultListWindow> last = openLists().first();
        QTest::mouseClick(mWindow->findChild<ILabel *>(QStringLiteral("close")), Qt::LeftButton);
        // A click on the close label deletes the window, so the pointer turns null.
        QTRY_VERIFY(!mWindow);
        QTRY_VERIFY(!last);
        QCOMPARE(mLink->settledCommands(),
                 (QList<QByteArray>{"action:attence_start", "action:attence_start"}));
    }

    // A start the station cannot take shows its box and nothing else; nothing is sent.
    void startRefused_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("sendGoesOut");
        QTest::addColumn<QString>("message");
        // The first three rows are turned down because of the link's state. The message tells a
        // link still being set up from one that is down.
        QTest::newRow("connecting") << 1 << true << "数据基站连接中，请稍候";
        QTest::newRow("disconnected") << 0 << true << "数据基站连接已断开，正在重试，请稍候";
        QTest::newRow("failed") << 3 << true << "数据基站连接已断开，正在重试，请稍候";
        // State 2 passes the state check and the failure comes from the send itself. The box is
        // the same as for a lost link.
        QTest::newRow("connected, frame not sent") << 2 << false << "数据基站连接已断开，正在重试，请稍候";
    }
    void startRefused()
    {
        QFETCH(int, state);
        QFETCH(bool, sendGoesOut);
        QFETCH(QString, message);
        FakeDevice *device = mLink->useFake(state, sendGoesOut);
        openWindow();
        // A list is opened beforehand, because a start that succeeds closes it. Its staying open
        // shows that the start had no effect.
        mWindow->onAtHereClicked();
        QTRY_COMPARE(openLists().size(), 1);

        QVERIFY(!start());
        QCOMPARE(mBoxes->count(), 1);
        QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
        QCOMPARE(mBoxes->last().message, message);
        QCOMPARE(mBoxes->last().icon, QMessageBox::Information);
        // The device records what it was given to send, and a refused start must leave that record
        // empty.
        QVERIFY(device->sent().isEmpty());
        QVERIFY(mWindow->startButton()->isVisible());
        QVERIFY(!mWindow->busyIndicator()->isVisible());
        // The list stays open: no run began.
        QCOMPARE(openLists().size(), 1);
        // Nor does a check-in count.
        device->feed(checkIn(QStringLiteral("AA:00:00:03")));
        QCOMPARE(mWindow->presentCount(), 0);
    }

    // The panel's feature-1 opener: a window without parent, unshown, closed with the panel's
    // previous feature.
    void panelOpener()
    {
        ActivitiesFeatures::install(*FeatureRegistry::instance());
        // The lookup is checked first, since the next one is dereferenced directly.
        QVERIFY(FeatureRegistry::instance()->find(FeatureId::kAttendance));
        TMainWindow panel(FeatureServices::ofProgram());
        QPointer<QWidget> window =
            FeatureRegistry::instance()->find(FeatureId::kAttendance)->open(panel.featureContext());
        // The opener hands back a plain QWidget, so the cast confirms that it built the attendance
        // window.
        QVERIFY(qobject_cast<TAttenceWindow *>(window.data()));
        QVERIFY(!window->parentWidget());
        QVERIFY(!window->isVisible());
        window->show();
        // The panel's signal is emitted by hand, in place of opening another feature. The window
        // has no parent to delete it, so this signal is what has to close it.
        Q_EMIT panel.close_old_win();
        QTRY_VERIFY(!window);
    }
};

QTEST_MAIN(TestAttenceWindow)
#include "tst_tattencewindow.moc"
