// The multiple-choice result window in a class of 40: one bar per whole answer with the rare ones
// merged into "其他", answers compared after putting their letters in one order, the picker of
// several letters with the one upload it offers, recorded questions, and the student lists
// behind the bars.
#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "logcapture.h"
#include "quiz/answerstatistics.h"
#include "quiz/gridwidget.h"
#include "quiz/histogramgeometry.h"
#include "quiz/histogramwidget.h"
#include "quiz/resultlistwindow.h"
#include "quiz/rightanswerwidget.h"
#include "quiz/tmultiplechoiceresultwindow.h"
#include "resultwindowkit.h"
#include "resultwindowrig.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Expected bars such as "未答:2:32:gray" contain the class size less the number of answers, here 40
// - 8, so they have to follow any change of this value.
constexpr int kClassSize = 40;
constexpr int kFirstSid = 300;

// Answers "text@ms" (or "text*count@ms"), one student each from the first of the roster on.
QList<AnswerEntry> multipleAnswersOf(const QStringList &given, int firstSid = kFirstSid)
{
    return ResultWindowKit::answersOf(given, firstSid);
}

// Returns the letters in the order of the picker's keys and not in the order of the clicks. That
// lets the joined result be compared directly with rightAnswer(), which is kept in alphabetical
// order.
QStringList checkedLetters(RightAnswerWidget *picker)
{
    QStringList out;
    // One local copy supplies both the start and the end iterator; two separate calls to buttons()
    // could return two different containers, whose iterators must not be compared.
    const auto buttons = picker->buttons();
    for (auto it = buttons.cbegin(); it != buttons.cend(); ++it) {
        if (it.value()->isChecked())
            out << it.key();
    }
    return out;
}

} // namespace

// QObject comes first among the bases as moc demands. The rig makes and closes the window, and
// click() drives the picker letter by letter, as the right answer here is built up over several
// clicks.
class TestTMultipleChoiceResultWindow : public QObject, public ResultWindowRig<TMultipleChoiceResultWindow>
{
    Q_OBJECT

    // Clicks the letter buttons one after the other, as the teacher checks and unchecks them.
    void click(const QString &letters)
    {
        // Each click toggles one letter: "ABBA" checks A and B and then unchecks both, which
        // leaves no right answer.
        for (const QChar letter : letters) {
            QPushButton *button = mWindow->picker()->buttons().value(QString(letter));
            // A failed QVERIFY returns from this helper only. The calling test is marked as failed
            // but carries on, with the remaining letters not clicked.
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }

private Q_SLOTS:
    // Runs once, so the roster of 300 to 339 stays in place for all the tests here.
    void initTestCase() { setUpClass(kClassSize, kFirstSid, true); }

    void cleanup() { tearDownWindow(); }

    void prepared()
    {
        makeWindow();
        QVERIFY(mWindow->isVisible());
        QCOMPARE(mWindow->size(), QSize(scaledInt(330), scaledInt(300)));
        QVERIFY(mWindow->picker()->multiSelect());
        QCOMPARE(mWindow->picker()->buttons().keys(), QStringList({"A", "B", "C", "D", "E", "F"}));
        for (QPushButton *button : mWindow->picker()->buttons())
            QVERIFY(button->isEnabled());
        QCOMPARE(mWindow->answerChart()->caption(), QStringLiteral("答案分布图"));
        QCOMPARE(mWindow->answerChart()->mode(), 0);
        QCOMPARE(mWindow->timeChart()->caption(), QStringLiteral("时间分布图"));
        QCOMPARE(mWindow->timeChart()->title(), QStringLiteral("平均答题时间: 0s"));
        QCOMPARE(mWindow->timeChart()->mode(), 1);
        // Five bars before any answers; after setAnswers() there are ten, as bars() checks.
        QCOMPARE(mWindow->timeChart()->bars().size(), 5);
        QVERIFY(mWindow->uploadButton()->isHidden());
        QVERIFY(mWindow->prevButton()->isHidden());
    }

    void bars_data()
    {
        QTest::addColumn<QStringList>("given");
        // Letter buttons clicked in this order; a second click unchecks.
        QTest::addColumn<QString>("clicks");
        // Each bar reads label first, then after one more number the count of students and last
        // the colour. A right answer that nobody gave still has its bar, with a count of 0 and "-"
        // for the colour.
        QTest::addColumn<QStringList>("answerBars");
        QTest::addColumn<bool>("uploadOffered");

        // Eight students give four different answers, which is enough to bring up the merged bar.
        const QStringList eight = {"AB*3", "A*2", "C*2", "D"};
        // The right answer comes first with a bar of its own, and the two most frequent other
        // answers follow. Only D is left over for "其他". The unanswered bar comes last and stays
        // grey.
        QTest::newRow("right answer AB")
            << eight << "AB"
            << QStringList{"AB:2:3:green", "A:2:2:red", "C:2:2:red", "其他:2:1:red", "未答:2:32:gray"}
            << true;
        // Four answers: AB and then A (before C on equal counts) keep bars, C and D are merged.
        QTest::newRow("before a right answer")
            << eight << "" << QStringList{"AB:2:3:gray", "A:2:2:gray", "其他:2:3:gray", "未答:2:32:gray"}
            << false;
        // BD stands first although more students answered B. The clicks come as D, then B, yet the
        // label is BD, because the letters are sorted. The unanswered are 40 - 6 = 34.
        QTest::newRow("two wrong answers besides the right one")
            << QStringList{"BD*2", "B*3", "ABD"} << "DB"
            << QStringList{"BD:2:2:green", "B:2:3:red", "ABD:2:1:red", "未答:2:34:gray"} << true;
        // The right answer's bar is shown with no students in it, and the upload is offered all
        // the same: it depends on the choice and not on anyone having been right.
        QTest::newRow("a right answer nobody gave")
            << QStringList{"A*2", "C"} << "BE"
            << QStringList{"BE:0:0:-", "A:2:2:red", "C:2:1:red", "未答:2:37:gray"} << true;
        // Must end in the same bars as the row without any clicks, and the upload offer is
        // withdrawn again.
        QTest::newRow("every letter unchecked again")
            << eight << "ABBA" << QStringList{"AB:2:3:gray", "A:2:2:gray", "其他:2:3:gray", "未答:2:32:gray"}
            << false;
        // Without answers only the unanswered bar remains, holding the whole class.
        QTest::newRow("no answers") << QStringList() << "" << QStringList{"未答:2:40:gray"} << false;
        QTest::newRow("no answers and a right answer")
            << QStringList() << "CA" << QStringList{"AC:0:0:-", "未答:2:40:gray"} << true;
        // The letters of an answer are a set: "BA" and "ab" are "AB", but "ABD" stays apart.
        QTest::newRow("letters in any order are one answer")
            << QStringList{"BA", "AB", "ab", "ABD", "BAA"} << "AB"
            << QStringList{"AB:2:4:green", "ABD:2:1:red", "未答:2:35:gray"} << true;
    }

    void bars()
    {
        QFETCH(QStringList, given);
        QFETCH(QString, clicks);
        QFETCH(QStringList, answerBars);
        QFETCH(bool, uploadOffered);

        makeWindow();
        mWindow->setAnswers(multipleAnswersOf(given));
        mWindow->showResultView();
        click(clicks);

        // The window's own bars and those held by the chart are checked separately, so that a
        // recount which fails to reach the chart is noticed.
        QCOMPARE(ResultWindowKit::describeBars(mWindow->answerBars()), answerBars);
        QCOMPARE(ResultWindowKit::describeBars(mWindow->answerChart()->bars()), answerBars);
        QCOMPARE(mWindow->uploadButton()->isVisible(), uploadOffered);
        // The checked buttons and the stored right answer have to agree after any series of
        // clicks; with nothing checked both are empty.
        QCOMPARE(checkedLetters(mWindow->picker()).join(QString()), mWindow->rightAnswer());

        const QList<HistogramBar> times = mWindow->timeChart()->bars();
        QCOMPARE(times.size(), 10);
        QCOMPARE(times.first().label, QStringLiteral("1"));
        QCOMPARE(times.last().label, QStringLiteral("10"));
        if (given.isEmpty())
            QCOMPARE(ResultWindowKit::filledBars(times), QString());
    }

    void groupsBehindTheBars()
    {
        makeWindow();
        mWindow->setAnswers(multipleAnswersOf({"AB*3", "A*2", "C*2", "D"}));
        mWindow->showResultView();
        click(QStringLiteral("BA"));
        const auto groups = mWindow->groups();
        // The keys are internal names: "other" and "noanswer" belong to the bars labelled "其他" and
        // "未答". C has a group of its own only because AB is chosen; before that it is merged with
        // D.
        QCOMPARE(groups.keys(), QStringList({"A", "AB", "C", "noanswer", "other"}));
        QCOMPARE(groups.value("other").size(), 1);
        QCOMPARE(groups.value("other").first().answer, QStringLiteral("D"));
        QCOMPARE(groups.value("noanswer").size(), kClassSize - 8);
        // The first eight roster students, 300 to 307, have answered, so 308 is the first one
        // without an entry.
        QCOMPARE(groups.value("noanswer").first().sid, kFirstSid + 8);
    }

    // Every entry is timed and counts in the average, whatever it answered.
    void timesOverAllAnswers()
    {
        makeWindow();
        // The average is (2600 + 3400 + 1000 + 9000) / 4 = 4000 ms. Unlike in the true/false
        // window, X counts in the divisor too.
        mWindow->setAnswers(multipleAnswersOf({"AB@2600", "BA@3400", "C@1000", "X@9000"}));
        mWindow->showResultView();
        click(QStringLiteral("AB"));
        QCOMPARE(mWindow->averageMs(), qint64(4000));
        QCOMPARE(mWindow->timeChart()->title(), QStringLiteral("平均答题时间: 4s"));
        // Times round up to whole seconds: 2600 ms goes to bar 3 and 3400 ms to bar 4. Both count
        // as right, since BA is the same answer as AB.
        QCOMPARE(ResultWindowKit::filledBars(mWindow->timeBars()), QStringLiteral("1=0/1 3=1/0 4=1/0 9=0/1"));
    }

    void recordedQuestionCompared()
    {
        makeWindow();
        QSignalSpy uploads(mWindow.data(), &TResultWindow::upload_answer);
        ExamRecordQuestion question;
        question.answers << StudentAnswer{kFirstSid, QStringLiteral("ba"), 2000}
                         << StudentAnswer{kFirstSid + 1, QStringLiteral("AB"), 4000}
                         << StudentAnswer{kFirstSid + 2, QStringLiteral("ABC"), 0};
        // The platform's right answer in another order still checks its letters.
        mWindow->setRecordAnswers(question, QStringLiteral("BA"));
        mWindow->showResultView();

        QCOMPARE(mWindow->rightAnswer(), QStringLiteral("AB"));
        // The stored entries hold the sorted capital form, so "ba" has become AB. ABC contains
        // both right letters but is a different answer and gets status 0.
        QCOMPARE(ResultWindowKit::describeEntries(mWindow->answers()),
                 QStringList({"300 AB 1 2000", "301 AB 1 4000", "302 ABC 0 0"}));
        QCOMPARE(ResultWindowKit::describeBars(mWindow->answerBars()),
                 QStringList({"AB:2:2:green", "ABC:2:1:red", "未答:2:37:gray"}));
        QCOMPARE(checkedLetters(mWindow->picker()), QStringList({"A", "B"}));
        verifyRightAnswerFixed(QStringLiteral("C"), QStringLiteral("AB"));
        QCOMPARE(uploads.count(), 0);
    }

    // Letters checked and unchecked make the right answer; a choice after the upload recolours;
    // with every letter unchecked there is nothing to offer, even after a failed upload (the
    // upload itself: tst_tresultwindow).
    void lettersMakeTheRightAnswer()
    {
        // Has to exist before the clicks, as the checks below look for the messages they log.
        LogCapture log;
        makeWindow();
        mWindow->setAnswers(multipleAnswersOf({"AC*2", "A"}));
        mWindow->showResultView();

        // C is clicked first on purpose: the second message must read AC and not CA.
        click(QStringLiteral("C"));
        QVERIFY(log.contains(QStringLiteral("onRightAnswerChanged: C")));
        click(QStringLiteral("A"));
        QVERIFY(log.contains(QStringLiteral("onRightAnswerChanged: AC")));
        QCOMPARE(checkedLetters(mWindow->picker()), QStringList({"A", "C"}));
        QTest::mouseClick(mWindow->uploadButton(), Qt::LeftButton);

        // Unchecks C, so A alone is now right. Its bar moves to the front and turns green although
        // AC was given more often.
        click(QStringLiteral("C"));
        QCOMPARE(ResultWindowKit::describeBars(mWindow->answerBars()).first(), QStringLiteral("A:2:1:green"));

        click(QStringLiteral("A"));
        QVERIFY(mWindow->rightAnswer().isEmpty());
        // Offering the upload again needs a right answer; with none the button stays hidden.
        mWindow->reofferUpload();
        QVERIFY(mWindow->uploadButton()->isHidden());
    }

    void barClickListsTheStudents_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("cells");
        // This is the colour of the list's title. It is not the Qt::green that barColor() gives to
        // the bars.
        const QColor green(164, 250, 3);
        const QColor grey(240, 240, 240);
        QTest::newRow("the right answer") << "AB"
                                          << "AB" << green << 3;
        QTest::newRow("a wrong answer") << "A"
                                        << "A" << grey << 2;
        // Before the right answer was chosen C and D were merged: the list shows them all.
        QTest::newRow("the merged answers") << "其他"
                                            << "其他" << grey << 3;
        QTest::newRow("nobody answered") << "未答"
                                         << "未答" << grey << kClassSize - 8;
        QTest::newRow("a right answer nobody gave") << "BF"
                                                    << "BF" << green << 0;
    }

    void barClickListsTheStudents()
    {
        QFETCH(QString, label);
        QFETCH(QString, title);
        QFETCH(QColor, colour);
        QFETCH(int, cells);

        LogCapture log;
        makeWindow();
        mWindow->setAnswers(multipleAnswersOf({"AB*3", "A*2", "C*2", "D"}));
        mWindow->showResultView();
        // Only these two rows choose a right answer. The other labels are looked up with none
        // chosen, which is the state in which C and D share the merged bar and the titles are
        // grey.
        if (label == QLatin1String("AB"))
            click(QStringLiteral("AB"));
        else if (label == QLatin1String("BF"))
            click(QStringLiteral("BF"));

        HistogramWidget *chart = mWindow->answerChart();
        // The bar is found by its label, because its place depends on the counts and on the
        // merging. If the label is missing, the failure message lists the bars that were there.
        int index = -1;
        for (int i = 0; i < chart->bars().size(); ++i) {
            if (chart->bars().at(i).label == label)
                index = i;
        }
        QVERIFY2(index >= 0, qPrintable(ResultWindowKit::describeBars(chart->bars()).join(' ')));
        const HistogramGeometry geometry = chart->chartGeometry();
        // The click goes to the middle of the column's hit area and not to the drawn bar, so a bar
        // with no students can be clicked as well; the BF row relies on that.
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, geometry.hitColumn(index).center());
        QVERIFY(log.contains(QStringLiteral("onAnswerItemClicked : ") + label));

        const QList<ResultListWindow *> lists = ResultWindowKit::visibleLists();
        QCOMPARE(lists.size(), 1);
        ResultListWindow *list = lists.first();
        QCOMPARE(list->titleLabel()->text(), title);
        QCOMPARE(list->grid()->items().size(), cells);
        // name() gives the colour as "#rrggbb", so the style sheet must match that spelling
        // exactly.
        QCOMPARE(list->titleLabel()->styleSheet(), QStringLiteral("color: %1;").arg(colour.name()));
    }

    void slideBetweenTheCharts()
    {
        makeWindow();
        mWindow->setAnswers(multipleAnswersOf({"AB"}));
        mWindow->showResultView();
        QTest::mouseClick(mWindow->nextButton(), Qt::LeftButton);
        QVERIFY(mWindow->nextButton()->isHidden());
        QVERIFY(mWindow->prevButton()->isVisible());
        // The retry waits for the container to arrive one window width to the left; the arrows
        // above have already changed by then.
        QTRY_COMPARE(mWindow->chartsContainer()->pos(), QPoint(-scaledInt(330), scaledInt(85)));
        QTest::mouseClick(mWindow->prevButton(), Qt::LeftButton);
        QVERIFY(mWindow->nextButton()->isVisible());
        QTRY_COMPARE(mWindow->chartsContainer()->pos(), QPoint(0, scaledInt(85)));
    }
};

QTEST_MAIN(TestTMultipleChoiceResultWindow)
#include "tst_tmultiplechoiceresultwindow.moc"
