// The true/false result window in a class of 40: the ring and the three counts, the time chart
// with its average over the true and false answers, the right-answer pictures with the one
// upload they offer, recorded questions, and the student lists behind the icons and counts.
#include "foundation/colorprogressbar.h"
#include "foundation/ilabel.h"
#include "foundation/iwidget.h"
#include "foundation/scale.h"
#include "logcapture.h"
#include "quiz/gridwidget.h"
#include "quiz/histogramwidget.h"
#include "quiz/resultlistwindow.h"
#include "quiz/rightanswerwidget.h"
#include "quiz/tjudgeresultwindow.h"
#include "resultwindowkit.h"
#include "resultwindowrig.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The expected texts below write this size out, such as "40人" and the ring maximum of 40, while
// other rows compute from it, so changing the constant means changing those literals too.
constexpr int kClassSize = 40;
// The roster's student ids run upwards from here without gaps. Expected entries such as "900 Y 1
// 2000" spell the number out.
constexpr int kFirstSid = 900;

// Answers "text@ms" (or "text*count@ms"), one student each from the given sid on, in order.
QList<AnswerEntry> judgeAnswersOf(const QStringList &given, int firstSid = kFirstSid)
{
    // A count takes consecutive ids: "Y*3" followed by "X" from 900 on gives Y to 900, 901 and 902
    // and X to 903. Tests use this to work out who is left without an answer.
    return ResultWindowKit::answersOf(given, firstSid);
}

// Keeps the order of the bars, so a comparison checks the order of the axis as well as its labels.
QStringList barLabels(const QList<HistogramBar> &bars)
{
    QStringList out;
    for (const HistogramBar &b : bars)
        out << b.label;
    return out;
}

} // namespace

// QObject has to be the first base, because moc requires that under multiple inheritance. The rig
// supplies mWindow, pick() and the set-up and tear-down of the class. Each test makes its own
// window through makeWindow() and leaves closing it to cleanup().
class TestTJudgeResultWindow : public QObject, public ResultWindowRig<TJudgeResultWindow>
{
    Q_OBJECT

    TJudgeResultWindow *makeWindow()
    {
        // The qualified call is needed because this class's makeWindow() hides the rig's function
        // of the same name; without it the function would call itself forever.
        ResultWindowRig::makeWindow();
        // Unlike the choice windows it does not show itself: its owner shows it.
        mWindow->show();
        return mWindow;
    }

private Q_SLOTS:
    // Runs once before all tests, so the roster is shared by them while the windows are not.
    void initTestCase() { setUpClass(kClassSize, kFirstSid, false); }

    // Qt Test calls this after each test function and after each data row, also when a check has
    // failed, so no window or student list carries over into the next row.
    void cleanup() { tearDownWindow(); }

    void prepared()
    {
        makeWindow();
        QVERIFY(mWindow->isVisible());
        QCOMPARE(mWindow->size(), QSize(scaledInt(330), scaledInt(300)));
        // The ring already has the class size as its maximum although no answers were set, and so
        // the no-answer count starts at the whole class.
        QCOMPARE(mWindow->answerRing()->maximum(), kClassSize);
        QCOMPARE(mWindow->answerRing()->value(), 0);
        QCOMPARE(mWindow->answerRing()->secondValue(), 0);
        QCOMPARE(mWindow->trueCountLabel()->text(), QStringLiteral("0人"));
        QCOMPARE(mWindow->falseCountLabel()->text(), QStringLiteral("0人"));
        QCOMPARE(mWindow->noAnswerCountLabel()->text(), QStringLiteral("40人"));
        QCOMPARE(mWindow->timeChart()->caption(), QStringLiteral("时间分布图"));
        QCOMPARE(mWindow->timeChart()->unitText(), QStringLiteral("时间(s)"));
        QCOMPARE(mWindow->timeChart()->axisTitle(), QStringLiteral("人数(人)"));
        QCOMPARE(mWindow->timeChart()->title(), QStringLiteral("平均答题时间: 0s"));
        QCOMPARE(mWindow->timeChart()->mode(), 1);
        // Before any answers the axis has five steps up to 25. Once answers are set it changes to
        // ten bars labelled 1 to 10, which counts() checks.
        QCOMPARE(barLabels(mWindow->timeChart()->bars()), QStringList({"5", "10", "15", "20", "25"}));
        // isHidden() asks whether the button itself was hidden. isVisible() would also be false
        // just because a parent is not shown, and the result view has not been opened yet.
        QVERIFY(mWindow->uploadButton()->isHidden());
        QVERIFY(mWindow->prevButton()->isHidden());
        QVERIFY(!mWindow->nextButton()->isHidden());

        // Two picture buttons, true then false, whose pictures all exist.
        const QList<AnswerOption> options = mWindow->picker()->options();
        QCOMPARE(options.size(), 2);
        QCOMPARE(options.at(0).value, QStringLiteral("Y"));
        QCOMPARE(options.at(1).value, QStringLiteral("N"));
        // Captures the resource path inside each url(...) of a style sheet. A path with other
        // characters, such as capitals or digits, does not match and would show up as a wrong
        // total below.
        const QRegularExpression url(QStringLiteral("url\\((:/images/[a-z_]+\\.png)\\)"));
        int pictures = 0;
        for (const AnswerOption &option : options) {
            QVERIFY(option.text.isEmpty());
            // The loop's increment counts the matches while its body loads each picture; a path
            // that is not in the resources gives a null pixmap and fails with the style sheet as
            // the message.
            for (auto it = url.globalMatch(option.styleSheet); it.hasNext(); ++pictures)
                QVERIFY2(!QPixmap(it.next().captured(1)).isNull(), qPrintable(option.styleSheet));
        }
        // Guards the loop above, which would pass without checking anything if the style sheets
        // held no matching url. Four is the total over both options.
        QCOMPARE(pictures, 4);
        for (ILabel *icon : {mWindow->yesImage(), mWindow->noImage(), mWindow->noneImage()}) {
            QVERIFY(!icon->pixmap(Qt::ReturnByValue).isNull());
        }
    }

    void counts_data()
    {
        QTest::addColumn<QStringList>("given");
        // "record:X" shows the answers as a recorded question with right answer X.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("counts");
        // Green is the number of true answers and red the number of false ones, whichever of them
        // is right.
        QTest::addColumn<QList<int>>("ring"); // maximum, green, red
        // Each filled bar reads label=right/other, and empty bars are left out. Before a right
        // answer is known the students all stand in the second number.
        QTest::addColumn<QString>("timeBars");
        QTest::addColumn<qint64>("averageMs");

        QTest::newRow("no answers") << QStringList() << QString() << QStringList{"0人", "0人", "40人"}
                                    << QList<int>{40, 0, 0} << QString() << qint64(0);
        // The average is (25 * 2500 + 10 * 6000) / 35 = 3500 ms. An answer of 2500 ms belongs to
        // bar 3, as times round up to whole seconds, and 6000 ms is exactly bar 6.
        QTest::newRow("25 true, 10 false, before a right answer")
            << QStringList{"Y*25@2500", "N*10@6000"} << QString() << QStringList{"25人", "10人", "5人"}
            << QList<int>{40, 25, 10} << "3=0/25 6=0/10" << qint64(3500);
        // Choosing true moves the 25 students of bar 3 from the second number to the first. The
        // counts, the ring and the average do not depend on the right answer and stay the same.
        QTest::newRow("the same after true was chosen")
            << QStringList{"Y*25@2500", "N*10@6000"} << "pick:Y" << QStringList{"25人", "10人", "5人"}
            << QList<int>{40, 25, 10} << "3=25/0 6=0/10" << qint64(3500);
        // Students who have since left the class still count on the ring.
        QTest::newRow("recorded answers of more students than the roster")
            << QStringList{"Y*30@1000", "N*15@2000"} << "record:N" << QStringList{"30人", "15人", "0人"}
            << QList<int>{45, 30, 15} << "1=0/30 2=15/0" << qint64(1333);
        // A card sending something else is timed, but in no count and not in the divisor.
        QTest::newRow("an answer other than true or false")
            << QStringList{"Y@2000", "N@4000", "X@9000"} << QString() << QStringList{"1人", "1人", "38人"}
            << QList<int>{40, 1, 1} << "2=0/1 4=0/1 9=0/1" << qint64(7500);
    }

    void counts()
    {
        QFETCH(QStringList, given);
        QFETCH(QString, how);
        QFETCH(QStringList, counts);
        QFETCH(QList<int>, ring);
        QFETCH(QString, timeBars);
        QFETCH(qint64, averageMs);

        // The first answers come from students before the roster, so that a long list outnumbers it.
        const QList<AnswerEntry> answers = judgeAnswersOf(given, given.isEmpty() ? kFirstSid : kFirstSid - 5);
        makeWindow();
        // The prefix selects the path and the rest is the right answer: mid(7) skips "record:" and
        // mid(5) below skips "pick:". A recorded question brings its right answer along, so
        // nothing is picked for it.
        if (how.startsWith(QLatin1String("record:"))) {
            ExamRecordQuestion question;
            for (const AnswerEntry &e : answers)
                question.answers << StudentAnswer{e.sid, e.answer, e.answerTime};
            mWindow->setRecordAnswers(question, how.mid(7));
        } else {
            mWindow->setAnswers(answers);
        }
        mWindow->showResultView();
        if (how.startsWith(QLatin1String("pick:")))
            pick(how.mid(5));

        // The parentheses around the braced list are needed: the preprocessor does not treat
        // braces as grouping and would split the macro's arguments at the commas.
        QCOMPARE(QStringList({mWindow->trueCountLabel()->text(), mWindow->falseCountLabel()->text(),
                              mWindow->noAnswerCountLabel()->text()}),
                 counts);
        QCOMPARE(QList<int>({mWindow->answerRing()->maximum(), mWindow->answerRing()->value(),
                             mWindow->answerRing()->secondValue()}),
                 ring);
        const QList<HistogramBar> bars = mWindow->timeChart()->bars();
        // The ten bars are there even without answers, as soon as setAnswers() or
        // setRecordAnswers() has run.
        QCOMPARE(bars.size(), 10);
        QCOMPARE(bars.first().label, QStringLiteral("1"));
        QCOMPARE(bars.last().label, QStringLiteral("10"));
        QCOMPARE(ResultWindowKit::filledBars(bars), timeBars);
        QCOMPARE(mWindow->averageMs(), averageMs);
        // The title shows whole seconds with the rest cut off, by integer division: 3500 ms reads
        // "3s" and 1333 ms reads "1s".
        QCOMPARE(mWindow->timeChart()->title(), QStringLiteral("平均答题时间: %1s").arg(averageMs / 1000));
    }

    void groupsOnlyTrueAndFalse()
    {
        makeWindow();
        // Seven students get an entry, 900 to 906: three Y, one X, two N and one with an empty
        // answer.
        mWindow->setAnswers(judgeAnswersOf({"Y*3", "X", "N*2", ""}));
        const auto groups = mWindow->groups();
        // Neither X nor the empty answer gets a group of its own. The keys are compared in sorted
        // order.
        QCOMPARE(groups.keys(), QStringList({"N", "Y", "noanswer"}));
        QCOMPARE(groups.value("Y").size(), 3);
        QCOMPARE(groups.value("N").size(), 2);
        // The cards that sent something else answered: they are not among those without an answer.
        QCOMPARE(groups.value("noanswer").size(), kClassSize - 7);
        // 907 is the first roster student without an entry, which shows that this group is found
        // by id.
        QCOMPARE(groups.value("noanswer").first().sid, kFirstSid + 7);
        QCOMPARE(groups.value("noanswer").first().status, 0);
    }

    void tapListsTheStudents_data()
    {
        // The target is kept as a name, because the rows are built before any window exists; the
        // test turns it into a label of its own window.
        QTest::addColumn<QString>("target");
        // This is the text expected in the log, while the title is what the list shows: a tap on
        // true logs "Y" and opens a list headed "对".
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("rows");
        QTest::newRow("true icon") << "labelYesImage"
                                   << "Y"
                                   << "对" << 3;
        QTest::newRow("true count") << "trueCount"
                                    << "Y"
                                    << "对" << 3;
        QTest::newRow("false icon") << "labelNoImage"
                                    << "N"
                                    << "错" << 2;
        QTest::newRow("false count") << "falseCount"
                                     << "N"
                                     << "错" << 2;
        // Of 40 students six sent something, the one with X included, so the list has 34 rows.
        QTest::newRow("no-answer icon") << "labelNoneImage"
                                        << "未答"
                                        << "未答" << kClassSize - 6;
        QTest::newRow("no-answer count") << "noAnswerCount"
                                         << "未答"
                                         << "未答" << kClassSize - 6;
    }

    void tapListsTheStudents()
    {
        QFETCH(QString, target);
        QFETCH(QString, answer);
        QFETCH(QString, title);
        QFETCH(int, rows);

        LogCapture log;
        makeWindow();
        mWindow->setAnswers(judgeAnswersOf({"Y*3", "N*2", "X"}));
        mWindow->showResultView();
        pick(QStringLiteral("Y"));

        // Built anew for each row, since the labels belong to the window just made. An unknown
        // name would give a null pointer.
        QMap<QString, ILabel *> targets = {
            {"labelYesImage", mWindow->yesImage()},   {"trueCount", mWindow->trueCountLabel()},
            {"labelNoImage", mWindow->noImage()},     {"falseCount", mWindow->falseCountLabel()},
            {"labelNoneImage", mWindow->noneImage()}, {"noAnswerCount", mWindow->noAnswerCountLabel()}};
        ILabel *label = targets.value(target);
        QVERIFY(label->isVisible());
        // The last count runs past the panel's edge: tap the part of it that shows.
        const QRect shown = label->visibleRegion().boundingRect();
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, shown.center());
        QVERIFY(log.contains(QStringLiteral("onAnswerItemClicked : ") + answer));

        // The list is a window of its own and not a child found inside the result window, so it is
        // looked up among the visible lists.
        const QList<ResultListWindow *> lists = ResultWindowKit::visibleLists();
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.first()->titleLabel()->text(), title);
        QCOMPARE(lists.first()->grid()->items().size(), rows);

        // A second tap replaces the list rather than piling up another one.
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, shown.center());
        // A widget given to deleteLater() goes away only when its deferred delete event is
        // handled. Sending those events here removes the replaced list at once; the retrying check
        // below covers anything that takes longer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_COMPARE(ResultWindowKit::visibleLists().size(), 1);
    }

    // The pick shows on its button; the upload button stands in the title row, clear of the ring,
    // the counts and the time chart; a pick after the upload recounts (the upload itself:
    // tst_tresultwindow).
    void pickAndUploadButton()
    {
        LogCapture log;
        makeWindow();
        mWindow->setAnswers(judgeAnswersOf({"Y*3", "N*2"}));
        mWindow->showResultView();

        pick(QStringLiteral("N"));
        QVERIFY(log.contains(QStringLiteral("onRightAnswerChanged: N")));
        QVERIFY(mWindow->picker()->buttons().value("N")->isChecked());
        QVERIFY(!mWindow->picker()->buttons().value("Y")->isChecked());
        // Both rectangles are mapped into the window's coordinates, since the two widgets may have
        // different parents and their own positions could not be compared.
        const QRect button(mWindow->uploadButton()->mapTo(mWindow, QPoint()),
                           mWindow->uploadButton()->size());
        QVERIFY(button.bottom() < scaledInt(40));
        QVERIFY(!button.intersects(
            QRect(mWindow->picker()->mapTo(mWindow, QPoint()), mWindow->picker()->size())));

        QTest::mouseClick(mWindow->uploadButton(), Qt::LeftButton);
        pick(QStringLiteral("Y"));
        // The true answers now stand in the first number and the two false ones in the second, so
        // a pick still recounts the time bars after the upload button was pressed.
        QCOMPARE(ResultWindowKit::filledBars(mWindow->timeBars()), QStringLiteral("1=3/2"));
    }

    void recordedQuestion()
    {
        makeWindow();
        // Attached before the answers are loaded, so that an upload signal sent while loading
        // would be counted too.
        QSignalSpy uploads(mWindow.data(), &TResultWindow::upload_answer);
        ExamRecordQuestion question;
        // The third student's time is zero. It still falls into bar 1 and still counts in the
        // divisor: (2000 + 4000 + 0) / 3 = 2000 ms.
        question.answers << StudentAnswer{kFirstSid, QStringLiteral("Y"), 2000}
                         << StudentAnswer{kFirstSid + 1, QStringLiteral("N"), 4000}
                         << StudentAnswer{kFirstSid + 2, QStringLiteral("Y"), 0};
        mWindow->setRecordAnswers(question, QStringLiteral("Y"));
        mWindow->showResultView();

        // Each entry reads id, answer, status and time. The status is worked out from the right
        // answer passed in: 1 for Y and 0 for N.
        QCOMPARE(ResultWindowKit::describeEntries(mWindow->answers()),
                 QStringList({"900 Y 1 2000", "901 N 0 4000", "902 Y 1 0"}));
        QCOMPARE(ResultWindowKit::filledBars(mWindow->timeBars()), QStringLiteral("1=1/0 2=1/0 4=0/1"));
        QCOMPARE(mWindow->averageMs(), qint64(2000));

        QVERIFY(mWindow->picker()->buttons().value("Y")->isChecked());
        verifyRightAnswerFixed(QStringLiteral("N"), QStringLiteral("Y"));
        QCOMPARE(uploads.count(), 0);
    }

    void slideBetweenThePages()
    {
        makeWindow();
        mWindow->setAnswers(judgeAnswersOf({"Y"}));
        mWindow->showResultView();
        const QPoint answerPage(0, scaledInt(85));
        // The container holding both pages moves left by one window width, so only x changes
        // between the two positions.
        const QPoint timePage(-scaledInt(330), scaledInt(85));
        QCOMPARE(mWindow->pagesContainer()->pos(), answerPage);

        QTest::mouseClick(mWindow->nextButton(), Qt::LeftButton);
        // The arrows switch as soon as the button is clicked, while the container may still be
        // moving; that is why its position is checked with a retry.
        QVERIFY(mWindow->nextButton()->isHidden());
        QVERIFY(mWindow->prevButton()->isVisible());
        QTRY_COMPARE(mWindow->pagesContainer()->pos(), timePage);
        const QRect time(mWindow->timeChart()->mapTo(mWindow, QPoint()), mWindow->timeChart()->size());
        const QRect answers(mWindow->answerPage()->mapTo(mWindow, QPoint()), mWindow->answerPage()->size());
        QVERIFY(mWindow->rect().contains(time));
        // The right edge lies left of the window's own left edge, so no strip of the answer page
        // remains in view.
        QVERIFY(answers.right() < 0);

        QTest::mouseClick(mWindow->prevButton(), Qt::LeftButton);
        QVERIFY(mWindow->prevButton()->isHidden());
        QVERIFY(mWindow->nextButton()->isVisible());
        QTRY_COMPARE(mWindow->pagesContainer()->pos(), answerPage);
    }
};

// Provides main() with the application object that widgets need. The moc file is included below it
// because a class with Q_OBJECT declared in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestTJudgeResultWindow)
#include "tst_tjudgeresultwindow.moc"
