// Needs a real X server (run under xvfb-run): the class-test windows where their owners put them,
// as the window system shows them, kept as build artefacts: the control window of a running
// question with the question list under it (paper form, then the question-bank form), the
// minimised indicator, the paper list beside the panel, and a question's analysis.
#include "resultwindowkit.h"

#include "cloud/exampaperquestion.h"
#include "cloud/exampapersummary.h"
#include "cloud/examrecordquestion.h"
#include "cloud/tikuquestion.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "quiz/examquestionlist.h"
#include "quiz/examstartwindow.h"
#include "quiz/texamfloatwindow.h"
#include "quiz/texaminationpaperlist.h"
#include "quiz/texaminationquestionlist.h"
#include "quiz/texamquestionanalysiswindow.h"
#include "quiz/texamstartwindow.h"
#include "screenshots.h"
#include "shell/rightedgeplacement.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

// The largest record below, 37 right and 3 wrong, uses up this class exactly, so a smaller class
// would leave answers without a student.
constexpr int kClassSize = 40;

// Builds one question's record: the first `right` students give the right answer, the next `wrong`
// give C. For example, answered(40, 28, 9, B) yields 37 answers, B from ids 3000 to 3027 and C
// from 3028 to 3036; the other three of the class of 40 have none. The right answer passed in must
// not be C itself, or the wrong part would count as right.
ExamRecordQuestion answered(int id, int right, int wrong, const QString &rightAnswer)
{
    ExamRecordQuestion r;
    r.id = id;
    for (int i = 0; i < right + wrong; ++i) {
        StudentAnswer a;
        // Ids start at 3000 to match the number handed to numberedClass() in initTestCase(), so
        // that answers belong to students of the class.
        a.sid = 3000 + i;
        a.answer = i < right ? rightAnswer : QStringLiteral("C");
        r.answers << a;
    }
    return r;
}

} // namespace

// Each test creates its windows on the heap, places them, waits until they are exposed, takes the
// pictures, and finally closes them and waits for them to be gone. The tests share only what
// initTestCase() sets up: the environment, the scale rates and the class in StudentData.
class TestClassTestWindowsX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        // Resources built into a static library may not register themselves; this call makes sure
        // that they are there before a window loads an image.
        Q_INIT_RESOURCE(answer);
        // On another platform plugin, such as offscreen, there would be no window system to place
        // the windows. A failure here keeps the tests from running.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mEnv = std::make_unique<TestEnv>(0);
        initScaleRates();
        StudentData::instance()->setStudents(ResultWindowKit::numberedClass(kClassSize, 3000));
    }

    void paperTest()
    {
        // Lives until the function ends, so it outlasts each window shot in front of it.
        std::unique_ptr<QWidget> background(Screenshots::newDesktop());
        const int screenWidth = Settings::instance()->screenWidth();
        const int usableHeight = Settings::instance()->usableScreenHeight();

        QPointer<TExamStartWindow> control = new TExamStartWindow;
        control->updateTitle(QStringLiteral("七年级数学第三单元测验"));
        // Placed before show(), so the window appears at its final position at once; the list
        // below takes its own position from this one.
        control->move(RightEdgePlacement::high(control->size(), QRect(0, 0, screenWidth, usableHeight)));
        control->show();
        control->updateQuestion(125, 1, 2);
        control->startCountdown();

        const QStringList types{QStringLiteral("单选题"), QStringLiteral("多选题"), QStringLiteral("判断题")};
        QList<ExamPaperQuestion> questions;
        // Types cycle 1, 2, 3 along with their names, scores alternate 5 and 10, and ids run from
        // 40 to 47. Only the second question, id 41, has pause set, which is what the yellow check
        // further down relies on.
        for (int i = 0; i < 8; ++i) {
            ExamPaperQuestion q;
            q.id = 40 + i;
            q.type = i % 3 + 1;
            q.typeName = types.at(i % 3);
            q.answer = q.type == 3 ? QStringLiteral("Y") : QStringLiteral("B");
            q.score = 5 + i % 2 * 5;
            q.pause = i == 1 ? 1 : 0;
            questions << q;
        }
        // Only the first three of the eight questions have a record, so the list is also drawn
        // with questions nobody has answered. Ids pair a record with its question, and the third
        // one takes Y because question 42 is of type 3.
        const QList<ExamRecordQuestion> records{answered(40, 28, 9, QStringLiteral("B")),
                                                answered(41, 2, 1, QStringLiteral("B")),
                                                answered(42, 37, 3, QStringLiteral("Y"))};
        QPointer<TExaminationQuestionList> list =
            new TExaminationQuestionList(*StudentData::instance(), questions, records);
        // Flush with the right screen edge and directly under the control window, whose height
        // must be settled by now.
        list->move(screenWidth - list->width(), control->y() + control->height());
        list->show();
        list->setSelection(1);

        QVERIFY(QTest::qWaitForWindowExposed(control, kWindowWaitMs));
        QVERIFY(QTest::qWaitForWindowExposed(list, kWindowWaitMs));
        const QImage controlShot = Screenshots::shootFrame(control, QStringLiteral("classtest_control"));
        // Asserts only that the colour occurs somewhere in the picture; position and layout are
        // left to whoever looks at the saved image.
        QVERIFY(Screenshots::hasColour(controlShot, QColor(0x00, 0xBA, 0x7C)));
        const QImage listShot = Screenshots::shootFrame(list, QStringLiteral("classtest_paper_questions"));
        // Right and wrong parts and the yellow line under the pausing question are on screen.
        QVERIFY(Screenshots::hasColour(listShot, QColor(QStringLiteral("#2bca5f"))));
        QVERIFY(Screenshots::hasColour(listShot, QColor(QStringLiteral("#fd6d6e"))));
        QVERIFY(Screenshots::hasColour(listShot, QColor(Qt::yellow)));

        QPointer<TExamFloatWindow> indicator = new TExamFloatWindow;
        indicator->move(screenWidth - indicator->width(), list->y() + list->height() + 10);
        // The values go in before show(), so the first exposed frame already carries them.
        indicator->setLeftTime(57);
        indicator->setUnAnswerCount(12);
        indicator->show();
        QVERIFY(QTest::qWaitForWindowExposed(indicator, kWindowWaitMs));
        const QImage indicatorShot =
            Screenshots::shootFrame(indicator, QStringLiteral("classtest_indicator"));
        QVERIFY(Screenshots::hasColour(indicatorShot, QColor(QStringLiteral("#FB4579"))));

        QPointer<TExamQuestionAnalysisWindow> analysis = new TExamQuestionAnalysisWindow(
            QStringLiteral("本题考查一元一次方程的解法。先移项，把含未知数的项移到等号左边，常数项移到右边；"
                           "再合并同类项，最后系数化为1。注意移项要变号，很多同学在这一步出错，选了C。"
                           "正确答案为B。"));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Centred across the full screen, with its bottom edge scaledInt(60) above the end of the
        // usable height. Both sums read the window's size before it is shown.
        analysis->move((screen.width() - analysis->width()) / 2,
                       usableHeight - analysis->height() - scaledInt(60));
        analysis->show();
        QVERIFY(QTest::qWaitForWindowExposed(analysis, kWindowWaitMs));
        Screenshots::shootFrame(analysis, QStringLiteral("classtest_analysis"));

        control->close();
        list->close();
        indicator->close();
        analysis->close();
        // The test never deletes the windows; the pointers turn null only if closing makes each
        // window delete itself. Such a deletion may wait for the event loop, so the check is
        // retried while events are processed instead of being made once.
        QTRY_VERIFY(control.isNull() && list.isNull() && indicator.isNull() && analysis.isNull());
    }

    void questionBankTest()
    {
        std::unique_ptr<QWidget> background(Screenshots::newDesktop());
        const int screenWidth = Settings::instance()->screenWidth();
        const int usableHeight = Settings::instance()->usableScreenHeight();

        QPointer<ExamStartWindow> control = new ExamStartWindow;
        control->updateTitle(QStringLiteral("课堂测验"));
        control->move(RightEdgePlacement::high(control->size(), QRect(0, 0, screenWidth, usableHeight)));
        control->show();
        control->updateQuestion(30, 1, 0);

        QList<TikuQuestion> questions;
        for (int i = 0; i < 5; ++i) {
            TikuQuestion q;
            // The two ids differ on purpose of the data: questionId runs from 9000 and id from 1.
            // The record passed to the list carries 9000, so it can match the first question only
            // by questionId.
            q.questionId = 9000 + i;
            q.id = i + 1;
            q.type = i % 3 + 1;
            q.typeName = TikuQuestion::typeNameOf(q.type);
            q.rightAnswer = q.type == 3 ? QStringLiteral("N") : QStringLiteral("AC");
            q.score = 2;
            questions << q;
        }
        QPointer<ExamQuestionList> list = new ExamQuestionList(*StudentData::instance(), questions,
                                                               {answered(9000, 1, 1, QStringLiteral("AC"))});
        list->move(screenWidth - list->width(), control->y() + control->height());
        list->show();
        // 4 is the last zero-based index of the five questions.
        list->setSelection(4);
        QVERIFY(QTest::qWaitForWindowExposed(list, kWindowWaitMs));
        Screenshots::shootFrame(control, QStringLiteral("classtest_bank_control"));
        const QImage listShot = Screenshots::shootFrame(list, QStringLiteral("classtest_bank_questions"));
        // The counterpart of the yellow check in paperTest(): no question here sets a pause, so no
        // yellow line may appear.
        QVERIFY(!Screenshots::hasColour(listShot, QColor(Qt::yellow)));

        QPointer<TExaminationPaperList> papers = new TExaminationPaperList;
        papers->move(screenWidth - scaledInt(100) - papers->width(), scaledInt(200));
        papers->show();
        QVERIFY(QTest::qWaitForWindowExposed(papers, kWindowWaitMs));
        // Taken before setPapers(), so it records the window without any papers; the second
        // picture shows the same window filled.
        Screenshots::shootFrame(papers, QStringLiteral("classtest_paper_list_loading"));
        QList<ExamPaperSummary> summaries;
        const QStringList names{QStringLiteral("期中复习卷"), QStringLiteral("第一单元测验"),
                                QStringLiteral("第二单元测验"), QStringLiteral("分数的加减法练习"),
                                QStringLiteral("期末模拟卷")};
        for (int i = 0; i < names.size(); ++i) {
            ExamPaperSummary s;
            s.id = i + 1;
            s.name = names.at(i);
            s.questionCount = 10 + 5 * i;
            // The first paper lasts 3725 seconds, that is 1 hour, 2 minutes and 5 seconds, so a
            // duration beyond an hour gets drawn. The others run 1200, 1500, 1800 and 2100
            // seconds, all whole minutes.
            s.duration = i == 0 ? 3725 : 900 + 300 * i;
            summaries << s;
        }
        papers->setPapers(summaries);
        Screenshots::shootFrame(papers, QStringLiteral("classtest_paper_list"));

        control->close();
        list->close();
        papers->close();
        QTRY_VERIFY(control.isNull() && list.isNull() && papers.isNull());
    }
};

// QTEST_MAIN supplies main() and the application object. The moc output is included after it
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(TestClassTestWindowsX11)
#include "tst_classtestwindows_x11.moc"
