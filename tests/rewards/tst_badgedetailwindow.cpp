// The badge history window against the fake platform: kinds and pages, merged and single rows,
// the batch view, the parents' audit, failures, and the ways out (back, minimise, close, logout).
#include "badgewindowkit.h"

#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"

#include "decodedpicture.h"
#include "foundation/datadir.h"
#include "foundation/mymenu.h"
#include "foundation/progressdialog.h"
#include "foundation/roundtitlebar.h"
#include "largepng.h"
#include "logcapture.h"
#include "messageboxwatcher.h"
#include "rewards/badgecancelconfirmwidget.h"
#include "rewards/badgedetaildelegate.h"
#include "rewards/badgedetailmodifywidget.h"
#include "rewards/badgedetailresdisplaywindow.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace windowkit;

namespace {

// The values pass through the QTest data table as int: failures_data() casts them in and the
// switch in failures() picks the step to perform.
enum Action { NextPage, ParentPage, OpenBatch, ModifySingle, UndoSingle, ApproveParent };

// findChild() gives null when no child bears the name, and the callers use the result unchecked,
// so the names must match the window's object names exactly.
QPushButton *button(BadgeDetailWindow *w, const char *name)
{
    return w->findChild<QPushButton *>(QLatin1String(name));
}

// The label's text is read as HTML and turned back into plain words, so the comparisons hold
// whatever colours or tags surround the number.
QString selectedCountText(BadgeDetailWindow *w)
{
    QTextDocument doc;
    doc.setHtml(w->findChild<QLabel *>(QStringLiteral("labelSelectedCount"))->text());
    return doc.toPlainText();
}

// Keeps the order of the rows, so comparing the result checks the sorting as well as which awards
// are listed.
QList<int> ids(BadgeDetailWindow *w)
{
    QList<int> out;
    for (const BadgeDetail *d : w->rows())
        out << d->id;
    return out;
}

} // namespace

// One login and one fake platform serve the whole run, while each test opens its own window.
// Whatever a test changes on the shared side therefore has to be put back by init() and cleanup(),
// or it leaks into the next one.
class TestBadgeDetailWindow : public QObject
{
    Q_OBJECT
    std::unique_ptr<BadgeFixture> mFix;
    // Made after the fixture and destroyed before it.
    std::unique_ptr<MessageBoxWatcher> mWatcher;
    // Turns null by itself when the window is deleted. The tests use that to see that a window
    // really went, and cleanup() to avoid deleting it twice.
    QPointer<BadgeDetailWindow> mWindow;

    // Dereferences mFix, so it may be called only between initTestCase() and cleanupTestCase().
    FakePlatform &platform() { return mFix->platform; }

    // True as soon as no wait dialog is showing, which includes the case where nothing was asked
    // at all. So it has to follow the action that starts the request; kinds() checks first that
    // the dialog is up. Gives false after 15 seconds.
    bool idle(BadgeDetailWindow *w)
    {
        return QTest::qWaitFor([w] { return !w->waitDialog() || !w->waitDialog()->isVisible(); }, 15000);
    }

    // The window gets no parent. It stays alive until it deletes itself or cleanup() deletes it
    // through mWindow, so a test need not delete it even when it stops at a failed check.
    BadgeDetailWindow *open()
    {
        auto *w = new BadgeDetailWindow(FeatureServices::ofProgram(), 1440, 900);
        mWindow = w;
        w->show();
        // QVERIFY would not compile here, because on failure it leaves the function with a bare
        // return. A missing page is logged instead and then shows up in the caller's row checks.
        if (!idle(w))
            qWarning() << "the first page never came";
        return w;
    }

    // Taps the operation cell, then answers the dialog it opens: the modify dialog one point up
    // with the remark, the undo question with yes.
    void modifyThroughDialog(BadgeDetailWindow *w, const QString &remark, bool stepUp = true)
    {
        // The dialog must already be open: the caller taps the cell or clicks the button
        // beforehand. A failed QVERIFY leaves just this helper, so the test records the failure
        // but its own next lines still run.
        auto *dialog = w->findChild<BadgeDetailModifyWidget *>();
        QVERIFY(dialog);
        if (stepUp)
            dialog->findChild<QPushButton *>(QStringLiteral("btnAddPoint"))->click();
        // Replaces whatever text the dialog was filled with, so the remark that is sent comes from
        // the test alone.
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("editRemark"))->setPlainText(remark);
        dialog->findChild<QPushButton *>(QStringLiteral("btnIssue"))->click();
        QVERIFY(idle(w));
    }
    // Like modifyThroughDialog(), expects the question to be open already and returns once the
    // platform's answer has been handled.
    void confirmUndo(BadgeDetailWindow *w)
    {
        auto *dialog = w->findChild<BadgeCancelConfirmWidget *>();
        QVERIFY(dialog);
        dialog->findChild<QPushButton *>(QStringLiteral("btnConfirm"))->click();
        QVERIFY(idle(w));
    }

    // Each expected entry is "name=value"; each absent entry is a bare name that must appear
    // neither in the query nor in the form, so the check works for GET and POST alike.
    void checkRequest(const FakePlatform::Request &r, const QStringList &expected, const QStringList &absent)
    {
        for (const QString &pair : expected) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            // Takes everything after the first '=', so a value may itself contain that sign.
            const QString value = pair.section(QLatin1Char('='), 1);
            // A parameter sent several times is compared as one comma-joined text: three issueId
            // parameters 9101, 9102 and 9103 match "issueId=9101,9102,9103". A parameter sent
            // once, such as "status=0,4", is compared as it stands.
            if (r.values(name).size() > 1)
                QCOMPARE(r.values(name).join(QLatin1Char(',')), value);
            else
                QCOMPARE(r.value(name), value);
        }
        for (const QString &name : absent) {
            QVERIFY2(!r.query.contains(name) && !r.form.contains(name), qPrintable(name));
        }
    }

private Q_SLOTS:
    // The order matters: the fixture must exist before the login, and the login must succeed
    // before the badges are loaded. If a check fails here, QTest skips the test functions.
    void initTestCase()
    {
        // Registers the compiled resource explicitly, which Qt requires when a resource is linked
        // in from a static library.
        Q_INIT_RESOURCE(answer);
        mFix = std::make_unique<BadgeFixture>();
        QVERIFY(mFix->login());
        QVERIFY(mFix->loadStandardBadges());
        ClassContext::instance()->classId = QStringLiteral("101");
        ClassContext::instance()->className = QStringLiteral("三年级1班");
        mWatcher = std::make_unique<MessageBoxWatcher>();
    }
    // Runs before every test function and again before every data row, so each one starts with the
    // same class, no recorded requests and no remembered message boxes.
    void init()
    {
        // A logout empties the class context.
        ClassContext::instance()->classId = QStringLiteral("101");
        ClassContext::instance()->className = QStringLiteral("三年级1班");
        platform().clearFaults();
        // The counts in the tests rely on this: opening() expects exactly one detail request, the
        // one sent by open() itself.
        platform().clearRequests();
        mWatcher->clear();
    }
    // Runs after failed tests too, so it cannot assume in what state the window was left.
    void cleanup()
    {
        // After back, close or logout the pointer is already null, and deleting null does nothing.
        delete mWindow.data();
        // The picture viewers are top-level widgets and are searched for separately.
        // topLevelWidgets() returns a list by value, so deleting a widget inside the loop does not
        // disturb the iteration.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<BadgeDetailResDisplayWindow *>(top))
                delete top;
        }
        // Comes before the login below, so that a fault set by the test cannot get in its way.
        platform().clearFaults();
        // logoutWhileWaiting() ends without a session. The next test needs both the login and the
        // loaded badges, so both are restored here.
        if (!PlatMgr::instance()->loggedIn()) {
            QVERIFY(mFix->login());
            QVERIFY(mFix->loadStandardBadges());
        }
    }
    // Releases in the reverse order of initTestCase(): the watcher first, then the fixture.
    void cleanupTestCase()
    {
        mWatcher.reset();
        mFix.reset();
    }

    // The first page of the "all" kind names the class but sends neither flagId, since there is no
    // earlier row to continue from, nor issueByAgent, since it does not filter by issuer.
    void opening()
    {
        BadgeDetailWindow *w = open();
        QCOMPARE(platform().count(FakePlatform::Platform, kDetailPath), 1);
        checkRequest(platform().last(FakePlatform::Platform, kDetailPath), {QStringLiteral("groupId=101")},
                     {QStringLiteral("flagId"), QStringLiteral("issueByAgent")});
        QCOMPARE(ids(w), (QList<int>{9003, 9002, 9001}));
        // The model holds its own list of rows beside the window's, so both are checked.
        QCOMPARE(w->model()->mRows.size(), 3);
        QCOMPARE(w->highlightedKind(), 0);
        const QList<TypeItem *> items = w->typeItems();
        QCOMPARE(items.size(), 5);
        // Exactly the first item may be highlighted and carry the marker. isHidden() looks at the
        // marker's own flag, so it does not depend on the parents being visible.
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(items.at(i)->text(), BadgeDetailFlow::kindText(i));
            QCOMPARE(items.at(i)->isHighlighted(), i == 0);
            QCOMPARE(items.at(i)->findChild<QLabel *>(QStringLiteral("typeMarker"))->isHidden(), i != 0);
        }
        QVERIFY(!w->table()->isColumnVisible(BadgeDetailViewModel::CheckColumn));
        QVERIFY(!w->isBatchView());

        // "全部" again: already shown, nothing is asked.
        tapKind(w, 0, true);
        QVERIFY(!w->waitDialog()->isVisible());
        // A request sent by mistake needs time to reach the fake platform; a count read at once
        // would miss it.
        QTest::qWait(300);
        QCOMPARE(platform().count(FakePlatform::Platform, kDetailPath), 1);
        QCOMPARE(w->rows().size(), 3);
    }

    // Kinds 1 and 2 share the path of the full list and differ in issueByAgent. Kinds 3 and 4 have
    // a path of their own, name the class as classId instead of groupId, and are told apart by
    // status.
    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<int>("firstId");
        const QStringList noFlag{QStringLiteral("flagId")};
        QTest::newRow("代理人颁发") << 1 << kDetailPath
                                    << QStringList{QStringLiteral("issueByAgent=1"),
                                                   QStringLiteral("groupId=101")}
                                    << noFlag << 9003;
        QTest::newRow("本人颁发") << 2 << kDetailPath
                                  << QStringList{QStringLiteral("issueByAgent=2"),
                                                 QStringLiteral("groupId=101")}
                                  << noFlag << 9003;
        // Asks for both outcomes of an audit at once: 0 is what approving sends and 4 what
        // rejecting sends, as parentAudit_data() shows.
        QTest::newRow("家长颁发已审核")
            << 3 << kParentPath << QStringList{QStringLiteral("status=0,4"), QStringLiteral("classId=101")}
            << QStringList{QStringLiteral("flagId"), QStringLiteral("issueByAgent")} << 9203;
        QTest::newRow("家长颁发待审核")
            << 4 << kParentPath << QStringList{QStringLiteral("status=3"), QStringLiteral("classId=101")}
            << QStringList{QStringLiteral("flagId"), QStringLiteral("issueByAgent")} << 9203;
    }
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        QFETCH(int, firstId);
        BadgeDetailWindow *w = open();
        // Drops the request made by opening, so that what is counted below comes from the tap.
        platform().clearRequests();
        tapKind(w, kind, false);
        QVERIFY(w->waitDialog()->isVisible());
        QVERIFY(idle(w));
        // Counts the requests on all paths, so an extra call elsewhere would fail as well.
        QCOMPARE(platform().requests().size(), 1);
        checkRequest(platform().last(FakePlatform::Platform, path), expected, absent);
        QCOMPARE(w->rows().size(), 3);
        QCOMPARE(w->rows().first()->id, firstId);
        QCOMPARE(w->highlightedKind(), kind);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(w->typeItems().at(i)->isHighlighted(), i == kind);
    }

    // Follows the list over two pages: rows 600 to 591 first, then 590 to 582. A page of ten means
    // there may be more, a shorter one ends the list.
    void paging()
    {
        // Set before open(), so both the first page of the window and the page of the tapped kind
        // get these ten rows.
        platform().setBody(FakePlatform::Platform, kDetailPath, page(600, 10));
        BadgeDetailWindow *w = open();
        tapKind(w, BadgeDetailFlow::OwnKind, true);
        QVERIFY(idle(w));
        // Opening had already loaded ten rows. Ten here, not twenty, shows that changing the kind
        // replaces the list instead of adding to it.
        QCOMPARE(w->rows().size(), 10);
        // Ten rows are taller than the table: a drag to the end asks for more.
        QVERIFY(w->table()->contentHeight() > w->table()->viewport()->height());
        QVERIFY(w->table()->hasMore());

        // The body has to be swapped before the drag, because the drag itself sends the request.
        platform().setBody(FakePlatform::Platform, kDetailPath, page(590, 9));
        platform().clearRequests();
        QWidget *viewport = w->table()->viewport();
        MouseInput::drag(viewport, QPoint(300, 600), QPoint(300, 10));
        QVERIFY(idle(w));
        QCOMPARE(platform().count(FakePlatform::Platform, kDetailPath), 1);
        // flagId is the id of the last row shown: ten rows counting down from 600 end at 591. The
        // filter of the chosen kind must be repeated with every page.
        checkRequest(platform().last(FakePlatform::Platform, kDetailPath),
                     {QStringLiteral("flagId=591"), QStringLiteral("issueByAgent=2")}, {});
        // Ten rows plus nine. The new page is appended, so the last id is 590 - 8 = 582.
        QCOMPARE(w->rows().size(), 19);
        QCOMPARE(w->rows().last()->id, 582);

        // Nine rows were the last page, though the list still runs past the table's end.
        QVERIFY(w->table()->contentHeight() > viewport->height());
        QVERIFY(!w->table()->hasMore());
        // The same drag as before now asks for nothing; after the pause the count is still the one
        // request of the first drag.
        MouseInput::drag(viewport, QPoint(300, 600), QPoint(300, 10));
        QVERIFY(!w->waitDialog()->isVisible());
        QTest::qWait(300);
        QCOMPARE(platform().count(FakePlatform::Platform, kDetailPath), 1);
    }

    // Row 0 stands for a batch and row 1 for a single award. The batch row has one operation more
    // in front, so the same operation sits one column further left on the single row: modify is in
    // the second column of row 0 but in the first of row 1.
    void rowOperations_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("modify");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        // A batch is addressed by batchNumber with batchEdit=1 and without issueId. The points
        // come from the dialog: the row has 2, one step up sends 3.
        QTest::newRow("merged row: modify the batch")
            << 0 << int(BadgeDetailViewModel::SecondOperationColumn) << true << QByteArray("POST")
            << QStringList{QStringLiteral("batchNumber=B20240315101200"), QStringLiteral("batchEdit=1"),
                           QStringLiteral("bonuspoint=3"), QStringLiteral("remark=新的评语")}
            << QStringList{QStringLiteral("issueId")};
        // A single award is addressed by issueId with batchEdit=0. It starts at 1 point, so the
        // step up sends 2.
        QTest::newRow("single row: modify the award")
            << 1 << int(BadgeDetailViewModel::FirstOperationColumn) << true << QByteArray("POST")
            << QStringList{QStringLiteral("issueId=9002"), QStringLiteral("batchEdit=0"),
                           QStringLiteral("bonuspoint=2"), QStringLiteral("remark=新的评语")}
            << QStringList{QStringLiteral("batchNumber")};
        // Both undos use the same path but not the same method: GET with the batch number here,
        // POST with the award's id for the single row.
        QTest::newRow("merged row: undo the batch")
            << 0 << int(BadgeDetailViewModel::ThirdOperationColumn) << false << QByteArray("GET")
            << QStringList{QStringLiteral("batchNumber=B20240315101200")}
            << QStringList{QStringLiteral("issueId")};
        QTest::newRow("single row: undo the award")
            << 1 << int(BadgeDetailViewModel::SecondOperationColumn) << false << QByteArray("POST")
            << QStringList{QStringLiteral("issueId=9002")} << QStringList{QStringLiteral("batchNumber")};
    }
    void rowOperations()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, modify);
        QFETCH(QByteArray, method);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        BadgeDetailWindow *w = open();
        // The codes, in column order: 1 opens the details, 2 modifies, 3 undoes, and 0 leaves the
        // cell empty.
        QCOMPARE(operationsOf(w, 0), (QList<int>{1, 2, 3}));
        QCOMPARE(operationsOf(w, 1), (QList<int>{2, 3, 0}));
        // Copied before the tap, because an undo takes the row out and the same index then belongs
        // to another award.
        const int id = w->rows().at(row)->id;
        const int points = w->rows().at(row)->bonuspoint;
        tapCell(w, row, column);
        const QString path = modify ? kAuditPath : kUndoPath;
        if (modify) {
            // The spaces around the remark are deliberate: both the request and the row must carry
            // it trimmed.
            modifyThroughDialog(w, QStringLiteral("  新的评语 "));
        } else {
            // The question counts rows, not awards: a merged row that stands for three awards is
            // still one item.
            QCOMPARE(w->findChild<BadgeCancelConfirmWidget *>()->findChild<QLabel *>()->text(),
                     QStringLiteral("确定撤销选中的1项小红花吗？"));
            confirmUndo(w);
        }
        QCOMPARE(platform().count(FakePlatform::Platform, path), 1);
        const FakePlatform::Request r = platform().last(FakePlatform::Platform, path);
        QCOMPARE(r.method, method);
        checkRequest(r, expected, absent);
        // A modified row stays where it is and takes the new values; an undone row disappears from
        // the window's list and from the model's.
        if (modify) {
            QCOMPARE(w->rows().size(), 3);
            QCOMPARE(w->rows().at(row)->bonuspoint, points + 1);
            QCOMPARE(w->rows().at(row)->remark, QStringLiteral("新的评语"));
        } else {
            QCOMPARE(w->rows().size(), 2);
            QVERIFY(!ids(w).contains(id));
            QCOMPARE(w->model()->mRows, w->rows());
        }
    }

    // One long scenario in which each step needs the state left by the one before: modify all
    // three awards, modify one, undo two, go back, then modify and undo the one that is left.
    void batchView()
    {
        BadgeDetailWindow *w = open();
        // Kept as a pointer on purpose: batchRow() must be the very object in the main list, so
        // that changes made in the batch view show there after going back.
        const BadgeDetail *main = w->rows().first();
        tapCell(w, 0, BadgeDetailViewModel::FirstOperationColumn); // "详情"
        QVERIFY(idle(w));
        checkRequest(platform().last(FakePlatform::Platform, kBatchPath),
                     {QStringLiteral("batchNumber=B20240315101200")}, {});
        QVERIFY(w->isBatchView());
        QCOMPARE(w->batchRow(), main);
        QCOMPARE(ids(w), (QList<int>{9101, 9102, 9103}));
        // The rows of the batch take their badge picture from the main row.
        for (const BadgeDetail *d : w->rows())
            QCOMPARE(d->badgeImagePath, main->badgeImagePath);
        QVERIFY(w->table()->isColumnVisible(BadgeDetailViewModel::CheckColumn));
        QCOMPARE(button(w, "btnBack")->text(), QStringLiteral("返回上一步"));
        // Both buttons are visible in the batch view but stay disabled until at least one row is
        // checked.
        QVERIFY(!button(w, "btnModify")->isHidden() && !button(w, "btnModify")->isEnabled());
        QVERIFY(!button(w, "btnCancel")->isHidden() && !button(w, "btnCancel")->isEnabled());
        QCOMPARE(selectedCountText(w), QStringLiteral("已选择 0 项"));

        // The header's check takes every row.
        tapHeader(w, BadgeDetailViewModel::CheckColumn);
        QVERIFY(w->model()->mHeaderChecked);
        QVERIFY(button(w, "btnModify")->isEnabled() && button(w, "btnCancel")->isEnabled());
        QCOMPARE(selectedCountText(w), QStringLiteral("已选择 3 项"));

        // Modify the three checked awards at once.
        button(w, "btnModify")->click();
        // The dialog starts from the current 2 points; the step up in the next line makes it 3.
        QCOMPARE(w->findChild<BadgeDetailModifyWidget *>()->points(), 2);
        modifyThroughDialog(w, QStringLiteral("全组表扬"));
        // Inside the batch view the awards are named by their ids even when the whole batch is
        // checked, so no batchNumber is sent. batchEdit is 1 because there is more than one id.
        checkRequest(platform().last(FakePlatform::Platform, kAuditPath),
                     {QStringLiteral("issueId=9101,9102,9103"), QStringLiteral("batchEdit=1"),
                      QStringLiteral("bonuspoint=3"), QStringLiteral("remark=全组表扬")},
                     {QStringLiteral("batchNumber")});
        // A successful modification also clears the checks, which is why the button is disabled
        // again below.
        for (const BadgeDetail *d : w->rows()) {
            QCOMPARE(d->bonuspoint, 3);
            QVERIFY(!d->selected);
        }
        // The row of the main list follows the first award of the batch, here 9101, in points and
        // remark.
        QCOMPARE(w->batchRow()->bonuspoint, 3);
        QCOMPARE(w->batchRow()->remark, QStringLiteral("全组表扬"));
        QVERIFY(!button(w, "btnModify")->isEnabled());

        // One checked award is modified on its own.
        tapCell(w, 1, BadgeDetailViewModel::CheckColumn);
        QCOMPARE(selectedCountText(w), QStringLiteral("已选择 1 项"));
        button(w, "btnModify")->click();
        modifyThroughDialog(w, QStringLiteral("单独表扬"), false);
        checkRequest(
            platform().last(FakePlatform::Platform, kAuditPath),
            {QStringLiteral("issueId=9102"), QStringLiteral("batchEdit=0"), QStringLiteral("bonuspoint=3")},
            {});
        QCOMPARE(w->rows().at(1)->remark, QStringLiteral("单独表扬"));
        QCOMPARE(w->batchRow()->remark, QStringLiteral("全组表扬")); // the first row's

        // Undo the first and the last: one award of the batch is left.
        tapCell(w, 0, BadgeDetailViewModel::CheckColumn);
        tapCell(w, 2, BadgeDetailViewModel::CheckColumn);
        button(w, "btnCancel")->click();
        QCOMPARE(w->findChild<BadgeCancelConfirmWidget *>()->findChild<QLabel *>()->text(),
                 QStringLiteral("确定撤销选中的2项小红花吗？"));
        confirmUndo(w);
        const FakePlatform::Request undo = platform().last(FakePlatform::Platform, kUndoPath);
        // Two separate issueId parameters are expected, not one joined value, so the list is
        // compared directly.
        QCOMPARE(undo.values(QStringLiteral("issueId")),
                 (QStringList{QStringLiteral("9101"), QStringLiteral("9103")}));
        QCOMPARE(ids(w), QList<int>{9102});
        // With 9101 gone, 9102 is the first award, so its own remark now moves up to the main row.
        // The status stays 0 because one award of the batch still stands.
        QCOMPARE(w->batchRow()->remark, QStringLiteral("单独表扬"));
        QCOMPARE(w->batchRow()->status, 0);
        // The checked rows left together with their checks, so nothing is selected any more.
        QVERIFY(!button(w, "btnCancel")->isEnabled());

        // Back on the main list the row stands for the one award left, by its own id.
        button(w, "btnBack")->click();
        QVERIFY(!w->isBatchView());
        QVERIFY(!w->table()->isColumnVisible(BadgeDetailViewModel::CheckColumn));
        QCOMPARE(button(w, "btnBack")->text(), QStringLiteral("返回主界面"));
        QVERIFY(button(w, "btnModify")->isHidden());
        QVERIFY(w->findChild<QLabel *>(QStringLiteral("labelSelectedCount"))->isHidden());
        // The main row changes its id from 9003 to 9102, the award that is left; later requests
        // depend on that id.
        QCOMPARE(ids(w), (QList<int>{9102, 9002, 9001}));
        QCOMPARE(w->rows().first()->mergedCount, 1);

        platform().clearRequests();
        // Modify is still in the second column, so the row keeps its details operation although a
        // single award remains.
        tapCell(w, 0, BadgeDetailViewModel::SecondOperationColumn); // "修改"
        modifyThroughDialog(w, QStringLiteral("最后一个"), false);
        checkRequest(platform().last(FakePlatform::Platform, kAuditPath),
                     {QStringLiteral("issueId=9102"), QStringLiteral("batchEdit=0")},
                     {QStringLiteral("batchNumber")});
        tapCell(w, 0, BadgeDetailViewModel::ThirdOperationColumn); // "撤销"
        confirmUndo(w);
        const FakePlatform::Request last = platform().last(FakePlatform::Platform, kUndoPath);
        // With mergedCount at 1 the undo goes out by the award's id; a batch number here would
        // mean the row is still treated as a batch.
        QCOMPARE(last.values(QStringLiteral("issueId")), QStringList{QStringLiteral("9102")});
        QVERIFY(!last.query.contains(QStringLiteral("batchNumber")));
    }

    // Empties a batch in two steps, by a row's own cell and by the checks, and then looks at what
    // remains of it on the main list.
    void undoWholeBatch()
    {
        BadgeDetailWindow *w = open();
        tapCell(w, 0, BadgeDetailViewModel::FirstOperationColumn);
        QVERIFY(idle(w));
        QVERIFY(w->isBatchView());

        // One award through its own cell, the other two through the checks.
        QCOMPARE(operationsOf(w, 0), (QList<int>{2, 3, 0}));
        tapCell(w, 0, BadgeDetailViewModel::SecondOperationColumn);
        confirmUndo(w);
        QCOMPARE(platform().last(FakePlatform::Platform, kUndoPath).values(QStringLiteral("issueId")),
                 QStringList{QStringLiteral("9101")});
        QCOMPARE(ids(w), (QList<int>{9102, 9103}));
        QCOMPARE(w->model()->mRows, w->rows());

        // The header's check covers the two rows that are left at this point.
        tapHeader(w, BadgeDetailViewModel::CheckColumn);
        button(w, "btnCancel")->click();
        confirmUndo(w);
        // An emptied batch view is not closed by itself; going back still takes the button below.
        QVERIFY(w->rows().isEmpty());
        QVERIFY(w->model()->mRows.isEmpty());
        QVERIFY(!button(w, "btnCancel")->isEnabled());

        button(w, "btnBack")->click();
        // Unlike an undo made on the main list, which removes the row, undoing the batch from
        // inside keeps its row there. It is marked as undone, has a merged count of 0 and keeps
        // its id 9003, as there is no award left to take one from.
        QCOMPARE(w->rows().size(), 3);
        QCOMPARE(w->rows().first()->id, 9003);
        QCOMPARE(cell(w, 0, BadgeDetailViewModel::StatusColumn).toInt(), int(BadgeDetail::Undone));
        QCOMPARE(BadgeDetailDelegate::statusWord(cell(w, 0, BadgeDetailViewModel::StatusColumn).toInt()).text,
                 QStringLiteral("已撤销"));
        QCOMPARE(operationsOf(w, 0), (QList<int>{0, 0, 0}));
        QCOMPARE(w->rows().first()->mergedCount, 0);

        // Nothing to do on that row any more.
        platform().clearRequests();
        // A tap on an empty operation cell must open no dialog and send nothing.
        tapCell(w, 0, BadgeDetailViewModel::SecondOperationColumn);
        QVERIFY(!w->findChild<BadgeCancelConfirmWidget *>() && !w->findChild<BadgeDetailModifyWidget *>());
        QVERIFY(!w->waitDialog()->isVisible());
    }

    // Choosing another kind is a second way out of the batch view, without the back button. It
    // must undo the same things: the check column, the button's text and the link to the main row.
    void kindChangeLeavesBatch()
    {
        BadgeDetailWindow *w = open();
        tapCell(w, 0, BadgeDetailViewModel::FirstOperationColumn);
        QVERIFY(idle(w));
        QVERIFY(w->isBatchView());
        tapKind(w, BadgeDetailFlow::ParentWaitingKind, false);
        QVERIFY(idle(w));
        QVERIFY(!w->isBatchView());
        // The row it pointed to belonged to the list that has just been replaced, so the pointer
        // must be cleared.
        QVERIFY(!w->batchRow());
        QVERIFY(!w->table()->isColumnVisible(BadgeDetailViewModel::CheckColumn));
        QCOMPARE(button(w, "btnBack")->text(), QStringLiteral("返回主界面"));
        QCOMPARE(ids(w), (QList<int>{9203, 9202, 9201}));
    }

    // sentStatus is the text that goes to the platform; status is the value the row must show
    // afterwards, and word its label.
    void parentAudit_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("sentStatus");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("word");
        QTest::newRow("approve") << int(BadgeDetailViewModel::FirstOperationColumn) << QStringLiteral("0")
                                 << int(BadgeDetail::Approved) << QStringLiteral("已审核");
        QTest::newRow("reject") << int(BadgeDetailViewModel::SecondOperationColumn) << QStringLiteral("4")
                                << int(BadgeDetail::Rejected) << QStringLiteral("已驳回");
    }
    void parentAudit()
    {
        QFETCH(int, column);
        QFETCH(QString, sentStatus);
        QFETCH(int, status);
        QFETCH(QString, word);
        BadgeDetailWindow *w = open();
        tapKind(w, BadgeDetailFlow::ParentWaitingKind, false);
        QVERIFY(idle(w));
        // On a row that waits for an audit code 4 approves and code 5 rejects.
        QCOMPARE(operationsOf(w, 0), (QList<int>{4, 5, 0}));
        tapCell(w, 0, column);
        // The tap sends the audit at once; no dialog comes between as it does for modify and undo.
        QVERIFY(idle(w));
        checkRequest(platform().last(FakePlatform::Platform, kParentAuditPath),
                     {QStringLiteral("issueId=9203"), QStringLiteral("status=") + sentStatus}, {});
        QCOMPARE(cell(w, 0, BadgeDetailViewModel::StatusColumn).toInt(), status);
        QCOMPARE(BadgeDetailDelegate::statusWord(status).text, word);
        QCOMPARE(operationsOf(w, 0), (QList<int>{0, 0, 0}));
        // The audited row stays in the waiting list, with its new status and without operations,
        // although a new request for this kind would ask for status 3.
        QCOMPARE(w->rows().size(), 3);
    }

    // path is the request that is made to fail and message the text the user must then see. Both
    // ways of loading a list share one message.
    void failures_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("next page") << int(NextPage) << kDetailPath
                                   << QStringLiteral("获取小红花颁发详情失败");
        QTest::newRow("parents' page")
            << int(ParentPage) << kParentPath << QStringLiteral("获取小红花颁发详情失败");
        QTest::newRow("batch") << int(OpenBatch) << kBatchPath << QStringLiteral("获取详情失败");
        QTest::newRow("modify") << int(ModifySingle) << kAuditPath << QStringLiteral("修改小红花失败");
        QTest::newRow("undo") << int(UndoSingle) << kUndoPath << QStringLiteral("撤销失败");
        QTest::newRow("audit") << int(ApproveParent) << kParentAuditPath << QStringLiteral("审核失败");
    }
    // Performs one action against a platform that refuses it and expects the same outcome each
    // time: one warning box, the rows as they were, and nothing reported as changed.
    void failures()
    {
        QFETCH(int, action);
        QFETCH(QString, path);
        QFETCH(QString, message);
        // The three standard rows are less than a full page, so there would be no next page to ask
        // for. A page of ten has to be in place before the window opens.
        if (action == NextPage)
            platform().setBody(FakePlatform::Platform, kDetailPath, page(600, 10));
        BadgeDetailWindow *w = open();
        if (action == ApproveParent) {
            tapKind(w, BadgeDetailFlow::ParentWaitingKind, false);
            QVERIFY(idle(w));
        }
        // Changing the kind drops the old rows before the answer arrives, so after a failure the
        // list is expected to be empty. In the other cases the rows must be exactly as before.
        const QStringList before = action == ParentPage ? QStringList() : snapshot(w);
        // Set after opening, because the first page uses the same path as the next page and would
        // fail already there.
        platform().setCode(FakePlatform::Platform, path, 1, QStringLiteral("服务器忙"));
        switch (action) {
        case NextPage:
            MouseInput::drag(w->table()->viewport(), QPoint(300, 600), QPoint(300, 10));
            break;
        case ParentPage:
            tapKind(w, BadgeDetailFlow::ParentAuditedKind, false);
            break;
        case OpenBatch:
            tapCell(w, 0, BadgeDetailViewModel::FirstOperationColumn);
            break;
        case ModifySingle:
            tapCell(w, 1, BadgeDetailViewModel::FirstOperationColumn);
            // The points and the remark entered here must not reach the row, which the snapshot
            // checks below.
            modifyThroughDialog(w, QStringLiteral("不会保存"));
            break;
        case UndoSingle:
            tapCell(w, 1, BadgeDetailViewModel::SecondOperationColumn);
            confirmUndo(w);
            break;
        case ApproveParent:
            tapCell(w, 0, BadgeDetailViewModel::FirstOperationColumn);
            break;
        }
        // Waits for the box itself, since the end of the request and the appearance of the box
        // need not coincide.
        QVERIFY(mWatcher->waitForBoxes(1, 15000));
        QVERIFY(idle(w));
        const SeenMessageBox box = mWatcher->last();
        QCOMPARE(box.title, QStringLiteral("错误"));
        QCOMPARE(box.message, message);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QVERIFY(box.autoTimeout);
        QCOMPARE(snapshot(w), before);
        // Matters for the batch action: the view may switch only after the awards have arrived.
        QVERIFY(!w->isBatchView());

        // A failure changed nothing the roster must refresh.
        QSignalSpy back(w, &BadgeDetailWindow::back);
        button(w, "btnBack")->click();
        QCOMPARE(back.count(), 1);
        // The signal's argument says whether anything was changed while the window was open.
        QCOMPARE(back.first().at(0).toBool(), false);
    }

    // Leaving without a change must cause no traffic: the requests of opening are cleared first,
    // so what is found afterwards comes from going back.
    void backWithoutChanges()
    {
        BadgeDetailWindow *w = open();
        platform().clearRequests();
        LogCapture log;
        QSignalSpy back(w, &BadgeDetailWindow::back);
        QSignalSpy minimized(w, &BadgeDetailWindow::minimized);
        QSignalSpy closed(w, &BadgeDetailWindow::closed);
        button(w, "btnBack")->click();
        QCOMPARE(back.count(), 1);
        QCOMPARE(back.first().at(0).toBool(), false);
        // Null means deleted, not just hidden; the test does not delete the window itself.
        QTRY_VERIFY(mWindow.isNull());
        QCOMPARE(minimized.count() + closed.count(), 0);
        QTest::qWait(300);
        QVERIFY(platform().requests().isEmpty());
        QCOMPARE(log.count(QStringLiteral("get_badge_count")), 0);
    }

    // After one undo, going back must report a change and refresh three things, in a fixed order
    // and before the signal is sent.
    void backAfterChange()
    {
        BadgeDetailWindow *w = open();
        tapCell(w, 1, BadgeDetailViewModel::SecondOperationColumn);
        confirmUndo(w);
        platform().clearRequests();
        LogCapture log;
        QStringList sentBeforeBack;
        // Copies the log at the moment the signal fires. The platform receives requests later, so
        // its records could not tell whether they were sent before or after the signal.
        connect(w, &BadgeDetailWindow::back, this, [&log, &sentBeforeBack] { sentBeforeBack = log.lines(); });
        QSignalSpy back(w, &BadgeDetailWindow::back);
        button(w, "btnBack")->click();
        QCOMPARE(back.count(), 1);
        QCOMPARE(back.first().at(0).toBool(), true);

        // Counts, team points and quota went out in this order, before the signal.
        const QStringList paths{QStringLiteral("/student/badgecount.htm"),
                                QStringLiteral("/class/student/team/bonuspointlist.htm"),
                                QStringLiteral("/badgeissue/limit.htm")};
        // Both indexes start at -1, so a path that is missing from the log stays at -1, is not
        // greater than previous and fails the check, even for the first path.
        int previous = -1;
        for (const QString &path : paths) {
            int at = -1;
            // Stops at the first line that contains the path.
            for (int i = 0; i < sentBeforeBack.size() && at < 0; ++i) {
                if (sentBeforeBack.at(i).contains(path))
                    at = i;
            }
            QVERIFY2(at > previous, qPrintable(path));
            previous = at;
        }
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Exactly three requests: the test cleared those of opening and of the undo beforehand.
        QTRY_COMPARE_WITH_TIMEOUT(platform().requests().size(), 3, 15000);
        checkRequest(platform().last(FakePlatform::Platform, paths.at(0)), {QStringLiteral("groupId=101")},
                     {});
        checkRequest(platform().last(FakePlatform::Platform, paths.at(1)),
                     {QStringLiteral("groupId=101"), QStringLiteral("day=") + today,
                      QStringLiteral("lesson=") + QString::number(PlatMgr::instance()->timetable()->current_lesson())},
                     {});
        // The quota belongs to the school, so groupId carries the school's id here and not that of
        // class 101.
        checkRequest(platform().last(FakePlatform::Platform, paths.at(2)),
                     {QStringLiteral("groupId=") + QString::number(BadgeFixture::kSchool)}, {});
        QTRY_VERIFY(mWindow.isNull());
    }

    void minimizeAndClose_data()
    {
        QTest::addColumn<bool>("minimize");
        QTest::newRow("minimise") << true;
        QTest::newRow("close") << false;
    }
    // Each way out sends its own signal once, leaves the other two silent and deletes the window.
    void minimizeAndClose()
    {
        QFETCH(bool, minimize);
        BadgeDetailWindow *w = open();
        QSignalSpy back(w, &BadgeDetailWindow::back);
        QSignalSpy minimized(w, &BadgeDetailWindow::minimized);
        QSignalSpy closed(w, &BadgeDetailWindow::closed);
        // Minimising goes through the real button, closing through the title bar's signal, which
        // is emitted directly on its behalf.
        if (minimize)
            w->findChild<QToolButton *>(QStringLiteral("btnMinimize"))->click();
        else
            Q_EMIT w->findChild<RoundTitleBar *>(QStringLiteral("title_bar"))->close_clicked();
        QCOMPARE(minimized.count(), minimize ? 1 : 0);
        QCOMPARE(closed.count(), minimize ? 0 : 1);
        QCOMPARE(back.count(), 0);
        QTRY_VERIFY(mWindow.isNull());
    }

    // The session ends while a request is pending. The window must go with its wait dialog,
    // without sending any of its three signals and without an error box.
    void logoutWhileWaiting()
    {
        BadgeDetailWindow *w = open();
        // The dialog is destroyed together with the window, so a plain pointer could not be
        // examined afterwards.
        QPointer<ProgressDialog> wait = w->waitDialog();
        QSignalSpy back(w, &BadgeDetailWindow::back);
        QSignalSpy minimized(w, &BadgeDetailWindow::minimized);
        QSignalSpy closed(w, &BadgeDetailWindow::closed);
        QSignalSpy logout(PlatMgr::instance(), &PlatMgr::logout_platform);
        // The platform no longer knows the session: the client logs out and sends no result.
        platform().setSessionInvalid(FakePlatform::Platform, kDetailPath);
        tapKind(w, BadgeDetailFlow::AgentKind, false);
        QVERIFY(wait->isVisible());
        // Waits for the logout instead of using idle(), because no result will come back for this
        // request.
        QVERIFY(logout.wait(15000));
        QTRY_VERIFY(mWindow.isNull());
        QVERIFY(wait.isNull());
        QCOMPARE(back.count() + minimized.count() + closed.count(), 0);
        QCOMPARE(mWatcher->count(), 0);
    }

    // The remark contains tags, an ampersand and a line break. The label shows rich text, so the
    // remark must be escaped: read back through a document it has to give the original characters,
    // not bold type.
    void remarkBubble()
    {
        const QString remark = QStringLiteral("<b>加油</b> & 进步\n继续");
        platform().setBody(FakePlatform::Platform, kDetailPath, pageOf({teacherRecord(700, 1, remark)}));
        BadgeDetailWindow *w = open();
        tapCell(w, 0, BadgeDetailViewModel::RemarkColumn);
        auto *menu = w->findChild<MyMenu *>(QStringLiteral("remarkMenu"));
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
        auto *label = menu->findChild<QLabel *>(QStringLiteral("labelRemark"));
        QTextDocument shown;
        shown.setHtml(label->text());
        // A line break tag is held in the document as the separator U+2028, which is mapped to a
        // newline so that the text can be compared with the remark.
        QCOMPARE(shown.toPlainText().replace(QChar(0x2028), QLatin1Char('\n')),
                 QStringLiteral("积极发言：") + remark);

        // The bubble hangs from the cell's bottom left, its arrow under the cell's middle.
        const QPoint at = cellCentre(w->table(), 0, BadgeDetailViewModel::RemarkColumn);
        const int cellWidth = w->table()->columnWidth(BadgeDetailViewModel::RemarkColumn);
        // From the cell's centre, half the width and half the height lead to its top left corner,
        // and the height less one leads down to its last pixel row. With a row height of 60 and a
        // centre at y 30 that is 30 - 30 + 59 = 59.
        const QPoint bottomLeft = w->table()->viewport()->mapToGlobal(
            QPoint(at.x() - cellWidth / 2, at.y() - w->table()->mRowHeight / 2 + w->table()->mRowHeight - 1));
        QCOMPARE(menu->pos(), bottomLeft - QPoint(15, 10));
        QCOMPARE(menu->width(), 400 + 30);
        // The cell's middle measured from the bubble's left edge, which starts 15 pixels left of
        // the cell, less 8. A cell 121 pixels wide gives 60 + 15 - 8 = 67.
        QCOMPARE(menu->arrowPosition(), (cellWidth - 1) / 2 + 15 - 8);
        menu->close();
    }

    // A badge picture or an award's photo that takes longer to decode than the window waits for:
    // its cell shows the default picture meanwhile, and on the screen the picture once it is
    // decoded, with nothing else touching the table.
    void slowPictures_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("badge") << int(BadgeDetailViewModel::BadgeColumn);
        QTest::newRow("award photo") << int(BadgeDetailViewModel::MediaColumn);
    }
    void slowPictures()
    {
        QFETCH(int, column);
        const bool badge = column == BadgeDetailViewModel::BadgeColumn;
        // The column number in the name gives each data row its own file, so a picture decoded for
        // one row cannot serve the other.
        const QString url = platform().baseUrl() + QStringLiteral("/upload/slow_%1.png").arg(column);
        // Badge pictures and award photos are kept in different places, so the file is written to
        // the path that belongs to its kind, before the window opens.
        const QString path = badge ? DataDir::instance()->badgePath(url) : DataDir::tempFilePath(url);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // Soft colour bands, (127, 127, 160) in the middle; far too large to decode at once.
        QVERIFY(LargePng::write(path, 4000, 4000));
        QJsonObject record = teacherRecord(700, 1);
        if (badge) {
            // toObject() returns a copy, so the changed badge has to be inserted into the record
            // again.
            QJsonObject picture = record.value(QLatin1String("badge")).toObject();
            picture.insert(QStringLiteral("imgUrl"), url);
            record.insert(QStringLiteral("badge"), picture);
        } else {
            record.insert(QStringLiteral("res"), QJsonArray{QJsonObject{{QStringLiteral("TYPE"), 1},
                                                                        {QStringLiteral("imgUrl"), url}}});
        }
        platform().setBody(FakePlatform::Platform, kDetailPath, pageOf({record}));
        BadgeDetailWindow *w = open();
        // The picture is requested while the table paints, and the colour is read from the screen,
        // so the window must really be showing first.
        QVERIFY(QTest::qWaitForWindowExposed(w, kWindowWaitMs));
        QCOMPARE(ids(w), QList<int>{700});
        const QPoint middle = w->table()->viewport()->mapTo(w, cellCentre(w->table(), 0, column));
        // Reads the screen instead of calling grab() on the widget, which would render it anew and
        // so hide a missing repaint.
        const auto shown = [w, middle] {
            return QGuiApplication::primaryScreen()->grabWindow(w->winId()).toImage().pixelColor(middle);
        };
        // Allows each channel to differ by up to 11, since the huge picture is scaled down to the
        // cell.
        const auto near = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 &&
                   qAbs(a.blue() - b.blue()) < 12;
        };
        // The table asked for the picture as it painted the default in its place.
        QVERIFY(waitUntilDecoded(path));
        // Decoding alone is not enough: the window has to repaint by itself afterwards, so the
        // screen is polled until the colour appears.
        QTRY_VERIFY2(near(shown(), QColor(127, 127, 160)), qPrintable(shown().name()));
    }

    // Tapping the media cell opens a viewer only for an award that has pictures or videos. The
    // viewer is a separate top-level window; cleanup() removes it.
    void resources()
    {
        BadgeDetailWindow *w = open();
        const auto viewers = [] {
            int n = 0;
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (qobject_cast<BadgeDetailResDisplayWindow *>(top) && top->isVisible())
                    ++n;
            }
            return n;
        };
        tapCell(w, 0, BadgeDetailViewModel::MediaColumn); // no pictures
        QCOMPARE(viewers(), 0);
        tapCell(w, 1, BadgeDetailViewModel::MediaColumn); // a photo and a video
        QCOMPARE(viewers(), 1);
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *viewer = qobject_cast<BadgeDetailResDisplayWindow *>(top)) {
                // The viewer must cover exactly the area of the history window, with one thumbnail
                // each for the photo and the video.
                QCOMPARE(viewer->geometry(), w->geometry());
                QCOMPARE(viewer->thumbnails().size(), 2);
            }
        }
    }
};

// Creates the application object and runs the slots. The .moc include after it is needed because
// the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestBadgeDetailWindow)
#include "tst_badgedetailwindow.moc"
