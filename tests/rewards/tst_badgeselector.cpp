// The badge picker over a window, against the fake platform: its title, tabs and pages, the
// reason menu and where it opens, the frequently used tiles, and a reload of the badge list
// while it is open.
#include "pickertestkit.h"

#include "cloud/badgeapi.h"
#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"

#include "decodedpicture.h"
#include "foundation/datadir.h"
#include "foundation/roundtitlebar.h"
#include "largepng.h"
#include "rewards/usedbadgeitem.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QtTest>

using namespace badgefixture;
using namespace pickerkit;

namespace {

// Sets only the id and the name; the other fields keep what a default Team holds. title() numbers
// its teams from 1, so three names become ids 1, 2 and 3.
Team team(int id, const QString &name)
{
    Team t;
    t.id = id;
    t.name = name;
    return t;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so a row starts with its own
// startTest(). Most tests prepare the platform, the stored lists or the screen height first and
// open the picker afterwards, since they check what it builds from them. PlatMgr, DataDir and
// PixmapCache are singletons that outlive a row, so a test that swaps the badge list loads the
// standard one again at its end.
class TestBadgeSelector : public PickerTest
{
    Q_OBJECT
private Q_SLOTS:
    // The QVERIFY around the call matters: when it fails here, Qt Test skips the test functions,
    // and when it fails in init() the row's body is not run. The tests can therefore use mFix and
    // mHost without checking them.
    void initTestCase() { QVERIFY(startCase()); }
    void cleanupTestCase() { finishCase(); }
    void init() { QVERIFY(startTest()); }
    void cleanup() { finishTest(); }

    void title_data()
    {
        QTest::addColumn<QList<int>>("students");
        QTest::addColumn<QStringList>("teams");
        QTest::addColumn<QString>("title");

        QTest::newRow("one student") << QList<int>{9002} << QStringList() << "颁发给 刘佳怡";
        QTest::newRow("three students")
            << QList<int>{9001, 9002, 9003} << QStringList() << "颁发给 周欣怡、刘佳怡、黄可馨";
        // Three names are shown at most, in the order the ids were passed: 9004, 9001 and 9002
        // appear, and 9003 turns into the three dots. Exactly three names, as in the row before,
        // get no dots.
        QTest::newRow("four students")
            << QList<int>{9004, 9001, 9002, 9003} << QStringList() << "颁发给 马一诺、周欣怡、刘佳怡...";
        // The unknown id 777 gives an empty name but keeps its place in the list, so two
        // separators stand side by side.
        QTest::newRow("an id not in the roster")
            << QList<int>{9001, 777, 9002} << QStringList() << "颁发给 周欣怡、、刘佳怡";
        QTest::newRow("one team") << QList<int>() << QStringList{"第一组"} << "颁发给 第一组";
        QTest::newRow("three teams") << QList<int>() << QStringList{"第一组", "第二组", "第三组"}
                                     << "颁发给 第一组、第二组、第三组";
        QTest::newRow("four teams") << QList<int>() << QStringList{"第一组", "第二组", "第三组", "第四组"}
                                    << "颁发给 第一组、第二组、第三组...";
    }
    void title()
    {
        QFETCH(QList<int>, students);
        QFETCH(QStringList, teams);
        QFETCH(QString, title);
        QList<Team> list;
        for (int i = 0; i < teams.size(); ++i)
            list << team(i + 1, teams.at(i));
        // A row fills either students or teams, and an empty team list picks the constructor for
        // students. Nothing else is called on the picker before the checks, so the title and the
        // panel size must be ready when the constructor returns.
        QPointer<BadgeSelector> picker =
            list.isEmpty() ? new BadgeSelector(FeatureServices::ofProgram(), students, mHost.get())
                           : new BadgeSelector(FeatureServices::ofProgram(), list, mHost.get());
        QCOMPARE(picker->title(), title);
        auto *bar = picker->findChild<RoundTitleBar *>(QStringLiteral("title_bar"));
        QVERIFY(bar);
        // The title has to reach the screen too, not just title(). Any label inside the bar may
        // carry it, so the test does not depend on that label's object name.
        bool shown = false;
        for (const QLabel *label : bar->findChildren<QLabel *>())
            shown = shown || label->text() == title;
        QVERIFY(shown);
        // The panel and the room kept for the detail step below it.
        QCOMPARE(picker->content()->size(), QSize(scaledInt(870), scaledInt(410)));
        // A closed picker deletes itself, which is why the tests hold it in a QPointer: the
        // pointer turns null by itself, and deleting a null one does nothing.
        QVERIFY(picker->testAttribute(Qt::WA_DeleteOnClose));
        delete picker;
    }

    // The school's words on the tabs, smaller past 8 characters; the page the picker opens on.
    void tabs_data()
    {
        QTest::addColumn<QString>("praise");
        QTest::addColumn<QString>("improve");
        QTest::addColumn<QString>("praiseShown");
        QTest::addColumn<QString>("improveShown");
        QTest::addColumn<int>("praiseSize");
        QTest::addColumn<int>("improveSize");

        // This row and the next swap the lengths, so each tab is tried on both sides of the limit:
        // 8 characters keep size 18, 9 drop to 15.
        QTest::newRow("8 and 9") << "表扬表扬表扬表扬"
                                 << "待改进待改进待改进"
                                 << "表扬表扬表扬表扬"
                                 << "待改进待改进待改进" << 18 << 15;
        QTest::newRow("9 and 8") << "你真棒你真棒你真棒"
                                 << "再加油再加油再加"
                                 << "你真棒你真棒你真棒"
                                 << "再加油再加油再加" << 15 << 18;
        QTest::newRow("school sets none") << ""
                                          << ""
                                          << "表扬"
                                          << "待改进" << 18 << 18;
    }
    void tabs()
    {
        QFETCH(QString, praise);
        QFETCH(QString, improve);
        // The body is set before the request goes out, because the client receives its aliases
        // from this answer.
        mFix->platform.setBody(
            FakePlatform::Platform, QStringLiteral("/school/config.htm"),
            QJsonDocument(
                QJsonObject{{QStringLiteral("code"), 0},
                            {QStringLiteral("datas"),
                             QJsonObject{{QStringLiteral("config"),
                                          QJsonObject{{QStringLiteral("positiveBadgeAlias"), praise},
                                                      {QStringLiteral("negativeBadgeAlias"), improve}}}}}})
                .toJson());
        // The spy is connected before the request, so the answer cannot slip past it. The picker
        // is opened only after the result has come with 0 as its first argument; opened earlier,
        // its tabs could be built without the aliases.
        QSignalSpy config(PlatMgr::instance()->classes(), &ClassDataApi::get_school_config_result);
        PlatMgr::instance()->classes()->get_school_config(QStringLiteral("101"));
        QVERIFY(config.wait(15000));
        QCOMPARE(config.first().first().toInt(), 0);

        QPointer<BadgeSelector> picker = openPicker();
        auto *used = picker->findChild<QPushButton *>(QStringLiteral("btnUsed"));
        auto *positive = picker->findChild<QPushButton *>(QStringLiteral("btnPositive"));
        auto *negative = picker->findChild<QPushButton *>(QStringLiteral("btnNegative"));
        QCOMPARE(used->text(), QStringLiteral("常用"));
        QTEST(positive->text(), "praiseShown");
        QTEST(negative->text(), "improveShown");
        QFETCH(int, praiseSize);
        QFETCH(int, improveSize);
        // The frequent tab has a fixed text, so its size stays 18 whatever the school's words are.
        QVERIFY(used->styleSheet().contains(fontSize(18)));
        QVERIFY2(positive->styleSheet().contains(fontSize(praiseSize)), qPrintable(positive->styleSheet()));
        QVERIFY2(negative->styleSheet().contains(fontSize(improveSize)), qPrintable(negative->styleSheet()));
        delete picker;
    }

    void openingPage_data()
    {
        QTest::addColumn<bool>("withUsed");
        QTest::newRow("frequent list empty: praise page") << false;
        QTest::newRow("frequent pairs: their page") << true;
    }
    void openingPage()
    {
        QFETCH(bool, withUsed);
        // The frequent list is loaded before the picker opens, because the opening page depends on
        // it. An empty array is a loaded list with no entries, not a failed load.
        QVERIFY(mFix->loadUsed(withUsed ? pointsStored() : QJsonArray()));
        QPointer<BadgeSelector> picker = openPicker();
        const auto tab = [&](const char *name) {
            return picker->findChild<QPushButton *>(QLatin1String(name));
        };
        const auto page = [&](const char *name) { return picker->findChild<QWidget *>(QLatin1String(name)); };
        QCOMPARE(tab("btnUsed")->isChecked(), withUsed);
        QCOMPARE(tab("btnPositive")->isChecked(), !withUsed);
        QVERIFY(!tab("btnNegative")->isChecked());
        QCOMPARE(page("usedBadgeArea")->isVisible(), withUsed);
        QCOMPARE(page("positiveBadgeArea")->isVisible(), !withUsed);
        QVERIFY(!page("negativeBadgeArea")->isVisible());
        // The tab stays when there is nothing on its page.
        QVERIFY(tab("btnUsed")->isVisible());
        QCOMPARE(picker->usedItems().size(), withUsed ? 4 : 0);
        delete picker;
    }

    // Praise badges on one page, all others on the other, in list order; a tile stands for its
    // badge although the list interleaves the two kinds.
    void badgePages()
    {
        // One picture is stored, and it is not square; the others were never downloaded.
        const QString wide = DataDir::instance()->badgePath(mFix->platform.baseUrl() +
                                                            QStringLiteral("/upload/badge/improve_talk.png"));
        // QImage::save() does not create folders, so the picture's folder has to exist first.
        QVERIFY(QDir().mkpath(QFileInfo(wide).path()));
        // At twice as wide as high, the picture shows whether its shape is kept: fitted into a 70
        // by 70 box, 140 x 70 becomes 70 x 35, while a stretched one would be 70 x 70.
        QImage picture(140, 70, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(wide, "PNG"));

        QPointer<BadgeSelector> picker = openPicker();
        QCOMPARE(names(pageTiles(picker, QStringLiteral("positiveBadgeContent"))),
                 (QStringList{"认真听讲", "积极发言", "五个理由", "乐于助人"}));
        QCOMPARE(names(pageTiles(picker, QStringLiteral("negativeBadgeContent"))),
                 (QStringList{"作业未交", "上课说话"}));
        // Missing pictures show the default one; the stored one keeps its shape.
        for (BadgeItem *tile : picker->findChildren<BadgeItem *>()) {
            auto *image = tile->findChild<QLabel *>(QStringLiteral("badgeImage"));
            const QPixmap shown = image->pixmap(Qt::ReturnByValue);
            QVERIFY(!shown.isNull());
            // With scaled contents the label would stretch the pixmap to its own size, and the
            // pixmap sizes checked below would say nothing about what is seen.
            QVERIFY(!image->hasScaledContents());
            if (tileName(tile) == QStringLiteral("上课说话"))
                QCOMPARE(shown.size(), QSize(scaledInt(70), scaledInt(35)));
            else
                QCOMPARE(shown.size(), QSize(scaledInt(70), scaledInt(70)));
        }
        // The praise page is brought up first because the clicks go to its tiles, and the picker
        // may have opened on the frequent page. Each menu is closed before the next tile is
        // clicked, so no menu is left open over the page.
        picker->onPositiveClicked();
        for (BadgeItem *tile : pageTiles(picker, QStringLiteral("positiveBadgeContent"))) {
            QTest::mouseClick(tile, Qt::LeftButton);
            QCOMPARE(picker->currentBadge().name, tileName(tile));
            QVERIFY(picker->reasonMenu());
            picker->reasonMenu()->close();
        }
        // Seven to a row.
        QCOMPARE(pageTiles(picker, QStringLiteral("positiveBadgeContent")).first()->size(),
                 QSize(scaledInt(100), scaledInt(120)));
        delete picker;
    }

    // Button texts broken every six characters; every button as tall as the tallest; four to a row.
    void reasonMenu_data()
    {
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("rows");

        QTest::newRow("short titles") << "认真听讲" << QStringList{"认真听讲", "积极思考"} << 40 << 1;
        // Seven characters break into 6 + 1, two lines, and the height goes from 40 to 62. The
        // four-character button beside it gets 62 as well.
        QTest::newRow("a 7-character title")
            << "积极发言" << QStringList{"积极发言", "主动举手回答\n问"} << 62 << 1;
        // Thirteen characters break into 6 + 6 + 1. Each line after the first adds 22, so three
        // lines give 40 + 2 * 22 = 84 for all five buttons, and the fifth button starts a second
        // row.
        QTest::newRow("five reasons with a 13-character title")
            << "五个理由"
            << QStringList{"上课很专心", "积极举手回答\n问", "帮同学解决学\n习上的各种难\n题", "按时完成",
                           "主动打扫教室"}
            << 84 << 2;
    }
    void reasonMenu()
    {
        QFETCH(QString, badge);
        QFETCH(QStringList, texts);
        QFETCH(int, height);
        QFETCH(int, rows);
        QPointer<BadgeSelector> picker = openPicker();
        picker->onPositiveClicked();
        QTest::mouseClick(tileNamed(picker, badge), Qt::LeftButton);
        // The menu goes away by itself after closing, so it is held in a QPointer that the check
        // further down can watch turn null.
        QPointer<MyMenu> menu = picker->reasonMenu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QStringList shown;
        // Collects the distinct tops of the buttons, measured from the menu. Buttons of one row
        // share a top, so the size of the set is the number of rows.
        QSet<int> rowTops;
        for (QPushButton *button : reasonButtons(menu)) {
            shown << button->text();
            QCOMPARE(button->height(), scaledInt(height));
            QCOMPARE(button->width(), scaledInt(150));
            rowTops.insert(button->mapTo(menu, QPoint(0, 0)).y());
        }
        QCOMPARE(shown, texts);
        QCOMPARE(rowTops.size(), rows);
        // The grid: the panel's width less 30 px, one (tallest + 10) per row.
        auto *grid = menu->findChild<QWidget *>(QStringLiteral("menuContent"));
        // Only the heights are scaled; the 30 px taken off the width are not. At a scale of 1 the
        // five reasons need (84 + 10) * 2 = 188.
        QCOMPARE(grid->size(),
                 QSize(picker->content()->width() - 30, (scaledInt(height) + scaledInt(10)) * rows));
        QCOMPARE(menu->width(), picker->content()->width());

        // A reason opens the detail step and closes the menu.
        reasonButtons(menu).last()->click();
        // Waits instead of checking at once, since the menu may be deleted only when events are
        // processed. The step's title is the reason without the line breaks that the button text
        // needed, so they are removed before comparing.
        QTRY_VERIFY(!menu);
        QCOMPARE(openSteps(*mHost).size(), 1);
        QCOMPARE(stepTitle(openSteps(*mHost).first()), texts.last().remove(QLatin1Char('\n')));
        delete picker;
        QTRY_COMPARE(openSteps(*mHost).size(), 0);
    }

    // Below the tile while a row fits between it and the bottom of the usable screen, else above
    // it with the arrow at the bottom; the arrow points at the tile's centre either way.
    void reasonMenuPlacement_data()
    {
        // Pixels left over, or lacking, after one row of buttons has been placed below the tile.
        // The pair 0 and -1 fixes the limit exactly: an exact fit still opens below.
        QTest::addColumn<int>("spare");
        QTest::addColumn<bool>("above");
        QTest::newRow("exactly one row below") << 0 << false;
        QTest::newRow("plenty below") << 400 << false;
        QTest::newRow("one pixel short of a row") << -1 << true;
        QTest::newRow("tile at the bottom of the screen") << -200 << true;
    }
    void reasonMenuPlacement()
    {
        QFETCH(int, spare);
        QFETCH(bool, above);
        QPointer<BadgeSelector> picker = openPicker();
        picker->onPositiveClicked();
        BadgeItem *tile = tileNamed(picker, QStringLiteral("认真听讲"));
        const QPoint bottomLeft = tile->mapToGlobal(QPoint(0, tile->height()));
        // The height of one row with its gap. The screen height is worked out backwards from it:
        // with a scale of 1, a tile bottom at 300 and spare 0, the screen is 300 + 30 + 50 + 0 +
        // 40 = 420, the usable part 380, and the room below 380 - 300 - 30 = 50, just one row. It
        // must be set before the click, which places the menu.
        const int row = scaledInt(40) + scaledInt(10);
        // usable = screen - 40 units; room below = usable - bottom - 30 px.
        BadgeFixture::setScreenHeight(bottomLeft.y() + 30 + row + spare + scaledInt(40));

        QTest::mouseClick(tile, Qt::LeftButton);
        MyMenu *menu = picker->reasonMenu();
        QVERIFY(menu);
        QCOMPARE(menu->arrowDirection(), above ? int(MyMenu::ArrowDown) : int(MyMenu::ArrowUp));
        QCOMPARE(menu->x(), picker->content()->mapToGlobal(QPoint(0, 0)).x());
        // arrowPosition() is the arrow's left edge within the menu, so half the arrow's width is
        // added to get its tip. The tile's centre is moved into the menu's coordinates by taking
        // off menu->x().
        QCOMPARE(menu->arrowPosition() + menu->arrowWidth() / 2,
                 tile->mapToGlobal(QPoint(tile->width() / 2, 0)).x() - menu->x());
        QCOMPARE(menu->arrowWidth(), scaledInt(16));
        if (above) {
            // The bubble ends over the tile's top, where its arrow points down.
            QVERIFY(menu->geometry().bottom() < bottomLeft.y());
            // The tile's top is its bottom less its height, and the menu may reach at most 30 px
            // past it. With a tile 120 high ending at 300, the top is 180 and the menu must end by
            // 210.
            QVERIFY(menu->y() + menu->height() <= bottomLeft.y() - tile->height() + 30);
        } else {
            // The menu overlaps the tile by 10 units: for a tile that ends at 300 it starts at 290
            // when the scale is 1.
            QCOMPARE(menu->y(), bottomLeft.y() - scaledInt(10));
        }
        menu->close();
        delete picker;
    }

    // The circle's text, colour and size for points of each width.
    void usedTiles_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("size");

        QTest::newRow("-2 on red") << 0 << "认真听讲"
                                   << "-2"
                                   << "#FA4D4D" << 18;
        // Zero counts as not negative: it gets a plus sign and the blue circle. Red is expected
        // only for the entry below zero.
        QTest::newRow("+0 on blue") << 1 << "积极思考"
                                    << "+0"
                                    << "#0687EA" << 18;
        // The size follows the length of the text, sign included: two characters get 18, four get
        // 14 and five get 12.
        QTest::newRow("+100 in 14") << 2 << "积极发言"
                                    << "+100"
                                    << "#0687EA" << 14;
        QTest::newRow("+1000 in 12") << 3 << "乐于助人"
                                     << "+1000"
                                     << "#0687EA" << 12;
    }
    void usedTiles()
    {
        QFETCH(int, index);
        QPointer<BadgeSelector> picker = openPicker();
        QCOMPARE(picker->usedItems().size(), 4);
        // The row's index is the position in the frequent list, so the tiles must come in the
        // order of the stored pairs.
        UsedBadgeItem *tile = picker->usedItems().at(index);
        QTEST(tile->findChild<QLabel *>(QStringLiteral("badgeTitle"))->text(), "title");
        auto *circle = tile->findChild<QLabel *>(QStringLiteral("labelPoints"));
        QTEST(circle->text(), "text");
        QFETCH(QString, colour);
        QFETCH(int, size);
        QVERIFY2(circle->styleSheet().contains(QStringLiteral("background-color: ") + colour),
                 qPrintable(circle->styleSheet()));
        // The designed size, made smaller only where this machine's font draws the digits too
        // wide for the circle.
        QCOMPARE(UsedBadgeItem::pointsFontSize(circle->text()), size);
        // Works out the size with the tile's own helper, leaving 4 px of the circle's width free.
        // The result may be smaller than the designed size but never larger, and the style sheet
        // must carry this number.
        const int applied = UsedBadgeItem::fittedPixelSize(circle->font(), circle->text(),
                                                           scaledFontPixelSize(size), circle->width() - 4);
        QVERIFY(applied <= scaledFontPixelSize(size));
        QVERIFY2(circle->styleSheet().contains(QStringLiteral("font-size: %1px").arg(applied)),
                 qPrintable(circle->styleSheet()));
        // Measures the text again with QFontMetrics, so the fit does not rest on fittedPixelSize()
        // alone.
        QFont font = circle->font();
        font.setPixelSize(applied);
        QVERIFY(QFontMetrics(font).horizontalAdvance(circle->text()) <= circle->width() - 4);
        QVERIFY(!tile->isChecked());
        // isHidden() asks whether the frame itself was hidden. isVisible() would also be false
        // just because a parent is not shown.
        QVERIFY(tile->findChild<QWidget *>(QStringLiteral("checkBoxFrame"))->isHidden());
        delete picker;
    }

    // The checked tile's detail step; the same tile again closes it, another one moves the check
    // and replaces the step.
    void usedTileCheck()
    {
        QPointer<BadgeSelector> picker = openPicker();
        const QList<UsedBadgeItem *> tiles = picker->usedItems();
        auto *frame0 = tiles.at(0)->findChild<QWidget *>(QStringLiteral("checkBoxFrame"));

        QTest::mouseClick(tiles.at(0), Qt::LeftButton);
        QVERIFY(tiles.at(0)->isChecked());
        QVERIFY(frame0->isVisible());
        QCOMPARE(picker->checkedUsedItem(), tiles.at(0));
        QCOMPARE(openSteps(*mHost).size(), 1);
        // The QPointer shows when the step has really been deleted, which may come after the click
        // that closes it. That is why the test waits for it to turn null before counting the open
        // steps.
        QPointer<BadgeDetailSelector> first = openSteps(*mHost).first();
        QCOMPARE(stepTitle(first), QStringLiteral("认真听讲"));
        QCOMPARE(first->points(), -2);
        // Already a frequent pair: nothing to save.
        QVERIFY(first->findChild<QPushButton *>(QStringLiteral("btnSaveUsed"))->isHidden());

        QTest::mouseClick(tiles.at(0), Qt::LeftButton);
        QVERIFY(!tiles.at(0)->isChecked());
        QVERIFY(!frame0->isVisible());
        QCOMPARE(picker->checkedUsedItem(), nullptr);
        QTRY_VERIFY(!first);
        QCOMPARE(openSteps(*mHost).size(), 0);

        QTest::mouseClick(tiles.at(0), Qt::LeftButton);
        // value(0) gives null for an empty list where first() would not be allowed, so a missing
        // step fails the check on the next line instead of crashing the test.
        QPointer<BadgeDetailSelector> second = openSteps(*mHost).value(0);
        QVERIFY(second);
        QTest::mouseClick(tiles.at(2), Qt::LeftButton);
        QVERIFY(!tiles.at(0)->isChecked());
        QVERIFY(tiles.at(2)->isChecked());
        QCOMPARE(picker->checkedUsedItem(), tiles.at(2));
        // The replaced step may outlive the click for a moment. Waiting for it first makes the
        // count of one below mean the new step alone.
        QTRY_VERIFY(!second);
        QCOMPARE(openSteps(*mHost).size(), 1);
        QCOMPARE(stepTitle(openSteps(*mHost).first()), QStringLiteral("积极发言"));
        QCOMPARE(openSteps(*mHost).first()->points(), 100);
        delete picker;
        QTRY_COMPARE(openSteps(*mHost).size(), 0);
    }

    // The client loads another badge list while the picker is open: every tile keeps its badge.
    void reloadWhileOpen_data()
    {
        // How many badges the new list holds. The standard list has six, so 6 keeps them all and
        // changes only their order.
        QTest::addColumn<int>("keep");
        QTest::newRow("reordered") << 6;
        QTest::newRow("shrunk to one") << 1;
    }
    void reloadWhileOpen()
    {
        QFETCH(int, keep);
        QPointer<BadgeSelector> picker = openPicker();
        // The picker is already open here, so its tiles come from the standard list and must go on
        // matching it after the reload.
        const QJsonArray standard = standardBadges(mFix->platform.baseUrl());
        QJsonArray other;
        // Walks the standard list from its end: 6 gives the whole list reversed, 1 only its last
        // badge. A tile that looked up its badge by position in the new list would find another
        // badge, or none.
        for (int i = standard.size() - 1; i >= 0 && other.size() < keep; --i)
            other.append(standard.at(i));
        QVERIFY(mFix->loadBadges(other));
        QCOMPARE(PlatMgr::instance()->badges()->badgeList().size(), keep);

        // The expected number of reasons per badge name, taken from the list the picker was opened
        // with and not from the reloaded one.
        QHash<QString, int> reasons;
        for (const QJsonValue &b : standard)
            reasons.insert(b.toObject().value(QLatin1String("name")).toString(),
                           b.toObject().value(QLatin1String("res")).toArray().size());
        for (bool positive : {true, false}) {
            const QString page =
                positive ? QStringLiteral("positiveBadgeContent") : QStringLiteral("negativeBadgeContent");
            for (BadgeItem *tile : pageTiles(picker, page)) {
                // The tile's own page is shown before each click, because the loop covers both
                // pages and only one of them is visible at a time.
                if (positive)
                    picker->onPositiveClicked();
                else
                    picker->onNegativeClicked();
                QTest::mouseClick(tile, Qt::LeftButton);
                QCOMPARE(picker->currentBadge().name, tileName(tile));
                QVERIFY(picker->reasonMenu());
                QCOMPARE(reasonButtons(picker->reasonMenu()).size(), reasons.value(tileName(tile)));
                picker->reasonMenu()->close();
            }
        }
        picker->onPositiveClicked();
        // Follows one badge through to its detail step, as the loop above stops at the reason
        // menu.
        QVERIFY(pickReason(picker, QStringLiteral("五个理由"), QStringLiteral("按时完成")));
        delete picker;
        QVERIFY(mFix->loadStandardBadges());
    }

    // A badge picture that takes longer to decode than the picker waits for: its tile and its
    // frequently used tile show the default badge meanwhile and the picture once it is decoded.
    // A picker closed before then is left alone.
    void slowPicture_data()
    {
        QTest::addColumn<bool>("closedFirst");
        QTest::newRow("picker open") << false;
        QTest::newRow("picker closed first") << true;
    }
    void slowPicture()
    {
        QFETCH(bool, closedFirst);
        // Each row has its own file, slow_0.png or slow_1.png. With a shared name, the second row
        // could find the picture already decoded in the cache.
        const QString file = QStringLiteral("slow_%1.png").arg(int(closedFirst));
        const QString base = mFix->platform.baseUrl();
        const QString path = DataDir::instance()->badgePath(base + QStringLiteral("/upload/badge/") + file);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(LargePng::write(path, 4000, 4000));
        // The list holds one badge with one reason, and the frequent pair below names the same two
        // ids, 7 and 71. The badge's tile and its frequent tile thus wait for the same file.
        QVERIFY(mFix->loadBadges(
            {badge(base, 7, QStringLiteral("慢慢来"), 0, file, {reason(71, QStringLiteral("耐心"), 1)})}));
        QVERIFY(mFix->loadUsed({stored(7, 71, QStringLiteral("耐心"), 1)}));

        QPointer<BadgeSelector> picker = openPicker();
        PixmapCache *cache = PixmapCache::instance();
        // Makes sure the picture is still being decoded at this point; otherwise the default badge
        // expected below would not be what the tiles show.
        QVERIFY(cache->isPending(path));
        // These are plain pointers to labels that die with the picker, so they must not be used
        // once closedFirst has deleted it.
        const QList<QLabel *> images{
            tileNamed(picker, QStringLiteral("慢慢来"))->findChild<QLabel *>(QStringLiteral("badgeImage")),
            picker->usedItems().value(0)->findChild<QLabel *>(QStringLiteral("badgeImage"))};
        // Scales a picture the way a tile does, into a 70 by 70 box with its shape kept. Both
        // lambdas convert to the same image format, so that the comparison comes down to the
        // pixels.
        const auto fitted = [](const QPixmap *picture) {
            return picture
                ->scaled(scaledInt(70), scaledInt(70), Qt::KeepAspectRatio, Qt::SmoothTransformation)
                .toImage()
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const auto shown = [](const QLabel *image) {
            return image->pixmap(Qt::ReturnByValue)
                .toImage()
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const QImage fallback = fitted(cache->get(QStringLiteral(":/images/badge_default.png"), QString()));
        for (QLabel *image : images)
            QCOMPARE(shown(image), fallback);
        if (closedFirst)
            delete picker;
        // Waits in both rows. After an early close, this is when the decoded picture arrives with
        // no labels left to receive it, and the test has to come through that without a crash.
        QVERIFY(waitUntilDecoded(path));
        if (!closedFirst) {
            const QImage picture = fitted(cache->get(path, QString()));
            for (QLabel *image : images)
                QCOMPARE(shown(image), picture);
        }
        // Does nothing in the row that has already deleted the picker, because the QPointer is
        // null by then.
        delete picker;
        QVERIFY(mFix->loadStandardBadges());
    }
};

// Supplies a main() that creates the application and runs the slots. The moc file is included
// below because a class with Q_OBJECT declared in a .cpp file needs its generated code in the same
// file.
QTEST_MAIN(TestBadgeSelector)
#include "tst_badgeselector.moc"
