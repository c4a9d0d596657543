#pragma once

#include "cloud/badgedetail.h"
#include "foundation/mymodelindex.h"
#include "foundation/shadowwindow.h"
#include "rewards/badgedetailflow.h"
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
// remarks change, awards are undone, and parents' awards are approved or rejected: the window
// shows its BadgeDetailFlow, which holds the rows and talks to the platform. It deletes itself
// when closed, and on logout closes without a word to its owner.
class BadgeDetailWindow : public ShadowWindow
{
    Q_OBJECT
public:
    // width and height: the content in pixels (the roster passes its own); the window adds its
    // shadow margin around it.
    BadgeDetailWindow(const FeatureServices &services, int width, int height, QWidget *parent = nullptr);
    ~BadgeDetailWindow() override;

    int highlightedKind() const;
    bool isBatchView() const { return mFlow.isBatchView(); }
    const QList<BadgeDetail *> &rows() const { return mFlow.rows(); }
    BadgeDetail *batchRow() const { return mFlow.batchRow(); }
    const BadgeDetailFlow &flow() const { return mFlow; }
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
    void buildUi(int width, int height);
    void buildBottomBar(int width, int height);
    void highlight(int index);
    void showWaitDialog();
    void hideWaitDialog();
    // The flow's answer: the wait is over, and a failure is shown.
    void onSettled(int code, const QString &failure);
    // After a change of the list itself: the model gets the rows anew.
    void refreshModel();
    // After rows changed in place or left the list: the model shows what the flow holds.
    void updateModel();
    // The batch view's controls (column of check boxes, batch buttons).
    void showBatchControls(bool batch);
    void showRemark(const MyModelIndex &index);
    void showResources(const MyModelIndex &index);
    void openModifyDialog(const BadgeDetail &row);
    void openCancelConfirm(int count);
    QString badgeWord() const;

    FeatureServices mServices;
    BadgeDetailFlow mFlow;
    std::unique_ptr<BadgeDetailViewModel> mModel;
    std::unique_ptr<BadgeDetailDelegate> mDelegate;
    MyTableView *mTable = nullptr;
    ProgressDialog *mWaitDialog = nullptr;
};
