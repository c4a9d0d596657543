// The common election titles: elect_items.ini as the bubble shows it, and picking a title into
// the election window's title field.
#include "activities/commonelectwidget.h"
#include "activities/electitemsfile.h"
#include "activities/electwindow.h"
#include "activities/texticonwidget.h"
#include "foundation/mymenu.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "testenv.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Writes an elect_items.ini, opens the title bubble from an election window's arrow button, and
// checks what it shows and what a pick does. The order matters: writeItems() comes first, then
// openBubble() fills the title field and clicks the arrow, and chooserOf() fetches the chooser
// from the bubble. The tests that open a bubble share one window, so cleanup() closes just the
// bubble and cleanupTestCase() the window. The _data() functions supply inputs and expected
// values. splitKeepsEmptyParts() needs no window, as it calls the splitter directly.
class TestElectItems : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    // Not owned here: the window is gone after a close and the pointer then turns null, which
    // cleanupTestCase() waits for.
    QPointer<ElectWindow> mWindow;

    // Replaces the ini file for the next bubble. A null array leaves no file at all, while an
    // empty but non-null one would still create an empty file; the "no file" row depends on that
    // difference.
    void writeItems(const QByteArray &ini)
    {
        const QString path = mEnv->appFile(QStringLiteral("elect_items.ini"));
        QFile::remove(path);
        if (ini.isNull())
            return;
        QFile file(path);
        // On failure QVERIFY returns from this helper only; the calling test goes on, though
        // already marked as failed.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }

    // Opens the bubble from the window's arrow button with this title in the field.
    MyMenu *openBubble(const QString &title)
    {
        // Created at the first call and reused by later ones, so the title of an earlier row is
        // overwritten below before the click.
        if (!mWindow) {
            mWindow = new ElectWindow(FeatureServices::ofProgram());
            mWindow->move(400, 100);
            mWindow->show();
        }
        mWindow->titleEdit()->setText(title);
        auto *arrow = mWindow->findChild<QPushButton *>(QStringLiteral("btnCommonElect"));
        if (!arrow)
            return nullptr;
        QTest::mouseClick(arrow, Qt::LeftButton);
        return mWindow->commonElectMenu();
    }

    // Searches by type, so no object name is needed; the result is null when the bubble holds no
    // chooser.
    static CommonElectWidget *chooserOf(MyMenu *menu) { return menu->findChild<CommonElectWidget *>(); }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>();
        // The pixel sizes that bubble() compares, such as 50 per title, are expected at these
        // scale rates.
        setScaleRates(96, 1920);
    }

    // Runs after each data row too, so a bubble that bubble() leaves open, or that a failed check
    // left behind, is closed before the next row.
    void cleanup()
    {
        if (mWindow && mWindow->commonElectMenu())
            mWindow->commonElectMenu()->close();
    }

    void cleanupTestCase()
    {
        if (mWindow)
            mWindow->close();
        // Deletion may need the event loop, so this retries until the pointer is null instead of
        // checking once.
        QTRY_VERIFY(!mWindow);
    }

    void bubble_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("openButton"); // -1: none on
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("rowOn");  // -1: none on
        QTest::addColumn<int>("height"); // titles of the largest group read

        // The title is at index 1 of four. The empty part between the two bars keeps its place, so
        // the chooser is 50 * 4 = 200 high.
        QTest::newRow("class officers, an empty title between")
            << QByteArray("[officers]\ntype=班干部\nitems=班长|学习委员||体育委员\n") << QString("学习委员")
            << QStringList{"班干部"} << 0 << QStringList{"班长", "学习委员", "", "体育委员"} << 1 << 4;
        // Only [a] has a caption and so a button, yet the five titles of [b] make the height 50 *
        // 5 = 250 while two titles are shown.
        QTest::newRow("group without a caption still sets the height")
            << QByteArray("[a]\ntype=奖项\nitems=x|y\n[b]\nitems=1|2|3|4|5\n[c]\ntype=\nitems=p\n")
            << QString() << QStringList{"奖项"} << 0 << QStringList{"x", "y"} << -1 << 5;
        QTest::newRow("title in two categories opens the later")
            << QByteArray("[a]\ntype=班干部\nitems=班长|副班长\n[b]\ntype=荣誉\nitems=三好学生|班长\n[c]"
                          "\ntype=其他\n"
                          "items=z\n")
            << QString("班长") << QStringList{"班干部", "荣誉", "其他"} << 1
            << QStringList{"三好学生", "班长"} << 1 << 2;
        QTest::newRow("title matching nothing opens the first")
            << QByteArray("[a]\ntype=班干部\nitems=班长|副班长\n[b]\ntype=荣誉\nitems=三好学生\n")
            << QString("课代表") << QStringList{"班干部", "荣誉"} << 0 << QStringList{"班长", "副班长"} << -1
            << 2;
        // Equal captions are not merged: both groups get a button, the first is on, and the second
        // group's three titles set the height.
        QTest::newRow("two groups of one caption")
            << QByteArray(
                   "[a]\ntype=班干部\nitems=班长|副班长\n[b]\ntype=班干部\nitems=组长|课代表|生活委员\n")
            << QString() << QStringList{"班干部", "班干部"} << 0 << QStringList{"班长", "副班长"} << -1 << 3;
        // Without an items key there is still one row with an empty text, so the height is 1 and
        // not 0.
        QTest::newRow("group without titles gives one empty title")
            << QByteArray("[a]\ntype=其他\n") << QString("x") << QStringList{"其他"} << 0 << QStringList{""}
            << -1 << 1;
        // Only the bar separates titles. The comma stays inside the first one, so two rows result
        // and not three.
        QTest::newRow("Chinese group name, comma inside a title")
            << QByteArray("[荣誉]\ntype=荣誉\nitems=三好学生,优秀干部|文明之星\n") << QString("文明之星")
            << QStringList{"荣誉"} << 0 << QStringList{"三好学生,优秀干部", "文明之星"} << 1 << 2;
        // The bubble opens even with nothing to show: the chooser is 0 high and the menu 10 + 0 +
        // 30 = 40.
        QTest::newRow("no file") << QByteArray() << QString("班长") << QStringList{} << -1 << QStringList{}
                                 << -1 << 0;
    }

    void bubble()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        QFETCH(int, openButton);
        QFETCH(QStringList, items);
        QFETCH(int, rowOn);
        QFETCH(int, height);

        writeItems(ini);
        MyMenu *menu = openBubble(title);
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        CommonElectWidget *chooser = chooserOf(menu);
        QVERIFY(chooser);

        QStringList captions;
        int on = -1;
        for (int i = 0; i < chooser->typeButtons().size(); ++i) {
            captions << chooser->typeButtons().at(i)->text();
            if (chooser->typeButtons().at(i)->isChecked()) {
                // Fails on a second checked button, because the index of the first is already
                // stored.
                QCOMPARE(on, -1);
                on = i;
            }
        }
        QCOMPARE(captions, buttons);
        QCOMPARE(on, openButton);

        QStringList shown;
        int rowChecked = -1;
        for (int i = 0; i < chooser->itemWidgets().size(); ++i) {
            const TextIconWidget *row = chooser->itemWidgets().at(i);
            shown << row->text();
            // The check mark and the button of a row are separate widgets and must agree.
            QCOMPARE(row->checkBox()->isChecked(), row->button()->isChecked());
            if (row->button()->isChecked()) {
                QCOMPARE(rowChecked, -1);
                rowChecked = i;
            }
        }
        QCOMPARE(shown, items);
        QCOMPARE(rowChecked, rowOn);
        // Opening shows the current title without picking anything.
        QCOMPARE(mWindow->titleEdit()->text(), title);

        // Sizes from the largest group; the bubble hangs under the arrow button.
        QCOMPARE(chooser->size(), QSize(350, 50 * height));
        QCOMPARE(menu->size(), QSize(380, 10 + 50 * height + 30));
        auto *arrow = mWindow->findChild<QPushButton *>(QStringLiteral("btnCommonElect"));
        const QPoint centre = arrow->mapToGlobal(arrow->rect().center());
        // 175 is half the chooser's width of 350. The arrow starts at 167 and is 16 wide, so its
        // middle, 167 + 8 = 175, falls on the button's centre.
        QCOMPARE(menu->pos(),
                 QPoint(centre.x() - 175, arrow->mapToGlobal(arrow->rect().bottomLeft()).y() - 10));
        QCOMPARE(menu->arrowPosition(), 175 - 8);
        QCOMPARE(menu->arrowWidth(), 16);
        QCOMPARE(menu->arrowHeight(), 10);
    }

    // A tap on any row, the one that is on included, picks its title and closes the bubble.
    void picking_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("onCheckMark");
        QTest::addColumn<QString>("picked");
        QTest::newRow("another title") << QString("班长") << 3 << false << QString("体育委员");
        // The field holds this title already, so its text cannot show that the tap worked; the
        // signal count and the closing bubble do.
        QTest::newRow("the title that is on") << QString("班长") << 0 << false << QString("班长");
        QTest::newRow("the check mark of the title that is on")
            << QString("班长") << 0 << true << QString("班长");
        QTest::newRow("the check mark of another") << QString() << 1 << true << QString("学习委员");
        // A null QString compares equal to an empty one, so QString() matches the empty title of
        // row 2.
        QTest::newRow("the empty title empties the field") << QString("班长") << 2 << false << QString();
    }

    void picking()
    {
        QFETCH(QString, title);
        QFETCH(int, row);
        QFETCH(bool, onCheckMark);
        QFETCH(QString, picked);

        writeItems("[officers]\ntype=班干部\nitems=班长|学习委员||体育委员\n");
        // A QPointer, because the last check waits for the bubble to be deleted and not merely
        // hidden.
        QPointer<MyMenu> menu = openBubble(title);
        QVERIFY(menu);
        CommonElectWidget *chooser = chooserOf(menu);
        QSignalSpy selected(chooser, &CommonElectWidget::selected);
        TextIconWidget *target = chooser->itemWidgets().at(row);
        if (onCheckMark)
            QTest::mouseClick(target->checkBox(), Qt::LeftButton);
        else
            QTest::mouseClick(target->button(), Qt::LeftButton);
        // Exactly one signal, whichever of the row's two clickable parts was hit.
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().first().toString(), picked);
        QCOMPARE(mWindow->titleEdit()->text(), picked);
        QTRY_VERIFY(!menu);
    }

    // Either button of one caption shows the first group's titles, and it is the pressed one that is on.
    void sameCaptionButtons()
    {
        writeItems("[a]\ntype=班干部\nitems=班长|副班长\n[b]\ntype=班干部\nitems=组长|课代表|生活委员\n");
        MyMenu *menu = openBubble(QString());
        CommonElectWidget *chooser = chooserOf(menu);
        QTest::mouseClick(chooser->typeButtons().at(1), Qt::LeftButton);
        QVERIFY(chooser->typeButtons().at(1)->isChecked());
        QVERIFY(!chooser->typeButtons().at(0)->isChecked());
        QCOMPARE(chooser->itemWidgets().size(), 2);
        QCOMPARE(chooser->itemWidgets().at(0)->text(), QStringLiteral("班长"));
        // By caption, as the mapped slot is reached.
        chooser->onTypeMapped(QStringLiteral("班干部"));
        // A caption cannot tell the two buttons apart, so a call by caption turns on the first of
        // them.
        QVERIFY(chooser->typeButtons().at(0)->isChecked());
        QVERIFY(!chooser->typeButtons().at(1)->isChecked());
    }

    void splitKeepsEmptyParts_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("empty") << QString() << QStringList{""};
        QTest::newRow("two bars in a row") << QString("a||b") << QStringList{"a", "", "b"};
        QTest::newRow("trailing bar") << QString("a|") << QStringList{"a", ""};
    }

    void splitKeepsEmptyParts()
    {
        QFETCH(QString, items);
        QFETCH(QStringList, titles);
        QCOMPARE(ElectItemsFile::splitItems(items), titles);
    }
};

// The generated moc code is included below because a Q_OBJECT class defined in a .cpp file needs
// it in the same translation unit.
QTEST_MAIN(TestElectItems)
#include "tst_electitems.moc"
