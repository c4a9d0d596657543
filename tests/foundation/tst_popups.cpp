#include "foundation/floatactionbutton.h"
#include "foundation/mymenu.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "mouseinput.h"
#include "testenv.h"
#include "testwaits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(QMargins)

namespace {

// What the window shows, shadow included.
QImage render(QWidget &widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestPopups : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        mEnv.reset(new TestEnv);
        Q_INIT_RESOURCE(answer);
        setScaleRates(96, 1920);
    }

    void menuMargins_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QSize>("arrow");
        QTest::addColumn<QMargins>("margins"); // null: the layout's own default
        QTest::newRow("up") << 0 << QSize(15, 10) << QMargins(0, 10, 0, 0);
        QTest::newRow("down") << 1 << QSize(15, 10) << QMargins(0, 0, 0, 10);
        QTest::newRow("up, taller arrow") << 0 << QSize(24, 16) << QMargins(0, 16, 0, 0);
        QTest::newRow("down, taller arrow") << 1 << QSize(24, 16) << QMargins(0, 0, 0, 16);
        QTest::newRow("other direction") << 2 << QSize(15, 10) << QMargins();
    }
    void menuMargins()
    {
        QFETCH(int, direction);
        QFETCH(QSize, arrow);
        QFETCH(QMargins, margins);
        auto *menu = new MyMenu;
        menu->setArrowSize(arrow.width(), arrow.height());
        menu->setArrowDirection(direction);
        auto *content = new QLabel(QStringLiteral("笔宽"));
        menu->setContentWidget(content);
        auto *layout = qobject_cast<QHBoxLayout *>(menu->layout());
        QVERIFY(layout);
        QCOMPARE(layout->spacing(), 0);
        QCOMPARE(content->parentWidget(), menu);
        if (margins.isNull()) {
            QWidget plain;
            auto *reference = new QHBoxLayout(&plain);
            QCOMPARE(layout->contentsMargins(), reference->contentsMargins());
        } else {
            QCOMPARE(layout->contentsMargins(), margins);
        }
        QVERIFY(menu->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(menu->windowFlags() & Qt::Popup);
        delete menu;
    }

    // The bubble is white where the arrow and the rounded body are, and nothing is painted for
    // an unknown direction. The menu is 200 by 120 with the arrow's left corner at x 50.
    void menuPaint_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QPoint>("white");
        QTest::addColumn<QPoint>("notWhite");
        QTest::newRow("up: arrow") << 0 << QPoint(57, 22) << QPoint(57, 110);
        QTest::newRow("up: body") << 0 << QPoint(100, 60) << QPoint(30, 20);
        QTest::newRow("down: arrow") << 1 << QPoint(57, 97) << QPoint(57, 10);
        QTest::newRow("down: body") << 1 << QPoint(100, 60) << QPoint(30, 100);
        QTest::newRow("other direction") << 2 << QPoint() << QPoint(100, 60);
    }
    void menuPaint()
    {
        QFETCH(int, direction);
        QFETCH(QPoint, white);
        QFETCH(QPoint, notWhite);
        MyMenu menu;
        menu.setArrowDirection(direction);
        menu.resize(200, 120);
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu, kWindowWaitMs));
        const QImage image = render(menu);
        if (!white.isNull())
            QCOMPARE(image.pixelColor(white), QColor(Qt::white));
        QVERIFY(image.pixelColor(notWhite) != QColor(Qt::white));
        if (direction == 2)
            QCOMPARE(image.pixelColor(notWhite).alpha(), 0);
    }

    // The button sits at (300, 200); the finger presses at (310, 210) on the screen and moves by
    // the given steps.
    void floatButtonDrag_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QVector<QPoint>>("steps");
        QTest::addColumn<QPoint>("endPos");
        QTest::addColumn<bool>("clicked");
        QTest::newRow("tap") << true << QVector<QPoint>{} << QPoint(300, 200) << true;
        QTest::newRow("5 px each way") << true << QVector<QPoint>{{5, 5}} << QPoint(300, 200) << true;
        QTest::newRow("6 px right") << true << QVector<QPoint>{{6, 0}} << QPoint(306, 200) << false;
        QTest::newRow("6 px up") << true << QVector<QPoint>{{0, -6}} << QPoint(300, 194) << false;
        QTest::newRow("then 3 px more stays")
            << true << QVector<QPoint>{{6, 0}, {9, 0}} << QPoint(306, 200) << false;
        QTest::newRow("then 12 px more")
            << true << QVector<QPoint>{{6, 0}, {18, 0}} << QPoint(318, 200) << false;
        QTest::newRow("not remembering") << false << QVector<QPoint>{{40, 30}} << QPoint(340, 230) << false;
    }
    void floatButtonDrag()
    {
        QFETCH(bool, save);
        QFETCH(QVector<QPoint>, steps);
        QFETCH(QPoint, endPos);
        QFETCH(bool, clicked);
        const QString key = QStringLiteral("drag_%1")
                                .arg(QTest::currentDataTag())
                                .replace(QLatin1Char(' '), QLatin1Char('_'));

        std::unique_ptr<FloatActionButton> button(new FloatActionButton(save, key));
        button->setFixedSize(40, 40);
        button->move(300, 200);
        QSignalSpy spy(button.get(), &FloatActionButton::clicked);
        const QPoint press(310, 210);
        MouseInput::press(button.get(), QPoint(10, 10));
        QCOMPARE(button->mapToGlobal(QPoint(10, 10)), press);
        for (const QPoint &step : steps)
            MouseInput::moveGlobal(button.get(), QPoint(10, 10), press + step);
        MouseInput::release(button.get(), QPoint(10, 10));
        QCOMPARE(button->pos(), endPos);
        QCOMPARE(spy.count(), clicked ? 1 : 0);

        const QPoint none(-1, -1);
        const bool moved = endPos != QPoint(300, 200);
        QCOMPARE(Settings::instance()->floatActionPos(key, none), save && moved ? endPos : none);
        if (save && moved) {
            QSettings ini(mEnv->dataFile(QStringLiteral("settings.ini")), QSettings::IniFormat);
            QCOMPARE(ini.value(QStringLiteral("float_action_%1/x").arg(key)).toInt(), endPos.x());
            QCOMPARE(ini.value(QStringLiteral("float_action_%1/y").arg(key)).toInt(), endPos.y());
        }
    }

    void floatButtonOtherButtonsAndRelease()
    {
        std::unique_ptr<FloatActionButton> button(new FloatActionButton(false, QString()));
        button->setFixedSize(40, 40);
        button->move(300, 200);
        QSignalSpy spy(button.get(), &FloatActionButton::clicked);
        // A drag clears itself at the release: the next tap clicks again.
        MouseInput::press(button.get(), QPoint(10, 10));
        MouseInput::moveGlobal(button.get(), QPoint(10, 10), QPoint(330, 210));
        MouseInput::release(button.get(), QPoint(10, 10));
        QCOMPARE(spy.count(), 0);
        MouseInput::press(button.get(), QPoint(10, 10));
        MouseInput::release(button.get(), QPoint(10, 10));
        QCOMPARE(spy.count(), 1);
        // Any button's release clicks; a right press does not start a drag.
        MouseInput::press(button.get(), QPoint(10, 10), Qt::RightButton);
        MouseInput::release(button.get(), QPoint(10, 10), Qt::RightButton);
        QCOMPARE(spy.count(), 2);
    }

    void floatButtonCreators_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920") << 1920 << QSize(22, 22);
        QTest::newRow("1366") << 1366 << QSize(19, 19);
    }
    void floatButtonCreators()
    {
        QFETCH(int, screenWidth);
        QFETCH(QSize, size);
        setScaleRates(96, screenWidth);
        std::unique_ptr<FloatActionButton> fromImage(FloatActionButton::createFromImage(
            QStringLiteral(":/timages/ic_close1.png"), true, QStringLiteral("k")));
        setScaleRates(96, 1920);
        QVERIFY(!fromImage->parent());
        QCOMPARE(fromImage->minimumSize(), size);
        QCOMPARE(fromImage->maximumSize(), size);
        auto *label = fromImage->findChild<QLabel *>();
        QVERIFY(label);
        QCOMPARE(label->geometry(), QRect(QPoint(0, 0), size));
        QVERIFY(fromImage->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(fromImage->windowFlags() & Qt::WindowStaysOnTopHint);

        auto *widget = new QWidget;
        widget->setGeometry(5, 5, 50, 30);
        std::unique_ptr<FloatActionButton> fromWidget(
            FloatActionButton::createFromWidget(widget, false, QStringLiteral("k")));
        QCOMPARE(widget->parentWidget(), fromWidget.get());
        QCOMPARE(widget->pos(), QPoint(0, 0));
        QCOMPARE(fromWidget->minimumSize(), QSize(50, 30));
        QCOMPARE(fromWidget->maximumSize(), QSize(50, 30));
    }

private:
    std::unique_ptr<TestEnv> mEnv;
};

QTEST_MAIN(TestPopups)
#include "tst_popups.moc"
