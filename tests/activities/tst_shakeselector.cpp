// The shake pick against the fake station on loopback: the shake period's start and end frames,
// the cards' shake and cancel reports as tiles, the selection and its hand-over, and a start that
// did not reach the station.
#include "activities/shakeselector.h"
#include "badgeword.h"
#include "fakeplatform.h"
#include "fakestation.h"
#include "foundation/menualiasmap.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "messageboxwatcher.h"
#include "roster/studentitem.h"
#include "station/r2208comunicator.h"
#include "station/tcpdevice.h"
#include "testenv.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QtTest>

namespace {

// Whole recorded command lists are compared with these two payloads, so a repeated or additional
// frame fails a test just as a missing one does.
const QByteArray kStart = "action:shake_start";
const QByteArray kEnd = "action:shake_end";

// The card of the fixture class's student n (1..40) and that student's id.
QString card(int n)
{
    // The number is padded to four decimal digits, so card(3) is "C0DE0003" and card(40) is
    // "C0DE0040".
    return QStringLiteral("C0DE%1").arg(n, 4, 10, QLatin1Char('0'));
}

int sidOf(int n)
{
    // Student 7 has id 101007. The fixture has to follow the same numbering, which initTestCase
    // checks on student 3.
    return 101000 + n;
}

QByteArray shake(const QString &mac, const QString &result = QString())
{
    // With a result the text reads "action:shake_report;data:mac=C0DE0002&result=cancel". An empty
    // result leaves the whole field out, and the hand-over row shows that such a report counts as
    // a shake.
    QString text = QStringLiteral("action:shake_report;data:mac=") + mac;
    if (!result.isEmpty())
        text += QStringLiteral("&result=") + result;
    return FakeStation::report(text);
}

} // namespace

// The tests share one fake station, one link to it and one roster widget. A test opens a selector,
// feeds it reports or clicks, and then compares both the widget's state and the commands the
// station recorded. startNotSent breaks the link on purpose and waits until it is back before it
// ends.
class TestShakeSelector : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<FakeStation> mStation;
    // The count of boxes runs on across tests, so a test compares against the count it found at
    // its own start.
    std::unique_ptr<MessageBoxWatcher> mBoxes;
    // Parent of the selectors. One row of closingEndsTheShake destroys it and builds a new one for
    // the tests that follow.
    std::unique_ptr<QWidget> mRoster;

    // A selector over the whole content area of a roster-like window, as the roster opens it;
    // returns once the station has its start frame.
    ShakeSelector *open()
    {
        // Frames recorded for an earlier selector would otherwise break the comparison below,
        // which wants the start frame and nothing else.
        mStation->clearRecords();
        auto *s = new ShakeSelector(FeatureServices::ofProgram(), mRoster.get());
        s->setGeometry(mRoster->rect());
        s->showAnimation();
        // On failure the macro executes a plain return, which would not compile in a function that
        // returns a pointer. The lambda takes that return, so open() still hands back the selector
        // after a failed wait.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(mStation->commands(), QList<QByteArray>{kStart}, 10000); }();
        return s;
    }

    // Sends the reports and waits until they have been handled (a marker report of an unknown
    // card goes last, so that everything before it has arrived).
    void send(const QByteArray &reports)
    {
        // The reports and the marker travel over the same connection, so they arrive in the order
        // written. The spy may be created after this write because it waits just for the marker,
        // which is sent later.
        QVERIFY(mStation->send(reports));
        QSignalSpy marker(R2208Comunicator::instance(), &R2208Comunicator::shake_report);
        QVERIFY(mStation->send(shake(QStringLiteral("FFFFFFFF"))));
        // The spy also records the reports sent before the marker, so a non-empty spy is not
        // enough: the last address has to be the marker's.
        QTRY_VERIFY_WITH_TIMEOUT(!marker.isEmpty() && marker.last().at(0).toString() == "FFFFFFFF", 10000);
    }

    static QList<int> tileIds(ShakeSelector *s)
    {
        QList<int> ids;
        for (StudentItem *item : s->resultItems())
            ids << item->student().sid;
        return ids;
    }

    // The ids come in tile order, unlike selectedIds(), which keeps its own. After student 1 is
    // unticked and ticked again among 1, 2, 3 this gives 1, 2, 3 and the selection 2, 3, 1.
    static QList<int> tickedIds(ShakeSelector *s)
    {
        QList<int> ids;
        for (StudentItem *item : s->resultItems()) {
            if (item->isChecked())
                ids << item->student().sid;
        }
        return ids;
    }

    // Hidden buttons of the title bar are passed over and the first visible one is taken, so the
    // close button has to be the first one showing. Without a visible button the result is null.
    static QToolButton *closeButton(QWidget *w)
    {
        for (QToolButton *b :
             w->findChild<RoundTitleBar *>(QStringLiteral("title_bar"))->findChildren<QToolButton *>()) {
            if (b->isVisible())
                return b;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Resources that sit in a static library are not registered on their own, so this is done
        // by hand before widgets are built.
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        {
            // The inner scope destroys the QSettings object, which writes its values to disk, so
            // the file is complete before the communicator is first asked for below.
            QSettings conf(mEnv->dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
            conf.setValue(QStringLiteral("device/type"), QStringLiteral("NET"));
            conf.setValue(QStringLiteral("device/net_ip"), FakeStation::loopback().toString());
        }
        setScaleRates(96, 1920);
        mStation = std::make_unique<FakeStation>();
        QVERIFY(mStation->listen());
        R2208Comunicator *link = R2208Comunicator::instance();
        auto *tcp = link->findChild<TcpDevice *>();
        QVERIFY(tcp);
        // The station's port is known once it listens, and it has to be handed to the device
        // before connectDevice() uses it.
        tcp->setStationPort(mStation->port());
        QVERIFY(link->connectDevice(mStation->mac()));
        QTRY_COMPARE_WITH_TIMEOUT(link->connectState(), 2, 10000);
        // The two ends learn of the connection at different moments, so the station's side is
        // awaited as well as the link's.
        QTRY_VERIFY(mStation->isConnected());

        QList<Student> students;
        QVERIFY(StudentData::instance()->parseStudentList(
            FakePlatform::fixture(QStringLiteral("students_101.json")), students));
        StudentData::instance()->setStudents(students);
        // Guards the two helpers: if the fixture's cards and ids did not follow card() and
        // sidOf(), the later rows would fail with far less telling messages.
        QCOMPARE(StudentData::instance()->sidByMac(card(3)), sidOf(3));

        // The word set here turns up in the reward button's text, which the tests below compare as
        // "颁发红星".
        QVERIFY(useBadgeWord(mEnv->dataFile(QStringLiteral("alias.txt")), QStringLiteral("红星")));

        mBoxes = std::make_unique<MessageBoxWatcher>();
        mRoster = std::make_unique<QWidget>();
        mRoster->resize(1200, 800);
        // A child widget counts as visible only while its parent is shown, and the tile and close
        // button checks depend on that.
        mRoster->show();
    }

    void cleanupTestCase()
    {
        // The roster goes first, so that a selector still left under it is destroyed while the box
        // watcher and the station exist.
        mRoster.reset();
        mBoxes.reset();
    }

    // Every way of closing ends the shake period exactly once.
    void closingEndsTheShake_data()
    {
        // The string picks the branch in the test. "parent" has no comparison of its own there and
        // falls to the final else.
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << "close";
        QTest::newRow("click outside") << "outside";
        QTest::newRow("hand-over") << "handover";
        QTest::newRow("roster window goes") << "parent";
    }

    void closingEndsTheShake()
    {
        QFETCH(QString, how);
        // The pointer turns null when the selector is deleted, which is how the test sees that the
        // window has really gone.
        QPointer<ShakeSelector> s = open();
        // Before any report the reward button is there and does nothing.
        auto *issue = s->findChild<QPushButton *>(QStringLiteral("multi_btnBadgeIssue"));
        // The text has no number yet. After reports it carries the size of the selection, as in
        // "颁发红星(3)".
        QCOMPARE(issue->text(), QStringLiteral("颁发红星"));
        QTest::mouseClick(issue, Qt::LeftButton);
        QVERIFY(s);

        // One entry per emission, so a selection handed over twice would show as two lists.
        QList<QList<int>> handed;
        connect(s, &ShakeSelector::students_selected, this, [&](const QList<int> &ids) { handed << ids; });
        if (how == "close") {
            QTest::mouseClick(closeButton(s), Qt::LeftButton);
        } else if (how == "outside") {
            // The selector covers the whole roster area, so a point 5 pixels from its corner hits
            // the selector itself and not the content inside it.
            QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(5, 5));
        } else if (how == "handover") {
            // Both reports go out in a single write, so the receiving side has to split them. The
            // expected ids keep the order of the shakes.
            send(shake(card(2)) + shake(card(5)));
            QTest::mouseClick(issue, Qt::LeftButton);
            QCOMPARE(handed, (QList<QList<int>>{{sidOf(2), sidOf(5)}}));
        } else {
            // Deleting the parent deletes the selector as its child, with no close action before
            // it. The end frame has to go out on this path too.
            mRoster.reset();
        }
        QTRY_VERIFY(!s);
        QTRY_COMPARE_WITH_TIMEOUT(mStation->commands(), (QList<QByteArray>{kStart, kEnd}), 10000);
        // The comparison above passes as soon as one end frame is there. The pause gives a second
        // one time to arrive before the list is compared again.
        QTest::qWait(300);
        QCOMPARE(mStation->commands(), (QList<QByteArray>{kStart, kEnd}));
        if (how != "handover")
            QVERIFY(handed.isEmpty());
        // reports() and startNotSent() open their selectors on the roster as well, so it is
        // rebuilt with the same size.
        if (how == "parent") {
            mRoster = std::make_unique<QWidget>();
            mRoster->resize(1200, 800);
            mRoster->show();
        }
    }

    // The station's reports and the teacher's ticks, step by step. Steps: "+n" card n shakes,
    // "-n" card n cancels, "+n lower" its address in lower case, "?" a card of nobody,
    // "untick n" / "tick n" the teacher taps student n's tile, "none" / "all" the "全选" box,
    // "finish" / "finish error" the station's end of the shake period.
    void reports_data()
    {
        // The rows use student numbers from 1 up, and the test turns them into ids with sidOf().
        // Each cell is "row,column" of the tile at the same position in the tile list.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("tiles");    // students of the tiles, in order
        QTest::addColumn<QList<int>>("ticked");   // students of the ticked tiles, in tile order
        QTest::addColumn<QList<int>>("selected"); // the selection, in its own order
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("cells");

        using L = QList<int>;
        using S = QStringList;
        // Tiles stand in the order of the shakes, not of the student numbers.
        QTest::newRow("three shakes") << S{"+3", "+1", "+2"} << L{3, 1, 2} << L{3, 1, 2} << L{3, 1, 2} << true
                                      << S{"0,0", "0,1", "0,2"};
        QTest::newRow("same card twice") << S{"+4", "+4"} << L{4} << L{4} << L{4} << true << S{"0,0"};
        // A row of the grid holds six tiles: the seventh has index 6, and 6 / 6 = 1 with remainder
        // 0 puts it at "1,0".
        QTest::newRow("seven shakes")
            << S{"+1", "+2", "+3", "+4", "+5", "+6", "+7"} << L{1, 2, 3, 4, 5, 6, 7} << L{1, 2, 3, 4, 5, 6, 7}
            << L{1, 2, 3, 4, 5, 6, 7} << true << S{"0,0", "0,1", "0,2", "0,3", "0,4", "0,5", "1,0"};
        // A new shake adds a ticked tile but does not tick student 2 again, so the "全选" box stays
        // off.
        QTest::newRow("untick one, then a fourth shake")
            << S{"+1", "+2", "+3", "untick 2", "+4"} << L{1, 2, 3, 4} << L{1, 3, 4} << L{1, 3, 4} << false
            << S{"0,0", "0,1", "0,2", "0,3"};
        // With the one unticked tile gone the rest are all ticked, so the box turns on again.
        // Student 3 moves up from "0,2" to "0,1".
        QTest::newRow("cancel after untick") << S{"+1", "+2", "+3", "untick 2", "-2"} << L{1, 3} << L{1, 3}
                                             << L{1, 3} << true << S{"0,0", "0,1"};
        QTest::newRow("cancel of a ticked student")
            << S{"+1", "+2", "-1"} << L{2} << L{2} << L{2} << true << S{"0,0"};
        QTest::newRow("cancel of a student not shown")
            << S{"+1", "-9"} << L{1} << L{1} << L{1} << true << S{"0,0"};
        // A card without a student leaves no tile and no gap between the tiles around it.
        QTest::newRow("unknown card")
            << S{"+1", "?", "+2"} << L{1, 2} << L{1, 2} << L{1, 2} << true << S{"0,0", "0,1"};
        // "c0de0006" and "C0DE0006" lead to the same student, so the second report finds the tile
        // already there.
        QTest::newRow("lower-case address")
            << S{"+6 lower", "+6"} << L{6} << L{6} << L{6} << true << S{"0,0"};
        // Neither form of the finish report changes the tiles or closes the window, and the end
        // frame is still sent when the window goes.
        QTest::newRow("station ends the period") << S{"+1", "+2", "finish", "finish error"} << L{1, 2}
                                                 << L{1, 2} << L{1, 2} << true << S{"0,0", "0,1"};
        QTest::newRow("none, then all") << S{"+1", "+2", "+3", "none", "all"} << L{1, 2, 3} << L{1, 2, 3}
                                        << L{1, 2, 3} << true << S{"0,0", "0,1", "0,2"};
        // Unticking takes student 1 out of the selection, leaving 2, 3, and ticking again appends
        // to it: 2, 3, 1. The tile keeps its place.
        QTest::newRow("untick and tick again") << S{"+1", "+2", "+3", "untick 1", "tick 1"} << L{1, 2, 3}
                                               << L{1, 2, 3} << L{2, 3, 1} << true << S{"0,0", "0,1", "0,2"};
        // Unlike an untick, a cancel removes the tile, so the student comes back behind student 2.
        QTest::newRow("cancel then shake again")
            << S{"+1", "+2", "-1", "+1"} << L{2, 1} << L{2, 1} << L{2, 1} << true << S{"0,0", "0,1"};
        QTest::newRow("nothing ticked")
            << S{"+1", "+2", "none"} << L{1, 2} << L{} << L{} << false << S{"0,0", "0,1"};
    }

    void reports()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, tiles);
        QFETCH(QList<int>, ticked);
        QFETCH(QList<int>, selected);
        QFETCH(bool, all);
        QFETCH(QStringList, cells);
        const auto sids = [](const QList<int> &students) {
            QList<int> out;
            for (const int n : students)
                out << sidOf(n);
            return out;
        };

        QPointer<ShakeSelector> s = open();
        auto *box = s->findChild<QCheckBox *>(QStringLiteral("btnSelectAll"));
        auto *issue = s->findChild<QPushButton *>(QStringLiteral("multi_btnBadgeIssue"));
        for (const QString &step : steps) {
            // "+6 lower" becomes "+6" and "lower". For a step of one word, words.value(1) below is
            // an empty string, not an error.
            const QStringList words = step.split(QLatin1Char(' '));
            if (step.startsWith(QLatin1Char('+')) || step.startsWith(QLatin1Char('-'))) {
                QString mac = card(words.first().mid(1).toInt());
                if (words.value(1) == "lower")
                    mac = mac.toLower();
                send(shake(mac, step.startsWith(QLatin1Char('-')) ? QStringLiteral("cancel")
                                                                  : QStringLiteral("confirm")));
            } else if (step == "?") {
                send(shake(QStringLiteral("0BADCAFE")));
            } else if (words.first() == "untick" || words.first() == "tick") {
                const int sid = sidOf(words.at(1).toInt());
                // The tile is looked up afresh for this step, since an earlier report may have
                // replaced the tile widgets.
                StudentItem *tile = nullptr;
                for (StudentItem *item : s->resultItems()) {
                    if (item->student().sid == sid)
                        tile = item;
                }
                QVERIFY(tile);
                // A click just toggles, so the tile must start in the opposite state: ticked
                // before "untick", unticked before "tick".
                QCOMPARE(tile->isChecked(), words.first() == "untick");
                QTest::mouseClick(tile, Qt::LeftButton);
            } else if (step == "none" || step == "all") {
                QCOMPARE(box->isChecked(), step == "none");
                // The click lands near the left edge at mid height, on the indicator. The centre
                // of a wide check box can lie outside its clickable part.
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
            } else if (words.first() == "finish") {
                send(FakeStation::report(words.size() > 1
                                             ? QStringLiteral("action:shake_finish;data:error=1813")
                                             : QStringLiteral("action:shake_finish;")));
            }
        }
        // Events queued by the last step are handled before positions and visibility are read.
        QCoreApplication::processEvents();

        QCOMPARE(tileIds(s), sids(tiles));
        QCOMPARE(tickedIds(s), sids(ticked));
        QCOMPARE(s->selectedIds(), sids(selected));
        // Unticked students still count as having shaken, so this list matches the tiles and not
        // the selection.
        QCOMPARE(s->shakenIds(), sids(tiles));
        QCOMPARE(box->isChecked(), all);
        QCOMPARE(issue->text(), QStringLiteral("颁发红星(%1)").arg(selected.size()));
        QCOMPARE(issue->isEnabled(), !selected.isEmpty());
        auto *layout = s->findChild<QGridLayout *>(QStringLiteral("studentResultLayout"));
        QStringList seen;
        for (StudentItem *item : s->resultItems()) {
            // The start values are no valid cell, so a tile that is not in the layout would not
            // match an expected position.
            int row = -1, column = -1, rs = 0, cs = 0;
            layout->getItemPosition(layout->indexOf(item), &row, &column, &rs, &cs);
            seen << QStringLiteral("%1,%2").arg(row).arg(column);
            QVERIFY(item->isVisible());
        }
        QCOMPARE(seen, cells);
        // Exactly one tile widget per student: the old ones are gone once control returns.
        QTRY_COMPARE(s->findChildren<StudentItem *>().size(), tiles.size());

        QList<QList<int>> handed;
        connect(s, &ShakeSelector::students_selected, this, [&](const QList<int> &ids) { handed << ids; });
        // With nothing selected the button is disabled, so the click must neither hand over an
        // empty list nor close the window.
        QTest::mouseClick(issue, Qt::LeftButton);
        if (selected.isEmpty()) {
            QVERIFY(handed.isEmpty());
            QVERIFY(s);
            // Nothing has closed this window, so the test deletes it. The end frame is expected in
            // this case as well.
            delete s;
        } else {
            QCOMPARE(handed, QList<QList<int>>{sids(selected)});
            QTRY_VERIFY(!s);
        }
        QTRY_COMPARE_WITH_TIMEOUT(mStation->commands(), (QList<QByteArray>{kStart, kEnd}), 10000);
    }

    // A start frame that did not go out: the teacher is told, and the window closes without an end.
    void startNotSent()
    {
        R2208Comunicator *link = R2208Comunicator::instance();
        // Listening stops before the connection is dropped. In the other order the link could
        // reconnect at once and the start frame would go out.
        mStation->stopListening();
        mStation->dropConnection();
        QTRY_VERIFY_WITH_TIMEOUT(link->connectState() != 2, 10000);
        mStation->clearRecords();
        const int before = mBoxes->count();

        // open() cannot be used here, as it waits for a start frame that does not reach the
        // station.
        QPointer<ShakeSelector> s = new ShakeSelector(FeatureServices::ofProgram(), mRoster.get());
        s->setGeometry(mRoster->rect());
        s->showAnimation();
        QVERIFY(mBoxes->waitForBoxes(before + 1, 10000));
        QCOMPARE(mBoxes->last().title, QStringLiteral("提示"));
        QCOMPARE(mBoxes->last().message, QStringLiteral("数据基站连接已断开，正在重试，请稍候"));
        QVERIFY(mBoxes->last().autoTimeout);
        QTRY_VERIFY(!s);

        // When the link is back, nothing of that window reaches the station.
        QVERIFY(mStation->listen(FakeStation::loopback(), mStation->port()));
        // The link comes back through its own retries, so this wait is twice as long as the
        // others.
        QTRY_COMPARE_WITH_TIMEOUT(link->connectState(), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(mStation->isConnected(), 10000);
        // The checks below are for absence, so a late frame first gets time to arrive.
        QTest::qWait(300);
        QVERIFY(!mStation->commands().contains(kStart));
        QVERIFY(!mStation->commands().contains(kEnd));
    }
};

QTEST_MAIN(TestShakeSelector)
#include "tst_shakeselector.moc"
