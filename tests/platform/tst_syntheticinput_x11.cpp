// Under a real X server: the pointer half of the input stand-in as a window receives it, and the
// stand-in called from several threads at once, as the phone's mouse commands call it.
#include "platform/syntheticinput.h"
#include "testwaits.h"

#include <QCursor>
#include <QMouseEvent>
#include <QThread>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest>

#include <functional>

namespace {

// What reaches the window from the pointer, in order: "press 1", "release 1", "wheel 120", ...
class PointerTarget : public QWidget
{
public:
    QStringList events;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        events << QStringLiteral("press %1").arg(event->button());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        events << QStringLiteral("release %1").arg(event->button());
    }
    void wheelEvent(QWheelEvent *event) override
    {
        events << QStringLiteral("wheel %1").arg(event->angleDelta().y());
    }
};

} // namespace

class TestSyntheticInputX11 : public QObject
{
    Q_OBJECT

    PointerTarget *mTarget = nullptr;

    QPoint targetCentre() const { return mTarget->mapToGlobal(mTarget->rect().center()); }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mTarget = new PointerTarget;
        mTarget->setGeometry(200, 200, 300, 200);
        mTarget->show();
        QVERIFY(QTest::qWaitForWindowExposed(mTarget, kWindowWaitMs));
    }
    void cleanupTestCase() { delete mTarget; }
    void init()
    {
        QCursor::setPos(targetCentre());
        QTRY_COMPARE(QCursor::pos(), targetCentre());
        QCoreApplication::processEvents();
        mTarget->events.clear();
    }

    void clicks_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("qtButton");
        QTest::newRow("left") << int(SyntheticInput::Button::Left) << int(Qt::LeftButton);
        QTest::newRow("middle") << int(SyntheticInput::Button::Middle) << int(Qt::MiddleButton);
        QTest::newRow("right") << int(SyntheticInput::Button::Right) << int(Qt::RightButton);
    }
    void clicks()
    {
        QFETCH(int, button);
        QFETCH(int, qtButton);
        SyntheticInput::click(SyntheticInput::Button(button));
        const QStringList expected{QStringLiteral("press %1").arg(qtButton),
                                   QStringLiteral("release %1").arg(qtButton)};
        QTRY_COMPARE_WITH_TIMEOUT(mTarget->events, expected, 10000);
    }

    void wheelNotches()
    {
        SyntheticInput::turnWheel(1);
        QTRY_COMPARE_WITH_TIMEOUT(mTarget->events, QStringList{"wheel 120"}, 10000);
        SyntheticInput::turnWheel(-2);
        QTRY_COMPARE_WITH_TIMEOUT(mTarget->events, (QStringList{"wheel 120", "wheel -120", "wheel -120"}),
                                  10000);
        SyntheticInput::turnWheel(0);
        QTest::qWait(200);
        QCOMPARE(mTarget->events.size(), 3);
    }

    // Relative to where the pointer is; the server's acceleration may lengthen a move, never turn it.
    void movesAreRelative_data()
    {
        QTest::addColumn<QPoint>("by");
        QTest::newRow("left and down") << QPoint(-10, 5);
        QTest::newRow("right and up") << QPoint(12, -7);
        QTest::newRow("one pixel") << QPoint(1, 0);
    }
    void movesAreRelative()
    {
        QFETCH(QPoint, by);
        const QPoint from = QCursor::pos();
        SyntheticInput::movePointerBy(by.x(), by.y());
        QTRY_VERIFY_WITH_TIMEOUT(QCursor::pos() != from, 10000);
        const QPoint moved = QCursor::pos() - from;
        const auto sameWay = [](int got, int want) {
            return want == 0 ? got == 0 : (got > 0) == (want > 0) && qAbs(got) >= qAbs(want);
        };
        QVERIFY2(sameWay(moved.x(), by.x()) && sameWay(moved.y(), by.y()),
                 qPrintable(QStringLiteral("moved by %1,%2").arg(moved.x()).arg(moved.y())));
    }

    // Five threads clicking at once: every press has its release before the next press, so no
    // click was split by another thread's, and the shared connection survived them all.
    void fiveThreadsAtOnce()
    {
        const int clicksEach = 20;
        QList<QThread *> threads;
        for (int i = 0; i < 5; ++i) {
            threads << QThread::create([] {
                for (int n = 0; n < clicksEach; ++n)
                    SyntheticInput::click(SyntheticInput::Button::Left);
            });
        }
        for (QThread *thread : threads)
            thread->start();
        for (QThread *thread : threads)
            QVERIFY(thread->wait(30000));
        qDeleteAll(threads);
        QTRY_COMPARE_WITH_TIMEOUT(mTarget->events.size(), 2 * 5 * clicksEach, 20000);
        for (int i = 0; i < mTarget->events.size(); ++i) {
            QCOMPARE(mTarget->events.at(i),
                     i % 2 == 0 ? QStringLiteral("press 1") : QStringLiteral("release 1"));
        }
    }
};

QTEST_MAIN(TestSyntheticInputX11)
#include "tst_syntheticinput_x11.moc"
