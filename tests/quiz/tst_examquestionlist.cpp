// The question lists of both class tests: rows and their counts from earlier records, the
// separators, selection and scrolling, live counts of a running question, and a disabled list.
#include "resultwindowkit.h"

#include "cloud/exampaperquestion.h"
#include "cloud/examrecordquestion.h"
#include "cloud/tikuquestion.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "foundation/touchscrollarea.h"
#include "quiz/examprogressbar.h"
#include "quiz/examquestionitem.h"
#include "quiz/examquestionlist.h"
#include "quiz/texaminationquestionitem.h"
#include "quiz/texaminationquestionlist.h"
#include "testenv.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Checks the two question lists, one for paper questions and one for question-bank questions,
// mostly through their common base so that one test body covers both. The helpers build questions
// and answer records whose ids match or miss each other on purpose, and countsOf reads the outcome
// back from a row's progress bar. The lists are given the shared StudentData instance, which this
// function fills; the class size decides how many students count as unanswered. Scrolling is
// tested twice, as a plain calculation and on a shown list.
void setClassSize(int n)
{
    StudentData::instance()->setStudents(ResultWindowKit::numberedClass(n, 900));
}

// Builds one question's record with the right answers first: record(100, 12, 3, "B") gives
// students 900..911 the answer B and 912..914 the answer D. D counts as wrong only because the
// questions built below have B as their answer, so a question answered by D would need another
// filler. Pass a different firstSid when two records of one question should come from different
// students.
ExamRecordQuestion record(int id, int right, int wrong, const QString &rightAnswer, int firstSid = 900)
{
    ExamRecordQuestion r;
    r.id = id;
    for (int i = 0; i < right + wrong; ++i) {
        StudentAnswer a;
        a.sid = firstSid + i;
        a.answer = i < right ? rightAnswer : QStringLiteral("D");
        a.answerTime = 1000 + i;
        r.answers << a;
    }
    return r;
}

// Paper questions are recorded by id, question-bank questions by questionId; the other id is
// set to something else, so that matching by the wrong one shows.
QList<ExamPaperQuestion> paperQuestions(int n)
{
    QList<ExamPaperQuestion> list;
    for (int i = 0; i < n; ++i) {
        ExamPaperQuestion q;
        q.id = 100 + i;
        q.questionId = 500 + i;
        q.type = 1;
        q.typeName = QStringLiteral("单选题");
        q.answer = QStringLiteral("B");
        q.score = 5;
        list << q;
    }
    return list;
}

QList<TikuQuestion> bankQuestions(int n)
{
    QList<TikuQuestion> list;
    for (int i = 0; i < n; ++i) {
        TikuQuestion q;
        // Both builders give the id that records refer to the values 100, 101 and so on, so one
        // set of records serves either kind of list.
        q.questionId = 100 + i;
        q.id = 500 + i;
        q.type = 2;
        q.typeName = QStringLiteral("多选题");
        q.rightAnswer = QStringLiteral("B");
        q.score = 4;
        list << q;
    }
    return list;
}

// The caller owns the list through the base pointer, whichever kind it is. The records are the
// earlier answers it starts from; an empty list starts each row with the whole class unanswered.
std::unique_ptr<ExamQuestionListBase> makeList(bool bank, int n, const QList<ExamRecordQuestion> &records)
{
    std::unique_ptr<ExamQuestionListBase> list;
    if (bank)
        list = std::make_unique<ExamQuestionList>(*StudentData::instance(), bankQuestions(n), records);
    else
        list =
            std::make_unique<TExaminationQuestionList>(*StudentData::instance(), paperQuestions(n), records);
    // The unique_ptr deletes the list. If closing the widget deleted it too, it would be destroyed
    // twice.
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    return list;
}

// The order is right, wrong, unanswered, the same as in the expected lists of the tests.
QList<int> countsOf(ExamQuestionListBase *list, int row)
{
    const ExamProgressBar *bar = list->rowAt(row)->bar();
    return {bar->right(), bar->wrong(), bar->unanswered()};
}

} // namespace

// Needed for the records column: QTest stores test data as meta types. It has to stand at global
// scope and before the first use of the type.
Q_DECLARE_METATYPE(QList<ExamRecordQuestion>)

class TestExamQuestionList : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        mEnv = std::make_unique<TestEnv>(0);
        setScaleRates(96, 1920);
    }

    // Runs before each test function and each of its data rows, so a class size changed by a test
    // that stopped halfway does not carry over.
    void init() { setClassSize(40); }

    void recordedCounts_data()
    {
        QTest::addColumn<bool>("bank");
        QTest::addColumn<QList<ExamRecordQuestion>>("records");
        QTest::addColumn<QList<int>>("row0");
        QTest::addColumn<QList<int>>("row1");
        const QString b = QStringLiteral("B");
        // Each case runs for both kinds of list with the same expected counts.
        for (bool bank : {false, true}) {
            const char *form = bank ? "question bank" : "paper";
            QTest::newRow(qPrintable(QStringLiteral("%1: 12 right, 3 wrong of 40").arg(form)))
                << bank << QList<ExamRecordQuestion>{record(100, 12, 3, b)} << QList<int>{12, 3, 25}
                << QList<int>{0, 0, 40};
            // Id 101 belongs to row 1. The sums are 2 + 3 = 5 right and 1 + 4 = 5 wrong, which
            // leaves 40 - 10 = 30. Starting the second entry at 950 keeps its students apart from
            // 900..902.
            QTest::newRow(qPrintable(QStringLiteral("%1: two entries of one question add up").arg(form)))
                << bank << QList<ExamRecordQuestion>{record(101, 2, 1, b), record(101, 3, 4, b, 950)}
                << QList<int>{0, 0, 40} << QList<int>{5, 5, 30};
            // 777 matches no id at all, while 500 is the other id of row 0: a list that matched by
            // the wrong field would show 9 and 9 there.
            QTest::newRow(qPrintable(QStringLiteral("%1: a record of no question changes nothing").arg(form)))
                << bank << QList<ExamRecordQuestion>{record(777, 9, 9, b), record(500, 9, 9, b)}
                << QList<int>{0, 0, 40} << QList<int>{0, 0, 40};
            // Answers of students who have left the class: the rest is nobody, not a negative.
            QTest::newRow(qPrintable(QStringLiteral("%1: more answers than students").arg(form)))
                << bank << QList<ExamRecordQuestion>{record(100, 30, 15, b)} << QList<int>{30, 15, 0}
                << QList<int>{0, 0, 40};
        }
    }

    void recordedCounts()
    {
        QFETCH(bool, bank);
        QFETCH(QList<ExamRecordQuestion>, records);
        QFETCH(QList<int>, row0);
        QFETCH(QList<int>, row1);
        auto list = makeList(bank, 3, records);
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(countsOf(list.get(), 0), row0);
        QCOMPARE(countsOf(list.get(), 1), row1);
        QCOMPARE(countsOf(list.get(), 2), (QList<int>{0, 0, 40}));
        // The total is normally the class size, but it grows with the answers when they outnumber
        // the class: 30 + 15 gives 45, not 40.
        QCOMPARE(list->rowAt(0)->bar()->total(), qMax(40, row0.at(0) + row0.at(1)));

        // A reset also drops the counts that came from the records, so the rows do not fall back
        // to their starting values.
        list->resetAnswerCounts();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(countsOf(list.get(), i), (QList<int>{0, 0, 40}));
    }

    void rowTexts()
    {
        auto paper = makeList(false, 2, {});
        QCOMPARE(paper->rowAt(1)->numberLabel()->text(), QStringLiteral("2."));
        QCOMPARE(paper->rowAt(1)->typeLabel()->text(), QStringLiteral("单选题"));
        QCOMPARE(paper->rowAt(1)->scoreLabel()->text(), QStringLiteral("5分"));
        auto bank = makeList(true, 2, {});
        QVERIFY(qobject_cast<ExamQuestionItem *>(bank->rowAt(0)));
        QCOMPARE(bank->rowAt(0)->numberLabel()->text(), QStringLiteral("1."));
        QCOMPARE(bank->rowAt(0)->typeLabel()->text(), QStringLiteral("多选题"));
        QCOMPARE(bank->rowAt(0)->scoreLabel()->text(), QStringLiteral("4分"));
        QCOMPARE(bank->size(), QSize(scaledInt(330), scaledInt(300)));
        // Rows stacked with a one-pixel line under each.
        QCOMPARE(bank->rowAt(1)->y(), bank->rowAt(0)->height() + 1);
        QCOMPARE(bank->separatorAt(0)->geometry(),
                 QRect(scaledInt(5), bank->rowAt(0)->height(), bank->rowAt(0)->width(), 1));
    }

    void separators()
    {
        QList<ExamPaperQuestion> questions = paperQuestions(3);
        // Only the middle question pauses, so a colour applied to the wrong row, or to all of
        // them, shows up.
        questions[1].pause = 1;
        TExaminationQuestionList paper(*StudentData::instance(), questions, {});
        // This list lives on the stack, so closing it must not delete it.
        paper.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(paper.separatorAt(0)->styleSheet().contains(QLatin1String("white")));
        QVERIFY(paper.separatorAt(1)->styleSheet().contains(QLatin1String("yellow")));
        QVERIFY(paper.separatorAt(2)->styleSheet().contains(QLatin1String("white")));

        // What is painted: the line under the pausing question is yellow.
        paper.show();
        const QImage shot = paper.grab().toImage();
        const QWidget *line = paper.separatorAt(1);
        // The line lies inside the list's inner widgets, so its middle point is converted to the
        // coordinates of the grabbed image.
        const QPoint at = line->mapTo(&paper, QPoint(line->width() / 2, 0));
        QCOMPARE(shot.pixelColor(at), QColor(Qt::yellow));

        auto bank = makeList(true, 3, {});
        for (int i = 0; i < 3; ++i)
            QVERIFY(bank->separatorAt(i)->styleSheet().contains(QLatin1String("white")));
    }

    void tapSelects_data()
    {
        QTest::addColumn<bool>("bank");
        QTest::newRow("paper") << false;
        QTest::newRow("question bank") << true;
    }

    void tapSelects()
    {
        QFETCH(bool, bank);
        auto list = makeList(bank, 3, {});
        list->show();
        QSignalSpy spy(list.get(), &ExamQuestionListBase::question_selected);
        QVERIFY(list->selectionFrame()->isHidden());

        QTest::mouseClick(list->rowAt(1), Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        QCOMPARE(list->selectedIndex(), 1);
        QVERIFY(list->selectionFrame()->isVisible());
        // The frame sits two pixels below the top of the row it marks.
        QCOMPARE(list->selectionFrame()->pos(), list->rowAt(1)->pos() + QPoint(0, 2));

        // A second tap on the selected row reaches it through the frame.
        QTest::mouseClick(list->rowAt(1), Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
        // Selecting a row again still emits the signal; it is not limited to changes of the
        // selection.
        QCOMPARE(spy.count(), 2);

        // While a question runs the owner disables the list: taps change nothing.
        list->setEnabled(false);
        QTest::mouseClick(list->rowAt(2), Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(list->selectedIndex(), 1);

        // The owner still moves the selection.
        list->setSelection(2);
        QCOMPARE(list->selectedIndex(), 2);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(list->selectionFrame()->pos(), list->rowAt(2)->pos() + QPoint(0, 2));
    }

    void scrollToSelection_data()
    {
        QTest::addColumn<bool>("bank");
        QTest::newRow("paper") << false;
        QTest::newRow("question bank") << true;
    }

    void scrollToSelection()
    {
        QFETCH(bool, bank);
        auto list = makeList(bank, 12, {});
        list->show();
        QScrollBar *bar = list->scrollArea()->verticalScrollBar();
        // The scroll range may be settled only once events are processed after show(), so the test
        // waits for it before it relies on any scroll position.
        QTRY_VERIFY(bar->maximum() > 0);
        const int view = list->scrollArea()->viewport()->height();
        QCOMPARE(view, scaledInt(300));

        // The last row: its bottom at the bottom of the view.
        list->setSelection(11);
        const QWidget *last = list->rowAt(11);
        QCOMPARE(bar->value(), last->y() + last->height() - view);
        QCOMPARE(last->mapTo(list->scrollArea()->viewport(), QPoint(0, last->height())).y(), view);

        // A row above the view: its top at the top.
        list->setSelection(3);
        QCOMPARE(bar->value(), list->rowAt(3)->y());
        // A row already in view: nothing moves.
        list->setSelection(4);
        QCOMPARE(bar->value(), list->rowAt(3)->y());
    }

    void scrollRule_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("rowTop");
        QTest::addColumn<int>("expected");
        // Rows 88 high in a view 300 high.
        QTest::newRow("in view") << 0 << 89 << 0;
        // A row that starts above the scroll position becomes the new top: 178 is less than 400,
        // so the value is 178.
        QTest::newRow("above") << 400 << 178 << 178;
        // A row that ends below the view is moved up just far enough: 356 + 88 - 300 = 144.
        QTest::newRow("below") << 0 << 356 << 144;
        // The limit is inclusive: 212 + 88 = 300 still fits and nothing moves, while 213 + 88 =
        // 301 scrolls by 1.
        QTest::newRow("bottom exactly at the view's end") << 0 << 212 << 0;
        QTest::newRow("one pixel past") << 0 << 213 << 1;
    }

    void scrollRule()
    {
        QFETCH(int, value);
        QFETCH(int, rowTop);
        QFETCH(int, expected);
        QCOMPARE(ExamQuestionListBase::scrollValueFor(value, rowTop, 88, 300), expected);
    }

    void liveCounts()
    {
        for (bool bank : {false, true}) {
            auto list = makeList(bank, 3, {});
            // No row selected yet: nothing to update.
            list->updateAnswerCount(3, 0);
            for (int i = 0; i < 3; ++i)
                QCOMPARE(countsOf(list.get(), i), (QList<int>{0, 0, 40}));

            list->setSelection(2);
            list->updateAnswerCount(7, 0);
            QCOMPARE(countsOf(list.get(), 2), (QList<int>{7, 0, 33}));
            // New counts replace the old ones and are not added to them: 30 right and 9 wrong
            // leave 40 - 39 = 1, with the earlier 7 gone.
            list->updateAnswerCount(30, 9);
            QCOMPARE(countsOf(list.get(), 2), (QList<int>{30, 9, 1}));
            // The class is read again: a smaller roster never gives a negative rest.
            setClassSize(20);
            // 18 + 5 = 23 answers exceed the new class of 20, so the rest is 0 and not -3.
            list->updateAnswerCount(18, 5);
            QCOMPARE(countsOf(list.get(), 2), (QList<int>{18, 5, 0}));
            // The reset reads the class again too: row 0, never selected in this pass, now shows
            // 20 unanswered where it had 40.
            list->resetAnswerCounts();
            QCOMPARE(countsOf(list.get(), 0), (QList<int>{0, 0, 20}));
            // init() does not run between the passes of this loop, so the second kind of list
            // needs the class of 40 put back here.
            setClassSize(40);
        }
    }
};

QTEST_MAIN(TestExamQuestionList)
#include "tst_examquestionlist.moc"
