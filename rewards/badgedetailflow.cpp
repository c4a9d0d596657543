/*
 * Runs the badge history behind its window: loads the lists, opens a batch, and modifies, undoes,
 * approves or rejects awards. A request emits asking() and its reply comes back through a slot
 * that emits settled() before touching the rows. The flow owns the rows on the heap: mRows is the
 * list on show, and mMainRows keeps the main list aside while a batch is open, with mBatchRow
 * pointing into it. Listeners hold plain pointers to rows, so rows are taken out of the lists and
 * announced as changed before they are deleted. Replies carry no target, which is why operate()
 * and modify() remember theirs.
 */
#include "rewards/badgedetailflow.h"

#include "cloud/badgeapi.h"
#include "cloud/badgehistoryapi.h"
#include "cloud/platmgr.h"
#include "foundation/menualiasmap.h"
#include "roster/rosterrefreshflow.h"

#include <QDebug>

#include <algorithm>

namespace {

// The platform's "issueByAgent" reads 1 as awarded through an agent and 2 as awarded by the
// teacher in person; 0 asks for both.
constexpr int kAgentModeAll = 0;
constexpr int kAgentModeThroughAgent = 1;
constexpr int kAgentModeInPerson = 2;
// The parents' list: 0 the awards a teacher has handled, 3 those still waiting.
constexpr int kParentModeHandled = 0;
constexpr int kParentModeWaiting = 3;
// The parents' audit: the status the platform takes for an approval and for a rejection.
constexpr int kParentAuditApprove = 0;
constexpr int kParentAuditReject = 4;

// parents decides which request is sent and therefore how mode is read: 0 means all awards in the
// teacher's list but handled ones in the parents' list.
struct HistoryKind
{
    const char *text;
    bool parents;
    int mode;
};
// Indexed directly by kind, so the entries must follow the order of the kind values. A kind added
// without an entry would get a null text and the teacher's list with mode 0.
const HistoryKind kHistoryKinds[BadgeDetailFlow::KindCount] = {
    {"全部", false, kAgentModeAll},
    {"代理人颁发", false, kAgentModeThroughAgent},
    {"本人颁发", false, kAgentModeInPerson},
    {"家长颁发已审核", true, kParentModeHandled},
    {"家长颁发待审核", true, kParentModeWaiting},
};

bool isKind(int kind)
{
    return kind >= 0 && kind < BadgeDetailFlow::KindCount;
}

} // namespace

BadgeDetailFlow::BadgeDetailFlow(const FeatureServices &services, QObject *parent)
    : QObject(parent), mServices(services)
{
    BadgeHistoryApi *history = mServices.platform.badgeHistory();
    connect(history, &BadgeHistoryApi::get_badge_detail_list_result, this, &BadgeDetailFlow::onTeacherPage);
    connect(history, &BadgeHistoryApi::get_parent_badge_list_result, this, &BadgeDetailFlow::onParentPage);
    connect(history, &BadgeHistoryApi::get_badge_batch_list_result, this, &BadgeDetailFlow::onBatchList);
    connect(history, &BadgeHistoryApi::badge_issue_audit_result, this, &BadgeDetailFlow::onAuditResult);
    connect(history, &BadgeHistoryApi::parent_badge_issue_audit_result, this,
            &BadgeDetailFlow::onParentAuditResult);
    connect(mServices.platform.badges(), &BadgeApi::badge_undo_result, this, &BadgeDetailFlow::onUndoResult);
}

// mBatchRow needs no delete of its own, as it points at a row of mMainRows while a batch is open.
BadgeDetailFlow::~BadgeDetailFlow()
{
    deleteRows(mRows);
    deleteRows(mMainRows);
}

QString BadgeDetailFlow::kindText(int kind)
{
    return isKind(kind) ? QString::fromUtf8(kHistoryKinds[kind].text) : QString();
}

QString BadgeDetailFlow::badgeWord() const
{
    return MenuAliasMap::instance()->alias(QStringLiteral("小红花"));
}

// Clearing the list as well leaves no dangling pointers behind and makes a second call harmless.
void BadgeDetailFlow::deleteRows(QList<BadgeDetail *> &rows)
{
    qDeleteAll(rows);
    rows.clear();
}

// The index is looked up in whatever list mRows holds now. Callers must handle null, since rows
// may have gone between a request and its reply.
BadgeDetail *BadgeDetailFlow::currentRow() const
{
    return mCurrentRow >= 0 && mCurrentRow < mRows.size() ? mRows.at(mCurrentRow) : nullptr;
}

// The rows are borrowed from mRows in list order; the result must not be used after those rows are
// deleted.
QList<BadgeDetail *> BadgeDetailFlow::checkedRows() const
{
    QList<BadgeDetail *> checked;
    for (BadgeDetail *row : mRows) {
        if (row->selected)
            checked << row;
    }
    return checked;
}

QList<int> BadgeDetailFlow::checkedIds() const
{
    QList<int> ids;
    for (const BadgeDetail *row : checkedRows())
        ids << row->id;
    return ids;
}

void BadgeDetailFlow::followFirstBatchRow()
{
    // The batch row shows what its first remaining award says.
    if (mBatchRow && !mRows.isEmpty()) {
        // Called after edits and undos inside a batch. With no batch row, or no award left,
        // nothing changes and the last values stay.
        mBatchRow->bonuspoint = mRows.first()->bonuspoint;
        mBatchRow->remark = mRows.first()->remark;
    }
}

// Emits settled() on success too, with an empty text, so each asking() can be answered. The result
// tells the caller whether to go on.
bool BadgeDetailFlow::settle(int code, const QString &failure)
{
    Q_EMIT settled(code, code == 0 ? QString() : failure);
    return code == 0;
}

// ---- Kinds and pages ---------------------------------------------------------------------------

void BadgeDetailFlow::requestKind(int kind, int flagId)
{
    // Indexes the table unchecked; ask() has already refused kinds outside it. Teacher requests
    // return a number that is kept so that onTeacherPage() can recognise the reply.
    const HistoryKind &k = kHistoryKinds[kind];
    if (k.parents)
        mServices.platform.badgeHistory()->get_parent_badge_list(k.mode, flagId);
    else
        mTeacherPagesAsked.insert(mServices.platform.badgeHistory()->get_badge_detail_list(k.mode, flagId));
}

void BadgeDetailFlow::ask(int kind, int flagId)
{
    if (!isKind(kind))
        return;
    Q_EMIT asking();
    requestKind(kind, flagId);
}

bool BadgeDetailFlow::showKind(int kind)
{
    // Choosing the kind already on show does nothing, so it does not reload the list.
    if (!isKind(kind) || kind == mKind)
        return false;
    mKind = kind;
    const bool batch = isBatchView();
    mBatchRow = nullptr;
    // Gathers the visible rows and any main list set aside by an open batch. Both lists are
    // emptied before the signals go out, so listeners find no old rows, and the rows themselves
    // are deleted only afterwards.
    QList<BadgeDetail *> gone = mRows + mMainRows;
    mRows.clear();
    mMainRows.clear();
    if (batch)
        Q_EMIT batch_shown(false);
    Q_EMIT rows_replaced();
    deleteRows(gone);
    // -1 stands in for a last row's id and asks for the first page.
    ask(kind, -1);
    return true;
}

bool BadgeDetailFlow::nextPage()
{
    if (mRows.isEmpty())
        return false;
    // The id of the last row tells the platform where to continue, so the order of mRows must stay
    // as the pages delivered it.
    ask(mKind, mRows.last()->id);
    return true;
}

void BadgeDetailFlow::takePage(int code, const QList<BadgeDetail> &page)
{
    if (!settle(code, QStringLiteral("获取") + badgeWord() + QStringLiteral("颁发详情失败")))
        return;
    // Pages are added at the end as copies owned by this object. A failed page returns earlier and
    // leaves the rows loaded so far on show.
    for (const BadgeDetail &record : page)
        mRows.append(new BadgeDetail(record));
    Q_EMIT rows_replaced();
    // A short page is the last: no further drag asks for more until the list is rebuilt.
    if (page.size() < kPageSize)
        Q_EMIT last_page();
}

// Taking the number out of the set lets each request deliver one page only.
void BadgeDetailFlow::onTeacherPage(int code, const QString &msg, int request)
{
    Q_UNUSED(msg)
    // Another reader's page (an award's check of the history) is not the window's.
    if (!mTeacherPagesAsked.remove(request))
        return;
    takePage(code, mServices.platform.badgeHistory()->badgeDetails());
}

void BadgeDetailFlow::onParentPage(int code, const QString &msg)
{
    Q_UNUSED(msg)
    takePage(code, mServices.platform.badgeHistory()->parentBadgeDetails());
}

// ---- Operations of a row -----------------------------------------------------------------------

BadgeDetailFlow::Step BadgeDetailFlow::operate(int index, int operation)
{
    if (index < 0 || index >= mRows.size())
        return NoStep;
    // Remembered before anything is sent: the reply slots, modify() and undo() find their row and
    // operation here.
    mCurrentOperation = operation;
    mCurrentRow = index;
    const BadgeDetail &row = *mRows.at(index);
    BadgeHistoryApi *history = mServices.platform.badgeHistory();
    switch (operation) {
    case BadgeDetail::Details:
        // row is still read after this signal, so a slot connected to it must not delete rows.
        Q_EMIT asking();
        history->get_badge_batch_list(row.batchNumber);
        return Waiting;
    case BadgeDetail::Modify:
        // Makes the coming modify() address this row rather than the ticked ones.
        mApplyToChecked = false;
        return AskModify;
    case BadgeDetail::Undo:
        mApplyToChecked = false;
        return AskUndo;
    case BadgeDetail::Approve:
        Q_EMIT asking();
        history->parent_badge_issue_audit(row.id, kParentAuditApprove);
        return Waiting;
    case BadgeDetail::Reject:
        Q_EMIT asking();
        history->parent_badge_issue_audit(row.id, kParentAuditReject);
        return Waiting;
    default:
        return NoStep;
    }
}

// ---- Batch view --------------------------------------------------------------------------------

void BadgeDetailFlow::onBatchList(int code, const QString &msg)
{
    Q_UNUSED(msg)
    if (!settle(code, QStringLiteral("获取详情失败")))
        return;
    BadgeDetail *batch = currentRow();
    // A reply that arrives while a batch is already open is dropped. Taking it would overwrite
    // mMainRows and lose the main list.
    if (!batch || isBatchView())
        return;
    QList<BadgeDetail *> rows;
    for (const BadgeDetail &record : mServices.platform.badgeHistory()->batchBadgeDetails()) {
        auto *row = new BadgeDetail(record);
        // The awards of a batch show the picture of the row they were opened from.
        row->badgeImagePath = batch->badgeImagePath;
        rows << row;
    }
    // The main rows are set aside, not deleted, so batch stays valid as mBatchRow and leaveBatch()
    // can restore the list without a new request.
    mMainRows = mRows;
    mRows = rows;
    mBatchRow = batch;
    Q_EMIT rows_replaced();
    // A batch comes whole: it has no further page.
    Q_EMIT last_page();
    Q_EMIT batch_shown(true);
}

bool BadgeDetailFlow::leaveBatch()
{
    if (!isBatchView())
        return false;
    // Carries the undos made inside the batch back to the main row. If two of three awards were
    // undone the count becomes 1, and later operations address the remaining award by its id
    // instead of the batch number.
    mBatchRow->mergedCount = mRows.size();
    // With one award left the row addresses that award on its own (by its issue id), and the id
    // it came with may be one just undone.
    if (mRows.size() == 1)
        mBatchRow->id = mRows.first()->id;
    QList<BadgeDetail *> gone = mRows;
    mRows = mMainRows;
    mMainRows.clear();
    mBatchRow = nullptr;
    Q_EMIT batch_shown(false);
    Q_EMIT rows_replaced();
    deleteRows(gone);
    return true;
}

// The roster is refreshed only after a change the platform has accepted; merely browsing the
// history costs no request.
void BadgeDetailFlow::leave()
{
    if (!mModified)
        return;
    RosterRefreshFlow::request(mServices);
}

// ---- Modify ------------------------------------------------------------------------------------

bool BadgeDetailFlow::modify(int points, const QString &remark)
{
    // The reply does not repeat the new values, so onAuditResult() writes these into the rows once
    // the platform has agreed.
    mNewPoints = points;
    mNewRemark = remark;
    BadgeHistoryApi *history = mServices.platform.badgeHistory();
    // Ticked rows count only inside a batch. One ticked award goes out as a single request,
    // several as a list, and none sends nothing and returns false.
    if (isBatchView() && mApplyToChecked) {
        const QList<int> ids = checkedIds();
        if (ids.isEmpty())
            return false;
        Q_EMIT asking();
        if (ids.size() == 1)
            history->badge_issue_audit_one(ids.first(), points, remark);
        else
            history->badge_issue_audit(ids, points, remark);
        return true;
    }
    const BadgeDetail *row = currentRow();
    if (!row)
        return false;
    Q_EMIT asking();
    // A row standing for one award is addressed by its id. One with mergedCount 3 is addressed by
    // batch number, which changes its three awards together.
    if (row->mergedCount < 2)
        history->badge_issue_audit_one(row->id, points, remark);
    else
        history->badge_issue_audit_batch(row->batchNumber, points, remark);
    return true;
}

void BadgeDetailFlow::onAuditResult(int code, const QString &msg)
{
    Q_UNUSED(msg)
    if (!settle(code, QStringLiteral("修改") + badgeWord() + QStringLiteral("失败")))
        return;
    mModified = true;
    // The same test as in modify(), so the mode and the ticks must be unchanged since the request;
    // otherwise the new values land in other rows.
    if (isBatchView() && mApplyToChecked) {
        for (BadgeDetail *row : checkedRows()) {
            row->bonuspoint = mNewPoints;
            row->remark = mNewRemark;
        }
        followFirstBatchRow();
        Q_EMIT checks_cleared();
        return;
    }
    if (BadgeDetail *row = currentRow()) {
        row->bonuspoint = mNewPoints;
        row->remark = mNewRemark;
    }
    Q_EMIT rows_updated();
    followFirstBatchRow();
}

// ---- Undo --------------------------------------------------------------------------------------

bool BadgeDetailFlow::undo()
{
    BadgeApi *badges = mServices.platform.badges();
    // Chooses its target as modify() does: the ticked awards of an open batch, or else the current
    // row by id or batch number.
    if (isBatchView() && mApplyToChecked) {
        const QList<int> ids = checkedIds();
        if (ids.isEmpty())
            return false;
        Q_EMIT asking();
        badges->badge_undo(ids);
        return true;
    }
    const BadgeDetail *row = currentRow();
    if (!row)
        return false;
    Q_EMIT asking();
    if (row->mergedCount < 2)
        badges->badge_undo({row->id});
    else
        badges->badge_undo_batch(row->batchNumber);
    return true;
}

void BadgeDetailFlow::onUndoResult(int code, const QString &msg)
{
    Q_UNUSED(msg)
    if (!settle(code, QStringLiteral("撤销失败")))
        return;
    mModified = true;
    const bool batch = isBatchView();
    QList<BadgeDetail *> undone;
    // Ticked rows are collected first and then removed by pointer, because removing by index would
    // shift the rows still to come.
    if (batch && mApplyToChecked) {
        undone = checkedRows();
        for (BadgeDetail *row : qAsConst(undone))
            mRows.removeOne(row);
    } else if (BadgeDetail *row = currentRow()) {
        undone << row;
        mRows.removeAt(mCurrentRow);
    }
    // The window lets go of the undone rows before they are deleted.
    if ((batch && mApplyToChecked) || !undone.isEmpty()) {
        Q_EMIT rows_updated();
        deleteRows(undone);
        if (batch)
            Q_EMIT checks_cleared();
    }
    if (!batch)
        return;
    // Also true for an empty list, so undoing the last award of a batch marks the main row as
    // undone. Awards that arrived already undone count as well.
    const bool allUndone = std::all_of(mRows.cbegin(), mRows.cend(), [](const BadgeDetail *row) {
        return row->status == BadgeDetail::Undone;
    });
    if (allUndone) {
        mBatchRow->status = BadgeDetail::Undone;
        mBatchRow->operations = {
            {BadgeDetail::NoOperation, BadgeDetail::NoOperation, BadgeDetail::NoOperation}};
    } else {
        followFirstBatchRow();
    }
}

// ---- Parents' awards ---------------------------------------------------------------------------

void BadgeDetailFlow::onParentAuditResult(int code, const QString &msg)
{
    Q_UNUSED(msg)
    if (!settle(code, QStringLiteral("审核失败")))
        return;
    mModified = true;
    BadgeDetail *row = currentRow();
    if (!row)
        return;
    // The reply does not say which answer it confirms, so the operation remembered by operate()
    // decides the new status.
    if (mCurrentOperation == BadgeDetail::Approve)
        row->status = BadgeDetail::Approved;
    else if (mCurrentOperation == BadgeDetail::Reject)
        row->status = BadgeDetail::Rejected;
    else
        return;
    // A settled award offers no further operation. The row stays in the list, unlike an undone
    // one.
    row->operations = {{BadgeDetail::NoOperation, BadgeDetail::NoOperation, BadgeDetail::NoOperation}};
    Q_EMIT rows_updated();
}
