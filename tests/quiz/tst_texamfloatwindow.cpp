// The minimised test's indicator: a tap restores the test, a drag only moves the pill, and the
// values of the tick that ends a countdown leave its labels alone.
#include "foundation/scale.h"
#include "mouseinput.h"
#include "quiz/texamfloatwindow.h"
#include "testenv.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Checks the pill's two labels and how it tells a tap from a drag. The label tests set values and
// read the texts back, then measure long texts against the label widths at two screen widths. The
// pointer tests send a press, two moves and a release, and read the outcome from the clicked
// signal and the window's position. The scale rates are shared by the whole program, so a test
// that changes them has to put them back.
class TestTExamFloatWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        setScaleRates(96, 1920);
        QVERIFY(!QPixmap(QStringLiteral(":/timages/t_exam_float.png")).isNull());
    }

    void labels()
    {
        TExamFloatWindow window;
        // The window lives on the stack, so closing it must not delete it.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        QCOMPARE(window.size(), QSize(scaledInt(210), scaledInt(90)));
        // Texts the window shows before it is given any value.
        QCOMPARE(window.timeLabel()->text(), QStringLiteral("30秒"));
        QCOMPARE(window.countLabel()->text(), QStringLiteral("5人未提交"));

        window.setLeftTime(12);
        window.setUnAnswerCount(38);
        QCOMPARE(window.timeLabel()->text(), QStringLiteral("12秒"));
        QCOMPARE(window.countLabel()->text(), QStringLiteral("38人未提交"));
        // Negative values are dropped, so the labels keep 12 and 38, whereas 0 below is a real
        // value and is shown.
        window.setLeftTime(-1);
        window.setUnAnswerCount(-3);
        QCOMPARE(window.timeLabel()->text(), QStringLiteral("12秒"));
        QCOMPARE(window.countLabel()->text(), QStringLiteral("38人未提交"));
        window.setLeftTime(0);
        window.setUnAnswerCount(0);
        QCOMPARE(window.timeLabel()->text(), QStringLiteral("0秒"));
        QCOMPARE(window.countLabel()->text(), QStringLiteral("0人未提交"));
    }

    // Long counts and times stay whole inside the pill.
    void labelsFit_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::newRow("1920") << 1920;
        QTest::newRow("1024") << 1024;
    }

    void labelsFit()
    {
        QFETCH(int, screenWidth);
        // Set before the window is built, so that it is laid out for this screen width.
        setScaleRates(96, screenWidth);
        TExamFloatWindow window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.setLeftTime(300);
        for (int count : {5, 38, 120}) {
            window.setUnAnswerCount(count);
            for (QLabel *label : {window.timeLabel(), window.countLabel()}) {
                // The width the text needs in the label's own font, in pixels; a wider text would
                // be cut off.
                const int advance = QFontMetrics(label->font()).horizontalAdvance(label->text());
                QVERIFY2(advance <= label->width(), qPrintable(label->text()));
                // right() is the last pixel inside the label, so in a 210 px pill it may be 209 at
                // most.
                QVERIFY(label->geometry().right() < window.width());
            }
        }
        setScaleRates(96, 1920);
    }

    // Press on the pill, move the pointer by `travel` on the screen, release there.
    void pointer_data()
    {
        QTest::addColumn<QPoint>("travel");
        QTest::addColumn<bool>("clicked");
        QTest::addColumn<QPoint>("windowMove");
        QTest::newRow("still") << QPoint(0, 0) << true << QPoint(0, 0);
        // The limit applies to each axis by itself: 5 and 5 stay a tap although together they make
        // 10.
        QTest::newRow("5 px on both axes is a tap") << QPoint(5, -5) << true << QPoint(0, 0);
        // The first step goes to 3 px, still within a tap. Once the limit is passed the window
        // moves by the full 6 px, not by what exceeds the limit.
        QTest::newRow("6 px across is a drag") << QPoint(6, 0) << false << QPoint(6, 0);
        QTest::newRow("long drag") << QPoint(-300, 120) << false << QPoint(-300, 120);
    }

    void pointer()
    {
        QFETCH(QPoint, travel);
        QFETCH(bool, clicked);
        QFETCH(QPoint, windowMove);
        TExamFloatWindow window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.move(1500, 600);
        window.show();
        // The window manager places the window in its own time, and the positions below are worked
        // out from where it really is.
        QTRY_COMPARE(window.pos(), QPoint(1500, 600));
        QSignalSpy spy(&window, &TExamFloatWindow::clicked);

        const QPoint local(40, 30);
        const QPoint global = window.pos() + local;
        MouseInput::press(&window, local);
        // In two steps, as a finger goes: the window follows, so local positions shift with it.
        const QPoint half = global + travel / 2;
        // For the long drag the pointer goes from (1540, 630) to (1390, 690), which is (-110, 90)
        // inside a window still at (1500, 600).
        MouseInput::moveGlobal(&window, half - window.pos(), half);
        const QPoint end = global + travel;
        // The position is read again because the window has followed the first step: from (1350,
        // 660) the end point (1240, 750) is once more (-110, 90) inside it.
        MouseInput::moveGlobal(&window, end - window.pos(), end);
        MouseInput::release(&window, end - window.pos());

        QCOMPARE(spy.count(), clicked ? 1 : 0);
        QCOMPARE(window.pos(), QPoint(1500, 600) + windowMove);
    }

    void otherButtonsDoNothing()
    {
        TExamFloatWindow window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QSignalSpy spy(&window, &TExamFloatWindow::clicked);
        QTest::mouseClick(&window, Qt::RightButton, Qt::NoModifier, QPoint(40, 30));
        QCOMPARE(spy.count(), 0);
        // The same spot with the left button does click, which shows that the right button was
        // ignored and not that the spot was dead.
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(TestTExamFloatWindow)
#include "tst_texamfloatwindow.moc"
