// The badge picker as the roster opens it through the interface the rewards folder provides: laid
// over the roster's panel, titled for the recipients, and its choice sent as the roster's award.
#include "../roster/rostercloud.h"

#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"

#include "foundation/mymenu.h"
#include "foundation/roundtitlebar.h"
#include "quiz/exambadgewindows.h"
#include "rewards/badgedetailwindow.h"
#include "rewards/badgelimitwidget.h"
#include "rewards/badgeselector.h"
#include "rewards/helpselector.h"
#include "rewards/petruleview.h"
#include "rewards/rewardsfeatures.h"
#include "rewards/texambadgeissuewindow.h"
#include "roster/rosterrewards.h"
#include "roster/roundbottombar.h"
#include "roster/studentitem.h"
#include "roster/studentmainwindow.h"
#include "shell/featureregistry.h"

// Opens real roster windows and works them through their slots, buttons and signals, then looks
// for the rewards widgets that should appear in answer. The link between the two is the
// FeatureRegistry: initTestCase logs in to the fake cloud and installs the rewards features there,
// and the tests depend on both. Overlays are searched for inside the roster's panel, while the pet
// rules and the history are windows of their own and are searched for among the top-level widgets.
// The last test skips the roster and asks the registry for its interface directly.
class TestRewardsHooks : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;

private Q_SLOTS:
    void initTestCase()
    {
        // Qt resources that come from a static library are registered only when initialised by
        // name.
        Q_INIT_RESOURCE(answer);
        mCloud = std::make_unique<RosterCloud>();
        QVERIFY(mCloud->login(false));
        RewardsFeatures::install(*FeatureRegistry::instance());
    }
    void cleanupTestCase()
    {
        // The registry is a singleton that outlives this object, so it is emptied by hand, and
        // while the cloud is still up.
        FeatureRegistry::instance()->clear();
        mCloud.reset();
    }

    // The title names the recipients, two students or one team, and teamIds is what the request
    // must carry; it stays empty for students.
    void pickerOverThePanel_data()
    {
        QTest::addColumn<bool>("teams");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("teamIds");
        QTest::newRow("students") << false << QStringLiteral("颁发给 刘佳怡、黄可馨") << QString();
        QTest::newRow("teams") << true << QStringLiteral("颁发给 第一组") << QStringLiteral("3");
    }
    void pickerOverThePanel()
    {
        QFETCH(bool, teams);
        QFETCH(QString, title);
        QFETCH(QString, teamIds);
        StudentMainWindow w(FeatureServices::ofProgram(), 0, QString(), {}, nullptr);
        w.show();
        if (teams) {
            Team t;
            t.id = 3;
            t.name = QStringLiteral("第一组");
            w.onWillBadgeToTeams({t});
        } else {
            w.onWillBadgeToStudents(QList<int>{101001, 101002});
        }
        auto *picker = w.panel()->findChild<BadgeSelector *>();
        QVERIFY(picker);
        // A widget's geometry is in its parent's coordinates, so equality with the panel's rect
        // means the picker covers the panel from corner to corner.
        QCOMPARE(picker->geometry(), w.panel()->rect());
        QCOMPARE(picker->title(), title);

        // Drops what the login and the window have already requested, so that the request read
        // below comes from the award.
        mCloud->platform().clearRequests();
        // The spy must exist before the choice is made, or an early result would be missed and the
        // wait would time out.
        QSignalSpy result(PlatMgr::instance()->badges(), &BadgeApi::badge_issue_result);
        Badge badge;
        badge.id = 11;
        BadgeRes res;
        res.id = 21;
        res.bonuspoint = 1;
        // Emits the picker's own signal in place of a user's clicks; from here on the roster has
        // to turn the choice into a request.
        Q_EMIT picker->badge_selected(badge, res, QPoint(10, 10), 1);
        QVERIFY(result.wait(15000));
        const FakePlatform::Request sent =
            mCloud->platform().last(FakePlatform::Platform, "/badge/issue.htm");
        // The recipients go into one field and the other stays empty: students send
        // "101001,101002" with no teamIds, the team sends "3" with no studentIds.
        QCOMPARE(sent.form.value("studentIds"), teams ? QString() : QStringLiteral("101001,101002"));
        QCOMPARE(sent.form.value("teamIds"), teamIds);
    }

    // The roster's quota, help and pet rules: the overlays over its panel, the rules on their own.
    void rosterOverlays()
    {
        StudentMainWindow w(FeatureServices::ofProgram(), 0, QString(), {}, nullptr);
        w.show();
        w.bottomBar()->findChild<QAbstractButton *>(QStringLiteral("btnViewLimit"))->click();
        // Closing the overlay is expected to delete it, so a guarded pointer is held: it turns
        // null by itself where a plain one would dangle.
        QPointer<BadgeLimitWidget> quota = w.panel()->findChild<BadgeLimitWidget *>();
        QVERIFY(quota && quota->isVisible());
        QCOMPARE(quota->geometry(), w.panel()->rect());
        quota->close();

        Q_EMIT w.titleBar()->help_clicked();
        QPointer<HelpSelector> help = w.panel()->findChild<HelpSelector *>();
        QVERIFY(help && help->isVisible());
        QCOMPARE(help->geometry(), w.panel()->rect());
        // Not on the pet page: the sample is a student tile.
        QVERIFY(help->findChild<StudentItem *>());
        help->close();

        w.bottomBar()->onSwitchPetRuleView();
        PetRuleView *rules = nullptr;
        // The rules have no place in the panel, so findChild would not reach them. The visibility
        // check passes over hidden windows of the same type.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *r = qobject_cast<PetRuleView *>(top); r && r->isVisible())
                rules = r;
        }
        QVERIFY(rules);
        rules->close();
        // The overlays may be deleted only once events run, so the check is repeated while the
        // event loop turns.
        QTRY_VERIFY(quota.isNull() && help.isNull());
    }

    // The history in the roster's place; its back, minimise and close act on the roster.
    void rosterHistory_data()
    {
        QTest::addColumn<QString>("leave"); // "back", "minimise", "close"
        QTest::newRow("back") << QStringLiteral("back");
        QTest::newRow("minimise") << QStringLiteral("minimise");
        QTest::newRow("close") << QStringLiteral("close");
    }
    void rosterHistory()
    {
        QFETCH(QString, leave);
        StudentMainWindow w(FeatureServices::ofProgram(), 0, QString(), {}, nullptr);
        // Gives the roster a definite place, which the history must take over below.
        w.move(w.homePosition());
        w.show();
        // Counts the signal from before the history opens; only the "close" row expects it,
        // exactly once.
        QSignalSpy topList(&w, &StudentMainWindow::close_top_list);
        w.bottomBar()->findChild<QAbstractButton *>(QStringLiteral("btnBadgeDetail"))->click();
        QPointer<BadgeDetailWindow> history;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *h = qobject_cast<BadgeDetailWindow *>(top); h && h->isVisible())
                history = h;
        }
        QVERIFY(history);
        QVERIFY(!w.isVisible());
        QCOMPARE(history->pos(), w.pos());
        QCOMPARE(history->contentPanel()->size(), w.panel()->size());
        if (leave == QLatin1String("back")) {
            Q_EMIT history->back(false);
            QVERIFY(w.isVisible());
        } else if (leave == QLatin1String("minimise")) {
            // Minimising leaves the roster hidden and also stops it from receiving award results.
            Q_EMIT history->minimized();
            QVERIFY(!w.isVisible());
            QVERIFY(!w.receivesAwardResults());
        } else {
            Q_EMIT history->closed();
            QVERIFY(!w.isVisible());
            QCOMPARE(topList.count(), 1);
        }
        // The next row searches the top-level widgets again and must not meet this window.
        // Deleting a null pointer does nothing, so this also holds if the window has already gone.
        delete history.data();
    }

    // A class test gets the badge window of its own form, unshown and without parent, to place,
    // show and close itself; the window counts the answers it was handed.
    void examBadgeWindows()
    {
        // One student answers "CA" where "AC" is right. The student still qualifies below, so the
        // order of the letters must not count.
        ExamRecordQuestion record;
        record.id = 7;
        record.answers << StudentAnswer{101001, QStringLiteral("CA"), 1000};

        ExamPaperQuestion paperQuestion;
        paperQuestion.id = 7;
        paperQuestion.answer = QStringLiteral("AC");
        paperQuestion.score = 4;
        // A bank question is matched to the record by questionId, a paper question by id; both are
        // 7 here, like the record.
        TikuQuestion bankQuestion;
        bankQuestion.questionId = 7;
        bankQuestion.rightAnswer = QStringLiteral("AC");
        bankQuestion.score = 4;

        ExamBadgeWindows *windows = featureInterface<ExamBadgeWindows>();
        QVERIFY(windows);
        // The order matters: the index in this list is the mode the loop expects, 0 for the paper
        // and 1 for the question bank.
        const QList<QWidget *> made{
            windows->createForPaper(FeatureServices::ofProgram(), {paperQuestion}, {record}),
            windows->createForQuestionBank(FeatureServices::ofProgram(), {bankQuestion}, {record})};
        for (int mode = 0; mode < 2; ++mode) {
            // The window has no parent and is never closed here, so WA_DeleteOnClose does not fire
            // and the test has to own it.
            std::unique_ptr<QWidget> window(made.at(mode));
            auto *w = qobject_cast<TExamBadgeIssueWindow *>(window.get());
            QVERIFY(w);
            QCOMPARE(w->mode(), mode);
            QVERIFY(!w->isVisible());
            QVERIFY(!w->parent());
            QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
            QCOMPARE(w->qualifying(), QList<int>{101001});
        }
    }
};

QTEST_MAIN(TestRewardsHooks)
#include "tst_rewardshooks.moc"
