// Every window of the program by keyboard alone: Tab reaches each of its controls, the control with
// the focus shows it, Escape leaves the window as its close or cancel control would and accepts
// nothing; Return presses the focused control only, and nothing in a box that came by itself.
#include "activities/electwindow.h"
#include "activities/noisecheckerwidget.h"
#include "activities/screenboard.h"
#include "activities/tattencewindow.h"
#include "activities/tgroupcompete.h"
#include "activities/tgroupoperate.h"
#include "activities/tgroupstudentwindow.h"
#include "activities/timerwindow.h"
#include "activities/toolswindow.h"
#include "activities/toplistwindow.h"
#include "activities/votewindow.h"
#include "cloud/authorizer.h"
#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"
#include "shell/classouttipdialog.h"
#include "courseware/imageviewer.h"
#include "courseware/mycourseware.h"
#include "courseware/pdfviewer.h"
#include "courseware/programsettingwindow.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/ilabel.h"
#include "foundation/keyboarduse.h"
#include "foundation/tappable.h"
#include "foundation/modalquestion.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "messageboxwatcher.h"
#include "quiz/choiceresultwindow.h"
#include "quiz/examlistwindow.h"
#include "quiz/exampreviewer.h"
#include "quiz/examquestionlist.h"
#include "quiz/groupresultwindow2.h"
#include "quiz/judgeresultwindow.h"
#include "quiz/multiplechoiceresultwindow.h"
#include "quiz/resultlistwindow.h"
#include "quiz/tchoiceresultwindow.h"
#include "quiz/teststartwindow.h"
#include "quiz/texamfloatwindow.h"
#include "quiz/texaminationpaperlist.h"
#include "quiz/texaminationquestionlist.h"
#include "quiz/texamquestionanalysiswindow.h"
#include "quiz/texamstartwindow.h"
#include "quiz/tgroupresultwindow2.h"
#include "quiz/tjudgeresultwindow.h"
#include "quiz/tmultiplechoiceresultwindow.h"
#include "quiz/tteststartwindow.h"
#include "remote/qrcodewindow.h"
#include "rewards/badgecancelconfirmwidget.h"
#include "rewards/badgedetailwindow.h"
#include "rewards/badgeselector.h"
#include "rewards/badgewindow.h"
#include "rewards/helpselector.h"
#include "rewards/petadoptselector.h"
#include "rewards/petlevelupview.h"
#include "rewards/petruleview.h"
#include "rewards/petstarhistory.h"
#include "rewards/texambadgeissuewindow.h"
#include "roster/seatmanagerwindow.h"
#include "roster/teamseatmanageoperateselectdialog.h"
#include "roster/teamseatmanagetypeselectdialog.h"
#include "shell/authorizerselectdialog.h"
#include "shell/featureservices.h"
#include "shell/loginwindow.h"
#include "shell/reportdialog.h"
#include "shell/schoolselectdialog.h"
#include "shell/tsettingwindow.h"
#include "shell/updatetipwindow.h"
#include "testenv.h"
#include "testwaits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using Factory = std::function<QWidget *()>;

// A control someone can press: a button, or a tapped label or item something listens to.
bool isControl(const QWidget *w)
{
    // The TabFocus bit is also part of StrongFocus and WheelFocus, so those policies pass too. A
    // Tappable without it counts as plain text: an ILabel nobody listens to has NoFocus and is
    // left out.
    return qobject_cast<const QAbstractButton *>(w) ||
           ((w->focusPolicy() & Qt::TabFocus) && qobject_cast<Tappable *>(w));
}

// What a teacher could use in the window now: every visible, enabled button and every widget that
// takes the focus from the keyboard.
QList<QWidget *> usable(QWidget *window)
{
    // The result is what windows() and overlaysAreLeftFirst() demand of Tab, so a widget wrongly
    // listed here shows up there as "not reached", and one wrongly left out is never asked for.
    QList<QWidget *> out;
    // findChildren() goes down through all levels and also returns dialogs or pop-ups parented to
    // this window, together with their contents; the window() comparison below drops those. The
    // focus mark is a helper of KeyboardUse, and a widget with a focus proxy hands the focus on,
    // so neither can be a stop of its own.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !w->isVisibleTo(window) || !w->isEnabled() ||
            w->objectName() == QLatin1String("keyboardFocusMark") || w->focusProxy())
            continue;
        // Parts of a composite control (a spin box's line edit, a scroll area's viewport).
        if (w->parentWidget() && w->parentWidget()->focusProxy() == w)
            continue;
        // A button is listed whatever its focus policy. One set to NoFocus is therefore still
        // expected from Tab and makes the test fail, while other widgets are listed only if they
        // accept Tab.
        if (qobject_cast<QAbstractButton *>(w) || (w->focusPolicy() & Qt::TabFocus))
            out << w;
    }
    return out;
}

// Tells whether a style sheet on the widget or on one of its ancestors within the window mentions
// :focus. Such a control draws its own focus, so windows() does not ask for a KeyboardUse mark on
// it.
bool ownFocusStyle(const QWidget *w)
{
    // Style sheets apply to children as well, so the walk goes upwards from the widget. The
    // window's own sheet is looked at before the loop stops there.
    for (; w; w = w->parentWidget()) {
        if (w->styleSheet().contains(QLatin1String(":focus")))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

// Names a widget in failure messages by class, object name and, for a button, its text. A button
// without an object name reads like: QPushButton "" "OK".
QString describe(const QWidget *w)
{
    // Stays empty for anything but a button. The three values go into one arg() call, which fills
    // all places in a single pass, so a "%1" inside a button's text is not taken for a place.
    QString text;
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    return QStringLiteral("%1 \"%2\" \"%3\"")
        .arg(QLatin1String(w->metaObject()->className()), w->objectName(), text);
}

} // namespace

// Qt Test keeps the cells of a data table by meta type, so both function types must be declared
// before addColumn() and QFETCH can use them. The second one serves the overlay table, whose local
// alias names the same type.
Q_DECLARE_METATYPE(Factory)
Q_DECLARE_METATYPE(std::function<QWidget *(QWidget *)>)

class TestKeyboardWindows : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> mEnv;
    // Members are destroyed in reverse order: the roster first, then the watcher, and the
    // environment last. Keep mEnv declared first so that it outlives what was set up after it.
    std::unique_ptr<MessageBoxWatcher> mBoxes;
    // Shared by the result and question windows, which get it as a reference or value through
    // *mRoster. It is made once and not refilled between rows.
    std::unique_ptr<StudentData> mRoster;

private Q_SLOTS:
    // Qt Test calls initTestCase() once before everything else, and each function ending in _data
    // before the test of the same name. The pairs are matched by name alone, so rename both
    // together.
    void initTestCase();
    void windows_data();
    void windows();
    void overlaysAreLeftFirst_data();
    void overlaysAreLeftFirst();
    void tabMarkShowsOnItsBackground();
    void returnPressesTheFocusedControlOnly();
    void tappedLabelsAreControls();
};

void TestKeyboardWindows::initTestCase()
{
    // Qt asks for this call when resources are linked in from a static library, where their own
    // start-up registration can be dropped. It has to run before a window loads an image or style
    // from them.
    Q_INIT_RESOURCE(answer);
    // Fixed rates, set before the first window is built and before the tests call scaledInt().
    setScaleRates(96, 1920);
    mEnv = std::make_unique<TestEnv>();
    mBoxes = std::make_unique<MessageBoxWatcher>();
    mRoster = std::make_unique<StudentData>();
    // Has to come before the tests, which rely on KeyboardUse for focus marks and for Escape
    // finding the cancel control.
    KeyboardUse::install();
}

// Each row is one window and what Escape does to it; windows() runs once per row. A new window
// needs only a new row here.
void TestKeyboardWindows::windows_data()
{
    // The cell holds a function, not a window, because this table is filled completely before the
    // first row runs. Each window is thus built only when its own row starts, and the windows
    // never stand open together.
    QTest::addColumn<Factory>("open");
    // A signal of the window that would mean it accepted something; empty: none.
    QTest::addColumn<QByteArray>("accepted");
    // Its close control asks first ("leave?"): Escape asks the same, No keeps the window.
    QTest::addColumn<bool>("asks");
    // Escape leaves it (else it stays: the way back to a minimised test, a running test's question list).
    QTest::addColumn<bool>("leaves");

    // Asks for the services anew each time a window is built. The factories capture this lambda by
    // value, since the local variable is gone by the time they run.
    auto services = [] { return FeatureServices::ofProgram(); };
    QTest::newRow("login") << Factory([=] { return new LoginWindow(services()); }) << QByteArray() << false
                           << true;
    QTest::newRow("settings") << Factory([=] { return new TSettingWindow(services()); }) << QByteArray()
                              << false << true;
    // SIGNAL() turns the signature into the text form that QSignalSpy accepts, which is why the
    // column can be a plain QByteArray. A misspelt signature is not noticed by the compiler.
    QTest::newRow("update offer") << Factory([] {
        return new UpdateTipWindow(QStringLiteral("3.1"), QStringLiteral("修复若干问题"));
    }) << QByteArray(SIGNAL(confirm()))
                                  << false << true;
    QTest::newRow("report") << Factory([=] { return new ReportDialog(services()); })
                            << QByteArray(SIGNAL(accepted())) << false << true;
    QTest::newRow("school choice") << Factory([] {
        return new SchoolSelectDialog(QStringLiteral("选择学校"),
                                      {QStringLiteral("一中"), QStringLiteral("二中")});
    }) << QByteArray(SIGNAL(accepted()))
                                   << false << true;
    // Escape goes on using the program ("继续使用"), never stops it.
    QTest::newRow("class-over tip") << Factory([=] { return new ClassOutTipDialog(services().settings); })
                                    << QByteArray(SIGNAL(stop())) << false << true;
    QTest::newRow("program settings")
        << Factory([=] { return new ProgramSettingWindow(services().settings); })
        << QByteArray(SIGNAL(accepted())) << false << true;
    QTest::newRow("timer") << Factory([] { return new TimerWindow; }) << QByteArray() << false << true;
    QTest::newRow("vote") << Factory([=] { return new VoteWindow(services()); }) << QByteArray() << false
                          << true;
    QTest::newRow("election") << Factory([=] { return new ElectWindow(services()); }) << QByteArray() << false
                              << true;
    QTest::newRow("tools") << Factory([=] { return new ToolsWindow(services()); }) << QByteArray() << false
                           << true;
    QTest::newRow("attendance") << Factory([=] { return new TAttenceWindow(services()); }) << QByteArray()
                                << false << true;
    // The one row with both flags set: windows() answers the question with No, sees the window
    // stay, then presses Escape again and answers Yes.
    QTest::newRow("seats") << Factory([=] { return new SeatManagerWindow(services()); }) << QByteArray()
                           << true << true;
    QTest::newRow("seats and teams choice")
        << Factory([=] { return new TeamSeatManageTypeSelectDialog(services()); })
        << QByteArray(SIGNAL(accepted())) << false << true;
    QTest::newRow("phone QR code") << Factory([] {
        return new QRcodeWindow(QStringLiteral("三年级二班"), QStringLiteral("g1"), 50000);
    }) << QByteArray() << false << true;
    QTest::newRow("quick question start")
        << Factory([] { return new TTestStartWindow; }) << QByteArray() << false << true;
    QTest::newRow("class test start")
        << Factory([] { return new TExamStartWindow; }) << QByteArray() << false << true;
    QTest::newRow("question start") << Factory([] { return new TestStartWindow; }) << QByteArray() << false
                                    << true;
    QTest::newRow("question analysis") << Factory([] {
        return new TExamQuestionAnalysisWindow(QStringLiteral("<p>选 B：两数之和为 7。</p>"));
    }) << QByteArray() << false << true;
    QTest::newRow("class test float")
        << Factory([] { return new TExamFloatWindow; }) << QByteArray() << false << false;
    QTest::newRow("pet rules") << Factory([=] { return new PetRuleView(services()); }) << QByteArray()
                               << false << true;
    QTest::newRow("seats and teams operation") << Factory([=] {
        return new TeamSeatManageOperateSelectDialog(services(), true, true, QStringLiteral("c1"), 1);
    }) << QByteArray(SIGNAL(accepted())) << false
                                               << true;
    // The list holds a single account, built inside the factory and handed over by value in the
    // braces.
    QTest::newRow("authorizer choice") << Factory([=] {
        Authorizer a;
        a.userName = QStringLiteral("wangli");
        a.userId = 7;
        a.realName = QStringLiteral("王丽");
        return new AuthorizerSelectDialog(services().platform, {a});
    }) << QByteArray(SIGNAL(accepted()))
                                       << false << true;
    QTest::newRow("noise check") << Factory([] { return new NoiseCheckerWidget; }) << QByteArray() << false
                                 << true;
    QTest::newRow("screen marking") << Factory([] { return new ScreenBoard; }) << QByteArray() << false
                                    << true;
    // The same class fills this row and the next; only the last argument differs, and the roster
    // is the shared one.
    QTest::newRow("result list") << Factory([this] { return new ResultListWindow(*mRoster, true); })
                                 << QByteArray() << false << true;
    QTest::newRow("phone answer list")
        << Factory([this] { return new ResultListWindow(*mRoster, false); }) << QByteArray() << false << true;
    QTest::newRow("exam paper list") << Factory([] { return new TExaminationPaperList; }) << QByteArray()
                                     << false << true;
    // One question is put in so that the list has a row to show. The last flag is false: this
    // window must still be visible after Escape.
    QTest::newRow("exam question list") << Factory([this] {
        ExamPaperQuestion q;
        q.id = 301;
        q.answer = QStringLiteral("A");
        q.score = 5;
        return new TExaminationQuestionList(*mRoster, {q}, {});
    }) << QByteArray() << false << false;
    QTest::newRow("question-bank question list") << Factory([this] {
        TikuQuestion q;
        q.questionId = 880101;
        q.rightAnswer = QStringLiteral("A");
        return new ExamQuestionList(*mRoster, {q}, {});
    }) << QByteArray() << false << false;
    QTest::newRow("exam list") << Factory([=] { return new ExamListWindow(services()); }) << QByteArray()
                               << false << true;
    QTest::newRow("exam previewer") << Factory([=] {
        return new ExamPreviewer(services(), QStringLiteral("试卷预览"), QStringLiteral("about:blank"));
    }) << QByteArray() << false << true;
    QTest::newRow("choice result") << Factory([this] { return new TChoiceResultWindow(*mRoster); })
                                   << QByteArray() << false << true;
    QTest::newRow("judge result") << Factory([this] { return new TJudgeResultWindow(*mRoster); })
                                  << QByteArray() << false << true;
    QTest::newRow("multiple choice result")
        << Factory([this] { return new TMultipleChoiceResultWindow(*mRoster); }) << QByteArray() << false
        << true;
    QTest::newRow("team result") << Factory([] { return new TGroupResultWindow2; }) << QByteArray() << false
                                 << true;
    QTest::newRow("phone choice result")
        << Factory([] { return new ChoiceResultWindow; }) << QByteArray() << false << true;
    QTest::newRow("phone judge result")
        << Factory([] { return new JudgeResultWindow; }) << QByteArray() << false << true;
    QTest::newRow("phone multiple choice result")
        << Factory([] { return new MultipleChoiceResultWindow(QStringLiteral("BD")); }) << QByteArray()
        << false << true;
    QTest::newRow("phone team result")
        << Factory([] { return new GroupResultWindow2; }) << QByteArray() << false << true;
    QTest::newRow("phone badge notice")
        << Factory([this] { return new BadgeWindow(*mRoster); }) << QByteArray() << false << true;
    QTest::newRow("team competition")
        << Factory([=] { return new TGroupCompete(services(), nullptr); }) << QByteArray() << false << true;
    QTest::newRow("team members") << Factory([=] {
        return new TGroupStudentWindow(services(), {}, 0, nullptr);
    }) << QByteArray() << false << true;
    // Here the badge service is taken straight from PlatMgr and dereferenced, so it must exist
    // when the row runs. That happens inside the factory, after initTestCase() has set up the
    // environment.
    QTest::newRow("team points") << Factory([] {
        return new TGroupOperate(nullptr, *PlatMgr::instance()->badges(), QStringLiteral("星辰"), true, 2);
    }) << QByteArray() << false << true;
    // The second argument alone separates this list from the progress list in the next row.
    // scaledInt() is called inside the factory, when the window is built.
    QTest::newRow("badge top list") << Factory([=] {
        return new TopListWindow(services(), 0, scaledInt(600), nullptr);
    }) << QByteArray() << false << true;
    QTest::newRow("progress top list")
        << Factory([=] { return new TopListWindow(services(), 1, scaledInt(600), nullptr); }) << QByteArray()
        << false << true;
    QTest::newRow("class test badges") << Factory([=] {
        ExamPaperQuestion q;
        q.id = 301;
        q.answer = QStringLiteral("A");
        q.score = 5;
        return new TExamBadgeIssueWindow(services(), {q}, {}, nullptr);
    }) << QByteArray() << false << true;
    QTest::newRow("badge details") << Factory([=] { return new BadgeDetailWindow(services(), 1440, 900); })
                                   << QByteArray() << false << true;
    // Escape goes on as a tap on it does, and after the last entry the celebration ends.
    QTest::newRow("pet level-up") << Factory([] {
        // Just one pet is passed, so the single Escape that windows() sends is already the one
        // after the last entry and has to end the view.
        PetBean pet;
        pet.sid = 101001;
        pet.name = QStringLiteral("王子涵");
        pet.level = 3;
        return new PetLevelUpView(pet, nullptr, 60000);
    }) << QByteArray() << false << true;
    // The courseware browser stays until the panel closes it (or its inactivity timer).
    QTest::newRow("courseware") << Factory([=] { return new MyCourseWare(services()); }) << QByteArray()
                                << false << false;
    QTest::newRow("picture viewer") << Factory([] { return new ImageViewer; }) << QByteArray() << false
                                    << true;
    QTest::newRow("document viewer") << Factory([] { return new PDFViewer; }) << QByteArray() << false
                                     << true;
}

// Runs one row in three stages: go round with Tab and collect what was reached and what showed no
// mark, compare that with usable(), then press Escape and check whether the window left and
// accepted nothing.
void TestKeyboardWindows::windows()
{
    QFETCH(Factory, open);
    QFETCH(QByteArray, accepted);
    QFETCH(bool, asks);
    QFETCH(bool, leaves);

    // A QPointer, because the window may delete itself while the test still holds it. With
    // WA_DeleteOnClose set below, the pointer turns null after such a close, and the later checks
    // read null as "has left".
    QPointer<QWidget> window = open();
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The spy is made before show(), so an acceptance at any moment counts, not only one caused by
    // Escape. It stays null for rows without such a signal.
    std::unique_ptr<QSignalSpy> acceptSpy;
    if (!accepted.isEmpty())
        acceptSpy = std::make_unique<QSignalSpy>(window.data(), accepted.constData());
    // show() instead of exec(), also for dialogs, so that control comes back to the test. The wait
    // below calls activateWindow() again before each 100 ms try, because a box may have taken the
    // activation in the meantime.
    window->show();
    // A window that loads from the school platform (none here) says so in a box first; the
    // teacher comes back to the window after it.
    QTRY_VERIFY_WITH_TIMEOUT((window->activateWindow(), QTest::qWaitForWindowActive(window, 100)),
                             kWindowWaitMs);

    // A snapshot taken once the window is active. Controls that appear or become enabled later are
    // not demanded from Tab.
    const QList<QWidget *> controls = usable(window);
    QSet<QWidget *> reached;
    if (controls.isEmpty())
        window->setFocus(); // a view the program drives, with nothing to press

    // Failures are gathered in lists and checked after the loops, so one run names all the
    // controls concerned instead of stopping at the first.
    QStringList unmarked;
    // Presses Tab often enough for two rounds and a few stops that are not in the list: 3 controls
    // give 2 * 3 + 4 = 10 presses. With no controls the loop is skipped, as there may be nothing
    // to focus.
    for (int i = 0; !controls.isEmpty() && i < 2 * controls.size() + 4; ++i) {
        QWidget *focus = QApplication::focusWidget();
        // A pop-up takes the keys itself until Tab moves into it.
        if (!focus && i == 0 && window->windowType() == Qt::Popup)
            focus = window;
        // Checked before each press, so a Tab that moved the focus to another window is caught at
        // the start of the next pass.
        QVERIFY2(focus && focus->window() == window, "the focus stays in the window");
        // The key goes to the widget that has the focus now, and the press may move it, so the
        // focus is read again before it is recorded.
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        QVERIFY(focus);
        reached << focus;
        // The mark is asked for while the control has the focus. Plain focus takers such as a line
        // edit are no controls by isControl() and need no mark; a control passes with either its
        // own :focus style or the KeyboardUse mark.
        if (isControl(focus) && !ownFocusStyle(focus) && !KeyboardUse::focusMark(focus))
            unmarked << describe(focus);
    }
    QStringList missed;
    for (QWidget *control : controls) {
        // Tab reaches a group of radio buttons at its checked one; the arrows choose in it.
        auto *radio = qobject_cast<QRadioButton *>(control);
        // Take buttons A, B and C under one parent with B checked: Tab stops at B only, and A and
        // C pass because B was reached. If none of the three was reached, all three are reported.
        const bool groupReached =
            radio && radio->autoExclusive() &&
            std::any_of(reached.begin(), reached.end(), [radio](QWidget *w) {
                // Exclusive radio buttons form a group by their common parent, so the same parent
                // is what makes two of them one group here.
                auto *other = qobject_cast<QRadioButton *>(w);
                return other && other->autoExclusive() && other->parentWidget() == radio->parentWidget();
            });
        if (!reached.contains(control) && !groupReached)
            missed << describe(control);
    }
    QVERIFY2(missed.isEmpty(),
             qPrintable(QStringLiteral("not reached with Tab: ") + missed.join(QStringLiteral(", "))));
    // The loop goes round about twice, so an unmarked control is usually recorded more than once.
    unmarked.removeDuplicates();
    QVERIFY2(unmarked.isEmpty(),
             qPrintable(QStringLiteral("no focus mark: ") + unmarked.join(QStringLiteral(", "))));

    // Kept as a plain pointer and null for windows that are no dialog. It does not notice
    // deletion, so it may be used only after window has been found non-null.
    auto *dialog = qobject_cast<QDialog *>(window.data());
    // Picks the receiver of the next key: the focused widget if it lies in this window, otherwise
    // the window itself. It captures the QPointer by reference and so sees the window's current
    // state at each call.
    auto focusIn = [&window] {
        QWidget *focus = QApplication::focusWidget();
        return focus && focus->window() == window ? focus : window.data();
    };
    QWidget *focus = focusIn();
    // The watcher is cleared so that a box shown while the window loaded is not counted as this
    // question. The answer is queued before the key press, because the question can come up during
    // the press itself.
    if (asks) {
        mBoxes->clear();
        mBoxes->answerNext(QMessageBox::No);
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(mBoxes->waitForBoxes(1));
        QVERIFY2(window && window->isVisible(), "No keeps the window");
        // Only prepares the answer; the Escape that uses it is the common one after this block.
        // The focus is read anew, since the box had it in between.
        mBoxes->answerNext(QMessageBox::Yes);
        focus = focusIn();
    }
    QTest::keyClick(focus, Qt::Key_Escape);
    // These windows are still open at this point, so the test removes them itself and skips the
    // checks on leaving.
    if (!leaves) {
        QVERIFY2(window && window->isVisible(), "Escape keeps the window");
        delete window;
        return;
    }
    // Waits, because a window may go after a delay and WA_DeleteOnClose deletes it later from the
    // event loop. Hidden or deleted both count as left.
    QTRY_VERIFY2(!window || !window->isVisible(), "Escape leaves the window");
    // Being hidden already ends the wait above, so the dialog can still exist here and be asked
    // for its result. Rejected is also a dialog's initial result, so rows naming accepted() have
    // the spy as a second check.
    if (dialog && window)
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // The spy keeps its own count, which can be read even if the window it listened to is gone.
    if (acceptSpy)
        QCOMPARE(acceptSpy->count(), 0);
    // Removes a window that was only hidden; if it has deleted itself the pointer is null and this
    // does nothing.
    delete window;
}

void TestKeyboardWindows::overlaysAreLeftFirst_data()
{
    // Builds an overlay over the given window.
    using OverlayFactory = std::function<QWidget *(QWidget *)>;
    // Each factory gets the window to cover and passes it on as the parent, so a remaining overlay
    // is deleted together with that window.
    QTest::addColumn<OverlayFactory>("open");
    auto services = [] { return FeatureServices::ofProgram(); };
    QTest::newRow("pet adoption") << OverlayFactory(
        [](QWidget *w) { return new PetAdoptSelector(QStringLiteral("王子涵"), w); });
    QTest::newRow("pet history") << OverlayFactory(
        [=](QWidget *w) { return new PetStarHistory(services(), 101001, w); });
    QTest::newRow("badge choice") << OverlayFactory(
        [=](QWidget *w) { return new BadgeSelector(services(), QList<int>{101001}, w); });
    QTest::newRow("help") << OverlayFactory(
        [=](QWidget *w) { return new HelpSelector(services(), true, w); });
    QTest::newRow("badge cancel") << OverlayFactory(
        [](QWidget *w) { return new BadgeCancelConfirmWidget(2, w); });
}

void TestKeyboardWindows::overlaysAreLeftFirst()
{
    // An overlay laid over a window takes the focus, Tab and Shift+Tab go round its controls and
    // no others, and Escape leaves the overlay, not the window under it.
    using OverlayFactory = std::function<QWidget *(QWidget *)>;
    QFETCH(OverlayFactory, open);
    // A plain window with one button stands in for the window below. The button is marked as the
    // cancel control, so an Escape that went past the overlay would press it and be seen by the
    // spy further down.
    auto window = std::make_unique<QWidget>();
    window->resize(scaledInt(1200), scaledInt(800));
    auto *behind = new QPushButton(QStringLiteral("关闭"), window.get());
    KeyboardUse::markCancel(behind);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get(), kWindowWaitMs));

    // A QPointer again, as an overlay may delete itself when it is left.
    QPointer<QWidget> overlay = open(window.get());
    overlay->setGeometry(window->rect());
    // The factories return plain QWidget pointers, so showAnimation is called by name. It must be
    // a slot or invokable in each overlay class; if the name is not found nothing is shown and the
    // wait below fails.
    QMetaObject::invokeMethod(overlay, "showAnimation");
    QTRY_VERIFY(overlay->isVisible());
    // Taken from the whole window, so the list holds the button behind as well as the overlay's
    // controls. isAncestorOf() tells them apart.
    const QList<QWidget *> controls = usable(window.get());
    QWidget *focus = QApplication::focusWidget();
    // An overlay with nothing to press is not required to take the focus; one with at least one
    // control must already have it inside.
    if (std::any_of(controls.begin(), controls.end(),
                    [&overlay](QWidget *w) { return overlay->isAncestorOf(w); }))
        QVERIFY2(focus && overlay->isAncestorOf(focus), "the overlay takes the focus");

    QStringList missed;
    QSet<QWidget *> reached;
    QStringList outside;
    // Round the overlay's controls both ways; the window under it is never reached.
    for (const Qt::Key tab : {Qt::Key_Tab, Qt::Key_Backtab}) {
        // The count includes the button behind and is thus more than enough for the overlay's own
        // stops. Shift+Tab reaches Qt as Key_Backtab with the Shift modifier, so both are sent.
        for (int i = 0; i < 2 * controls.size() + 4; ++i) {
            QWidget *from = QApplication::focusWidget() ? QApplication::focusWidget() : overlay.data();
            QTest::keyClick(from, tab, tab == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget *now = QApplication::focusWidget();
            reached << now;
            // The overlay itself may hold the focus, and isAncestorOf() is false for the widget
            // itself, hence the separate comparison.
            if (now && now != overlay && !overlay->isAncestorOf(now))
                outside << describe(now);
        }
    }
    QVERIFY2(outside.isEmpty(),
             qPrintable(QStringLiteral("Tab left the overlay for: ") + outside.join(QStringLiteral(", "))));
    // Only controls inside the overlay are demanded here. The button behind is in the list too,
    // but reaching it would be the failure already checked above.
    for (QWidget *control : controls) {
        if (overlay->isAncestorOf(control) && !reached.contains(control))
            missed << describe(control);
    }
    QVERIFY2(missed.isEmpty(),
             qPrintable(QStringLiteral("not reached with Tab: ") + missed.join(QStringLiteral(", "))));

    // Set up just before Escape, so it counts only presses that this key causes.
    QSignalSpy pressedBehind(behind, &QPushButton::clicked);
    focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, Qt::Key_Escape);
    QTRY_VERIFY2(!overlay || !overlay->isVisible(), "Escape leaves the overlay");
    QVERIFY2(window->isVisible() && pressedBehind.isEmpty(), "the window under it stays");
}

// Finds the mark's colour by taking a picture of each segment with and without it: the pixels that
// differ are the mark, and their mean lightness is held against a limit.
void TestKeyboardWindows::tabMarkShowsOnItsBackground()
{
    // The timer's segments: the checked one is green with white text, the other white with dark
    // text. The focus underline is light on the green one and dark on the white one.
    auto timer = std::make_unique<TimerWindow>();
    timer->show();
    timer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(timer.get(), kWindowWaitMs));
    for (const char *name : {"btnTimer", "btnAlarm"}) {
        auto *tab = timer->findChild<QAbstractButton *>(QLatin1String(name));
        QVERIFY(tab && tab->isCheckable());
        // The Tab reason makes this a focus by keyboard, as if the user had tabbed to the segment.
        tab->setFocus(Qt::TabFocusReason);
        QWidget *mark = KeyboardUse::focusMark(tab);
        QVERIFY(mark);
        // Between the two pictures only the mark is hidden; focus and checked state stay the same,
        // so no other difference is expected. The mark is shown again before the next segment.
        const QImage with = tab->grab().toImage();
        mark->hide();
        const QImage without = tab->grab().toImage();
        mark->show();
        QVERIFY(with.size() == without.size());
        int drawn = 0;
        // Sums the lightness from 0 (black) to 1 (white) of the changed pixels as they look with
        // the mark. For example, 40 pixels adding up to 36 give 36 / 40 = 0.9, which passes on a
        // checked segment.
        qreal lightness = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    ++drawn;
                    lightness += with.pixelColor(x, y).lightnessF();
                }
            }
        }
        // Must stand before the division: with no changed pixel, drawn would be 0. It also fails a
        // mark that exists but is not visible.
        QVERIFY2(drawn > 0, name);
        lightness /= drawn;
        // The limit follows the actual checked state, not the name. The two limits leave a gap, so
        // a middle grey of 0.6 passes on neither background.
        if (tab->isChecked())
            QVERIFY2(
                lightness > 0.75,
                qPrintable(
                    QStringLiteral("%1: dark mark on green, %2").arg(QLatin1String(name)).arg(lightness)));
        else
            QVERIFY2(
                lightness < 0.4,
                qPrintable(
                    QStringLiteral("%1: light mark on white, %2").arg(QLatin1String(name)).arg(lightness)));
    }
}

void TestKeyboardWindows::returnPressesTheFocusedControlOnly()
{
    // A window the teacher opened: Return presses the focused tool button (a title bar's close).
    QPointer<TimerWindow> timer = new TimerWindow;
    timer->setAttribute(Qt::WA_DeleteOnClose);
    timer->show();
    timer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(timer, kWindowWaitMs));
    // Asks KeyboardUse for the control that Escape would use, so the test does not depend on the
    // object name of the close button.
    QObject *close = KeyboardUse::cancelControl(timer);
    QVERIFY(close);
    auto *closeButton = qobject_cast<QWidget *>(close);
    closeButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(closeButton, Qt::Key_Return);
    QTRY_VERIFY2(!timer || !timer->isVisible(), "Return pressed the focused close button");
    // Does nothing when the close has already deleted the timer.
    delete timer;

    // A box that came by itself takes no Return; Space on its focused button is meant.
    mBoxes->setAnswering(false);
    // The watcher has been told not to answer, so the box stays open for the keys below. The call
    // returns while the box is still showing.
    QPointer<AutoTimeoutMessageBox> box = AutoTimeoutMessageBox::warnUntilClosed(
        QStringLiteral("提示"), QStringLiteral("有答题结果未能上传，已另存。"));
    box->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(box, kWindowWaitMs));
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus && focus->window() == box);
    // Return and the keypad's Enter are separate key codes in Qt, so each has to be tried.
    QTest::keyClick(focus, Qt::Key_Return);
    QTest::keyClick(focus, Qt::Key_Enter);
    QVERIFY2(box && box->isVisible(), "a stray Return closes the box unread");
    mBoxes->setAnswering(true);
    QTest::keyClick(focus, Qt::Key_Space);
    QTRY_VERIFY2(!box || !box->isVisible(), "Space on the focused OK closes the box");
}

void TestKeyboardWindows::tappedLabelsAreControls()
{
    // A tapped label something listens to is reached with Tab and pressed with Return or Space.
    QWidget window;
    // The two labels differ only in the connection made to the second one. The policies compared
    // below show that connecting to clicked is what opens a label to Tab.
    auto *quiet = new ILabel(&window);
    auto *tapped = new ILabel(&window);
    int taps = 0;
    connect(tapped, &ILabel::clicked, this, [&taps] { ++taps; });
    QCOMPARE(quiet->focusPolicy(), Qt::NoFocus);
    QCOMPARE(tapped->focusPolicy(), Qt::TabFocus);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, kWindowWaitMs));
    tapped->setFocus(Qt::TabFocusReason);
    QVERIFY(KeyboardUse::focusMark(tapped));
    // Two key clicks must give exactly two taps. A keyClick is a press and a release, so a label
    // reacting to both would count 4.
    QTest::keyClick(tapped, Qt::Key_Return);
    QTest::keyClick(tapped, Qt::Key_Space);
    QCOMPARE(taps, 2);
}

// Supplies main() with a QApplication, which widgets need. The class with Q_OBJECT is defined in a
// source file, so its moc output has to be included after it.
QTEST_MAIN(TestKeyboardWindows)
#include "tst_keyboardwindows.moc"
