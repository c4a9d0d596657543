// The result window base: the collecting view's ring and labels, the bar colours, and closing the
// window together with the answer lists opened from it. The base is never made alone, so the
// single-choice window stands in for it.
#include "foundation/colorprogressbar.h"
#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "quiz/histogramgeometry.h"
#include "quiz/histogramwidget.h"
#include "quiz/resultlistwindow.h"
#include "quiz/rightanswerwidget.h"
#include "quiz/tchoiceresultwindow.h"
#include "quiz/tjudgeresultwindow.h"
#include "quiz/tmultiplechoiceresultwindow.h"
#include "resultwindowkit.h"
#include "testenv.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A result window of each kind, shown, its answers from the first students of the class.
TResultWindow *resultWindow(const QString &kind, const QStringList &answers)
{
    // The window is created with new because it deletes itself when closed. The caller holds it in
    // a QPointer and ends it with closeAll(). A kind other than "choice" or "multiple" gives the
    // true/false window.
    TResultWindow *window = nullptr;
    if (kind == QLatin1String("choice"))
        window = new TChoiceResultWindow(*StudentData::instance());
    else if (kind == QLatin1String("multiple"))
        window = new TMultipleChoiceResultWindow(*StudentData::instance());
    else
        window = new TJudgeResultWindow(*StudentData::instance());
    window->setStudentCount(40);
    // The true/false window does not show itself, so all kinds are shown here; for the choice
    // windows the call changes nothing.
    window->show();
    // The ids start at 500 like the roster set in initTestCase(), so the answers belong to
    // students of the class.
    window->setAnswers(ResultWindowKit::answersOf(answers, 500));
    window->showResultView();
    return window;
}

// Clicks the right-answer buttons named, one after the other.
void clickAnswers(TResultWindow *window, const QString &values)
{
    // The values are separated by spaces: "C A" clicks two buttons, and an empty string clicks
    // none. Each value must name a button of the picker, because value() returns a null pointer
    // for an unknown key.
    for (const QString &value : values.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        QTest::mouseClick(window->picker()->buttons().value(value), Qt::LeftButton);
}

// A release in the middle of bar `index` of the answer chart.
void clickBar(HistogramWidget *chart, int index)
{
    // Takes the geometry from the chart at the time of the click, so the point fits its present
    // size and bars. The index must be that of an existing bar.
    const HistogramGeometry geometry = chart->chartGeometry();
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, geometry.hitColumn(index).center());
}

} // namespace

// Makes its windows directly, as it needs several kinds of them. Some tests put the window on the
// stack and switch off deletion on close; the others create it with new and watch it through a
// QPointer.
class TestTResultWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        // Qt does not register resources from a static library by itself, so this is called before
        // the first window asks for a picture.
        Q_INIT_RESOURCE(answer);
        // Held by the fixture, so the environment lasts for all the tests and is gone only when
        // the test object is destroyed.
        mEnv = std::make_unique<TestEnv>(0);
        // Set before any window is built: the windows and the expected sizes both depend on the
        // scale and must use the same one.
        setScaleRates(96, 1920);
        StudentData::instance()->setStudents(ResultWindowKit::numberedClass(40, 500));
    }

    // Every kind of result window offers the upload once the teacher has picked a right answer,
    // sends it once however often it is pressed, offers nothing for a later pick, and offers it
    // again (with the answer picked by then) after the owner's upload failed.
    void uploadOfferedOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("firstClicks");
        QTest::addColumn<QString>("firstSent");
        QTest::addColumn<QString>("laterClicks");
        QTest::addColumn<QString>("laterSent");
        QTest::newRow("single choice") << "choice" << QStringList{"B", "C", "B"} << "B"
                                       << "B"
                                       << "C"
                                       << "C";
        // Clicking C and then A sends "AC", with the letters sorted. The later click on C unchecks
        // it, so what is sent the second time is "A".
        QTest::newRow("multiple choice") << "multiple" << QStringList{"AC*2", "A"} << "C A"
                                         << "AC"
                                         << "C"
                                         << "A";
        QTest::newRow("true or false") << "judge" << QStringList{"Y*3", "N*2"} << "N"
                                       << "N"
                                       << "Y"
                                       << "Y";
    }
    void uploadOfferedOnce()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, answers);
        QFETCH(QString, firstClicks);
        QFETCH(QString, firstSent);
        QFETCH(QString, laterClicks);
        QFETCH(QString, laterSent);
        QPointer<TResultWindow> window = resultWindow(kind, answers);
        // first().first() below is the first argument of the first signal, which is the answer
        // that was sent.
        QSignalSpy uploads(window.data(), &TResultWindow::upload_answer);
        // The answers alone do not bring up the upload button, even with the result view open; a
        // pick is needed.
        QVERIFY(window->uploadButton()->isHidden());

        clickAnswers(window, firstClicks);
        QVERIFY(window->uploadButton()->isVisible());
        QCOMPARE(window->uploadButton()->text(), QStringLiteral("提交结果"));
        QTest::mouseClick(window->uploadButton(), Qt::LeftButton);
        QCOMPARE(uploads.count(), 1);
        QCOMPARE(uploads.first().first().toString(), firstSent);
        QVERIFY(window->isUploaded());
        QVERIFY(window->uploadButton()->isHidden());
        // A second press that slips through is not a second upload.
        window->onBtnUploadResultClicked();
        // The slot was called directly, without the hidden button, so this shows that the window
        // itself remembers the upload and does not rely on hiding the button.
        QCOMPARE(uploads.count(), 1);

        // A later pick: the answers went up already.
        clickAnswers(window, laterClicks);
        QVERIFY(window->uploadButton()->isHidden());

        // The owner's upload failed: the teacher may send again, with the answer now picked.
        window->reofferUpload();
        // reofferUpload() clears that memory, and the button returns at once without another pick,
        // because a right answer is still chosen.
        QVERIFY(!window->isUploaded());
        QVERIFY(window->uploadButton()->isVisible());
        QTest::mouseClick(window->uploadButton(), Qt::LeftButton);
        QCOMPARE(uploads.count(), 2);
        QCOMPARE(uploads.last().first().toString(), laterSent);
        QVERIFY(window->uploadButton()->isHidden());
        window->closeAll();
        // The window is deleted through the event loop after it closes, so the check has to retry
        // until the QPointer turns null.
        QTRY_VERIFY(!window);
    }

    void collectingViewFirst()
    {
        TChoiceResultWindow window(*StudentData::instance());
        QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(window.size(), QSize(scaledInt(330), scaledInt(300)));
        // True without a call to show(): the single-choice window shows itself when it is made.
        QVERIFY(window.collectingView()->isVisible());
        QVERIFY(!window.contentPanel()->isVisible());
        QCOMPARE(window.answeredLabel()->text(), QStringLiteral("0"));
        // The maximum stays at 100 until setStudentCount() gives it the size of a class.
        QCOMPARE(window.ring()->maximum(), 100);

        window.showResultView();
        QVERIFY(!window.collectingView()->isVisible());
        QVERIFY(window.contentPanel()->isVisible());
        // This window lives on the stack, so a close must not delete it. The flag is switched off
        // only here because its default is checked above.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
    }

    void answeredCount_data()
    {
        QTest::addColumn<int>("students");
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("ringValue");
        QTest::addColumn<QString>("answered");
        QTest::addColumn<QString>("total");

        // The counts replace each other and do not add up: 3 and then 12 leaves 12.
        QTest::newRow("counts within the class") << 40 << QList<int>{3, 12} << 40 << 12 << "12"
                                                 << "/40";
        QTest::newRow("a count above the class size is refused by the ring only")
            << 40 << QList<int>{12, 41} << 40 << 12 << "41"
            << "/40";
        // A class size of 0 is shown in the label but not passed on as the ring's maximum. The
        // ring keeps 100, so a count of 7 is still accepted.
        QTest::newRow("an empty class keeps the ring's maximum") << 0 << QList<int>{7} << 100 << 7 << "7"
                                                                 << "/0";
        // The limit includes the class size itself: 40 of 40 is taken by the ring, while 41 in the
        // row above is not.
        QTest::newRow("a whole class") << 40 << QList<int>{40} << 40 << 40 << "40"
                                       << "/40";
    }

    void answeredCount()
    {
        QFETCH(int, students);
        QFETCH(QList<int>, counts);
        QFETCH(int, maximum);
        QFETCH(int, ringValue);
        QFETCH(QString, answered);
        QFETCH(QString, total);

        TChoiceResultWindow window(*StudentData::instance());
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        // Comes before the counts, because the ring checks a value against the maximum it has at
        // that moment; with the initial 100 a count of 41 would be accepted.
        window.setStudentCount(students);
        // Setting the counts one after the other shows what a refused value leaves behind: after
        // 12 and 41 the ring still says 12 while the label says 41.
        for (int n : counts)
            window.setAnsweredCount(n);
        QCOMPARE(window.ring()->maximum(), maximum);
        QCOMPARE(window.ring()->value(), ringValue);
        QCOMPARE(window.answeredLabel()->text(), answered);
        QCOMPARE(window.totalLabel()->text(), total);
    }

    void barColor_data()
    {
        QTest::addColumn<QString>("rightAnswer");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        // With no right answer chosen the colour is grey whatever the label, so nothing looks
        // wrong before the teacher has decided.
        QTest::newRow("no right answer: the answer itself") << ""
                                                            << "B" << QColor(Qt::gray);
        QTest::newRow("no right answer: no answer") << ""
                                                    << "noanswer" << QColor(Qt::gray);
        QTest::newRow("the right answer") << "B"
                                          << "B" << QColor(Qt::green);
        QTest::newRow("another answer") << "B"
                                        << "A" << QColor(Qt::red);
        // The whole answer is compared, not its letters: A is only a part of AB and counts as
        // wrong.
        QTest::newRow("a multiple answer containing the right one") << "AB"
                                                                    << "A" << QColor(Qt::red);
        QTest::newRow("a multiple right answer") << "AB"
                                                 << "AB" << QColor(Qt::green);
    }

    void barColor()
    {
        QFETCH(QString, rightAnswer);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        // A static function that depends on nothing but its two arguments, so no window is needed.
        QCOMPARE(TResultWindow::barColor(rightAnswer, label), color);
    }

    void closeButtonClosesOnlyTheWindow()
    {
        QPointer<TChoiceResultWindow> window = new TChoiceResultWindow(*StudentData::instance());
        // The spy keeps its recorded signals after the window is gone, but it has to be attached
        // while the window still exists.
        QSignalSpy closing(window.data(), &TResultWindow::close_result_list);
        // Found by its object name, so renaming the button in the window breaks this test.
        auto *close = window->findChild<ILabel *>(QStringLiteral("closeButton"));
        QVERIFY(close);
        QVERIFY(!close->pixmap(Qt::ReturnByValue).isNull());
        QTest::mouseClick(close, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // The signal is sent during the click itself and can be checked at once, whereas the
        // deletion checked next comes later through the event loop.
        QCOMPARE(closing.count(), 1);
        QTRY_VERIFY(window.isNull());
        QVERIFY(ResultWindowKit::visibleLists().isEmpty());
    }

    void closeAllClosesTheListsOpenedFromIt()
    {
        QPointer<TChoiceResultWindow> window = new TChoiceResultWindow(*StudentData::instance());
        AnswerEntry a;
        a.sid = 500;
        a.answer = QStringLiteral("A");
        window->setAnswers({a});
        // Replaces the collecting view by the result view, since the chart has to be showing
        // before its bars can be clicked.
        window->showResultView();

        clickBar(window->answerChart(), 0);
        QCOMPARE(ResultWindowKit::visibleLists().size(), 1);
        // The first list is remembered before the next click, so that its deletion can be told
        // apart from the appearance of a new one.
        QPointer<ResultListWindow> first = ResultWindowKit::visibleLists().first();
        // A second bar replaces the first list.
        clickBar(window->answerChart(), 6);
        QTRY_VERIFY(first.isNull());
        // Exactly one list is open again, and since the first is gone it must be the one opened by
        // the second click.
        QCOMPARE(ResultWindowKit::visibleLists().size(), 1);
        QPointer<ResultListWindow> second = ResultWindowKit::visibleLists().first();

        window->closeAll();
        QTRY_VERIFY(window.isNull());
        // The list is a separate window, so its deletion is checked on its own; closeAll() has to
        // take it along with the result window.
        QTRY_VERIFY(second.isNull());
        QVERIFY(ResultWindowKit::visibleLists().isEmpty());
    }
};

QTEST_MAIN(TestTResultWindow)
#include "tst_tresultwindow.moc"
