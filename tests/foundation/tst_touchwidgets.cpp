/*
 * Sends synthetic mouse input to the touch widgets and checks which presses count as clicks, which
 * drags scroll an area, how geometry and fonts follow a scale, and how a row of slider buttons is
 * laid out and picked. The click, drag and layout tests take their cases from a table: a slot
 * ending in _data fills it, and the slot of the same name runs once per row. The clock is fed from
 * g_now, so a test sets a hold time instead of waiting for it. Scale rates are global too, and are
 * put back before each run so that no row inherits another's screen width.
 */
#include "foundation/clock.h"
#include "foundation/ilabel.h"
#include "foundation/iwidget.h"
#include "foundation/myslider.h"
#include "foundation/scale.h"
#include "foundation/touchscrollarea.h"
#include "mouseinput.h"
#include "testwaits.h"

#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using Path = QVector<QPoint>;

namespace {

// Counts the presses and moves that children let through.
class Recorder : public QWidget
{
public:
    int presses = 0;
    int moves = 0;

protected:
    // Neither handler calls the QWidget base, which would ignore the event: a press or move that
    // gets here is counted once and goes no further up.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseMoveEvent(QMouseEvent *) override { ++moves; }
};

// The current time in milliseconds as the clock reports it. It moves only when a test assigns it,
// so a hold of 5000 ms takes no real time.
qint64 g_now = 0;

} // namespace

class TestTouchWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The lambda reads g_now at each call, so later assignments take effect without setting
        // the source again.
        Clock::setSource([] { return g_now; });
    }
    void cleanupTestCase() { Clock::setSource({}); }
    // Runs before every data row as well as every plain test, so the 1024 px rows leave nothing
    // behind.
    void init() { setScaleRates(96, 1920); }

    // Moves are relative to the press point; the release happens at the last one after holdMs.
    void iwidgetClick_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<Path>("moves");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("clicked");
        QTest::newRow("tap") << 1920 << Path{} << 50 << true;
        // 5 + 4 = 9 stays under the limit of 10; the next row's 5 + 5 = 10 reaches it and loses
        // the click.
        QTest::newRow("9 px Manhattan") << 1920 << Path{{5, 4}} << 50 << true;
        QTest::newRow("10 px Manhattan") << 1920 << Path{{5, 5}} << 50 << false;
        QTest::newRow("10 px straight") << 1920 << Path{{0, -10}} << 50 << false;
        // The release is back on the press point, yet the 12 px excursion has already cost the
        // click: the way there counts, not just where it ends.
        QTest::newRow("away and back") << 1920 << Path{{12, 0}, {0, 0}} << 50 << false;
        QTest::newRow("long hold still clicks") << 1920 << Path{{1, 1}} << 5000 << true;
        // The limit shrinks with the scale: 10 x 0.75 = 7.5, and since 7 px already fails, the
        // fraction is dropped.
        QTest::newRow("scale 0.75: 6 px") << 1024 << Path{{3, 3}} << 50 << true;
        QTest::newRow("scale 0.75: 7 px") << 1024 << Path{{4, 3}} << 50 << false;
    }
    void iwidgetClick()
    {
        QFETCH(int, screenWidth);
        QFETCH(Path, moves);
        QFETCH(int, holdMs);
        QFETCH(bool, clicked);
        setScaleRates(96, screenWidth);

        Recorder parent;
        auto *item = new IWidget(&parent);
        item->setBaseGeometry(10, 10, 100, 100);
        QSignalSpy spy(item, &IWidget::clicked);
        const QPoint start(40, 40);
        g_now = 1000;
        MouseInput::press(item, start);
        QPoint at = start;
        for (const QPoint &m : moves) {
            at = start + m;
            MouseInput::move(item, at);
        }
        // Time passes after the last move and before the release, so the release is what sees the
        // whole hold.
        g_now += holdMs;
        QVERIFY(MouseInput::release(item, at));
        QCOMPARE(spy.count(), clicked ? 1 : 0);
        // Press and moves went on to the parent so that a scroll area there can drag.
        QCOMPARE(parent.presses, 1);
        // Moves past the click limit are passed on as well, one for each point of the path.
        QCOMPARE(parent.moves, moves.size());
    }

    void labelClick_data()
    {
        QTest::addColumn<Path>("moves");
        // An offset from the press point, kept apart from the moves so that a row can release
        // somewhere no move has reported.
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("clicked");
        QTest::newRow("tap") << Path{} << QPoint(0, 0) << 0 << true;
        QTest::newRow("5 px in 199 ms") << Path{{5, 0}} << QPoint(5, 0) << 199 << true;
        // The Manhattan distance is 10, yet it clicks: the label allows 5 px on each axis
        // separately, unlike IWidget, which adds the axes up.
        QTest::newRow("5 px both axes") << Path{{5, -5}} << QPoint(5, -5) << 100 << true;
        QTest::newRow("6 px") << Path{{6, 0}} << QPoint(6, 0) << 100 << false;
        QTest::newRow("200 ms") << Path{{5, 0}} << QPoint(5, 0) << 200 << true;
        QTest::newRow("2 s, a finger resting") << Path{{2, 1}} << QPoint(2, 1) << 2000 << true;
        QTest::newRow("away and back") << Path{{0, 6}, {0, 0}} << QPoint(0, 0) << 100 << false;
        // With no move to go by, the label has to check the release position itself.
        QTest::newRow("release 6 px off without moves") << Path{} << QPoint(0, 6) << 100 << false;
    }
    void labelClick()
    {
        QFETCH(Path, moves);
        QFETCH(QPoint, releaseAt);
        QFETCH(int, holdMs);
        QFETCH(bool, clicked);

        Recorder parent;
        auto *label = new ILabel(&parent);
        label->setBaseGeometry(0, 0, 100, 40);
        QSignalSpy spy(label, &ILabel::clicked);
        const QPoint start(50, 20);
        g_now = 5000;
        MouseInput::press(label, start);
        for (const QPoint &m : moves)
            MouseInput::move(label, start + m);
        g_now += holdMs;
        MouseInput::release(label, start + releaseAt);
        QCOMPARE(spy.count(), clicked ? 1 : 0);
        QCOMPARE(parent.presses, 1);
        QCOMPARE(parent.moves, moves.size());
    }

    void scaling()
    {
        IWidget item;
        item.setBaseGeometry(10, 21, 100, 50);
        item.scale(1.5f, 2.0f);
        QCOMPARE(item.geometry(), QRect(15, 42, 150, 100));
        // Scaling starts from the base geometry, not from the last result: 10 x 0.333 gives 3,
        // where the current 15 would give 4. Fractions are cut, so 21 x 0.5 = 10.5 becomes 10.
        item.scale(0.333f, 0.5f);
        QCOMPARE(item.geometry(), QRect(3, 10, 33, 25));
        QCOMPARE(item.baseGeometry(), QRect(10, 21, 100, 50));

        ILabel label;
        QFont font;
        font.setPointSize(11);
        label.setBaseFont(font);
        label.setBaseGeometry(4, 8, 40, 20);
        label.scale(0.75f, 0.5f);
        QCOMPARE(label.geometry(), QRect(3, 4, 30, 10));
        // The text follows the smaller stretch: it stays inside a box made wider than tall.
        QCOMPARE(label.font().pointSize(), 5);
        // From the base size 11 this gives 22; from the 5 points now showing it would give only
        // 10.
        label.scale(2.0f, 2.0f);
        QCOMPARE(label.font().pointSize(), 22);
        QCOMPARE(label.baseFont().pointSize(), 11);
    }

    // Drags that start on an item inside the area: the area scrolls, the item's click is
    // suppressed by its own rule.
    void scrollAreaDrag_data()
    {
        QTest::addColumn<Path>("moves");
        // The change in the scroll bar values, so its sign is opposite to the finger's: 6 px up
        // adds 6 to the vertical bar.
        QTest::addColumn<QPoint>("scrolled");
        QTest::addColumn<bool>("itemClicked");
        QTest::newRow("tap") << Path{} << QPoint(0, 0) << true;
        QTest::newRow("3 px each way") << Path{{3, 3}} << QPoint(0, 0) << true;
        // A dead zone between the two rules: 5 px on each axis is too little to scroll, but 5 + 5
        // = 10 is enough to stop the click.
        QTest::newRow("5 px each way") << Path{{5, 5}} << QPoint(0, 0) << false;
        // The area drags from 6 px along an axis, the item only stops its click from 10 px
        // (Manhattan): a short drag both scrolls and clicks.
        QTest::newRow("6 px up") << Path{{0, -6}} << QPoint(0, 6) << true;
        QTest::newRow("6 px left") << Path{{-6, 0}} << QPoint(6, 0) << true;
        QTest::newRow("10 px up") << Path{{0, -10}} << QPoint(0, 10) << false;
        // The distance that started the drag is not lost: the content follows all 10 px from the
        // press, not just the last 4.
        QTest::newRow("6 px down then 4 more") << Path{{0, 6}, {0, 10}} << QPoint(0, -10) << false;
        // Once a drag is under way the 6 px threshold no longer applies, so even the single pixel
        // sideways scrolls.
        QTest::newRow("small steps after the start")
            << Path{{0, -7}, {0, -8}, {-1, -9}} << QPoint(1, 9) << false;
        QTest::newRow("creeping 5 px stays still") << Path{{1, 1}, {3, 2}, {5, 5}} << QPoint(0, 0) << false;
    }
    void scrollAreaDrag()
    {
        QFETCH(Path, moves);
        QFETCH(QPoint, scrolled);
        QFETCH(bool, itemClicked);

        // Moves are given where the finger is on the screen; the item under it moves as the
        // content scrolls, so each is mapped to the item's coordinates at that moment.
        TouchScrollArea area;
        area.resize(200, 200);
        auto *content = new QWidget;
        content->resize(1000, 1000);
        auto *item = new IWidget(content);
        // The item covers the whole content, so the press lands on it wherever the area is
        // scrolled to.
        item->setBaseGeometry(0, 0, 1000, 1000);
        area.setWidget(content);
        // Both bars start away from their ends: at 0, the row that scrolls by -10 would be held at
        // the minimum.
        area.horizontalScrollBar()->setValue(100);
        area.verticalScrollBar()->setValue(100);
        QSignalSpy spy(item, &IWidget::clicked);

        const QPoint start(300, 300); // item coordinates, (200, 200) in the viewport
        MouseInput::press(item, start);
        for (const QPoint &m : moves)
            MouseInput::move(item, start + m +
                                       QPoint(area.horizontalScrollBar()->value() - 100,
                                              area.verticalScrollBar()->value() - 100));
        MouseInput::release(item, start + (moves.isEmpty() ? QPoint() : moves.last()));
        QCOMPARE(QPoint(area.horizontalScrollBar()->value(), area.verticalScrollBar()->value()),
                 QPoint(100, 100) + scrolled);
        QCOMPARE(spy.count(), itemClicked ? 1 : 0);
    }

    void sliderPositions_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QVector<int>>("xs");
        // The buttons are 12, 14, 16, 18 and 20 px wide, 80 in all. At 150 the first four stand 18
        // px apart (0 + 12 + 18 = 30, 30 + 14 + 18 = 62), and the last ends at the right edge: 150
        // - 20 = 130.
        QTest::newRow("150") << 150 << QVector<int>{0, 30, 62, 96, 130};
        QTest::newRow("100") << 100 << QVector<int>{0, 18, 38, 60, 80};
        QTest::newRow("as wide as the buttons") << 80 << QVector<int>{0, 13, 28, 45, 60};
        // Too little room makes the buttons overlap rather than leave the slider: the second
        // starts at 8, inside the first one's 12 px, and the last still ends at 60.
        QTest::newRow("narrower than the buttons") << 60 << QVector<int>{0, 8, 18, 30, 40};
    }
    void sliderPositions()
    {
        QFETCH(int, width);
        QFETCH(QVector<int>, xs);
        MySlider slider;
        slider.resize(width, 30);
        slider.show(); // the resize event arrives on show
        QVERIFY(QTest::qWaitForWindowExposed(&slider, kWindowWaitMs));
        const QList<QPushButton *> &buttons = slider.buttons();
        QCOMPARE(buttons.size(), 5);
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons[i]->width(), 12 + 2 * i);
            QCOMPARE(buttons[i]->x(), xs[i]);
            QCOMPARE(buttons[i]->y(), (30 - buttons[i]->height()) / 2);
        }
        auto *line = slider.findChild<QWidget *>(QStringLiteral("line"));
        QVERIFY(line);
        // The line is 2 px high and centred like the buttons: (30 - 2) / 2 = 14.
        QCOMPARE(line->geometry(), QRect(0, 14, width, 2));
    }

    void sliderValue()
    {
        MySlider slider;
        QSignalSpy spy(&slider, &MySlider::valueChanged);
        const QList<QPushButton *> &buttons = slider.buttons();
        // Collects every checked button, so a comparison also fails when a second one stays
        // checked.
        auto checkedIndexes = [&] {
            QVector<int> checked;
            for (int i = 0; i < buttons.size(); ++i)
                if (buttons[i]->isChecked())
                    checked << i;
            return checked;
        };
        // Values count from 1 and button indexes from 0, so value 1 is button 0.
        QCOMPARE(slider.value(), 1);
        QCOMPARE(checkedIndexes(), QVector<int>{0});

        slider.setValue(3);
        QCOMPARE(checkedIndexes(), QVector<int>{2});
        // Setting the value from code moves the check mark silently; the signal is kept for a
        // click that changes the value.
        QCOMPARE(spy.count(), 0);

        // Clicking the current choice must neither uncheck it nor report a change.
        buttons[2]->click(); // the checked one
        QCOMPARE(checkedIndexes(), QVector<int>{2});
        QCOMPARE(spy.count(), 0);

        buttons[3]->click();
        QCOMPARE(checkedIndexes(), QVector<int>{3});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 4);
        QCOMPARE(slider.value(), 4);

        // Out of range: stored, nothing checked, no signal.
        slider.setValue(9);
        QCOMPARE(checkedIndexes(), QVector<int>{});
        // Still the one signal from the click on button 3.
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(TestTouchWidgets)
#include "tst_touchwidgets.moc"
