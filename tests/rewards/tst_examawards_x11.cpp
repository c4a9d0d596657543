// Needs a real X server (run under xvfb-run): the badge window of a class test at the right edge
// of the screen, and the notice strip of phone awards with four notices on screen, as the window
// system shows them on the screen the test runs on, each kept as a build artefact.
#include "../roster/rostercloud.h"
#include "foundation/studentdata.h"
#include "rewards/badgewindow.h"
#include "rewards/texambadgeissuewindow.h"
#include "screenshots.h"
#include "testwaits.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>

class TestExamAwardsX11 : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;
    std::unique_ptr<QWidget> mDesk;

    void shoot(const QString &name)
    {
        QTest::qWait(300);
        const QString dir = TestEnv::binaryDir() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(dir));
        QScreen *screen = QGuiApplication::primaryScreen();
        const QString file =
            dir + QStringLiteral("/examawards_%1_%2.png").arg(name).arg(screen->geometry().width());
        QVERIFY(screen->grabWindow(0).toImage().save(file));
        qInfo().noquote() << "screenshot:" << file;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Q_INIT_RESOURCE(answer);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        mCloud = std::make_unique<RosterCloud>();
        // Sizes follow the screen the test runs on, as in the program.
        initScaleRates();
        Screenshots::styleLabelsAndButtons();
        // Something behind the windows, as a presentation would be.
        mDesk = std::make_unique<QWidget>();
        mDesk->setStyleSheet(QStringLiteral("background-color: #4A6FA5;"));
        mDesk->setGeometry(QGuiApplication::primaryScreen()->geometry());
        mDesk->show();
        QVERIFY(QTest::qWaitForWindowExposed(mDesk.get(), kWindowWaitMs));
    }
    void cleanupTestCase()
    {
        mDesk.reset();
        mCloud.reset();
    }

    void examBadgeWindow()
    {
        QList<ExamPaperQuestion> questions;
        QList<ExamRecordQuestion> answers;
        for (int i = 0; i < 3; ++i) {
            ExamPaperQuestion q;
            q.id = 301 + i;
            q.answer = QStringLiteral("A");
            q.score = 5;
            questions << q;
            ExamRecordQuestion r;
            r.id = q.id;
            for (int s = 0; s <= i * 3; ++s)
                r.answers << StudentAnswer{101001 + s, QStringLiteral("A"), 1000};
            answers << r;
        }
        auto *w = new TExamBadgeIssueWindow(FeatureServices::ofProgram(), questions, answers, nullptr);
        QPointer<TExamBadgeIssueWindow> alive = w;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        w->move(area.right() + 1 - w->width(), area.top() + scaledInt(160));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        shoot(QStringLiteral("points"));
        w->findChild<QRadioButton *>(QStringLiteral("btnByCount"))->click();
        w->findChild<QSpinBox *>(QStringLiteral("spinCount"))->setValue(3);
        shoot(QStringLiteral("right_answers"));
        w->close();
        QTRY_VERIFY(!alive);
    }

    // The strip as the phone hub places it: the right edge of the desktop at y 200.
    void noticeStrip()
    {
        BadgeWindow w(*StudentData::instance());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        w.move(area.right() + 1 - w.width(), 200);
        w.addItems(QStringLiteral("101001,101002,101003,101004,101005"), 2);
        QVERIFY(QTest::qWaitForWindowExposed(&w, kWindowWaitMs));
        // All four rows in, none yet on its way out.
        QTRY_VERIFY_WITH_TIMEOUT(w.findChildren<QWidget *>(QStringLiteral("badgeNotice")).size() == 4, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(w.childAt(QPoint(10, w.height() - 10)) != nullptr, 3000);
        shoot(QStringLiteral("notices"));

        // Xvfb has no compositor, so the translucent strip shows black on its screen; the strip
        // as a compositing desktop shows it, over the colour behind it:
        QImage composed(w.size(), QImage::Format_ARGB32_Premultiplied);
        composed.fill(QColor(0x4A, 0x6F, 0xA5));
        {
            QPainter painter(&composed);
            painter.drawPixmap(0, 0, w.grab());
        }
        const QString file =
            TestEnv::binaryDir() + QStringLiteral("/artifacts/examawards_notices_composed_%1.png")
                                       .arg(QGuiApplication::primaryScreen()->geometry().width());
        QVERIFY(composed.save(file));
    }
};

QTEST_MAIN(TestExamAwardsX11)
#include "tst_examawards_x11.moc"
