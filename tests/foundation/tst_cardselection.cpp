#include "foundation/cardselection.h"

#include <QSet>
#include <QtTest>

namespace {

// Six cards: their name's initial and the student's sex (0 girl, 1 boy).
const QList<QPair<QString, int>> kCards = {{QStringLiteral("L"), 0}, {QStringLiteral("W"), 1},
                                           {QStringLiteral("L"), 1}, {QString(), 0},
                                           {QStringLiteral("Z"), 1}, {QStringLiteral("W"), 0}};

CardSelection sixCards()
{
    CardSelection selection;
    for (const auto &card : kCards)
        selection.addCard(card.first);
    return selection;
}

int sexOfCard(int p)
{
    return kCards.at(p).second;
}

// "+3" checks card 3, "-3" unchecks it, "=1 3" makes 1 and 3 the selection, "all" and "none"
// check or uncheck every card on show, "clear" empties the selection.
void applyStep(CardSelection &selection, const QString &step)
{
    if (step == QLatin1String("all") || step == QLatin1String("none")) {
        selection.setShownChecked(step == QLatin1String("all"));
    } else if (step == QLatin1String("clear")) {
        selection.clear();
    } else if (step.startsWith(QLatin1Char('='))) {
        QList<int> positions;
        for (const QString &p : step.mid(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            positions << p.toInt();
        selection.setSelected(positions);
    } else {
        selection.setChecked(step.mid(1).toInt(), step.startsWith(QLatin1Char('+')));
    }
}

} // namespace

class TestCardSelection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardsAreFiledByInitial()
    {
        CardSelection selection = sixCards();
        QCOMPARE(selection.cardCount(), 6);
        QCOMPARE(selection.shown(), (QList<int>{0, 1, 2, 3, 4, 5}));
        QVERIFY(selection.selected().isEmpty());
        QCOMPARE(selection.initials(),
                 (QStringList{QString(), QStringLiteral("L"), QStringLiteral("W"), QStringLiteral("Z")}));
    }

    void selectionOrder_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("selected");

        QTest::newRow("in the order checked") << QStringList{"+2", "+0", "+5"} << QList<int>{2, 0, 5};
        QTest::newRow("unchecked leaves") << QStringList{"+2", "+0", "-2"} << QList<int>{0};
        QTest::newRow("rechecked goes to the end") << QStringList{"+2", "+0", "-2", "+2"} << QList<int>{0, 2};
        QTest::newRow("chosen elsewhere, then checked: once")
            << QStringList{"=3 1", "+3"} << QList<int>{3, 1};
        QTest::newRow("chosen elsewhere replaces") << QStringList{"+4", "=1"} << QList<int>{1};
        QTest::newRow("all keeps the earlier ones first")
            << QStringList{"+4", "+1", "all"} << QList<int>{4, 1, 0, 2, 3, 5};
        QTest::newRow("all twice adds nothing") << QStringList{"all", "all"} << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("none empties") << QStringList{"+4", "all", "none"} << QList<int>{};
        QTest::newRow("clear empties") << QStringList{"+1", "+2", "clear"} << QList<int>{};
    }

    void selectionOrder()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, selected);
        CardSelection selection = sixCards();
        for (const QString &step : steps)
            applyStep(selection, step);
        QCOMPARE(selection.selected(), selected);
    }

    // Filters narrow what is on show; select all and none touch only that, and a hidden card
    // keeps its place in the selection.
    void filters_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("gender");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<QList<int>>("afterAll");  // card 4 selected first, then all
        QTest::addColumn<QList<int>>("afterNone"); // card 4 selected first, then none

        QTest::newRow("everybody") << QString() << int(CardSelection::Everybody)
                                   << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{4, 0, 1, 2, 3, 5}
                                   << QList<int>{};
        QTest::newRow("one initial") << QStringLiteral("W") << int(CardSelection::Everybody)
                                     << QList<int>{1, 5} << QList<int>{4, 1, 5} << QList<int>{4};
        QTest::newRow("boys") << QString() << int(CardSelection::Boys) << QList<int>{1, 2, 4}
                              << QList<int>{4, 1, 2} << QList<int>{};
        QTest::newRow("initial and girls") << QStringLiteral("L") << int(CardSelection::Girls)
                                           << QList<int>{0} << QList<int>{4, 0} << QList<int>{4};
        // The "#" button: the names that start with no letter, not everybody.
        QTest::newRow("no initial") << CardSelection::noInitialKey() << int(CardSelection::Everybody)
                                    << QList<int>{3} << QList<int>{4, 3} << QList<int>{4};
        QTest::newRow("initial nobody has") << QStringLiteral("Q") << int(CardSelection::Everybody)
                                            << QList<int>{} << QList<int>{4} << QList<int>{4};
        QTest::newRow("initial without that sex") << QStringLiteral("Z") << int(CardSelection::Girls)
                                                  << QList<int>{} << QList<int>{4} << QList<int>{4};
    }

    void filters()
    {
        QFETCH(QString, initial);
        QFETCH(int, gender);
        QFETCH(QList<int>, shown);
        QFETCH(QList<int>, afterAll);
        QFETCH(QList<int>, afterNone);

        for (bool all : {true, false}) {
            CardSelection selection = sixCards();
            selection.setChecked(4, true);
            selection.filter(initial, gender, sexOfCard);
            QCOMPARE(selection.shown(), shown);
            QCOMPARE(selection.setShownChecked(all), shown);
            QCOMPARE(selection.selected(), all ? afterAll : afterNone);
        }

        // Lifting the filters shows every card again.
        CardSelection selection = sixCards();
        selection.filter(initial, gender, sexOfCard);
        selection.filter(QString(), CardSelection::Everybody, sexOfCard);
        QCOMPARE(selection.shown(), (QList<int>{0, 1, 2, 3, 4, 5}));
    }

    void allSelected_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<bool>("all");

        // With every card on show the selection counts, whatever the marks say.
        QTest::newRow("all on show, all selected")
            << QString() << QList<int>{} << QList<int>{0, 1, 2, 3, 4, 5} << true;
        QTest::newRow("all on show, one short")
            << QString() << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{0, 1, 2, 3, 4} << false;
        // With cards filtered out the marks of those on show count.
        QTest::newRow("filtered, every one on show checked")
            << QStringLiteral("W") << QList<int>{1, 5} << QList<int>{} << true;
        QTest::newRow("filtered, one on show unchecked")
            << QStringLiteral("W") << QList<int>{1, 0, 2, 3, 4} << QList<int>{0, 1, 2, 3, 4, 5} << false;
        QTest::newRow("filtered to nothing") << QStringLiteral("Q") << QList<int>{} << QList<int>{} << true;
    }

    void allSelected()
    {
        QFETCH(QString, initial);
        QFETCH(QList<int>, checked);
        QFETCH(QList<int>, selected);
        QFETCH(bool, all);

        CardSelection selection = sixCards();
        selection.setSelected(selected);
        selection.filter(initial, CardSelection::Everybody, sexOfCard);
        const QSet<int> marks(checked.cbegin(), checked.cend());
        QCOMPARE(selection.allSelected([&marks](int p) { return marks.contains(p); }), all);
    }
};

QTEST_MAIN(TestCardSelection)
#include "tst_cardselection.moc"
