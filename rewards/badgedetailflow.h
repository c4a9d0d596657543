#pragma once

#include "cloud/badgedetail.h"
#include "shell/featureservices.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

// The teacher's review of the class's recent badge awards, without a screen: the kinds of the
// list and their pages, a merged batch award opened into its single awards, and what the teacher
// does to rows (change points and remark, undo, approve or reject a parent's award) with the
// platform's answers. The flow keeps its own copies of the rows the cloud client lists, deletes
// them when they leave the list, and tells its window what changed.
//
// Every request is announced by asking() before it goes out and answered by settled(); on a
// failure nothing else changes.
class BadgeDetailFlow : public QObject
{
    Q_OBJECT
public:
    // The kinds of the list, in the order the window lists them.
    enum Kind { AllKind = 0, AgentKind, OwnKind, ParentAuditedKind, ParentWaitingKind, KindCount };
    // A page of the history holds this many rows; a shorter one is the last.
    static constexpr int kPageSize = 10;

    // The text of the kind's entry ("" for no kind).
    static QString kindText(int kind);

    // What the window does after the teacher tapped an operation of a row.
    enum Step {
        NoStep,    // nothing: the cell holds no operation
        Waiting,   // a request went out
        AskModify, // the teacher picks new points and a remark, then modify()
        AskUndo    // the teacher confirms, then undo()
    };

    explicit BadgeDetailFlow(const FeatureServices &services, QObject *parent = nullptr);
    ~BadgeDetailFlow() override;

    int kind() const { return mKind; }
    const QList<BadgeDetail *> &rows() const { return mRows; }
    // The merged row whose single awards are listed; null outside a batch.
    BadgeDetail *batchRow() const { return mBatchRow; }
    bool isBatchView() const { return mBatchRow != nullptr; }
    // Whether anything was changed on the platform since the list opened.
    bool modified() const { return mModified; }
    // The rows the teacher has checked (in the batch view).
    QList<BadgeDetail *> checkedRows() const;

    // What each kind asks the cloud client for: its first page with flag -1, later pages with
    // the last row's issue id. The teacher's pages asked here are counted: a page another part
    // of the program asked for (an award checking whether it was made) is not this list's.
    void ask(int kind, int flagId);
    // Another kind than the one listed: the rows go and its first page is asked for. False for
    // the kind already listed, or no kind.
    bool showKind(int kind);
    // The next page of the kind listed; false when there is no row to continue from.
    bool nextPage();

    // The teacher tapped `operation` (a BadgeDetail operation code) of the row at `index`.
    Step operate(int index, int operation);
    // The next modify() or undo() applies to the checked rows of the batch, not to the row
    // whose operation was tapped.
    void applyToChecked() { mApplyToChecked = true; }
    // Sends the change of points and remark; false when there is nothing to change.
    bool modify(int points, const QString &remark);
    // Sends the undo; false when there is nothing to undo.
    bool undo();

    // The batch view goes back to the list it came from; false outside a batch.
    bool leaveBatch();
    // The list is left: when anything was changed, the roster's counts, the team scores and the
    // badge limits are asked for again.
    void leave();

Q_SIGNALS:
    // A request is about to go out.
    void asking();
    // Its answer: code 0, or the failure's text to show.
    void settled(int code, QString failure);
    // The set of rows changed (a page, another kind, a batch opened or left).
    void rows_replaced();
    // Rows changed in place, or some were taken out of rows().
    void rows_updated();
    // Every check mark goes (the batch view's rows were changed).
    void checks_cleared();
    // The page that came was the last of its kind.
    void last_page();
    // The batch view opened or closed.
    void batch_shown(bool shown);

private:
    void requestKind(int kind, int flagId);
    bool settle(int code, const QString &failure);
    void takePage(int code, const QList<BadgeDetail> &page);
    BadgeDetail *currentRow() const;
    QList<int> checkedIds() const;
    void followFirstBatchRow();
    static void deleteRows(QList<BadgeDetail *> &rows);
    QString badgeWord() const;

    void onTeacherPage(int code, const QString &msg, int request);
    void onParentPage(int code, const QString &msg);
    void onBatchList(int code, const QString &msg);
    void onAuditResult(int code, const QString &msg);
    void onUndoResult(int code, const QString &msg);
    void onParentAuditResult(int code, const QString &msg);

    FeatureServices mServices;
    int mKind = AllKind;
    QList<BadgeDetail *> mRows;
    // The list a batch view came from, kept while it is open.
    QList<BadgeDetail *> mMainRows;
    BadgeDetail *mBatchRow = nullptr;
    // The teacher-history requests this flow sent and awaits.
    QSet<int> mTeacherPagesAsked;
    int mCurrentRow = -1;
    int mCurrentOperation = 0;
    int mNewPoints = 0;
    QString mNewRemark;
    bool mApplyToChecked = false;
    bool mModified = false;
};
