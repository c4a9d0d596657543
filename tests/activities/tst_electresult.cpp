// The candidate rows in their three looks, and the ranks and bars of the result.
#include "activities/candidaterow.h"
#include "activities/candidatewidget.h"
#include "activities/electtally.h"
#include "foundation/elidedlabel.h"
#include "foundation/scale.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

// Checks how votes become ranks, labels and bar lengths, through the candidate widget and on the
// tally alone. In result() the widget gets numbered students from candidates(), takes votes by
// student id while Running, is switched to Result and then back to Setup, and its rows are read
// after the switches. The table in result_data() gives votes in choice order but expectations in
// display order, so the sorting is tested along with the numbers. No station or election window
// takes part; votes are set directly.
class TestElectResult : public QObject
{
    Q_OBJECT

    static QList<Student> candidates(int count)
    {
        QList<Student> out;
        for (int i = 1; i <= count; ++i) {
            Student s;
            // Ids start at 101 and so differ from the positions, which makes a mix-up of id and
            // index visible.
            s.sid = 100 + i;
            s.empName = QStringLiteral("候选%1").arg(i);
            out << s;
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase() { setScaleRates(96, 1920); }

    void result_data()
    {
        QTest::addColumn<int>("classSize");
        QTest::addColumn<QList<int>>("votes");   // per candidate, in choice order
        QTest::addColumn<QStringList>("names");  // display order of the result
        QTest::addColumn<QStringList>("labels"); // letter labels, display order
        QTest::addColumn<QList<int>>("bars");    // display order

        // Bars are whole percentages of the class, rounded down: 5 of 40 is 12.5 and gives 12, 3
        // of 40 is 7.5 and gives 7. The tied candidates 1 and 4 keep their choice order.
        QTest::newRow("5, 5, 3, 0") << 40 << QList<int>{5, 3, 0, 5}
                                    << QStringList{"候选1", "候选4", "候选2", "候选3"}
                                    << QStringList{"No 1", "No 1", "2", ""} << QList<int>{12, 12, 7, 0};
        // All are level at 0 here, but no votes means no rank, so nobody becomes "No 1".
        QTest::newRow("no votes at all")
            << 40 << QList<int>{0, 0, 0} << QStringList{"候选1", "候选2", "候选3"} << QStringList{"", "", ""}
            << QList<int>{0, 0, 0};
        QTest::newRow("10 of a class of 40")
            << 40 << QList<int>{10} << QStringList{"候选1"} << QStringList{"No 1"} << QList<int>{25};
        // A tie does not use up the next rank: 4, 4, 2, 1, 1 votes give No 1, No 1, 2, 3, 3, and
        // the candidate with 0 gets an empty label.
        QTest::newRow("ranks after a tie")
            << 30 << QList<int>{1, 4, 4, 2, 1, 0}
            << QStringList{"候选2", "候选3", "候选4", "候选1", "候选5", "候选6"}
            << QStringList{"No 1", "No 1", "2", "3", "3", ""} << QList<int>{13, 13, 6, 3, 3, 0};
        // With a class size of 0 there is nothing to take a percentage of: the bars stay at 0, but
        // the ranks are still given.
        QTest::newRow("class size unknown") << 0 << QList<int>{3, 1} << QStringList{"候选1", "候选2"}
                                            << QStringList{"No 1", "2"} << QList<int>{0, 0};
    }

    void result()
    {
        QFETCH(int, classSize);
        QFETCH(QList<int>, votes);
        QFETCH(QStringList, names);
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, bars);

        CandidateWidget widget(classSize);
        const QList<Student> list = candidates(votes.size());
        widget.setCandidates(list);
        widget.setMode(CandidateWidget::Running);
        for (int i = 0; i < list.size(); ++i)
            widget.setVotes(list.at(i).sid, votes.at(i));
        widget.setVotes(999, 7); // nobody's row: nothing happens
        // The votes are in already, yet the count labels must stay empty until the switch to
        // Result.
        for (const CandidateRow *row : widget.rows())
            QVERIFY(row->countLabel->text().isEmpty());

        // This switch sorts the rows by votes, so the lists gathered below are in display order.
        widget.setMode(CandidateWidget::Result);
        QStringList shownNames, shownLabels;
        QList<int> shownBars;
        for (const CandidateRow *row : widget.rows()) {
            shownNames << row->nameLabel->text();
            shownLabels << row->letterLabel->text();
            shownBars << row->bar->value();
            QCOMPARE(row->countLabel->text(), QString::number(row->votes));
            // Checked in both directions: a "No 1" label has this style and other labels lack it.
            // After a tie for first place two rows carry it.
            QCOMPARE(row->letterLabel->styleSheet().contains(QStringLiteral("italic bold")),
                     row->letterLabel->text() == QLatin1String("No 1"));
            QVERIFY(row->bar->styleSheet().contains(QStringLiteral("#EDEDED")));
        }
        QCOMPARE(shownNames, names);
        QCOMPARE(shownLabels, labels);
        QCOMPARE(shownBars, bars);

        // The rows sit in the layout in the order they are listed.
        for (int i = 1; i < widget.rows().size(); ++i)
            QVERIFY(widget.rows().at(i - 1)->widget->y() <= widget.rows().at(i)->widget->y());

        // Back to setup: choice order, letters, no votes, no bars.
        widget.setMode(CandidateWidget::Setup);
        // The rows must have left the order by votes: index counts from 1 in choice order, and the
        // letter follows from it.
        for (int i = 0; i < widget.rows().size(); ++i) {
            const CandidateRow *row = widget.rows().at(i);
            QCOMPARE(row->index, i + 1);
            QCOMPARE(row->letterLabel->text(), ElectTally::letterFor(i + 1));
            QCOMPARE(row->votes, 0);
            QCOMPARE(row->bar->value(), 0);
            QVERIFY(row->countLabel->text().isEmpty());
            QVERIFY(row->bar->styleSheet().contains(QStringLiteral("transparent")));
        }
    }

    // Namesakes are two rows, each with its own votes.
    void namesakesApart()
    {
        CandidateWidget widget(40);
        QList<Student> list = candidates(2);
        // The names are equal but the ids are 101 and 102. Votes go by id, so 102 with 5 votes
        // moves ahead of 101 with 2.
        list[0].empName = list[1].empName = QStringLiteral("张伟");
        widget.setCandidates(list);
        widget.setVotes(list.at(0).sid, 2);
        widget.setVotes(list.at(1).sid, 5);
        widget.setMode(CandidateWidget::Result);
        QCOMPARE(widget.rows().at(0)->votes, 5);
        QCOMPARE(widget.rows().at(1)->votes, 2);
        QCOMPARE(widget.rows().at(1)->letterLabel->text(), QStringLiteral("2"));
    }

    // The tally on its own: letters from the choice order, one vote per student.
    void tally()
    {
        ElectTally t;
        QList<Student> list = candidates(3);
        t.setCandidates(list);
        QCOMPARE(t.candidateOf(QStringLiteral("C")), 103);
        QCOMPARE(t.candidateOf(QStringLiteral("D")), -1);
        // answer() returns the candidates whose count changed. A first vote changes one; moving
        // from A to C changes two, the old choice first: 101 falls to 0, then 103 rises to 1.
        QCOMPARE(t.answer(1, QStringLiteral("A")).size(), 1);
        const QList<ElectTally::Change> moved = t.answer(1, QStringLiteral("C"));
        QCOMPARE(moved.size(), 2);
        QCOMPARE(moved.at(0).sid, 101);
        QCOMPARE(moved.at(0).votes, 0);
        QCOMPARE(moved.at(1).sid, 103);
        QCOMPARE(moved.at(1).votes, 1);
        // X belongs to nobody, so no count changes, but student 2 is a voter from here on, which
        // makes two.
        QVERIFY(t.answer(2, QStringLiteral("X")).isEmpty());
        QCOMPARE(t.voterCount(), 2);
        t.setCandidates(candidates(1));
        // The earlier vote for C is nobody's now: changing it takes nothing off.
        QCOMPARE(t.answer(1, QStringLiteral("A")).size(), 1);
        // Clears voters and counts together: 101 was given a vote just above and must be back at
        // 0.
        t.clearVotes();
        QCOMPARE(t.voterCount(), 0);
        QCOMPARE(t.votes(101), 0);
    }
};

QTEST_MAIN(TestElectResult)
#include "tst_electresult.moc"
