// The single-choice result window in a class of 40: its letter and "未答" bars, the time chart,
// the right-answer pick with the one upload it offers, recorded questions, the slide between the
// charts and the student lists behind the bars.
#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "logcapture.h"
#include "quiz/answerstatistics.h"
#include "quiz/gridwidget.h"
#include "quiz/histogramgeometry.h"
#include "quiz/histogramwidget.h"
#include "quiz/resultlistwindow.h"
#include "quiz/rightanswerwidget.h"
#include "quiz/tchoiceresultwindow.h"
#include "resultwindowkit.h"
#include "resultwindowrig.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int kClassSize = 40;
constexpr int kFirstSid = 700;

// Answers "text@ms" from the first students of the roster, in order.
QList<AnswerEntry> answersOf(const QStringList &given, int firstSid = kFirstSid)
{
    return ResultWindowKit::answersOf(given, firstSid);
}

} // namespace

class TestTChoiceResultWindow : public QObject, public ResultWindowRig<TChoiceResultWindow>
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpClass(kClassSize, kFirstSid, true); }

    void cleanup() { tearDownWindow(); }

    void prepared()
    {
        makeWindow();
        QVERIFY(mWindow->isVisible());
        QCOMPARE(
            ResultWindowKit::describeBars(mWindow->answerBars()),
            QStringList({"A:0:0:-", "B:0:0:-", "C:0:0:-", "D:0:0:-", "E:0:0:-", "F:0:0:-", "未答:0:40:-"}));
        QCOMPARE(mWindow->answerChart()->caption(), QStringLiteral("答案分布图"));
        QCOMPARE(mWindow->answerChart()->mode(), 0);
        QVERIFY(mWindow->answerChart()->unitText().isEmpty());
        QCOMPARE(mWindow->timeChart()->caption(), QStringLiteral("时间分布图"));
        QCOMPARE(mWindow->timeChart()->unitText(), QStringLiteral("时间(s)"));
        QCOMPARE(mWindow->timeChart()->axisTitle(), QStringLiteral("人数(人)"));
        QCOMPARE(mWindow->timeChart()->title(), QStringLiteral("平均答题时间: 0s"));
        QCOMPARE(mWindow->timeChart()->mode(), 1);
        QCOMPARE(mWindow->timeChart()->bars().size(), 5);
        QVERIFY(mWindow->uploadButton()->isHidden());
        QVERIFY(mWindow->prevButton()->isHidden());
        QVERIFY(!mWindow->nextButton()->isHidden());
        QVERIFY(!mWindow->nextButton()->icon().isNull());
    }

    void bars_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("rightAnswer");
        QTest::addColumn<QStringList>("answerBars");
        QTest::addColumn<QString>("timeBars");
        QTest::addColumn<QString>("title");

        QTest::newRow("no answers") << QStringList() << QString()
                                    << QStringList{"A:0:0:-", "B:0:0:-", "C:0:0:-",       "D:0:0:-",
                                                   "E:0:0:-", "F:0:0:-", "未答:2:40:gray"}
                                    << QString() << "平均答题时间: 0s";
        const QStringList given = {"B@2600", "A@3400", "B@1000", "B@5000", "A@8000"};
        QTest::newRow("grey before a right answer")
            << given << QString() << QStringList{"A:2:2:gray", "B:2:3:gray", "C:0:0:-",       "D:0:0:-",
                                                 "E:0:0:-",    "F:0:0:-",    "未答:2:35:gray"}
            << "1=0/1 3=0/1 4=0/1 5=0/1 8=0/1"
            << "平均答题时间: 4s";
        QTest::newRow("green and red after it")
            << given << "B" << QStringList{"A:2:2:red", "B:2:3:green", "C:0:0:-",       "D:0:0:-",
                                           "E:0:0:-",   "F:0:0:-",     "未答:2:35:gray"}
            << "1=1/0 3=1/0 4=0/1 5=1/0 8=0/1"
            << "平均答题时间: 4s";
        QTest::newRow("a right answer nobody chose")
            << given << "D" << QStringList{"A:2:2:red", "B:2:3:red", "C:0:0:-",       "D:0:0:-",
                                           "E:0:0:-",   "F:0:0:-",   "未答:2:35:gray"}
            << "1=0/1 3=0/1 4=0/1 5=0/1 8=0/1"
            << "平均答题时间: 4s";
        // A card sending something else is timed and averaged, but has no letter bar.
        QTest::newRow("an answer outside A to F")
            << QStringList{"B@1000", "G@9000"} << "B"
            << QStringList{"A:0:0:-", "B:2:1:green", "C:0:0:-",       "D:0:0:-",
                           "E:0:0:-", "F:0:0:-",     "未答:2:38:gray"}
            << "1=1/0 9=0/1"
            << "平均答题时间: 5s";
    }

    void bars()
    {
        QFETCH(QStringList, given);
        QFETCH(QString, rightAnswer);
        QFETCH(QStringList, answerBars);
        QFETCH(QString, timeBars);
        QFETCH(QString, title);

        makeWindow();
        mWindow->setAnswers(answersOf(given));
        mWindow->showResultView();
        if (!rightAnswer.isEmpty())
            pick(rightAnswer);
        QCOMPARE(ResultWindowKit::describeBars(mWindow->answerBars()), answerBars);
        QCOMPARE(ResultWindowKit::describeBars(mWindow->answerChart()->bars()), answerBars);
        QCOMPARE(mWindow->timeChart()->bars().size(), 10);
        QCOMPARE(mWindow->timeChart()->bars().first().label, QStringLiteral("1"));
        QCOMPARE(mWindow->timeChart()->bars().last().label, QStringLiteral("10"));
        QCOMPARE(ResultWindowKit::filledBars(mWindow->timeChart()->bars()), timeBars);
        QCOMPARE(mWindow->timeChart()->title(), title);
    }

    // Recorded answers of students who have since left the class outnumber the roster.
    void noAnswerBarNeverBelowTheAxis()
    {
        makeWindow();
        ExamRecordQuestion question;
        for (int i = 0; i < kClassSize + 5; ++i)
            question.answers << StudentAnswer{kFirstSid - 5 + i,
                                              i % 2 ? QStringLiteral("A") : QStringLiteral("C"), 1500};
        mWindow->setRecordAnswers(question, QStringLiteral("C"));
        const HistogramBar none = mWindow->answerBars().last();
        QCOMPARE(none.label, QStringLiteral("未答"));
        QCOMPARE(none.value, 0);
        QCOMPARE(none.rightValue, 0);
    }

    // A pick after the upload recolours the bars (the upload itself: tst_tresultwindow).
    void pickAfterUploadRecolours()
    {
        LogCapture log;
        makeWindow();
        mWindow->setAnswers(answersOf({"B", "C", "B"}));
        mWindow->showResultView();
        pick(QStringLiteral("B"));
        QVERIFY(log.contains(QStringLiteral("onRightAnswerChanged: B")));
        QTest::mouseClick(mWindow->uploadButton(), Qt::LeftButton);
        pick(QStringLiteral("C"));
        QCOMPARE(mWindow->answerBars().at(2).color, QColor(Qt::green));
        QCOMPARE(mWindow->answerBars().at(1).color, QColor(Qt::red));
    }

    void reofferWithoutRightAnswerOffersNothing()
    {
        makeWindow();
        mWindow->setAnswers(answersOf({"B"}));
        mWindow->showResultView();
        mWindow->reofferUpload();
        QVERIFY(mWindow->uploadButton()->isHidden());
    }

    void recordedQuestion()
    {
        makeWindow();
        QSignalSpy uploads(mWindow.data(), &TResultWindow::upload_answer);
        ExamRecordQuestion question;
        question.answers << StudentAnswer{kFirstSid, QStringLiteral("A"), 2000}
                         << StudentAnswer{kFirstSid + 1, QStringLiteral("B"), 4000}
                         << StudentAnswer{kFirstSid + 2, QStringLiteral("A"), 0};
        mWindow->setRecordAnswers(question, QStringLiteral("A"));
        mWindow->showResultView();

        QCOMPARE(ResultWindowKit::describeEntries(mWindow->answers()),
                 QStringList({"700 A 1 2000", "701 B 0 4000", "702 A 1 0"}));
        QVERIFY(mWindow->answers().first().sidText.isEmpty());
        QCOMPARE(ResultWindowKit::describeBars(mWindow->answerBars()).mid(0, 2),
                 QStringList({"A:2:2:green", "B:2:1:red"}));
        QCOMPARE(ResultWindowKit::filledBars(mWindow->timeBars()), QStringLiteral("1=1/0 2=1/0 4=0/1"));
        QCOMPARE(mWindow->averageMs(), qint64(2000));

        for (QPushButton *button : mWindow->picker()->buttons()) {
            QVERIFY(!button->isEnabled());
            QCOMPARE(button->isChecked(), button->text() == QLatin1String("A"));
        }
        verifyRightAnswerFixed(QStringLiteral("B"), QStringLiteral("A"));
        QCOMPARE(uploads.count(), 0);
    }

    void slideBetweenTheCharts()
    {
        makeWindow();
        mWindow->setAnswers(answersOf({"A"}));
        mWindow->showResultView();
        const QPoint answerPage(0, scaledInt(85));
        const QPoint timePage(-scaledInt(330), scaledInt(85));
        QCOMPARE(mWindow->chartsContainer()->pos(), answerPage);

        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(mWindow->nextButton(), Qt::LeftButton);
            QVERIFY(mWindow->nextButton()->isHidden());
            QVERIFY(mWindow->prevButton()->isVisible());
            QTRY_COMPARE(mWindow->chartsContainer()->pos(), timePage);
            // The time chart is now wholly inside the panel, the answer chart wholly out of it.
            const QRect time(mWindow->timeChart()->mapTo(mWindow, QPoint()), mWindow->timeChart()->size());
            const QRect answer(mWindow->answerChart()->mapTo(mWindow, QPoint()),
                               mWindow->answerChart()->size());
            QVERIFY(mWindow->rect().contains(time));
            QVERIFY(answer.right() < 0);

            QTest::mouseClick(mWindow->prevButton(), Qt::LeftButton);
            QVERIFY(mWindow->prevButton()->isHidden());
            QVERIFY(mWindow->nextButton()->isVisible());
            QTRY_COMPARE(mWindow->chartsContainer()->pos(), answerPage);
        }
    }

    void barClickListsTheStudents_data()
    {
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("cells");
        const QColor green(164, 250, 3);
        const QColor grey(240, 240, 240);
        QTest::newRow("the right answer") << 1 << "B" << green << 3;
        QTest::newRow("a wrong answer") << 0 << "A" << grey << 1;
        QTest::newRow("nobody answered") << 6 << "未答" << grey << kClassSize - 5;
        QTest::newRow("a letter nobody chose") << 3 << "D" << grey << 0;
    }

    void barClickListsTheStudents()
    {
        QFETCH(int, bar);
        QFETCH(QString, title);
        QFETCH(QColor, colour);
        QFETCH(int, cells);

        LogCapture log;
        makeWindow();
        mWindow->setAnswers(answersOf({"B", "A", "B", "B", "X"}));
        mWindow->showResultView();
        pick(QStringLiteral("B"));

        HistogramWidget *chart = mWindow->answerChart();
        const HistogramGeometry geometry = chart->chartGeometry();
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, geometry.hitColumn(bar).center());
        QVERIFY(log.contains(QStringLiteral("onAnswerItemClicked : ") + chart->bars().at(bar).label));

        const QList<ResultListWindow *> lists = ResultWindowKit::visibleLists();
        QCOMPARE(lists.size(), 1);
        ResultListWindow *list = lists.first();
        QCOMPARE(list->titleLabel()->text(), title);
        QCOMPARE(list->grid()->items().size(), cells);
        QCOMPARE(ResultWindowKit::textColour(list->titleLabel()), colour);
    }
};

QTEST_MAIN(TestTChoiceResultWindow)
#include "tst_tchoiceresultwindow.moc"
