// Needs a real X server (run under xvfb-run): the attendance window after a run with its absent
// list, and the vote window with its pie, as the window system shows them, kept as build
// artefacts.
#include "activities/tattencewindow.h"
#include "activities/votewindow.h"
#include "activitystation.h"
#include "foundation/colorprogressbar.h"
#include "foundation/ilabel.h"
#include "foundation/scale.h"
#include "foundation/screenplacement.h"
#include "foundation/settings.h"
#include "messageboxwatcher.h"
#include "quiz/resultlistwindow.h"
#include "screenshots.h"
#include "shell/rightedgeplacement.h"
#include "testwaits.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace {

constexpr int kRoundsClassSize = 40;

QString roundsCard(int i)
{
    return QStringLiteral("EE:00:00:%1").arg(i, 2, 10, QLatin1Char('0'));
}

} // namespace

class TestCardRoundsX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    std::unique_ptr<ActivityStation> mLink;
    std::unique_ptr<MessageBoxWatcher> mBoxes;

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mEnv = std::make_unique<TestEnv>(0);
        initScaleRates();
        mLink = std::make_unique<ActivityStation>();
        QVERIFY(mLink->install(*mEnv));
        mBoxes = std::make_unique<MessageBoxWatcher>();
        const QStringList family = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周"};
        const QStringList given = {"子涵", "雨桐", "浩然", "欣怡", "梓轩", "诗琪", "宇航", "若曦"};
        QList<Student> roster;
        for (int i = 0; i < kRoundsClassSize; ++i)
            roster << activityStudent(3000 + i, family.at(i % 10) + given.at(i % 8), {roundsCard(i)});
        StudentData::instance()->setStudents(roster);
    }

    void attendanceAfterARun()
    {
        std::unique_ptr<QWidget> background(Screenshots::newDesktop());
        FakeDevice *device = mLink->useFake(2);
        QPointer<TAttenceWindow> window = new TAttenceWindow(FeatureServices::ofProgram(), nullptr);
        // Where the panel puts it.
        window->move(RightEdgePlacement::high(window->size(), ScreenPlacement::usableArea()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        QTest::mouseClick(window->startButton(), Qt::LeftButton);
        QVERIFY(window->isRunning());
        for (int i = 0; i < 33; ++i)
            device->feed(
                FakeStation::report(QStringLiteral("action:attence_report;data:mac=") + roundsCard(i)));
        Screenshots::shootFrame(window, QStringLiteral("attendance_running"));
        device->feed(FakeStation::report(QStringLiteral("action:attence_finish;")));
        QTRY_VERIFY(window->absentLabel()->isVisible());
        QCOMPARE(window->absentLabel()->text(), QStringLiteral("7人"));
        const QImage shot = Screenshots::shootFrame(window, QStringLiteral("attendance_ended"));
        // The ring's green share.
        QVERIFY(Screenshots::hasColour(shot, QColor(164, 250, 3)));

        window->onNotAtHereClicked();
        QPointer<ResultListWindow> list;
        QTRY_VERIFY([&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *candidate = qobject_cast<ResultListWindow *>(w);
                    candidate && candidate->isVisible())
                    list = candidate;
            }
            return !list.isNull();
        }());
        QVERIFY(QTest::qWaitForWindowExposed(list, kWindowWaitMs));
        QTest::qWait(1200); // the fade-in
        Screenshots::shootFrame(list, QStringLiteral("attendance_absent_list"));
        window->onCloseClicked();
        QTRY_VERIFY(!window);
    }

    void voteWithItsPie()
    {
        std::unique_ptr<QWidget> background(Screenshots::newDesktop());
        FakeDevice *device = mLink->useFake(2);
        QPointer<VoteWindow> window = new VoteWindow(FeatureServices::ofProgram(), nullptr);
        window->findChild<QLineEdit *>(QStringLiteral("motion"))
            ->setText(QStringLiteral("周五下午去科技馆参观"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, kWindowWaitMs));
        Screenshots::shootFrame(window, QStringLiteral("vote_setup"));

        const int qid = QSettings(mEnv->dataFile(QStringLiteral("answer.ini")), QSettings::IniFormat)
                            .value(QStringLiteral("answer/qid"), 1)
                            .toInt();
        QTest::mouseClick(window->voteButton(), Qt::LeftButton);
        QCOMPARE(window->state(), 1);
        for (int i = 0; i < 27; ++i)
            device->feed(FakeStation::answerReport(qid, 2, roundsCard(i), i < 18 ? "Y" : "N"));
        QTRY_COMPARE(window->countLabel()->text(), QStringLiteral("27"));
        Screenshots::shootFrame(window, QStringLiteral("vote_running"));

        QTRY_VERIFY_WITH_TIMEOUT(window->voteButton()->isEnabled(), 10000);
        QTest::mouseClick(window->voteButton(), Qt::LeftButton);
        QCOMPARE(window->state(), 2);
        const QImage shot = Screenshots::shootFrame(window, QStringLiteral("vote_result"));
        for (const QColor &c : {QColor(85, 227, 39), QColor(246, 57, 57), QColor(221, 221, 221)})
            QVERIFY2(Screenshots::hasColour(shot, c), qPrintable(c.name()));
        window->close();
        QTRY_VERIFY(!window);
    }
};

QTEST_MAIN(TestCardRoundsX11)
#include "tst_cardrounds_x11.moc"
