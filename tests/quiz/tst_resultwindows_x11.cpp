// Needs a real X server (run under xvfb-run): the result windows and an answer list as the window
// system shows them, kept as build artefacts: the single-choice window's collecting view, both
// chart pages after a right answer was chosen, and the lists behind the right answer (photos) and
// behind "未答" (names); the true/false and multiple-choice windows' two pages after a right
// answer was chosen.
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "quiz/gridwidget.h"
#include "quiz/histogramgeometry.h"
#include "quiz/histogramwidget.h"
#include "quiz/resultlistwindow.h"
#include "quiz/rightanswerwidget.h"
#include "quiz/tchoiceresultwindow.h"
#include "quiz/tjudgeresultwindow.h"
#include "quiz/tmultiplechoiceresultwindow.h"
#include "screenshots.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

constexpr int kClassSize = 40;
constexpr int kFirstSid = 1200;

// The window against the right edge of the screen, a third of the way down, as the owners put it.
void placeResultWindow(QWidget *window)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window->move(screen.width() - window->width(), screen.height() / 3);
}

} // namespace

class TestResultWindowsX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mEnv = std::make_unique<TestEnv>(0);
        initScaleRates();
        const QStringList family = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周"};
        const QStringList given = {"子涵", "雨桐", "浩然", "欣怡", "梓轩", "诗琪", "宇航", "若曦"};
        QList<Student> roster;
        for (int i = 0; i < kClassSize; ++i) {
            Student s;
            s.sid = kFirstSid + i;
            s.empName = family.at(i % 10) + given.at(i % 8);
            roster << s;
        }
        StudentData::instance()->setStudents(roster);
        Settings::instance()->setDisplayStudentImage(true);
    }

    void screenshots()
    {
        std::unique_ptr<QWidget> background(Screenshots::newDesktop());
        QPointer<TChoiceResultWindow> window = new TChoiceResultWindow(*StudentData::instance());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        window->move(screen.width() - window->width(), screen.height() / 3);
        window->setStudentCount(kClassSize);
        window->setAnsweredCount(27);
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        const QImage collecting = Screenshots::shootFrame(window, QStringLiteral("choice_collecting"));
        // The ring's green share is on screen.
        QVERIFY(Screenshots::hasColour(collecting, QColor(164, 250, 3), collecting.rect()));

        // 35 answers spread over the letters and up to 23 s.
        const QString letters = QStringLiteral("BBBABCBDBBAFBBCBBEBBABBCBDBBBABBABB");
        QList<AnswerEntry> answers;
        for (int i = 0; i < letters.size(); ++i) {
            AnswerEntry e;
            e.sid = kFirstSid + i;
            e.answer = letters.at(i);
            e.answerTime = 1200 + (i * 7919) % 22000;
            answers << e;
        }
        window->setAnswers(answers);
        window->showResultView();
        window->picker()->buttons().value(QStringLiteral("B"))->click();
        const QImage answerPage = Screenshots::shootFrame(window, QStringLiteral("choice_answers"));
        // The right answer's bar is drawn in green.
        QVERIFY(Screenshots::hasColour(answerPage, QColor(Qt::green), answerPage.rect()));

        QTest::mouseClick(window->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(window->chartsContainer()->x(), -scaledInt(330));
        Screenshots::shootFrame(window, QStringLiteral("choice_times"));
        QTest::mouseClick(window->prevButton(), Qt::LeftButton);
        QTRY_COMPARE(window->chartsContainer()->x(), 0);

        HistogramWidget *chart = window->answerChart();
        const HistogramGeometry geometry = chart->chartGeometry();
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, geometry.hitColumn(1).center());
        ResultListWindow *list = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *l = qobject_cast<ResultListWindow *>(w); l && l->isVisible())
                list = l;
        }
        QVERIFY(list);
        QCOMPARE(list->grid()->items().size(), letters.count(QLatin1Char('B')));
        QVERIFY(QTest::qWaitForWindowExposed(list, kWindowWaitMs));
        // The fade-in takes a second.
        QTest::qWait(1000);
        const QImage listShot = Screenshots::shootFrame(list, QStringLiteral("answer_list"));
        QVERIFY(list->frameGeometry().height() <= screen.height());
        QVERIFY(!listShot.isNull());

        // With student pictures off the same list is two columns of names.
        Settings::instance()->setDisplayStudentImage(false);
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, geometry.hitColumn(6).center());
        ResultListWindow *names = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *l = qobject_cast<ResultListWindow *>(w); l && l->isVisible() && l != list)
                names = l;
        }
        QVERIFY(names);
        QVERIFY(QTest::qWaitForWindowExposed(names, kWindowWaitMs));
        QTest::qWait(1000);
        Screenshots::shootFrame(names, QStringLiteral("answer_list_names"));
        Settings::instance()->setDisplayStudentImage(true);

        window->closeAll();
        QTRY_VERIFY(window.isNull());
    }

    void trueFalseScreenshots()
    {
        std::unique_ptr<QWidget> background(Screenshots::newDesktop());
        QPointer<TJudgeResultWindow> window = new TJudgeResultWindow(*StudentData::instance());
        placeResultWindow(window);
        window->setStudentCount(kClassSize);
        window->show();

        // 25 true, 10 false, 5 without an answer, over up to 18 s.
        QList<AnswerEntry> answers;
        for (int i = 0; i < 35; ++i) {
            AnswerEntry e;
            e.sid = kFirstSid + i;
            e.answer = i < 25 ? QStringLiteral("Y") : QStringLiteral("N");
            e.answerTime = 900 + (i * 4973) % 17000;
            answers << e;
        }
        window->setAnswers(answers);
        window->showResultView();
        window->picker()->buttons().value(QStringLiteral("Y"))->click();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        const QImage answerPage = Screenshots::shootFrame(window, QStringLiteral("judge_answers"));
        // Both shares of the ring, and the checked true picture, are on screen.
        QVERIFY(Screenshots::hasColour(answerPage, QColor(164, 250, 3), answerPage.rect()));
        QVERIFY(Screenshots::hasColour(answerPage, QColor(226, 0, 24), answerPage.rect()));
        QVERIFY(window->uploadButton()->isVisible());

        QTest::mouseClick(window->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(window->pagesContainer()->x(), -scaledInt(330));
        Screenshots::shootFrame(window, QStringLiteral("judge_times"));
        QTest::mouseClick(window->prevButton(), Qt::LeftButton);
        QTRY_COMPARE(window->pagesContainer()->x(), 0);

        window->closeAll();
        QTRY_VERIFY(window.isNull());
    }

    void multipleChoiceScreenshots()
    {
        std::unique_ptr<QWidget> background(Screenshots::newDesktop());
        QPointer<TMultipleChoiceResultWindow> window =
            new TMultipleChoiceResultWindow(*StudentData::instance());
        placeResultWindow(window);
        window->setStudentCount(kClassSize);

        // 34 answers in five different sets of letters, some written in another order.
        const QStringList given = {"AB", "BA", "AB",  "ABD", "A",  "AB", "C",   "AB", "BA", "ABD", "AB", "A",
                                   "CD", "AB", "AB",  "A",   "BA", "AB", "ABD", "AB", "C",  "AB",  "BA", "AB",
                                   "A",  "AB", "ABD", "AB",  "D",  "AB", "BA",  "AB", "A",  "AB"};
        QList<AnswerEntry> answers;
        for (int i = 0; i < given.size(); ++i) {
            AnswerEntry e;
            e.sid = kFirstSid + i;
            e.answer = given.at(i);
            e.answerTime = 2100 + (i * 6151) % 26000;
            answers << e;
        }
        window->setAnswers(answers);
        window->showResultView();
        window->picker()->buttons().value(QStringLiteral("B"))->click();
        window->picker()->buttons().value(QStringLiteral("A"))->click();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        const QImage answerPage = Screenshots::shootFrame(window, QStringLiteral("multiple_answers"));
        // The right answer's bar in green, the wrong ones in red.
        QVERIFY(Screenshots::hasColour(answerPage, QColor(Qt::green), answerPage.rect()));
        QVERIFY(Screenshots::hasColour(answerPage, QColor(Qt::red), answerPage.rect()));

        QTest::mouseClick(window->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(window->chartsContainer()->x(), -scaledInt(330));
        Screenshots::shootFrame(window, QStringLiteral("multiple_times"));

        window->closeAll();
        QTRY_VERIFY(window.isNull());
    }
};

QTEST_MAIN(TestResultWindowsX11)
#include "tst_resultwindows_x11.moc"
