// Needs a real X server (run under xvfb-run): the windows the phone opens as the window system
// shows them, kept as build artefacts: the true/false ring and time chart, the single-choice and
// multiple-choice answer bars, and the announcement of a running question.
#include "resultwindowkit.h"

#include "cloud/studentanswer.h"
#include "foundation/colorprogressbar.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "quiz/answerstatistics.h"
#include "quiz/choiceresultwindow.h"
#include "quiz/judgeresultwindow.h"
#include "quiz/multiplechoiceresultwindow.h"
#include "quiz/teststartwindow.h"
#include "screenshots.h"
#include "testenv.h"
#include "testwaits.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Used for the roster and for the size given to each window, so the answer lists below must not
// exceed 40 in total. The rest appear as silent, such as 40 - 35 = 5 in trueFalse.
constexpr int kClassSize = 40;

// Prefixes the picture's name and waits out the fade on each call, since naming a view starts the
// fade again and an early shot would show blended colours.
QImage phoneShot(QWidget *window, const QString &name)
{
    // The fade-in takes a second.
    return Screenshots::shootFrame(window, QStringLiteral("phone_") + name, 1300);
}

// Right-anchored above the vertical middle, as the hub places its pop-ups.
void anchor(QWidget *window)
{
    // Reads the window's size, so it must already be final. With an available area of 1920 by
    // 1080, a 560 by 400 window goes to x = 1360 and y = 540 - 400 = 140.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    window->move(available.width() - window->width(), available.height() / 2 - window->height());
}

// One phone answer per item, "text*count", with times spread over 1 to 23 s.
AnswerStatistics phoneStatistics(const QString &type, const QString &rightAnswer, const QStringList &items)
{
    QJsonArray list;
    int sid = 1;
    for (const QString &item : items) {
        const QStringList parts = item.split(QLatin1Char('*'));
        // sid advances together with i but is not reset per item, so each answer belongs to a
        // different student. An item without "*" counts once.
        for (int i = 0; i < parts.value(1, QStringLiteral("1")).toInt(); ++i, ++sid) {
            // The status compares the translated answer, so 对 matches a right answer of "Y". The
            // times step through the range: sid 1 gets 8 s, sid 2 15 s, sid 3 22 s, sid 4 6 s. As
            // 7 and 23 share no factor, 23 students in a row all get different times.
            list.append(QJsonObject{{QStringLiteral("sid"), sid},
                                    {QStringLiteral("status"),
                                     StudentAnswer::fromPlatformAnswer(parts.at(0)) == rightAnswer ? 1 : 0},
                                    {QStringLiteral("answerTime"), 1 + (sid * 7) % 23},
                                    {QStringLiteral("answer"), parts.at(0)}});
        }
    }
    AnswerStatistics statistics;
    statistics.rightAnswer = rightAnswer;
    statistics.parseAnswerInfo(QJsonDocument(list).toJson(), QString(), *StudentData::instance());
    statistics.groupByAnswer(type);
    return statistics;
}

} // namespace

class TestPhoneWindowsX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        // Fails at once on another platform plugin such as offscreen; Qt Test then skips the test
        // functions, so no pictures come from the wrong window system.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mEnv = std::make_unique<TestEnv>(0);
        initScaleRates();
        StudentData::instance()->setStudents(ResultWindowKit::numberedClass(kClassSize, 1));
    }

    void trueFalse()
    {
        // Held until the test returns, so the desktop stays behind the window in both shots.
        std::unique_ptr<QWidget> background(Screenshots::newDesktop());
        auto *window = new JudgeResultWindow;
        window->setStudentCount(kClassSize);
        anchor(window);
        window->setAnswerStatistics(
            phoneStatistics(AnswerStatistics::kTrueFalse, QStringLiteral("Y"), {"对*25", "错*10"}));
        window->showView(ResultWindow::kResultView);
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        const QImage ring = phoneShot(window, QStringLiteral("judge_result"));
        // The picture itself is searched for the colour, so a window that opens without painting
        // its ring fails.
        QVERIFY(Screenshots::hasColour(ring, QColor(164, 250, 3)));
        window->showView(ResultWindow::kTimeView);
        phoneShot(window, QStringLiteral("judge_time"));
        delete window;
    }

    void choices()
    {
        std::unique_ptr<QWidget> background(Screenshots::newDesktop());
        // Of the 40 students 6 + 21 + 3 + 7 = 37 answer, leaving 3 for the bar of the silent.
        auto *single = new ChoiceResultWindow;
        single->setStudentCount(kClassSize);
        anchor(single);
        single->setAnswerStatistics(phoneStatistics(AnswerStatistics::kSingleChoice, QStringLiteral("B"),
                                                    {"A*6", "B*21", "C*3", "D*7"}));
        single->showView(ResultWindow::kResultView);
        QVERIFY(QTest::qWaitForWindowExposed(single, kWindowWaitMs));
        phoneShot(single, QStringLiteral("choice_result"));
        single->showView(ResultWindow::kTimeView);
        phoneShot(single, QStringLiteral("choice_time"));
        // Gone before the next window opens at the same anchor, so it cannot show up in that one's
        // shot.
        delete single;

        auto *multiple = new MultipleChoiceResultWindow(QStringLiteral("AC"));
        multiple->setStudentCount(kClassSize);
        anchor(multiple);
        // Six different answers: "AC", "A" and "ABC" are the right one and the two commonest
        // others, C, BD and D merge into 3 + 2 + 2 = 7, and 2 students are silent.
        multiple->setAnswerStatistics(phoneStatistics(AnswerStatistics::kMultipleChoice, QStringLiteral("AC"),
                                                      {"AC*19", "A*7", "ABC*5", "C*3", "BD*2", "D*2"}));
        multiple->showView(ResultWindow::kResultView);
        QVERIFY(QTest::qWaitForWindowExposed(multiple, kWindowWaitMs));
        phoneShot(multiple, QStringLiteral("multiple_result"));
        delete multiple;
    }

    void announcement_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("countUp");
        QTest::newRow("single_choice") << "single_choice" << true;
        QTest::newRow("true_false") << "true_false" << true;
        QTest::newRow("group_preempt") << "group_preempt" << true;
        QTest::newRow("3") << "3" << false;
    }
    void announcement()
    {
        QFETCH(QString, type);
        QFETCH(bool, countUp);
        std::unique_ptr<QWidget> background(Screenshots::newDesktop());
        auto *window = new TestStartWindow;
        anchor(window);
        window->setTotalCount(kClassSize);
        window->setAnswerCount(0);
        // Counting up starts from 0, the other row from 95. The answer count is set to 0 before
        // the start and to 12 afterwards, so the shot shows a question already under way.
        window->startTest(type, countUp, countUp ? 0 : 95);
        window->setAnswerCount(12);
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        const QImage shot = phoneShot(window, QStringLiteral("start_") + type);
        // Not every type has to show the ring, so the colour is looked for only when the window
        // says the ring is visible.
        if (window->ring()->isVisible())
            QVERIFY(Screenshots::hasColour(shot, QColor(164, 250, 3)));
        delete window;
    }
};

QTEST_MAIN(TestPhoneWindowsX11)
#include "tst_phonewindows_x11.moc"
