// The adoption dialog over the catalogue that the real cloud client read from the fake platform:
// its tabs and pages, the cards, what a choice reports, and the two ways out without one. Also
// the pet card in its two looks.
#include "cloud/pettype.h"
#include "cloud/platmgr.h"
#include "foundation/scale.h"
#include "foundation/touchscrollarea.h"
#include "logcapture.h"
#include "mouseinput.h"
#include "petwindowkit.h"
#include "rewards/petadoptitem.h"
#include "rewards/petadoptselector.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>

using namespace PetWindowKit;

// Types and counts of pets, in catalogue order.
using Catalogue = QList<QPair<int, int>>;

namespace {

const QColor kLevelOneColour(0x3C, 0x9A, 0xE8);

QStringList cardNames(QWidget *page)
{
    QStringList names;
    for (PetAdoptItem *card : page->findChildren<PetAdoptItem *>())
        names << card->findChild<QLabel *>(QStringLiteral("adoptItemName"))->text();
    return names;
}

// The cards of a page in grid order, each as "row,column".
QStringList cardCells(QWidget *page)
{
    auto *grid = page->findChild<QGridLayout *>();
    QStringList cells;
    for (int i = 0; i < grid->count(); ++i) {
        // The empty places that fill the last row are no cards.
        if (!qobject_cast<PetAdoptItem *>(grid->itemAt(i)->widget()))
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        cells << QStringLiteral("%1,%2").arg(row).arg(column);
    }
    return cells;
}

void click(QWidget *widget, QPoint pos = QPoint(-1, -1))
{
    if (pos.x() < 0)
        pos = widget->rect().center();
    MouseInput::press(widget, pos);
    MouseInput::release(widget, pos);
}

} // namespace

class TestPetAdoptSelector : public QObject
{
    Q_OBJECT
    std::unique_ptr<Fixture> mFixture;
    std::unique_ptr<QWidget> mHost;

    // A dialog over the host, as the pet page opens it.
    PetAdoptSelector *open()
    {
        auto *dialog = new PetAdoptSelector(QStringLiteral("王子涵"), mHost.get());
        dialog->setGeometry(0, 0, mHost->width(), mHost->height());
        dialog->show();
        return dialog;
    }
    static QList<QWidget *> pages(PetAdoptSelector *dialog)
    {
        QList<QWidget *> list;
        auto *stack = dialog->findChild<QStackedLayout *>();
        for (int i = 0; stack && i < stack->count(); ++i)
            list << stack->widget(i);
        return list;
    }
    static QList<QPushButton *> tabs(PetAdoptSelector *dialog)
    {
        return dialog->findChildren<QPushButton *>(QStringLiteral("btnPetType"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mFixture = std::make_unique<Fixture>();
        mHost = std::make_unique<QWidget>();
        mHost->resize(1400, 900);
        mHost->show();
    }
    void cleanupTestCase()
    {
        mHost.reset();
        mFixture.reset();
    }

    // Tabs in ascending type number whatever the catalogue's order, each with its count; no tab
    // row for a single type; nothing at all without types.
    void tabs_data()
    {
        QTest::addColumn<Catalogue>("catalogue");
        QTest::addColumn<QStringList>("tabTexts");
        QTest::addColumn<bool>("tabRowShown");
        QTest::addColumn<QList<QStringList>>("pageNames");
        QTest::newRow("types 2 then 1")
            << Catalogue{{2, 1}, {1, 2}} << QStringList{QStringLiteral("类1(2)"), QStringLiteral("类2(1)")}
            << true
            << QList<QStringList>{{QStringLiteral("宠1_1"), QStringLiteral("宠1_2")},
                                  {QStringLiteral("宠2_1")}};
        QTest::newRow("a type of seven")
            << Catalogue{{3, 7}, {1, 1}} << QStringList{QStringLiteral("类1(1)"), QStringLiteral("类3(7)")}
            << true
            << QList<QStringList>{{QStringLiteral("宠1_1")},
                                  {QStringLiteral("宠3_1"), QStringLiteral("宠3_2"), QStringLiteral("宠3_3"),
                                   QStringLiteral("宠3_4"), QStringLiteral("宠3_5"), QStringLiteral("宠3_6"),
                                   QStringLiteral("宠3_7")}};
        QTest::newRow("one type") << Catalogue{{4, 3}} << QStringList{QStringLiteral("类4(3)")} << false
                                  << QList<QStringList>{{QStringLiteral("宠4_1"), QStringLiteral("宠4_2"),
                                                         QStringLiteral("宠4_3")}};
        QTest::newRow("no types") << Catalogue{} << QStringList{} << false << QList<QStringList>{};
    }
    void tabs()
    {
        QFETCH(Catalogue, catalogue);
        QFETCH(QStringList, tabTexts);
        QFETCH(bool, tabRowShown);
        QFETCH(QList<QStringList>, pageNames);
        mFixture->loadCatalogue(petsOfTypes(catalogue));

        QPointer<PetAdoptSelector> dialog = open();
        QStringList texts;
        for (QPushButton *tab : tabs(dialog))
            texts << tab->text();
        QCOMPARE(texts, tabTexts);
        auto *bar = dialog->findChild<QWidget *>(QStringLiteral("petTypeBar"));
        QCOMPARE(bar->isVisibleTo(dialog), tabRowShown);

        QList<QStringList> names;
        for (QWidget *page : pages(dialog))
            names << cardNames(page);
        QCOMPARE(names, pageNames);
        // The first page shows; with no types there is an empty area under the title.
        auto *stack = dialog->findChild<QStackedLayout *>();
        QCOMPARE(stack->currentIndex(), pageNames.isEmpty() ? -1 : 0);
        if (!tabTexts.isEmpty())
            QVERIFY(tabs(dialog).first()->styleSheet().startsWith(QLatin1String("background: #FF8017;")));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("labelStudentName"))->text(),
                 QStringLiteral("王子涵"));
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }

    // Eleven pets fill rows of five, five and one, in the catalogue's order, each card with its
    // level-1 picture and name in the plain look.
    void grid()
    {
        const QList<CataloguePet> pets = petsOfTypes({{1, 11}});
        mFixture->loadCatalogue(pets);
        drawPicture(PetMgr::petImagePath(PetMgr(*PlatMgr::instance()->pets()).petData(101), QStringLiteral("1")),
                    kLevelOneColour);

        QPointer<PetAdoptSelector> dialog = open();
        QWidget *page = pages(dialog).first();
        QCOMPARE(cardCells(page),
                 (QStringList{QStringLiteral("0,0"), QStringLiteral("0,1"), QStringLiteral("0,2"),
                              QStringLiteral("0,3"), QStringLiteral("0,4"), QStringLiteral("1,0"),
                              QStringLiteral("1,1"), QStringLiteral("1,2"), QStringLiteral("1,3"),
                              QStringLiteral("1,4"), QStringLiteral("2,0")}));
        QCOMPARE(cardNames(page).first(), QStringLiteral("宠1_1"));
        QCOMPARE(cardNames(page).last(), QStringLiteral("宠1_11"));
        const QList<PetAdoptItem *> cards = page->findChildren<PetAdoptItem *>();
        QVERIFY(!cards.first()->isFinishedStyle());
        // Read off the GUI thread: the picture comes a moment later.
        auto *firstImage = cards.first()->findChild<QLabel *>(QStringLiteral("adoptItemImage"));
        QTRY_COMPARE(firstImage->pixmap(Qt::ReturnByValue).size(), QSize(196, 196));
        const QPixmap first = firstImage->pixmap(Qt::ReturnByValue);
        QCOMPARE(first.toImage().pixelColor(98, 130), kLevelOneColour);
        // The second pet's picture has not been downloaded: its card shows the name only.
        QVERIFY(cards.at(1)
                    ->findChild<QLabel *>(QStringLiteral("adoptItemImage"))
                    ->pixmap(Qt::ReturnByValue)
                    .isNull());
        QCOMPARE(cards.at(1)->findChild<QLabel *>(QStringLiteral("adoptItemName"))->text(),
                 QStringLiteral("宠1_2"));
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }

    // A card reports its catalogue entry once and the dialog goes.
    void choose()
    {
        mFixture->loadCatalogue(petsOfTypes({{2, 2}, {1, 3}}));
        QPointer<PetAdoptSelector> dialog = open();
        QList<PetData *> chosen;
        connect(dialog.data(), &PetAdoptSelector::pet_select, this,
                [&chosen](PetData *pet) { chosen << pet; });
        LogCapture log;
        // The second type's second pet.
        click(tabs(dialog).at(1));
        QWidget *page = pages(dialog).at(1);
        QVERIFY(page->isVisibleTo(dialog));
        QList<PetAdoptItem *> cards = page->findChildren<PetAdoptItem *>();
        click(cards.at(1));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first(), PetMgr(*PlatMgr::instance()->pets()).petData(202));
        QVERIFY(log.contains(QStringLiteral("onPetSelect: 宠2_2")));
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(chosen.count(), 1);
    }

    // A drag over the cards scrolls, it does not choose.
    void dragChoosesNothing()
    {
        mFixture->loadCatalogue(petsOfTypes({{1, 15}}));
        QPointer<PetAdoptSelector> dialog = open();
        int chosen = 0;
        connect(dialog.data(), &PetAdoptSelector::pet_select, this, [&chosen] { ++chosen; });
        PetAdoptItem *card = pages(dialog).first()->findChildren<PetAdoptItem *>().at(6);
        MouseInput::drag(card, card->rect().center(), card->rect().center() - QPoint(0, 80));
        QCOMPARE(chosen, 0);
        QVERIFY(!dialog.isNull());
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }

    // The close button and a tap on the dimmed area close without a choice; a tap on the white
    // content does nothing.
    void closeWithoutChoice_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << QStringLiteral("button");
        QTest::newRow("dimmed area") << QStringLiteral("mask");
    }
    void closeWithoutChoice()
    {
        QFETCH(QString, how);
        mFixture->loadCatalogue(petsOfTypes({{1, 2}}));
        QPointer<PetAdoptSelector> dialog = open();
        int chosen = 0;
        connect(dialog.data(), &PetAdoptSelector::pet_select, this, [&chosen] { ++chosen; });
        click(dialog, dialog->content()->geometry().center());
        QVERIFY(dialog->isVisible());
        if (how == QLatin1String("button"))
            dialog->findChild<QToolButton *>(QStringLiteral("btnClose"))->click();
        else
            click(dialog, QPoint(5, 5));
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(chosen, 0);
    }

    // The highlight follows the tab: the old one back to plain, the page along with it.
    void highlight()
    {
        mFixture->loadCatalogue(petsOfTypes({{1, 1}, {2, 1}, {3, 1}}));
        QPointer<PetAdoptSelector> dialog = open();
        const QList<QPushButton *> buttons = tabs(dialog);
        auto *stack = dialog->findChild<QStackedLayout *>();
        // Lit or not, a button keeps the font it was built with (the plain look used to drop it,
        // leaving a button once lit smaller than the others).
        const auto look = [](const char *background, const char *border, const char *colour) {
            return QStringLiteral("background: %1; border: 1px solid %2; border-radius: %3px; color: %4; "
                                  "font: %5px Microsoft Yahei;")
                .arg(QLatin1String(background), QLatin1String(border))
                .arg(scaledInt(18))
                .arg(QLatin1String(colour))
                .arg(scaledFontPixelSize(18));
        };
        const QString unlit = look("white", "#CCCCCC", "#666666");
        const QString lit = look("#FF8017", "#FF8017", "white");
        const QString built = unlit;
        QStringList expected{lit, built, built};
        int current = 0;
        for (int index : {2, 0, 1}) {
            click(buttons.at(index));
            expected[current] = unlit;
            expected[index] = lit;
            current = index;
            QCOMPARE(stack->currentIndex(), index);
            QStringList styles;
            for (QPushButton *button : buttons)
                styles << button->styleSheet();
            QCOMPARE(styles, expected);
        }
        // A mistaken index leaves the highlight where it is.
        dialog->onPetTypeSelect(7);
        QCOMPARE(buttons.at(1)->styleSheet(), lit);
        dialog->close();
        QTRY_VERIFY(dialog.isNull());
    }

    // The two looks of the card, with and without a picture.
    void card_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("pictureExists");
        QTest::addColumn<QString>("frameStyle");
        QTest::addColumn<int>("side");
        const QString plainFrame =
            QStringLiteral("border: 2px solid #F7CE9E; border-radius: 25px;background-color: transparent;");
        const QString goldFrame = QStringLiteral(
            "border-image: url(:/pet/images/pet_finished_frame.png); background-color: transparent;");
        QTest::newRow("plain") << false << true << plainFrame << 196;
        QTest::newRow("plain, no picture") << false << false << plainFrame << 0;
        QTest::newRow("finished") << true << true << goldFrame << 160;
        QTest::newRow("finished, no picture") << true << false << goldFrame << 0;
    }
    void card()
    {
        QFETCH(bool, finished);
        QFETCH(bool, pictureExists);
        QFETCH(QString, frameStyle);
        QFETCH(int, side);
        const QString path = mFixture->env()->dataFile(QStringLiteral("card/picture.png"));
        QFile::remove(path);
        if (pictureExists)
            drawPicture(path, kLevelOneColour, 300);
        PetAdoptItem card(finished);
        card.setData(path, QStringLiteral("小火龙"), QStringLiteral("#FFFAEE"), QStringLiteral("#F7CE9E"));
        QCOMPARE(card.size(), QSize(200, 250));
        QCOMPARE(card.findChild<QWidget *>(QStringLiteral("adoptItemFrame"))->styleSheet(), frameStyle);
        auto *image = card.findChild<QLabel *>(QStringLiteral("adoptItemImage"));
        QCOMPARE(image->styleSheet(),
                 QStringLiteral("background-color: #FFFAEE; border-top-left-radius: 25px; "
                                "border-top-right-radius: 25px;"));
        QTRY_COMPARE(image->pixmap(Qt::ReturnByValue).width(), side);
        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("adoptItemName"))->text(), QStringLiteral("小火龙"));
        // The frame lies over the panel, and both follow the card's size.
        QVERIFY(card.children().indexOf(card.findChild<QWidget *>(QStringLiteral("adoptItemFrame"))) >
                card.children().indexOf(card.findChild<QWidget *>(QStringLiteral("adoptItemPanel"))));
        card.setFixedSize(240, 300);
        card.show();
        QTRY_COMPARE(card.findChild<QWidget *>(QStringLiteral("adoptItemFrame"))->size(), QSize(240, 300));
        QCOMPARE(card.findChild<QWidget *>(QStringLiteral("adoptItemPanel"))->size(), QSize(240, 300));
    }
};

QTEST_MAIN(TestPetAdoptSelector)
#include "tst_petadoptselector.moc"
