// The hub's small widgets: the tray menu's entries as its flags change, the floating button's
// link state with its 150 s fall-back, where its menu pops up, and the soft dot it paints.
#include "badgeword.h"
#include "foundation/menualiasmap.h"
#include "foundation/scale.h"
#include "remote/floatwindow.h"
#include "remote/radialwidget.h"
#include "remote/traymenu.h"
#include "testwaits.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Keeps the menu's order, so an index in the list is also the index of the action in
// menu.actions().
QStringList entryTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        texts << action->text();
    return texts;
}

// The entries of a fresh menu. Positions matter, because the tests trigger and read actions by
// index: 0 and 1 are the two that change their text, 4 is the badge entry whose word can be
// replaced.
const QStringList kDefaultEntries{QStringLiteral("隐藏所有"), QStringLiteral("隐藏小组积分"),
                                  QStringLiteral("二维码"),   QStringLiteral("设置"),
                                  QStringLiteral("小红花"),   QStringLiteral("退出")};

} // namespace

class TestFloatWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Resources linked in from a static library are not registered by themselves; without this
        // the :/images paths might not resolve.
        Q_INIT_RESOURCE(answer);
        setScaleRates(96, 1920);
    }

    void menuEntriesFollowTheFlags_data()
    {
        // The calls column lists the setters to run, separated by commas; entry is the index of
        // the action to trigger, and emitted the one signal it must cause.
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("emitted");

        QStringList allHidden = kDefaultEntries;
        allHidden[0] = QStringLiteral("显示所有");
        QStringList teamHidden = kDefaultEntries;
        teamHidden[1] = QStringLiteral("显示小组积分");
        QStringList both = allHidden;
        both[1] = QStringLiteral("显示小组积分");

        QTest::newRow("as built") << "" << kDefaultEntries << 0 << "hide_all";
        QTest::newRow("all hidden") << "hidden" << allHidden << 0 << "show_all";
        QTest::newRow("all shown again") << "hidden,shown" << kDefaultEntries << 0 << "hide_all";
        QTest::newRow("team hidden") << "team0" << teamHidden << 1 << "show_team";
        QTest::newRow("team shown again") << "team0,team1" << kDefaultEntries << 1 << "hide_team";
        // This row and the next set the two flags in opposite order and expect the same texts, so
        // neither setter may reset what the other one did.
        QTest::newRow("both hidden") << "team0,hidden" << both << 1 << "show_team";
        QTest::newRow("pairing") << "hidden,team0" << both << 2 << "show_qrencode";
        QTest::newRow("settings") << "" << kDefaultEntries << 3 << "app_settings";
        QTest::newRow("badges") << "" << kDefaultEntries << 4 << "user_login";
        QTest::newRow("exit") << "team0" << teamHidden << 5 << "app_exit";
    }
    void menuEntriesFollowTheFlags()
    {
        QFETCH(QString, calls);
        QFETCH(QStringList, texts);
        QFETCH(int, entry);
        QFETCH(QString, emitted);

        TrayMenu menu;
        // Skipping empty parts matters for the rows without calls: splitting "" would otherwise
        // give one empty string, which falls through to the last branch and hides the team.
        for (const QString &call : calls.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (call == QLatin1String("hidden"))
                menu.setAllHidden();
            else if (call == QLatin1String("shown"))
                menu.setAllShown();
            else
                menu.setShowTeam(call == QLatin1String("team1"));
        }
        QCOMPARE(entryTexts(menu), texts);

        QStringList seen;
        // Makes a slot that notes its signal's name. All eight signals are connected, so a wrong
        // or an additional one shows up in the comparison with the single expected name.
        const auto record = [&seen](const char *name) {
            return [&seen, name] { seen << QString::fromLatin1(name); };
        };
        connect(&menu, &TrayMenu::hide_all, this, record("hide_all"));
        connect(&menu, &TrayMenu::show_all, this, record("show_all"));
        connect(&menu, &TrayMenu::hide_team, this, record("hide_team"));
        connect(&menu, &TrayMenu::show_team, this, record("show_team"));
        connect(&menu, &TrayMenu::show_qrencode, this, record("show_qrencode"));
        connect(&menu, &TrayMenu::app_settings, this, record("app_settings"));
        connect(&menu, &TrayMenu::user_login, this, record("user_login"));
        connect(&menu, &TrayMenu::app_exit, this, record("app_exit"));
        // trigger() emits at once, so the list is complete without running the event loop.
        menu.actions().at(entry)->trigger();
        QCOMPARE(seen, QStringList{emitted});
    }

    // The badge entry reads the school's own word, looked up when the menu is (re)built.
    void badgeEntryShowsTheAlias()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("alias.txt"));
        QVERIFY(useBadgeWord(path, QStringLiteral("点赞卡")));

        TrayMenu menu;
        QCOMPARE(menu.actions().at(4)->text(), QStringLiteral("点赞卡"));
        // Changing the flag rebuilds the entries, and the school's word must survive that.
        menu.setShowTeam(false);
        QCOMPARE(menu.actions().at(4)->text(), QStringLiteral("点赞卡"));

        // A list without entries brings back the default word, but the menu shows it after its
        // next rebuild, hence the setShowTeam(true). The map is one instance for the whole
        // process, so this also leaves the default for the tests that follow.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"code":0,"datas":[]})");
        file.close();
        QVERIFY(MenuAliasMap::instance()->load(path));
        menu.setShowTeam(true);
        QCOMPARE(menu.actions().at(4)->text(), QStringLiteral("小红花"));
    }

    void buttonAsBuilt()
    {
        FloatWindow button;
        QCOMPARE(button.size(), QSize(scaledInt(135), scaledInt(135)));
        QVERIFY(button.windowFlags().testFlag(Qt::Tool));
        QVERIFY(button.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(button.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(button.testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(button.picturePath(), QStringLiteral(":/images/ic_menu_none.png"));
        QCOMPARE(button.dotColor(), QColor(Qt::gray));
        // The class name and the dot stay hidden: the button is only an anchor.
        button.setClassName(QStringLiteral("三年级二班"));
        // The label is found by the text it was just given.
        QLabel *name = nullptr;
        for (QLabel *label : button.findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("三年级二班"))
                name = label;
        }
        QVERIFY(name);
        // The button itself is not shown, so isVisible() would be false for any child. isHidden()
        // tells that the child was hidden on purpose and stays so when the button appears.
        QVERIFY(name->isHidden());
        QVERIFY(button.findChild<RadialWidget *>()->isHidden());
        // Every picture the button can show resolves.
        QVERIFY(!QPixmap(QStringLiteral(":/images/ic_menu.png")).isNull());
        QVERIFY(!QPixmap(QStringLiteral(":/images/ic_menu_none.png")).isNull());
    }

    // Green while activity keeps coming, gray on a "deactive" or after the silence.
    void linkStateAndItsTimeout()
    {
        FloatWindow button;
        // Short enough to wait for; the real interval is checked in the next test.
        button.setConnectionTimeout(400);
        // The dot and the picture must change together, so both are part of each state.
        const auto green = [&button] {
            return button.dotColor() == QColor(Qt::green) &&
                   button.picturePath() == QStringLiteral(":/images/ic_menu.png");
        };
        const auto gray = [&button] {
            return button.dotColor() == QColor(Qt::gray) &&
                   button.picturePath() == QStringLiteral(":/images/ic_menu_none.png");
        };

        button.setConnectState(1);
        QVERIFY(green());
        button.setConnectState(0);
        QVERIFY(gray());
        // A "deactive" stopped the timer: nothing turns it back or changes it later.
        QTest::qWait(600);
        QVERIFY(gray());

        // Activity again shortly before the timeout starts the silence afresh.
        QElapsedTimer clock;
        clock.start();
        button.setConnectState(1);
        QTest::qWait(250);
        button.setConnectState(1);
        const qint64 secondReport = clock.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(gray(), 5000);
        QVERIFY2(clock.elapsed() - secondReport >= 380, qPrintable(QString::number(clock.elapsed())));

        // The button is gray already, so this shows that a state of 2 does not count as activity.
        button.setConnectState(2);
        QVERIFY(gray());
    }

    // The interval is the specified 150 s unless a test shortens it.
    void timeoutIsOneHundredFiftySeconds()
    {
        FloatWindow button;
        QTimer *timer = button.findChild<QTimer *>();
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 150000);
        // The timer repeats, so the timeout handler has to stop it itself. It is called directly
        // below, in place of a wait of 150 s.
        QVERIFY(!timer->isSingleShot());
        QVERIFY(!timer->isActive());
        button.setConnectState(1);
        QVERIFY(timer->isActive());
        button.onConnectStateTimeout();
        QVERIFY(!timer->isActive());
        QCOMPARE(button.dotColor(), QColor(Qt::gray));
    }

    void menuPosition_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("menuWidth");
        QTest::addColumn<QPoint>("expected");
        // The menu opens 2 pixels right of and below the release. From 1718 it starts at 1720 and
        // ends at 1920, which still fits. From 1719 it would end at 1921, so x becomes 1920 - 200
        // = 1720. The last row shows that y gets its 2 pixels and no more, however near the
        // bottom.
        QTest::newRow("room on the right") << QPoint(100, 300) << 200 << QPoint(102, 302);
        QTest::newRow("ends exactly at the edge") << QPoint(1718, 300) << 200 << QPoint(1720, 302);
        QTest::newRow("one pixel past the edge") << QPoint(1719, 300) << 200 << QPoint(1720, 302);
        QTest::newRow("at the edge, y unchanged") << QPoint(1915, 1070) << 200 << QPoint(1720, 1072);
    }
    void menuPosition()
    {
        QFETCH(QPoint, release);
        QFETCH(int, menuWidth);
        QFETCH(QPoint, expected);
        // The desktop width is an argument, so these rows do not depend on the screen the test
        // runs on.
        QCOMPARE(FloatWindow::menuPosition(release, menuWidth, 1920), expected);
    }

    // A real release on the button near the right edge: the menu ends flush with it.
    void releaseNearTheEdgeOpensTheMenuFlush()
    {
        const int desktopWidth = QGuiApplication::primaryScreen()->virtualGeometry().width();
        FloatWindow button;
        TrayMenu menu;
        // The button's right side touches the edge of the desktop, so a menu opened from there has
        // no room to the right.
        button.move(desktopWidth - button.width(), 100);
        button.show();
        // The releases below are turned into screen positions, which are settled once the window
        // is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&button, kWindowWaitMs));

        // Without a menu, and for the middle button, a release does nothing.
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
        button.menu = &menu;
        QTest::mouseRelease(&button, Qt::MiddleButton, {}, QPoint(10, 10));
        QVERIFY(!menu.isVisible());

        for (Qt::MouseButton which : {Qt::LeftButton, Qt::RightButton}) {
            // Five pixels before the edge plus the offset of 2 leaves 3 pixels, too few for the
            // menu, so it must be moved left.
            QTest::mouseRelease(&button, which, {}, QPoint(button.width() - 5, 20));
            QTRY_VERIFY(menu.isVisible());
            // QRect::right() is the last column inside the rectangle, one less than x plus width.
            QCOMPARE(menu.geometry().right() + 1, desktopWidth);
            QCOMPARE(menu.y(), button.mapToGlobal(QPoint(0, 20)).y() + 2);
            // Hidden again so that the second mouse button has to open it anew.
            menu.hide();
        }
    }

    // The dot: the colour at the centre, fading to nothing at the edge.
    void dotFadesOutFromTheCentre()
    {
        RadialWidget dot;
        dot.resize(40, 40);
        dot.setColor(QColor(0, 200, 0));
        QImage image(dot.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; the alpha checks below need it to start fully
        // transparent.
        image.fill(Qt::transparent);
        // DrawChildren leaves out the window background, which render() paints by default and
        // which would make the faded parts opaque. The dot need not be shown for this.
        dot.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor centre = image.pixelColor(20, 20);
        QVERIFY2(centre.green() > 180 && centre.alpha() > 230, qPrintable(centre.name(QColor::HexArgb)));
        // Halfway to the edge the dot is already weaker than at its centre. The corner, about 28
        // pixels from the centre of a dot with a radius of 20, must stay untouched, and one pixel
        // before the right edge a faint rest is allowed.
        QVERIFY(image.pixelColor(30, 20).alpha() < centre.alpha());
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(39, 20).alpha() < 20, true);
    }
};

// Widgets need a full QApplication, and the release test needs a platform that shows windows.
QTEST_MAIN(TestFloatWindow)
#include "tst_floatwindow.moc"
