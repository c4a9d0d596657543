// The result windows the phone opens, driven as the phone's hub drives them: construct, set the
// class size, move, hand over the statistics (filled from the phone's answer list and grouped),
// ask for a view. Counts and ring of true/false, the time buckets of all three, the answer bars
// of single and multiple choice, the right answer shown or hidden on disabled buttons, bars that
// answer no click, the view words, and the children following the window's size.
#include "resultwindowkit.h"

#include "foundation/colorprogressbar.h"
#include "foundation/ilabel.h"
#include "foundation/iwidget.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "quiz/answerstatistics.h"
#include "quiz/choiceresultwindow.h"
#include "quiz/histogramgeometry.h"
#include "quiz/histogramwidget.h"
#include "quiz/judgeresultwindow.h"
#include "quiz/multiplechoiceresultwindow.h"
#include "quiz/rightanswerwidget.h"
#include "testenv.h"
#include "testwaits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// The phone's answer list from "text*count" items (count 1 when left out), each answer a student
// of its own from sid 1 on, all after the same whole seconds (no upload time).
QByteArray phoneList(const QStringList &items, int seconds = 4)
{
    // Sids run on across the items: "对*25" followed by "错*10" gives sids 1 to 25 the first answer
    // and 26 to 35 the second.
    QJsonArray list;
    int sid = 1;
    for (const QString &item : items) {
        const QStringList parts = item.split(QLatin1Char('*'));
        const int count = parts.size() > 1 ? parts.at(1).toInt() : 1;
        for (int i = 0; i < count; ++i) {
            // The status is 0 for right and wrong answers alike, so this list cannot carry a
            // right/wrong split; the cases that check one build their entries with
            // timedStatistics.
            list.append(QJsonObject{{QStringLiteral("sid"), sid++},
                                    {QStringLiteral("status"), 0},
                                    {QStringLiteral("answerTime"), seconds},
                                    {QStringLiteral("answer"), parts.at(0)}});
        }
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// The roster sits in a process-wide instance and outlives a test, so each test that parses answers
// installs its own first. statisticsFor hands the same instance to the parser.
void setRoster(int size)
{
    StudentData::instance()->setStudents(ResultWindowKit::numberedClass(size, 1));
}

// The statistics as the hub fills them for one finished question.
AnswerStatistics statisticsFor(const QString &type, const QString &rightAnswer, const QStringList &items)
{
    // Parsing has to come before grouping, which works on the parsed entries, and the right answer
    // is set before both.
    AnswerStatistics statistics;
    statistics.rightAnswer = rightAnswer;
    statistics.parseAnswerInfo(phoneList(items), QString(), *StudentData::instance());
    statistics.groupByAnswer(type);
    return statistics;
}

// Answers with exact millisecond times (the phone's list has whole seconds only).
AnswerStatistics timedStatistics(const QString &type, const QStringList &answers, const QList<int> &times,
                                 const QList<int> &statuses)
{
    // The three lists run in parallel and must be equally long, since times and statuses are read
    // at each answer's index. The entries skip the parser, so texts such as "noanswer" with status
    // -1 go in as written.
    AnswerStatistics statistics;
    for (int i = 0; i < answers.size(); ++i) {
        AnswerEntry e;
        e.sid = i + 1;
        e.answer = answers.at(i);
        e.answerTime = times.at(i);
        e.status = statuses.at(i);
        statistics.answers << e;
    }
    statistics.groupByAnswer(type);
    return statistics;
}

// The opener's order of calls.
template <typename Window>
Window *open(Window *window, int classSize, const AnswerStatistics &statistics, const QString &view)
{
    // The template keeps the window's own type, so a test can pass a new expression and reach that
    // type's accessors on the result. The windows have no parent; cleanup deletes them. The
    // statistics go in before the view is named, because naming it is what puts bars into a choice
    // window's chart.
    window->setStudentCount(classSize);
    window->move(100, 100);
    window->setAnswerStatistics(statistics);
    window->showView(view);
    return window;
}

// Only the multiple choice window takes the right answer in its constructor; the other two learn
// it from the statistics. Every type besides the first two ends up as multiple choice.
ResultWindow *makeWindow(const QString &type, const QString &rightAnswer)
{
    if (type == AnswerStatistics::kTrueFalse)
        return new JudgeResultWindow;
    if (type == AnswerStatistics::kSingleChoice)
        return new ChoiceResultWindow;
    return new MultipleChoiceResultWindow(rightAnswer);
}

// "label value" per bar; "label value/right/wrong" for time bars.
QStringList describeBars(const QList<HistogramBar> &bars)
{
    // Turns bars into text so that one list comparison shows every difference at once. A time bar
    // labelled 3 with two answers, one right and one wrong, reads "3 2/1/1"; an answer bar reads
    // "A 3".
    QStringList out;
    for (const HistogramBar &bar : bars) {
        QString text = QStringLiteral("%1 %2").arg(bar.label).arg(bar.value);
        if (bar.kind == 1)
            text += QStringLiteral("/%1/%2").arg(bar.rightValue).arg(bar.wrongValue);
        out << text;
    }
    return out;
}

// The second cast also serves multiple choice windows, which count as a ChoiceResultWindow. A
// window of neither kind must not be passed, since qobject_cast would give null and the call goes
// straight through it.
QList<HistogramBar> timeBarsOf(ResultWindow *window)
{
    if (auto *judge = qobject_cast<JudgeResultWindow *>(window))
        return judge->timeBars();
    return qobject_cast<ChoiceResultWindow *>(window)->timeBars();
}

// The true/false window has a separate time chart beside its result panel, while the choice
// windows show answers and times in one chart. For those, visibility alone does not tell the view,
// so callers check the mode as well.
HistogramWidget *timeChartOf(ResultWindow *window)
{
    if (auto *judge = qobject_cast<JudgeResultWindow *>(window))
        return judge->timeChart();
    return qobject_cast<ChoiceResultWindow *>(window)->chart();
}

// Both window families offer the same picker type, so rightAnswer can test all three question
// types with one body.
RightAnswerWidget *pickerOf(ResultWindow *window)
{
    if (auto *judge = qobject_cast<JudgeResultWindow *>(window))
        return judge->rightAnswerPicker();
    return qobject_cast<ChoiceResultWindow *>(window)->rightAnswerPicker();
}

ILabel *captionOf(ResultWindow *window)
{
    if (auto *judge = qobject_cast<JudgeResultWindow *>(window))
        return judge->answerLabel();
    return qobject_cast<ChoiceResultWindow *>(window)->answerLabel();
}

} // namespace

// Tests leave their windows open when they end. QCOMPARE and QVERIFY return from the slot on
// failure, so deleting at the end of a test would be skipped then; cleanup runs after each data
// row, passed or failed.
class TestPhoneResultWindows : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        // Registers the resource collection by hand, which Qt needs when a .qrc is linked in from
        // a static library. It must precede the picture check below.
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        // Fixed arguments, where the X11 test calls initScaleRates. The pixel sizes expected in
        // followsWindowSize, such as 560 by 400, belong to this scale.
        setScaleRates(96, 1920);
        // QPixmap does not fail on a missing resource, it just stays null and draws nothing.
        // Checking here names the missing picture instead of leaving a blank spot in a window.
        for (const char *picture :
             {":/images/true.png", ":/images/false_checked.png", ":/images/answer_right.png",
              ":/images/answer_wrong.png", ":/images/answer_no.png"})
            QVERIFY2(!QPixmap(QString::fromLatin1(picture)).isNull(), picture);
    }

    void cleanup()
    {
        // topLevelWidgets returns a list of its own, so deleting widgets does not disturb the
        // loop.
        for (QWidget *w : QApplication::topLevelWidgets())
            delete w;
    }

    void trueFalseCounts_data()
    {
        // The third count is what the other two leave of the class, 40 - 25 - 10 = 5, and stops at
        // 0. The ring's maximum is the larger of class size and answers: 8 + 5 = 13 for a class of
        // 10.
        QTest::addColumn<int>("classSize");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("counts"); // right, wrong, none
        QTest::addColumn<int>("ringMaximum");

        QTest::newRow("25 true, 10 false, 5 silent")
            << 40 << QStringList{"对*25", "错*10"} << QStringList{"25人", "10人", "5人"} << 40;
        // Students who left the class since still answered: the ring grows, nobody is missing.
        QTest::newRow("more answers than students")
            << 10 << QStringList{"对*8", "错*5"} << QStringList{"8人", "5人", "0人"} << 13;
        // With no answers the ring keeps the class size as its maximum, so it is empty but still
        // has a range.
        QTest::newRow("nobody answered") << 30 << QStringList{} << QStringList{"0人", "0人", "30人"} << 30;
        // A text that is neither true nor false is no answer to the question.
        QTest::newRow("stray text") << 5 << QStringList{"对*2", "X"} << QStringList{"2人", "0人", "3人"} << 5;
    }
    void trueFalseCounts()
    {
        QFETCH(int, classSize);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, counts);
        QFETCH(int, ringMaximum);

        setRoster(classSize);
        // The list says 对 and 错 where timedStatistics stores Y and N directly, so these counts
        // also depend on the parser's translation.
        const AnswerStatistics statistics =
            statisticsFor(AnswerStatistics::kTrueFalse, QStringLiteral("Y"), answers);
        auto *window = open(new JudgeResultWindow, classSize, statistics, ResultWindow::kResultView);

        QCOMPARE((QStringList{window->rightCountLabel()->text(), window->wrongCountLabel()->text(),
                              window->noneCountLabel()->text()}),
                 counts);
        QCOMPARE(window->ring()->maximum(), ringMaximum);
        // chopped(1) drops the trailing 人, so "25人" becomes 25. The ring's first value must match
        // the right count and its second value the wrong count.
        QCOMPARE(window->ring()->value(), counts.at(0).chopped(1).toInt());
        QCOMPARE(window->ring()->secondValue(), counts.at(1).chopped(1).toInt());
    }

    void timeBuckets_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QStringList>("bars");
        QTest::addColumn<QString>("title");

        // 0.4 s counts as 1 s and joins 3 s in the first bucket of 3; 27 s is the ninth.
        const QStringList judgeBars = {"3 2/1/1",  "6 0/0/0",  "9 0/0/0",  "12 0/0/0", "15 0/0/0",
                                       "18 0/0/0", "21 0/0/0", "24 0/0/0", "27 1/0/1", "30 0/0/0"};
        // Ten buckets have to reach 27 s, which takes a width of 3 and gives labels 3 to 30, each
        // the upper end of its bucket. The average is 30.4 / 3 = 10.1, shown as 10; counting 0.4 s
        // as 1 s would give 10.3 and the same title.
        QTest::newRow("true/false, 0.4 s, 3 s, 27 s")
            << AnswerStatistics::kTrueFalse << QStringList{"Y", "N", "N"} << QList<int>{400, 3000, 27000}
            << QList<int>{1, 0, 0} << judgeBars << QStringLiteral("平均答题时间: 10s");
        QTest::newRow("single choice, 0.4 s, 3 s, 27 s")
            << AnswerStatistics::kSingleChoice << QStringList{"A", "B", "C"} << QList<int>{400, 3000, 27000}
            << QList<int>{1, 0, 0} << judgeBars << QStringLiteral("平均答题时间: 10s");

        // With nothing to time, the buckets are one second wide, labelled 1 to 10, and the average
        // reads 0s although there is no answer to divide by.
        QStringList empty;
        for (int b = 1; b <= 10; ++b)
            empty << QStringLiteral("%1 0/0/0").arg(b);
        for (const QString &type : {AnswerStatistics::kTrueFalse, AnswerStatistics::kSingleChoice,
                                    AnswerStatistics::kMultipleChoice}) {
            QTest::newRow(qPrintable(type + QStringLiteral(", no answers")))
                << type << QStringList{} << QList<int>{} << QList<int>{} << empty
                << QStringLiteral("平均答题时间: 0s");
        }

        // Each window's own divisor: true/false divides by its true and false answers only,
        // the choice windows by every answered entry; the silent students are not timed.
        QStringList divisorBars = empty;
        // The longest time is 6 s, so buckets stay one second wide and the index is the second
        // minus one. The silent entry, at 0 s with status -1, appears in no bar.
        divisorBars[1] = QStringLiteral("2 1/1/0");
        divisorBars[3] = QStringLiteral("4 1/0/1");
        divisorBars[5] = QStringLiteral("6 1/0/1");
        // The "X" leaves the divisor but not the sum: (2 + 4 + 6) / 2 = 6. It also keeps its place
        // among the bars, as a wrong answer at 6 s.
        QTest::newRow("true/false divisor")
            << AnswerStatistics::kTrueFalse << QStringList{"Y", "N", "X", "noanswer"}
            << QList<int>{2000, 4000, 6000, 0} << QList<int>{1, 0, 0, -1} << divisorBars
            << QStringLiteral("平均答题时间: 6s");
        // "G" lies outside the letters A to F yet counts as answered, so the same times give 12 /
        // 3 = 4.
        QTest::newRow("single choice divisor")
            << AnswerStatistics::kSingleChoice << QStringList{"A", "B", "G", "noanswer"}
            << QList<int>{2000, 4000, 6000, 0} << QList<int>{1, 0, 0, -1} << divisorBars
            << QStringLiteral("平均答题时间: 4s");
        // Only "noanswer" is left out here, so three entries share the 12 s and the average is
        // again 4.
        QTest::newRow("multiple choice divisor")
            << AnswerStatistics::kMultipleChoice << QStringList{"AB", "A", "ABC", "noanswer"}
            << QList<int>{2000, 4000, 6000, 0} << QList<int>{1, 0, 0, -1} << divisorBars
            << QStringLiteral("平均答题时间: 4s");
    }
    void timeBuckets()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, answers);
        QFETCH(QList<int>, times);
        QFETCH(QList<int>, statuses);
        QFETCH(QStringList, bars);
        QFETCH(QString, title);

        // The entries are not parsed, so no roster is needed. The class size of 40 is passed to
        // the window separately and must not affect the time bars.
        setRoster(0);
        AnswerStatistics statistics = timedStatistics(type, answers, times, statuses);
        // Grouping already ran inside timedStatistics, before this was set. In the rows with
        // answers the first one also has status 1, so text and status agree on who was right. For
        // an empty list value(0) gives an empty string.
        statistics.rightAnswer = answers.value(0);
        ResultWindow *window =
            open(makeWindow(type, statistics.rightAnswer), 40, statistics, ResultWindow::kTimeView);

        // The bars are checked twice, first as the window works them out and at the end as the
        // chart received them, so a failure tells which of the two steps went wrong.
        QCOMPARE(describeBars(timeBarsOf(window)), bars);
        HistogramWidget *chart = timeChartOf(window);
        QVERIFY(chart->isVisible());
        QCOMPARE(chart->mode(), 1);
        QCOMPARE(chart->caption(), QStringLiteral("时间分布图"));
        QCOMPARE(chart->unitText(), QStringLiteral("时间(s)"));
        QCOMPARE(chart->axisTitle(), QStringLiteral("人数(人)"));
        QCOMPARE(chart->title(), title);
        QCOMPARE(describeBars(chart->bars()), bars);
    }

    void answerBars_data()
    {
        // Bars are listed in display order with 未答 last, holding what the answers leave of the
        // class: in the first row 30 - (3 + 20 + 4) = 3.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("rightAnswer");
        QTest::addColumn<int>("classSize");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("bars");

        // The phone does not say how many options there were: always A to F.
        QTest::newRow("four options")
            << AnswerStatistics::kSingleChoice << "B" << 30 << QStringList{"A*3", "B*20", "D*4"}
            << QStringList{"A 3", "B 20", "C 0", "D 4", "E 0", "F 0", "未答 3"};
        QTest::newRow("nobody answered") << AnswerStatistics::kSingleChoice << "" << 5 << QStringList{}
                                         << QStringList{"A 0", "B 0", "C 0", "D 0", "E 0", "F 0", "未答 5"};
        // The right answer first whatever its size (a card's "CA" is "AC"), the two commonest
        // others kept, the rest merged.
        QTest::newRow("multiple, merged rest")
            << AnswerStatistics::kMultipleChoice << "AC" << 30
            << QStringList{"AC*9", "CA*3", "A*5", "B*3", "C*2", "D*2", "ABCD*4"}
            << QStringList{"AC 12", "A 5", "ABCD 4", "其他 7", "未答 2"};
        // The right answer keeps its leading bar even when nobody chose it. A and C tie at 2 and
        // come in letter order although C was sent first, and with nothing left to merge there is
        // no 其他 bar.
        QTest::newRow("multiple, equal sizes in letter order")
            << AnswerStatistics::kMultipleChoice << "BD" << 6 << QStringList{"C*2", "A*2"}
            << QStringList{"BD 0", "A 2", "C 2", "未答 2"};
        // The right answer's letters are put in order too, so "CA" meets the "AC" answers in one
        // bar instead of standing beside them with 0.
        QTest::newRow("multiple, right answer given as CA")
            << AnswerStatistics::kMultipleChoice << "CA" << 4 << QStringList{"AC*3"}
            << QStringList{"AC 3", "未答 1"};
    }
    void answerBars()
    {
        QFETCH(QString, type);
        QFETCH(QString, rightAnswer);
        QFETCH(int, classSize);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, bars);

        setRoster(classSize);
        const AnswerStatistics statistics = statisticsFor(type, rightAnswer, answers);
        auto *window = qobject_cast<ChoiceResultWindow *>(
            open(makeWindow(type, rightAnswer), classSize, statistics, ResultWindow::kResultView));

        QCOMPARE(describeBars(window->answerBars()), bars);
        QCOMPARE(window->chart()->mode(), 0);
        QCOMPARE(window->chart()->caption(), QStringLiteral("答案分布图"));
        // The chart is constructed with the unit 时间(s), as choiceViews shows, and also serves the
        // time view. Showing answers therefore has to clear the unit, axis title and title, or the
        // time texts would stay on screen.
        QCOMPARE(window->chart()->unitText(), QString());
        QCOMPARE(window->chart()->axisTitle(), QString());
        QCOMPARE(window->chart()->title(), QString());
        QCOMPARE(describeBars(window->chart()->bars()), bars);
        // describeBars sets only kind 1 apart, so any other kind would look like an answer bar in
        // the text.
        for (const HistogramBar &bar : window->answerBars())
            QCOMPARE(bar.kind, 0);
    }

    // The groups as the phone's grouping leaves them for a right answer "AC": 12 right, 5 "A",
    // 4 merged into "other", 2 without an answer.
    void multipleChoiceGroups()
    {
        AnswerStatistics statistics;
        statistics.rightAnswer = QStringLiteral("AC");
        // Makes n default entries. The bars need only the size of each group, so the entries'
        // contents do not matter; 12 + 5 + 4 + 2 adds up to the class of 23.
        auto entries = [](int n) { return QVector<AnswerEntry>(n).toList(); };
        statistics.groups.insert(QStringLiteral("AC"), entries(12));
        statistics.groups.insert(QStringLiteral("A"), entries(5));
        statistics.groups.insert(AnswerStatistics::kOther, entries(4));
        statistics.groups.insert(AnswerStatistics::kNoAnswer, entries(2));
        auto *window = open(new MultipleChoiceResultWindow(QStringLiteral("AC")), 23, statistics,
                            ResultWindow::kResultView);

        QCOMPARE(describeBars(window->answerBars()), (QStringList{"AC 12", "A 5", "其他 4", "未答 2"}));
        const HistogramBar none = window->answerBars().last();
        // The count is carried in rightValue as well as in value; describeBars prints it only for
        // time bars, so it is checked separately.
        QCOMPARE(none.rightValue, 2);
    }

    void rightAnswer_data()
    {
        // The buttons are compared by their keys, in sorted order, hence N before Y. Multiple
        // choice has a single button whose key is the whole answer, an empty key when there is
        // none.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("rightAnswer");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("checked"); // "" for none shown

        QTest::newRow("true/false, right")
            << AnswerStatistics::kTrueFalse << "Y" << QStringList{"N", "Y"} << "Y";
        QTest::newRow("true/false, none")
            << AnswerStatistics::kTrueFalse << "" << QStringList{"N", "Y"} << "";
        QTest::newRow("single, C") << AnswerStatistics::kSingleChoice << "C"
                                   << QStringList{"A", "B", "C", "D", "E", "F"} << "C";
        QTest::newRow("single, none")
            << AnswerStatistics::kSingleChoice << "" << QStringList{"A", "B", "C", "D", "E", "F"} << "";
        QTest::newRow("multiple, ABD")
            << AnswerStatistics::kMultipleChoice << "ABD" << QStringList{"ABD"} << "ABD";
        QTest::newRow("multiple, none") << AnswerStatistics::kMultipleChoice << "" << QStringList{""} << "";
    }
    void rightAnswer()
    {
        QFETCH(QString, type);
        QFETCH(QString, rightAnswer);
        QFETCH(QStringList, buttons);
        QFETCH(QString, checked);

        setRoster(4);
        // Without a right answer one student still answers "A", so the hidden caption and picker
        // go with the missing right answer and not with an empty list.
        const AnswerStatistics statistics =
            statisticsFor(type, rightAnswer, {rightAnswer.isEmpty() ? "A" : rightAnswer});
        ResultWindow *window = open(makeWindow(type, rightAnswer), 4, statistics, ResultWindow::kResultView);
        RightAnswerWidget *picker = pickerOf(window);

        QCOMPARE(captionOf(window)->isVisible(), !rightAnswer.isEmpty());
        QCOMPARE(picker->isVisible(), !rightAnswer.isEmpty());
        if (!rightAnswer.isEmpty())
            QCOMPARE(captionOf(window)->text(), QStringLiteral("答案"));
        QCOMPARE(picker->buttons().keys(), buttons);
        for (QPushButton *button : picker->buttons()) {
            QVERIFY(!button->isEnabled());
            // The second condition matters for multiple choice without a right answer: the only
            // button's key is "" and equals the empty checked column, yet the button must not be
            // checked.
            QCOMPARE(button->isChecked(), picker->buttons().key(button) == checked && !checked.isEmpty());
            // A click on a disabled button changes nothing.
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(button->isChecked(), picker->buttons().key(button) == checked && !checked.isEmpty());
        }
    }

    // A tap on a bar opens nothing: the phone asks for student lists itself.
    void barsAnswerNoClick()
    {
        setRoster(6);
        const AnswerStatistics statistics =
            statisticsFor(AnswerStatistics::kSingleChoice, QStringLiteral("A"), {"A*3", "B*2"});
        auto *window = open(new ChoiceResultWindow, 6, statistics, ResultWindow::kResultView);
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        // Taken once the window is exposed, so the window itself is in the list and only something
        // opened by the taps could change the number.
        const QList<QWidget *> before = QApplication::topLevelWidgets();

        HistogramWidget *chart = window->chart();
        QSignalSpy clicks(chart, &HistogramWidget::item_click);
        const HistogramGeometry geometry = chart->chartGeometry();
        // Clicks the middle of each bar's column, not the drawn bar, so bars of height zero are
        // hit too. Here that makes seven taps: A to F and 未答.
        for (int i = 0; i < chart->bars().size(); ++i)
            QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, geometry.hitColumn(i).center());
        QCOMPARE(clicks.count(), chart->bars().size()); // the chart did report the taps
        // Lets queued calls run first; a window opened through one would otherwise appear only
        // after the count.
        QApplication::processEvents();
        QCOMPARE(QApplication::topLevelWidgets().size(), before.size());
        QCOMPARE(window->rightAnswerPicker()->buttons().value(QStringLiteral("A"))->isChecked(), true);
    }

    void trueFalseViews_data()
    {
        // A new true/false window starts on its result panel, and a word that names no view leaves
        // the current one in place.
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("panelShown");

        QTest::newRow("result") << QStringList{"result_distribution"} << true;
        QTest::newRow("time") << QStringList{"time_distribution"} << false;
        QTest::newRow("time, then result") << QStringList{"time_distribution", "result_distribution"} << true;
        QTest::newRow("time, then another word") << QStringList{"time_distribution", "list"} << false;
        QTest::newRow("another word first") << QStringList{"list"} << true;
    }
    void trueFalseViews()
    {
        QFETCH(QStringList, words);
        QFETCH(bool, panelShown);

        setRoster(3);
        // Built step by step instead of through open, which names just one view, while these rows
        // name up to two in a row.
        auto *window = new JudgeResultWindow;
        window->setStudentCount(3);
        window->setAnswerStatistics(statisticsFor(AnswerStatistics::kTrueFalse, "Y", {"对*2"}));
        for (const QString &word : words)
            window->showView(word);

        QVERIFY(window->isVisible());
        QCOMPARE(window->resultPanel()->isVisible(), panelShown);
        QCOMPARE(window->timeChart()->isVisible(), !panelShown);
        // Both answers took phoneList's default of 4 s, so the average is 4. This holds also in
        // the rows that never ask for the time view: the time chart is filled regardless.
        QCOMPARE(window->timeChart()->title(), QStringLiteral("平均答题时间: 4s"));
    }

    void choiceViews_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("mode"); // -1: the chart as constructed

        QTest::newRow("result") << QStringList{"result_distribution"} << 0;
        QTest::newRow("time") << QStringList{"time_distribution"} << 1;
        QTest::newRow("result, then time") << QStringList{"result_distribution", "time_distribution"} << 1;
        QTest::newRow("result, then another word") << QStringList{"result_distribution", "list"} << 0;
        QTest::newRow("another word first") << QStringList{"list"} << -1;
    }
    void choiceViews()
    {
        QFETCH(QStringList, words);
        QFETCH(int, mode);

        setRoster(3);
        auto *window = new MultipleChoiceResultWindow(QStringLiteral("AB"));
        window->setStudentCount(3);
        window->setAnswerStatistics(statisticsFor(AnswerStatistics::kMultipleChoice, "AB", {"AB*2"}));
        for (const QString &word : words)
            window->showView(word);

        QVERIFY(window->isVisible());
        HistogramWidget *chart = window->chart();
        // An unknown word shows the window but puts no bars into the chart, although the
        // statistics are already there. Caption and unit are still those of construction: the
        // answer caption together with the time unit.
        if (mode == -1) {
            QVERIFY(chart->bars().isEmpty());
            QCOMPARE(chart->caption(), QStringLiteral("答案分布图"));
            QCOMPARE(chart->unitText(), QStringLiteral("时间(s)"));
            return;
        }
        QCOMPARE(chart->mode(), mode);
        QCOMPARE(describeBars(chart->bars()),
                 describeBars(mode == 0 ? window->answerBars() : window->timeBars()));
        QCOMPARE(chart->caption(), mode == 0 ? QStringLiteral("答案分布图") : QStringLiteral("时间分布图"));
    }

    // The fade-in starts every time the phone names a view.
    void viewFadesIn()
    {
        // The window gets neither class size nor statistics, and the word names no view; showing
        // it must work all the same.
        auto *window = new ChoiceResultWindow;
        window->showView(QStringLiteral("anything"));
        QVERIFY(window->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(window->windowOpacity(), 1.0, 5000);
    }

    void followsWindowSize()
    {
        setRoster(2);
        auto *judge = open(new JudgeResultWindow, 2, statisticsFor(AnswerStatistics::kTrueFalse, "N", {"错"}),
                           ResultWindow::kResultView);
        auto *choice =
            open(new ChoiceResultWindow, 2, statisticsFor(AnswerStatistics::kSingleChoice, "A", {"A"}),
                 ResultWindow::kResultView);
        // Both windows start at the same size, the base for the factors below: the true/false
        // window doubles both ways, the choice window doubles in width and halves in height.
        QCOMPARE(judge->size(), QSize(560, 400));
        QCOMPARE(choice->size(), QSize(560, 400));

        judge->resize(1120, 800);
        choice->resize(1120, 200);
        // Waits because the new size may reach the children only through the event loop. Once the
        // background has followed, the others are checked directly.
        QTRY_COMPARE(judge->background()->geometry(), QRect(0, 0, 1120, 800));
        QCOMPARE(judge->ring()->geometry(), QRect(340, 40, 400, 400));
        QCOMPARE(judge->resultPanel()->geometry(), QRect(20, 100, 1080, 700));
        QCOMPARE(judge->timeChart()->geometry(), QRect(10, 100, 1100, 700));
        QCOMPARE(judge->rightCountLabel()->geometry(), QRect(280, 480, 200, 60));
        QCOMPARE(judge->answerLabel()->geometry(), QRect(180, 10, 160, 80));
        QCOMPARE(judge->rightAnswerPicker()->geometry(), QRect(340, 10, 400, 80));
        QTRY_COMPARE(choice->background()->geometry(), QRect(0, 0, 1120, 200));
        // Width and height scale independently. At 560 by 400 this box is 5, 50, 550, 350; doubled
        // across and halved down it becomes 10, 25, 1100, 175.
        QCOMPARE(choice->chart()->geometry(), QRect(10, 25, 1100, 175));
        QCOMPARE(choice->answerLabel()->geometry(), QRect(160, 2, 80, 20));
        QCOMPARE(choice->rightAnswerPicker()->geometry(), QRect(240, 2, 600, 20));
        // Made wide and low (a short screen), "答案" and the letters keep to their boxes' height.
        const ILabel *caption = choice->answerLabel();
        QVERIFY2(QFontMetrics(caption->font()).height() <= caption->height(),
                 qPrintable(QStringLiteral("%1 px text in a %2 px box")
                                .arg(QFontMetrics(caption->font()).height())
                                .arg(caption->height())));
        const auto letters = choice->rightAnswerPicker()->findChildren<QPushButton *>();
        // Without this an empty list would skip the loop and pass.
        QVERIFY(!letters.isEmpty());
        // The ascent is enough here: the capital letters A to F have nothing below the baseline.
        for (const QPushButton *letter : letters)
            QVERIFY2(QFontMetrics(letter->font()).ascent() <= letter->height(),
                     qPrintable(QStringLiteral("%1: ascent %2 px in %3 px")
                                    .arg(letter->text())
                                    .arg(QFontMetrics(letter->font()).ascent())
                                    .arg(letter->height())));
    }
};

// Supplies a main that creates the application object widgets need and runs the slots. The moc
// include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPhoneResultWindows)
#include "tst_phoneresultwindows.moc"
