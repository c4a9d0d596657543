// The badge roster's views beside the student grid and its side features, against the fake
// platform and a loopback fake station on a 1920 × 1080 screen: the pet page the rewards folder
// hands over (a recording stand-in here), the routing of the bar's selection buttons, the seat
// chart's questions and the wizard, leaderboard placement, roll call, shake pick, history and
// modifying the seat chart.
#include "rostercloud.h"
#include "teamfixture.h"
#include "teamseatdialogfixture.h"

#include "cloud/badge.h"
#include "cloud/badgeres.h"
#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "fakestation.h"
#include "foundation/roundtitlebar.h"
#include "logcapture.h"
#include "messageboxwatcher.h"
#include "roster/celebrationwidget.h"
#include "roster/groupselector.h"
#include "roster/rosterpetpage.h"
#include "roster/roundbottombar.h"
#include "roster/seatmanagerwindow.h"
#include "roster/studentmainwindow.h"
#include "roster/studentselector.h"
#include "roster/teamselector.h"
#include "rosterseams.h"
#include "station/r2208comunicator.h"
#include "station/tcpdevice.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

// The pet page as the roster sees it: records every call and has the page's four signals.
class RecordingPetPage : public QWidget, public RosterPetPage
{
    Q_OBJECT
public:
    // The page is a child of the panel it is given, so it dies with that panel; the suite
    // therefore holds it through QPointer instead of owning it.
    explicit RecordingPetPage(QWidget *parent) : QWidget(parent) {}
    // Call log in order of arrival. A bool argument prints as 1 or 0, so selectAll(true) reads
    // "selectAll(1)"; the tests compare these strings exactly, which also catches surplus calls.
    QStringList calls;

    QWidget *pageWidget() override { return this; }
    void setMultiSelectMode(bool on) override { calls << QStringLiteral("setMultiSelectMode(%1)").arg(on); }
    void clearSelection() override { calls << QStringLiteral("clearSelection"); }
    void selectAll(bool on) override { calls << QStringLiteral("selectAll(%1)").arg(on); }
    void emitSelectedStudents() override { calls << QStringLiteral("emitSelectedStudents"); }
    void refreshPetData() override { calls << QStringLiteral("refreshPetData"); }
    void startAnimation() override { calls << QStringLiteral("startAnimation"); }
    void stopAnimation() override { calls << QStringLiteral("stopAnimation"); }

Q_SIGNALS:
    // RosterPetPage is not used as a QObject here, so the signals live in this class. The petPage
    // hook in initTestCase connects them to the roster and its bar; without those connections
    // emitting them does nothing.
    void students_selected(QList<int> student_list);
    void select_count_changed(int count);
    void all_selected(bool is_all_selected);
    void wait_play_animation(bool wait);
};

namespace {

// Finds the label by its place among the title bar's QLabel children: 0 is the left title, 1 the
// centre text read by centreText. A label added ahead of these in the bar would shift both
// helpers.
QLabel *titleLabel(StudentMainWindow *w)
{
    return w->titleBar()->findChildren<QLabel *>().value(0);
}

QString centreText(StudentMainWindow *w)
{
    return w->titleBar()->findChildren<QLabel *>().value(1)->text();
}

// A missing button makes QVERIFY2 return from this helper only: the failure is recorded, but the
// calling test carries on with its next line. click() runs directly connected slots before it
// returns, and does nothing on a disabled button.
void pressBar(StudentMainWindow *w, const char *name)
{
    auto *button = w->bottomBar()->findChild<QAbstractButton *>(QLatin1String(name));
    QVERIFY2(button, name);
    button->click();
}

// Which of the four views is on screen.
QString shownView(StudentMainWindow *w)
{
    // Every visible view is collected, so a comparison with one name also proves the others
    // hidden: two at once would give "students+seat", none an empty string. isVisible() needs
    // visible ancestors too, so a hidden roster gives an empty string as well.
    QStringList shown;
    if (w->studentSelector()->isVisible())
        shown << QStringLiteral("students");
    if (w->groupSelector()->isVisible())
        shown << QStringLiteral("groups");
    if (w->teamSelector()->isVisible())
        shown << QStringLiteral("seat");
    if (w->petPage() && w->petPage()->pageWidget()->isVisible())
        shown << QStringLiteral("pets");
    return shown.join(QLatin1Char('+'));
}

// Matches the exact class name, so a subclass with its own meta-object is left alone.
// topLevelWidgets() returns a separate list, which lets the loop delete windows while it walks.
void closeAll(const QString &className)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (QLatin1String(w->metaObject()->className()) == className)
            delete w;
    }
}

// Together with sampleReason this is the award rollCall hands to onBadgeSelected; fields not set
// here keep the defaults of Badge.
Badge sampleBadge()
{
    Badge b;
    b.id = 11;
    b.name = QStringLiteral("认真听讲");
    return b;
}

BadgeRes sampleReason()
{
    BadgeRes r;
    r.id = 21;
    r.bonuspoint = 1;
    return r;
}

} // namespace

// One cloud serves the whole run, while init and cleanup bring class, pets, settings and windows
// back to a known state around every data row. Features are replaced by hooks: the roster calls a
// hook where it would open a dialog, the hook records its arguments, and the test then plays the
// user's part by calling the callback or slot itself.
class TestRosterViews : public QObject
{
    Q_OBJECT
    std::unique_ptr<RosterCloud> mCloud;
    // Exists only inside shakePick, which needs to start without any station and creates one
    // halfway.
    std::unique_ptr<FakeStation> mStation;
    // Each window made by roster(). A window destroyed during a test turns its QPointer null, so
    // cleanup can delete every entry without deleting one twice.
    QList<QPointer<StudentMainWindow>> mWindows;
    // Gains an entry each time the roster asks for a pet page, so its size shows whether a page
    // was reused or made anew.
    QList<QPointer<RecordingPetPage>> mPages;
    // One inner list per opening of a badge picker: student ids as they are, team ids negated, so
    // the two kinds can't be confused.
    QList<QList<int>> mPicked;
    // Set once in initTestCase from provide(); not usable after cleanupTestCase clears the
    // registry.
    TestRosterRewards *mRewards = nullptr;
    TestRosterActivities *mActivities = nullptr;

    // The window has no parent, so cleanup must delete it through mWindows. Anything the roster
    // reads on opening, such as the pets switch, class and group type, has to be set before this
    // call.
    StudentMainWindow *roster()
    {
        auto *w = new StudentMainWindow(FeatureServices::ofProgram(), 0, QString(), {}, nullptr);
        mWindows << w;
        w->move(w->homePosition());
        w->show();
        return w;
    }
    // The newest page, or null when none was made since init or when it has been destroyed with
    // its roster.
    RecordingPetPage *page() { return mPages.isEmpty() ? nullptr : mPages.last().data(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Registers the resource collection by hand, which Qt requires when resources are linked
        // in from a static library.
        Q_INIT_RESOURCE(answer);
        mCloud = std::make_unique<RosterCloud>();
        {
            // The inner block matters: QSettings writes its pending values on destruction, so the
            // file is complete before anything below runs. It points the device link at the
            // loopback address; the port follows in shakePick.
            QSettings conf(mCloud->env().dataFile(QStringLiteral("r2208.conf")), QSettings::IniFormat);
            conf.setValue(QStringLiteral("device/type"), QStringLiteral("NET"));
            conf.setValue(QStringLiteral("device/net_ip"), FakeStation::loopback().toString());
        }
        QVERIFY(mCloud->login(false));
        mRewards = &TestRosterRewards::provide();
        mActivities = &TestRosterActivities::provide();
        // Wired as the rewards folder wires its page.
        mRewards->petPage = [this](StudentMainWindow *roster, QWidget *panel) {
            // Parented to the panel and logged in mPages before the roster gets it back, so page()
            // already finds it when roster() returns.
            auto *p = new RecordingPetPage(panel);
            mPages << p;
            connect(p, &RecordingPetPage::all_selected, roster->bottomBar(),
                    &RoundBottomBar::updateAllSelected);
            connect(p, &RecordingPetPage::select_count_changed, roster->bottomBar(),
                    &RoundBottomBar::updateSelectedCount);
            // onWillBadgeToStudents is overloaded, hence qOverload. Picks sent by the page end in
            // studentBadgePicker below and so in mPicked, which petsAndCelebration checks.
            connect(p, &RecordingPetPage::students_selected, roster,
                    qOverload<QList<int>>(&StudentMainWindow::onWillBadgeToStudents));
            connect(p, &RecordingPetPage::wait_play_animation, roster,
                    &StudentMainWindow::onWaitHideCelebrate);
            // The page has two bases, and the cast yields the address of its RosterPetPage part,
            // which also fixes the lambda's return type.
            return static_cast<RosterPetPage *>(p);
        };
        // Records the students and opens nothing, so an award stops here until a test calls
        // onBadgeSelected. Two students in one award make one entry, as in {{101002, 101004}}.
        mRewards->studentBadgePicker = [this](StudentMainWindow *, const QList<int> &sids, QWidget *) {
            mPicked << sids;
        };
        // Team 12 is noted as -12.
        mRewards->teamBadgePicker = [this](StudentMainWindow *, const QList<Team> &teams, QWidget *) {
            QList<int> ids;
            for (const Team &t : teams)
                ids << -t.id;
            mPicked << ids;
        };
    }
    void init()
    {
        // Class context and settings are singletons and would carry over from the row before:
        // seatView, for one, leaves class 102 and group type 4 behind. The argument false logs in
        // as a teacher, not an agent.
        QVERIFY(mCloud->login(false));
        QVERIFY(mCloud->setPets(false));
        ClassContext::instance()->classId = QStringLiteral("101");
        ClassContext::instance()->setGroupType(ClassContext::PublicGroup);
        mPicked.clear();
        mPages.clear();
        Settings::instance()->setPlayBadgeAnimation(false);
        Settings::instance()->setPlayBadgeAudio(false);
    }
    void cleanup()
    {
        // Runs after a failed test too, so windows left by an early return are removed here.
        for (const QPointer<StudentMainWindow> &w : qAsConst(mWindows))
            delete w.data();
        mWindows.clear();
        // The wizard is a top-level window that does not go with the roster; one left over would
        // upset the wizard counts in seatView and modifySeat.
        closeAll(QStringLiteral("SeatManagerWindow"));
        // These hooks capture the test function's locals by reference and must not be callable
        // once it has returned. The page and picker hooks capture only the test object, so they
        // stay for the whole run.
        mActivities->topList = nullptr;
        mActivities->rollCall = nullptr;
        mActivities->shakePick = nullptr;
        mRewards->badgeHistory = nullptr;
        // Windows closed with WA_DeleteOnClose are only queued for deletion; this carries it out
        // before the next row starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void cleanupTestCase()
    {
        // The features go while the cloud still exists; after this mRewards and mActivities must
        // not be used.
        FeatureRegistry::instance()->clear();
        mCloud.reset();
    }

    // With pets on the roster opens on the pet page; the team button leaves it for the tiles and
    // the left title stays hidden. Without pets the grid shows and no page is made.
    void petsFirst()
    {
        // Has to precede roster(), which picks its first view while opening.
        QVERIFY(mCloud->setPets(true));
        StudentMainWindow *w = roster();
        QVERIFY(page());
        QCOMPARE(mPages.size(), 1);
        QCOMPARE(shownView(w), QStringLiteral("pets"));
        QCOMPARE(centreText(w), QStringLiteral("萌宠乐园"));
        QVERIFY(!titleLabel(w)->isVisible());
        QCOMPARE(page()->calls, QStringList{"refreshPetData"});
        // The page starts below 50 pixels of title and leaves 90 for the bottom bar: 800 - 50 - 90
        // = 660. The maximised size below takes off the same 140.
        QCOMPARE(page()->geometry(), QRect(0, 50, 1360, 660));

        pressBar(w, "btnSwitchType");
        QCOMPARE(shownView(w), QStringLiteral("groups"));
        QVERIFY(centreText(w).endsWith(QStringLiteral("个小组)")));
        QVERIFY(!titleLabel(w)->isVisible());
        // Back on the pets the same page is refreshed, not made again.
        pressBar(w, "btnPet");
        QCOMPARE(shownView(w), QStringLiteral("pets"));
        QCOMPARE(mPages.size(), 1);
        // One refresh from opening and one from coming back.
        QCOMPARE(page()->calls.count(QStringLiteral("refreshPetData")), 2);
        // Maximising gives the page the views' place.
        w->onMaximumClicked();
        QCOMPARE(page()->geometry(), QRect(0, 50, 1920, Settings::instance()->usableScreenHeight() - 140));

        QVERIFY(mCloud->setPets(false));
        StudentMainWindow *plain = roster();
        // The count still stands at 1 from the first roster, so the second one never asked for a
        // page.
        QCOMPARE(mPages.size(), 1);
        QCOMPARE(shownView(plain), QStringLiteral("students"));
        QVERIFY(titleLabel(plain)->isVisible());
    }

    // The bar's list type and the view on screen decide which view a selection button reaches;
    // multiple selection always resets the bar's count.
    void routing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("target");
        // Six cases times three operations give 18 rows. List type 0 follows the view on screen,
        // while type 2 reaches the groups whatever is shown.
        const QStringList ops = {QStringLiteral("multi"), QStringLiteral("all"), QStringLiteral("award")};
        const struct
        {
            int type;
            const char *view;
            const char *target;
        } cases[] = {{0, "students", "students"}, {0, "pets", "pets"},   {0, "seat", "seat"},
                     {2, "students", "groups"},   {2, "pets", "groups"}, {2, "seat", "groups"}};
        for (const auto &c : cases) {
            for (const QString &op : ops)
                QTest::addRow("type %d, %s shown, %s", c.type, c.view, qPrintable(op))
                    << c.type << QString::fromLatin1(c.view) << op << QString::fromLatin1(c.target);
        }
    }
    void routing()
    {
        QFETCH(int, type);
        QFETCH(QString, view);
        QFETCH(QString, op);
        QFETCH(QString, target);
        // Entering the seat view may ask whether to set up a chart, as seatView shows. The answer
        // No is queued before the switch so that no wizard opens and the test is not held up.
        MessageBoxWatcher watcher;
        watcher.answerNext(QMessageBox::No);
        // init has switched pets off, so the roster opens on the student grid, and in the pets
        // rows the page is made by switching to view type 2. In the other rows page() stays null.
        StudentMainWindow *w = roster();
        if (view == QLatin1String("pets"))
            w->onViewTypeSwitched(2);
        else if (view == QLatin1String("seat"))
            w->onViewTypeSwitched(1);
        QCOMPARE(shownView(w), view);

        QStringList reached;
        // Builds a slot that takes no arguments, so one form fits both the count signals and the
        // selection signals, whose parameters differ.
        const auto note = [&reached](const char *name) { return [&reached, name] { reached << name; }; };
        // Connected after the view switch, so only what the operation itself triggers is noted.
        connect(w->studentSelector(), &StudentSelector::select_count_changed, w, note("students"));
        connect(w->studentSelector(), &StudentSelector::students_selected, w, note("students"));
        connect(w->groupSelector(), &GroupSelector::select_count_changed, w, note("groups"));
        connect(w->groupSelector(), &GroupSelector::teams_selected, w, note("groups"));
        connect(w->teamSelector(), &TeamSelector::select_count_changed, w, note("seat"));
        connect(w->teamSelector(), qOverload<QList<int>>(&TeamSelector::students_selected), w, note("seat"));
        // Calls made while the page was opening are skipped: mid(pageCalls) leaves just those of
        // the operation under test.
        const int pageCalls = page() ? page()->calls.size() : 0;
        // Puts the bar at three selected, which enables the award button. Without this the check
        // that multiple selection disables it would pass even if the count were not reset.
        w->bottomBar()->updateSelectedCount(3);

        if (op == QLatin1String("multi")) {
            w->onMultiSelectMode(type, true);
            QStringList modes;
            if (w->studentSelector()->multiSelectMode())
                modes << QStringLiteral("students");
            if (w->groupSelector()->multiSelectMode())
                modes << QStringLiteral("groups");
            if (w->teamSelector()->multiSelectMode())
                modes << QStringLiteral("seat");
            // Both calls are expected in this order, the mode first and the clearing after it.
            if (page() &&
                page()->calls.mid(pageCalls) == QStringList{"setMultiSelectMode(1)", "clearSelection"})
                modes << QStringLiteral("pets");
            QCOMPARE(modes, QStringList{target});
            QVERIFY(!w->bottomBar()->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"))->isEnabled());
        } else if (op == QLatin1String("all")) {
            w->onSelectAll(type, true);
            if (page() && page()->calls.mid(pageCalls) == QStringList{"selectAll(1)"})
                reached << QStringLiteral("pets");
            // Comparing the whole list shows that the target answered once and that no other view
            // answered.
            QCOMPARE(reached, QStringList{target});
        } else {
            w->onBadgeIssue(type);
            if (page() && page()->calls.mid(pageCalls) == QStringList{"emitSelectedStudents"})
                reached << QStringLiteral("pets");
            QCOMPARE(reached, QStringList{target});
        }
    }

    // The seat view by team type, head teacher, stored chart and stored teams: its empty text,
    // the question, the wizard's operation and the bar's modify button.
    void seatView_data()
    {
        // Type 0 is the public team set and 1 and 4 are the teacher's own sets. Only the public
        // set depends on being head teacher.
        QTest::addColumn<int>("teamType");
        QTest::addColumn<QString>("classId"); // 101: head teacher; 102: not
        QTest::addColumn<int>("teams");
        QTest::addColumn<int>("blocks");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("emptyText"); // "" when a chart shows
        QTest::addColumn<QString>("question");  // "" when none is asked
        QTest::addColumn<int>("operation");     // -1: no wizard
        QTest::addColumn<bool>("modify");
        // Stored teams decide the question: two teams without a chart ask to import them
        // (operation 1 on Yes), no teams ask for a fresh start (operation 0). Both show the same
        // empty text behind the box.
        const QString none = QStringLiteral("未配置座次表");
        const QString import = QStringLiteral("当前未配置座次表，但当前班级小组已配置，是否导入此配置？");
        const QString fresh = QStringLiteral("当前未配置座次表，是否现在配置？");
        QTest::newRow("public, not head teacher, nothing stored")
            << 0 << "102" << 0 << 0 << int(QMessageBox::Yes)
            << QStringLiteral("公共小组未配置座次表，请联系班主任配置") << QString() << -1 << false;
        QTest::newRow("public, head teacher, teams only, yes")
            << 0 << "101" << 2 << 0 << int(QMessageBox::Yes) << none << import << 1 << false;
        QTest::newRow("mine, nothing stored, yes")
            << 1 << "102" << 0 << 0 << int(QMessageBox::Yes) << none << fresh << 0 << false;
        QTest::newRow("mine, teams only, no")
            << 1 << "102" << 2 << 0 << int(QMessageBox::No) << none << import << -1 << false;
        QTest::newRow("public, head teacher, chart")
            << 0 << "101" << 2 << 2 << int(QMessageBox::Yes) << QString() << QString() << -1 << true;
        QTest::newRow("public, not head teacher, chart")
            << 0 << "102" << 3 << 3 << int(QMessageBox::Yes) << QString() << QString() << -1 << false;
        QTest::newRow("mine 2, not head teacher, chart")
            << 4 << "102" << 1 << 1 << int(QMessageBox::Yes) << QString() << QString() << -1 << true;
    }
    void seatView()
    {
        QFETCH(int, teamType);
        QFETCH(QString, classId);
        QFETCH(int, teams);
        QFETCH(int, blocks);
        QFETCH(int, answer);
        QFETCH(QString, emptyText);
        QFETCH(QString, question);
        QFETCH(int, operation);
        QFETCH(bool, modify);
        // Stored on the platform and then fetched, because the roster shows the client's copy;
        // both steps and the class context must be done before roster() is called.
        TeamSeatDialogFixture::storeOnPlatform(mCloud->platform(), classId, teamType, teams, blocks);
        QVERIFY(TeamSeatDialogFixture::fetch(classId, teamType));
        ClassContext::instance()->classId = classId;
        ClassContext::instance()->setGroupType(ClassContext::GroupType(teamType));
        StudentMainWindow *w = roster();
        MessageBoxWatcher watcher;
        // Queued ahead of the press, since the question comes up while the view is switching.
        watcher.answerNext(QMessageBox::StandardButton(answer));

        pressBar(w, "btnSwitchView");
        QCOMPARE(shownView(w), QStringLiteral("seat"));
        QVERIFY(titleLabel(w)->isVisible());
        // The title counts the chart's blocks, not the stored teams: with two teams and no chart
        // it ends in "(0个小组)".
        QCOMPARE(centreText(w),
                 QStringLiteral("%1 (%2个小组)").arg(ClassContext::instance()->groupTypeName()).arg(blocks));
        QCOMPARE(w->teamSelector()->groups().size(), blocks);
        if (emptyText.isEmpty())
            QVERIFY(!w->teamSelector()->groups().isEmpty());
        else
            QCOMPARE(w->teamSelector()->emptyText(), emptyText);
        if (question.isEmpty()) {
            QCOMPARE(watcher.count(), 0);
        } else {
            QCOMPARE(watcher.count(), 1);
            QCOMPARE(watcher.last().title, QStringLiteral("提示"));
            QCOMPARE(watcher.last().message, question);
            QCOMPARE(watcher.last().buttons, QMessageBox::Yes | QMessageBox::No);
            // The question must wait for the teacher and not close by itself.
            QVERIFY(!watcher.last().autoTimeout);
        }
        const QList<SeatManagerWindow *> wizards = TeamSeatDialogFixture::topLevels<SeatManagerWindow>();
        if (operation < 0) {
            QVERIFY(wizards.isEmpty());
        } else {
            QCOMPARE(wizards.size(), 1);
            SeatManagerWindow *wizard = wizards.first();
            QCOMPARE(wizard->operation(), operation);
            // Centred across the screen, with its lower edge 50 pixels above the bottom of the
            // usable height.
            QCOMPARE(wizard->pos(),
                     QPoint((1920 - wizard->width()) / 2,
                            Settings::instance()->usableScreenHeight() - wizard->height() - 50));
            // Setting up a chart leaves the roster open, unlike modifySeat, where it is hidden.
            QVERIFY(w->isVisible());
        }
        // The modify button needs both a chart and the right to change it: a public chart hides it
        // from anyone but the head teacher, while a teacher's own chart shows it.
        QCOMPARE(w->bottomBar()->state().modifySeatVisible, modify);
    }

    // The leaderboard stands at the roster's right edge, or flush 10 pixels from the screen
    // edge with the roster moved left to touch it; closing it puts the roster back.
    void topList_data()
    {
        QTest::addColumn<int>("boardWidth");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<int>("boardX");
        QTest::addColumn<int>("rosterX");
        // The roster is 1380 wide (1360 and its shadow) at x 270, right edge 1650.
        QTest::newRow("fits beside") << 260 << false << 1650 << 270;
        // 1650 + 270 = 1920 still counts as fitting, so the 10 pixel margin applies only once the
        // board has to be moved.
        QTest::newRow("exactly fits") << 270 << false << 1650 << 270;
        // 1650 + 400 = 2050 is past the screen, so the board goes to 1920 - 10 - 400 = 1510 and
        // the roster to 1510 - 1380 = 130.
        QTest::newRow("past the edge") << 400 << false << 1510 << 130;
        // Maximised, the roster is 1940 wide, the screen plus 20 of shadow, so touching the board
        // puts it at x -430, partly off screen.
        QTest::newRow("maximised") << 400 << true << 1510 << 1510 - 1940;
    }
    void topList()
    {
        QFETCH(int, boardWidth);
        QFETCH(bool, maximised);
        QFETCH(int, boardX);
        QFETCH(int, rosterX);
        QList<std::function<void()>> closers;
        QList<int> heights;
        QPointer<QWidget> board;
        // Keeps the closed callback of each board instead of tying it to the widget; the test
        // calls it by hand after closing.
        mActivities->topList = [&](int, int height, std::function<void()> closed) {
            auto *b = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
            b->setAttribute(Qt::WA_DeleteOnClose);
            b->resize(boardWidth, height);
            board = b;
            heights << height;
            closers << closed;
            return b;
        };
        StudentMainWindow *w = roster();
        if (maximised)
            w->onMaximumClicked();
        const QPoint home = w->pos();
        pressBar(w, "btnTopList");
        QVERIFY(board && board->isVisible());
        // The board gets the roster's height without its shadow, 10 pixels at the top and 10 at
        // the bottom.
        QCOMPARE(heights, QList<int>{w->height() - 20});
        QCOMPARE(board->pos(), QPoint(boardX, w->y()));
        QCOMPARE(w->x(), rosterX);
        QCOMPARE(w->x() + w->width(), boardX);

        // A second press replaces the first board.
        QPointer<QWidget> first = board;
        pressBar(w, "btnTopList");
        // The replaced board is deleted through the event loop, so its pointer turns null a little
        // later; hence the retrying check.
        QTRY_VERIFY(first.isNull());
        QVERIFY(board && board->isVisible());

        board->close();
        closers.last()();
        // A maximised roster sits at (-10, -10), which keeps its shadow off the screen.
        QCOMPARE(w->pos(), maximised ? QPoint(-10, -10) : home);
    }

    // The roll call's choice opens the picker and the badges land on the picked tiles.
    void rollCall_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("students") << 0;
        QTest::newRow("a team") << 2;
    }
    void rollCall()
    {
        QFETCH(int, type);
        // Loaded before the roster opens; the team branch takes the second of these teams, id 12,
        // from the client's data.
        QVERIFY(TeamFixture::loadTeams(mCloud->platform(), TeamFixture::threeTeams()));
        std::function<void(QList<int>)> students;
        std::function<void(QList<Team>)> teams;
        QList<int> opened;
        // Keeps both callbacks so the test can act as the roll call's user; only the one matching
        // the type is called.
        mActivities->rollCall = [&](int t, QWidget *panel, std::function<void(QList<int>)> s,
                                    std::function<void(QList<Team>)> g) -> QWidget * {
            opened << t;
            students = s;
            teams = g;
            return new QWidget(panel);
        };
        StudentMainWindow *w = roster();
        w->onRandom(type);
        QCOMPARE(opened, QList<int>{type});
        // Started before the award, so the count below covers nothing logged earlier.
        LogCapture log;
        if (type == 0) {
            students({101002, 101004});
            QCOMPARE(mPicked, (QList<QList<int>>{{101002, 101004}}));
        } else {
            teams({PlatMgr::instance()->classes()->current_team_data().at(1)});
            QCOMPARE(mPicked, (QList<QList<int>>{{-12}}));
            // Calling back with a team also selects its tile: index 1 in the team data is position
            // 1 in the selector.
            QCOMPARE(w->groupSelector()->selectedPositions(), QList<int>{1});
        }
        // The picker hook never answers, so the test delivers the chosen badge itself. The roster
        // must still know the picked tiles here: the log line expects 2 for the students and 1 for
        // the team.
        w->onBadgeSelected(sampleBadge(), sampleReason(), QPoint(900, 900), 1);
        // The badges fly once the platform has accepted the award.
        QTRY_COMPARE(
            log.count(QStringLiteral("playBadgeIssueAnimation count: ") + QString::number(type == 0 ? 2 : 1)),
            1);
    }

    // Without a connected station the shake pick is refused; connected, it opens over the panel
    // and hands its students to the award.
    void shakePick()
    {
        QWidget *openedOver = nullptr;
        std::function<void(QList<int>)> students;
        mActivities->shakePick = [&](QWidget *panel, std::function<void(QList<int>)> s) -> QWidget * {
            openedOver = panel;
            students = s;
            return new QWidget(panel);
        };
        StudentMainWindow *w = roster();
        MessageBoxWatcher watcher;
        // The link is a singleton, so this guards the precondition; 2 is the connected state, the
        // same value awaited further down.
        QVERIFY(R2208Comunicator::instance()->connectState() != 2);
        w->onShakeClicked();
        QVERIFY(watcher.waitForBoxes(1));
        QCOMPARE(watcher.last().title, QStringLiteral("提示"));
        QCOMPARE(watcher.last().message, QStringLiteral("请先连接基站设备"));
        QVERIFY(!openedOver);

        mStation = std::make_unique<FakeStation>();
        QVERIFY(mStation->listen());
        R2208Comunicator *link = R2208Comunicator::instance();
        auto *tcp = link->findChild<TcpDevice *>();
        QVERIFY(tcp);
        // The port must be set before connectDevice; the address already comes from r2208.conf.
        tcp->setStationPort(mStation->port());
        QVERIFY(link->connectDevice(mStation->mac()));
        QTRY_COMPARE_WITH_TIMEOUT(link->connectState(), 2, 15000);
        w->onShakeClicked();
        QCOMPARE(openedOver, w->panel());
        // Still the one box from the refusal, so the second click raised none.
        QCOMPARE(watcher.count(), 1);
        students({101003});
        QCOMPARE(mPicked, (QList<QList<int>>{{101003}}));
        QCOMPARE(w->studentSelector()->selectedPositions().size(), 1);
        // Disconnects while the station still exists, leaving the shared link unconnected for
        // whatever runs next.
        link->disconnectDevice();
        mStation.reset();
    }

    // The history takes the roster's place; coming back after a change disables undo.
    void history_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::newRow("changed") << true;
        QTest::newRow("unchanged") << false;
    }
    void history()
    {
        QFETCH(bool, modified);
        QPointer<QWidget> window;
        QList<QSize> sizes;
        mRewards->badgeHistory = [&](StudentMainWindow *, int width, int height) {
            sizes << QSize(width, height);
            window = new QWidget(nullptr, Qt::FramelessWindowHint);
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window.data();
        };
        StudentMainWindow *w = roster();
        // Undo starts enabled, so the row "changed" shows it being switched off and "unchanged"
        // shows it surviving.
        w->bottomBar()->enableUndo(true);
        const QPoint place = w->pos();
        pressBar(w, "btnBadgeDetail");
        QCOMPARE(sizes, QList<QSize>{QSize(1360, 800)});
        QVERIFY(window && window->isVisible());
        // The position was taken before the press, since the roster is hidden by now.
        QCOMPARE(window->pos(), place);
        QVERIFY(!w->isVisible());
        window->close();
        // The plain window has no back signal, so the test reports the return itself, with the
        // flag that says whether badges changed.
        w->onBadgeDetailBack(modified);
        QVERIFY(w->isVisible());
        QCOMPARE(w->bottomBar()->state().undoEnabled, !modified);
    }

    // Modifying the seat chart: refused for the public team unless head teacher, else the
    // wizard in its modify operation with the roster closed.
    void modifySeat_data()
    {
        QTest::addColumn<int>("teamType");
        QTest::addColumn<QString>("classId");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("public, head teacher") << 0 << "101" << true;
        QTest::newRow("public, not head teacher") << 0 << "102" << false;
        QTest::newRow("mine, not head teacher") << 1 << "102" << true;
    }
    void modifySeat()
    {
        QFETCH(int, teamType);
        QFETCH(QString, classId);
        QFETCH(bool, allowed);
        // Two teams with two blocks, so there is a chart to modify in every row and only the
        // teacher's right decides the outcome.
        TeamSeatDialogFixture::storeOnPlatform(mCloud->platform(), classId, teamType, 2, 2);
        QVERIFY(TeamSeatDialogFixture::fetch(classId, teamType));
        ClassContext::instance()->classId = classId;
        ClassContext::instance()->setGroupType(ClassContext::GroupType(teamType));
        StudentMainWindow *w = roster();
        MessageBoxWatcher watcher;
        w->onModifySeatClicked();
        const QList<SeatManagerWindow *> wizards = TeamSeatDialogFixture::topLevels<SeatManagerWindow>();
        if (allowed) {
            QCOMPARE(wizards.size(), 1);
            QCOMPARE(wizards.first()->operation(), int(SeatManagerWindow::Modify));
            QVERIFY(!w->isVisible());
            QCOMPARE(watcher.count(), 0);
        } else {
            QVERIFY(wizards.isEmpty());
            // The refusal is awaited, not read at once, while the allowed branch expects no box at
            // all.
            QVERIFY(watcher.waitForBoxes(1));
            QCOMPARE(watcher.last().title, QStringLiteral("提示"));
            QCOMPARE(watcher.last().message, QStringLiteral("您不是本班班主任，无权修改公共小组"));
            QCOMPARE(watcher.last().icon, QMessageBox::Warning);
            QVERIFY(w->isVisible());
        }
    }

    // The pets pause for the celebration and go on at its last frame; a level-up overlay keeps
    // the celebration up until it closes. Minimising and restoring pause and resume them too.
    void petsAndCelebration()
    {
        QVERIFY(mCloud->setPets(true));
        StudentMainWindow *w = roster();
        RecordingPetPage *p = page();
        QVERIFY(p);
        // Drops the refresh from opening, so the lists below hold only pauses and resumes.
        p->calls.clear();
        w->playCelebration();
        QCOMPARE(p->calls, QStringList{"stopAnimation"});
        QVERIFY(w->celebrateLabel()->isVisible());
        // Announces a level-up overlay. At frame 90, the last, the pets resume but the celebration
        // stays; only the signal with false takes it down.
        Q_EMIT p->wait_play_animation(true);
        w->onCelebrateFrameChanged(90);
        QCOMPARE(p->calls, (QStringList{"stopAnimation", "startAnimation"}));
        QVERIFY(w->celebrateLabel()->isVisible());
        Q_EMIT p->wait_play_animation(false);
        QVERIFY(!w->celebrateLabel()->isVisible());

        // Without a level-up the celebration goes at its last frame.
        w->playCelebration();
        // The frame handler is called directly, so the test does not depend on the animation
        // playing. It also shows that the earlier wait is over and no longer holds the
        // celebration.
        w->onCelebrateFrameChanged(90);
        QVERIFY(!w->celebrateLabel()->isVisible());

        p->calls.clear();
        w->onMiniClicked();
        QCOMPARE(p->calls, QStringList{"stopAnimation"});
        w->onMaxiClicked();
        QCOMPARE(p->calls, (QStringList{"stopAnimation", "startAnimation"}));

        // The page's own picks go to the award.
        Q_EMIT p->students_selected({101001});
        QCOMPARE(mPicked, (QList<QList<int>>{{101001}}));
        // Travels over the connection to updateSelectedCount: four selected enables the award
        // button.
        Q_EMIT p->select_count_changed(4);
        QVERIFY(w->bottomBar()->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"))->isEnabled());
    }
};

// Creates the QApplication the widgets need and runs the private slots. The .moc include after it
// is required because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestRosterViews)
#include "tst_rosterviews.moc"
