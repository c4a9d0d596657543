// The quick question's start window: the type taps, the start and end presses and the clock.
#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "quiz/tteststartwindow.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// Drives the start window through its slots and real clicks on its start button, then reads the
// result back from its labels, icons, button and clock. The question type (1 single, 2 multiple, 3
// true/false) can change only while the window is idle. A press of the button starts a run, a
// second press ends it, and resetToIdle() makes the window ready again. The tests call
// onTimerOut() themselves, so no test waits for real seconds.
class TestTTestStartWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Registers the icon resources by hand, which Qt needs when they are linked in from a
        // static library.
        Q_INIT_RESOURCE(answer);
        setScaleRates(96, 1920);
    }

    void typeTaps_data()
    {
        QTest::addColumn<QString>("taps");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QString>("caption");
        // c: the choice icon, j: the true/false icon; the type after each tap.
        QTest::newRow("choice toggles") << "ccc" << QList<int>{2, 1, 2} << "多选题";
        QTest::newRow("from true/false to single") << "jc" << QList<int>{3, 1} << "单选题";
        // Coming back from true/false gives single choice: the earlier 2 is not remembered.
        QTest::newRow("from multiple to true/false and back") << "cjc" << QList<int>{2, 3, 1} << "单选题";
        QTest::newRow("true/false twice") << "jj" << QList<int>{3, 3} << "单选题";
    }
    void typeTaps()
    {
        QFETCH(QString, taps);
        QFETCH(QList<int>, types);
        QFETCH(QString, caption);
        TTestStartWindow w;
        QCOMPARE(w.questionType(), 1);
        QList<int> seen;
        for (const QChar tap : taps) {
            if (tap == QLatin1Char('c'))
                w.onChoiceClicked();
            else
                w.onJudgeClicked();
            // Recorded after each tap, so a wrong step in the middle fails even if the last type
            // is right.
            seen << w.questionType();
        }
        QCOMPARE(seen, types);
        QCOMPARE(w.choiceCaption()->text(), caption);
        // The icons follow the type.
        const QImage choice = w.choiceIcon()->pixmap(Qt::ReturnByValue).toImage();
        // True/false leaves the choice icon unchecked, while its caption falls back to the single
        // choice one.
        const QString expected = types.last() == 2 ? ":/timages/t_multi_choice_checked.png"
                                                   : (types.last() == 3 ? ":/timages/t_choose_unchecked.png"
                                                                        : ":/timages/t_choose_checked.png");
        // Two null images compare equal, so without this check a missing icon could pass.
        QVERIFY(!choice.isNull());
        QCOMPARE(choice, QPixmap(expected).toImage());
    }

    // Start, taps locked while running, end, and back to idle only through the owner.
    void startAndEnd()
    {
        TTestStartWindow w;
        w.onChoiceClicked();
        QSignalSpy started(&w, &TTestStartWindow::test_start);
        QSignalSpy stopped(&w, &TTestStartWindow::test_stop);
        QTest::mouseClick(w.startButton(), Qt::LeftButton);
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().first().toInt(), 2);
        QCOMPARE(w.startButton()->text(), QStringLiteral("结束"));
        QVERIFY(w.startButton()->styleSheet().startsWith(
            "QPushButton { border-image: url(:/timages/t_btn_bg_end_answer.png)"));
        QVERIFY(w.clock()->isActive());
        QCOMPARE(w.clockLabel()->text(), QStringLiteral("00 : 00"));
        // If taps counted during a run, these two would take the type from 2 to 1 and then to 3.
        w.onChoiceClicked();
        w.onJudgeClicked();
        QCOMPARE(w.questionType(), 2);

        QTest::mouseClick(w.startButton(), Qt::LeftButton);
        QCOMPARE(stopped.size(), 1);
        // After the end the button keeps its end caption but takes no press until resetToIdle().
        QVERIFY(!w.startButton()->isEnabled());
        QVERIFY(!w.clock()->isActive());
        QCOMPARE(w.startButton()->text(), QStringLiteral("结束"));

        w.resetToIdle();
        QVERIFY(w.startButton()->isEnabled());
        QCOMPARE(w.startButton()->text(), QStringLiteral("开始"));
        w.onJudgeClicked();
        QCOMPARE(w.questionType(), 3);
    }

    // The owner refuses the start within the signal: the clock keeps the time it reached.
    void refusedStartKeepsTheClock()
    {
        TTestStartWindow w;
        // The slot runs inside the click, before the window's own start code has returned, so that
        // code must not restart the clock afterwards.
        connect(&w, &TTestStartWindow::test_start, &w, [&w] {
            w.onTimerOut();
            w.onTimerOut();
            w.resetToIdle();
        });
        QTest::mouseClick(w.startButton(), Qt::LeftButton);
        QVERIFY(!w.isRunning());
        QVERIFY(!w.clock()->isActive());
        QCOMPARE(w.clockLabel()->text(), QStringLiteral("00 : 02"));
        QCOMPARE(w.startButton()->text(), QStringLiteral("开始"));
    }

    void clockPastAnHour()
    {
        TTestStartWindow w;
        QTest::mouseClick(w.startButton(), Qt::LeftButton);
        for (int i = 0; i < 65 * 60; ++i)
            w.onTimerOut();
        QCOMPARE(w.clockLabel()->text(), QStringLiteral("65 : 00"));
        // 3900 + 2407 ticks make 6307 seconds, shown as 105 minutes and 7 seconds: minutes never
        // roll over into hours.
        for (int i = 0; i < 40 * 60 + 7; ++i)
            w.onTimerOut();
        QCOMPARE(w.clockLabel()->text(), QStringLiteral("105 : 07"));
    }

    void closeDeletes()
    {
        // On the heap because closing deletes the window; the wait below allows for a deferred
        // deletion.
        auto *w = new TTestStartWindow;
        QSignalSpy destroyed(w, &QObject::destroyed);
        w->show();
        w->onCloseClicked();
        QTRY_COMPARE(destroyed.size(), 1);
    }
};

QTEST_MAIN(TestTTestStartWindow)
#include "tst_tteststartwindow.moc"
