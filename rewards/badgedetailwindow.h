#pragma once

#include "cloud/badgedetail.h"
#include "foundation/mymodelindex.h"
#include "foundation/shadowwindow.h"
#include "shell/featureservices.h"

#include <QList>
#include <QString>

#include <memory>

class BadgeDetailDelegate;
class BadgeDetailViewModel;
class MyTableView;
class ProgressDialog;
class TypeItem;

// The teacher's review of the class's recent badge awards, kind by kind (all, through an agent,
// in person, the parents' handled and waiting awards), page by page as the teacher drags to the
// end of the table. From here a merged batch award opens into its single awards, points and
// remarks change, awards are undone, and parents' awards are approved or rejected. The window
// keeps its own copies of the rows the cloud client lists; it deletes itself when closed, and on
// logout closes without a word to its owner.
class BadgeDetailWindow : public ShadowWindow
{
    Q_OBJECT
public:
    // The kinds of the list on the left, in their order.
    enum Kind { AllKind = 0, AgentKind, OwnKind, ParentAuditedKind, ParentWaitingKind, KindCount };

    // width and height: the content in pixels (the roster passes its own); the window adds its
    // shadow margin around it.
    BadgeDetailWindow(const FeatureServices &services, int width, int height, QWidget *parent = nullptr);
    ~BadgeDetailWindow() override;

    // What each kind asks the cloud client for: its first page with flag -1, later pages with
    // the last row's issue id.
    void requestKind(int kind, int flagId);
    // requestKind() for this window: the teacher's pages it waits for are counted.
    void ask(int kind, int flagId);
    // The text of the kind's entry.
    static QString kindText(int kind);

    int highlightedKind() const;
    bool isBatchView() const;
    const QList<BadgeDetail *> &rows() const { return mRows; }
    BadgeDetail *batchRow() const { return mBatchRow; }
    MyTableView *table() const { return mTable; }
    BadgeDetailViewModel *model() const { return mModel.get(); }
    ProgressDialog *waitDialog() const { return mWaitDialog; }
    QWidget *contentPanel() const { return mPanel; }
    QList<TypeItem *> typeItems() const;

Q_SIGNALS:
    void back(bool modified);
    void minimized();
    void closed();

public Q_SLOTS:
    void onGetBadgeDetailListFinished(int code, QString msg);
    void onGetParentBadgeListFinished(int code, QString msg);
    void onBadgeIssueAuditResult(int code, QString msg);
    void onParentBadgeIssueAuditResult(int code, QString msg);
    void onBadgeUndoResult(int code, QString msg);
    void onGetBadgeBatchListFinished(int code, QString msg);
    void onCloseClicked();
    void onHeaderClicked(int column);
    void onItemClicked(MyModelIndex index);
    void onCheckedCountChanged(int count);
    void onScrollUpdate();
    void onTypeMapped(int index);
    void onMinimizeClicked();
    void onBackClicked();
    void onBtnModifyClicked();
    void onBtnCancelClicked();
    void onBadgeDetailModified(int bonuspoint, QString remark);
    void onBadgeCancelConfirm(bool confirmed);
    // The teacher was logged out (a session the platform no longer knows, say): no result comes
    // for what is pending, so the wait dialog goes and the window closes.
    void onLogout();

private:
    FeatureServices mServices;
    void buildUi(int width, int height);
    void buildBottomBar(int width, int height);
    void highlight(int index);
    void showWaitDialog();
    void hideWaitDialog();
    // The wait is over: true for a success, else (after a warning that `failure` happened) false.
    bool settle(int code, const QString &failure);
    // After a change of the list itself: the model gets the rows anew.
    void refreshModel();
    // Leaves the batch view's controls (column of check boxes, batch buttons).
    void showBatchControls(bool batch);
    void deleteRows(QList<BadgeDetail *> &rows);
    // Takes a page of the cloud client's list into the rows.
    void takePage(int code, const QList<BadgeDetail> &page);
    BadgeDetail *currentRow() const;
    QList<BadgeDetail *> checkedRows() const;
    QList<int> checkedIds() const;
    // The batch row shows what its first remaining award says.
    void followFirstBatchRow();
    void showRemark(const MyModelIndex &index);
    void showResources(const MyModelIndex &index);
    void openModifyDialog(const BadgeDetail &row);
    void openCancelConfirm(int count);
    QString badgeWord() const;

    QList<BadgeDetail *> mRows;
    QList<BadgeDetail *> mMainRows;
    BadgeDetail *mBatchRow = nullptr;
    std::unique_ptr<BadgeDetailViewModel> mModel;
    std::unique_ptr<BadgeDetailDelegate> mDelegate;
    MyTableView *mTable = nullptr;
    ProgressDialog *mWaitDialog = nullptr;
    // The teacher's history pages asked and not answered: a page another part of the program
    // asked for (an award checking whether it was made) is not this window's.
    int mTeacherPagesAsked = 0;
    int mCurrentRow = -1;
    int mCurrentOperation = 0;
    int mNewPoints = 0;
    QString mNewRemark;
    bool mApplyToChecked = false;
    bool mModified = false;
};
