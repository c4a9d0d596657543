// The badge history window's work on rows: clicks on cells, the batch view with its check marks
// and buttons, and modify, undo and the parents' audit with their results.
#include "rewards/badgedetailwindow.h"

#include "cloud/badgeapi.h"
#include "cloud/badgehistoryapi.h"
#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/mymenu.h"
#include "foundation/mytableview.h"
#include "foundation/scale.h"
#include "rewards/badgecancelconfirmwidget.h"
#include "rewards/badgedetailmodifywidget.h"
#include "rewards/badgedetailresdisplaywindow.h"
#include "rewards/badgedetailviewmodel.h"

#include <QDebug>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace {

// The parents' audit: the status the platform takes for an approval and for a rejection.
constexpr int kParentAuditApprove = 0;
constexpr int kParentAuditReject = 4;

// Title and remark as the bubble's rich text shows them: escaped, so that "<" or "&" in a remark
// shows as written, with its line breaks kept.
QString remarkBubbleText(const QString &title, const QString &remark)
{
    const auto escape = [](const QString &text) {
        return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
    };
    return QStringLiteral("<font color=#000000 style='bold'>%1</font>：%2")
        .arg(escape(title), escape(remark));
}

} // namespace

BadgeDetail *BadgeDetailWindow::currentRow() const
{
    return mCurrentRow >= 0 && mCurrentRow < mRows.size() ? mRows.at(mCurrentRow) : nullptr;
}

QList<BadgeDetail *> BadgeDetailWindow::checkedRows() const
{
    QList<BadgeDetail *> checked;
    for (BadgeDetail *row : mRows) {
        if (row->selected)
            checked << row;
    }
    return checked;
}

QList<int> BadgeDetailWindow::checkedIds() const
{
    QList<int> ids;
    for (const BadgeDetail *row : checkedRows())
        ids << row->id;
    return ids;
}

void BadgeDetailWindow::followFirstBatchRow()
{
    if (mBatchRow && !mRows.isEmpty()) {
        mBatchRow->bonuspoint = mRows.first()->bonuspoint;
        mBatchRow->remark = mRows.first()->remark;
    }
}

// ---- Cells -------------------------------------------------------------------------------------

void BadgeDetailWindow::onItemClicked(MyModelIndex index)
{
    if (index.row() < 0 || index.row() >= mRows.size())
        return;
    switch (index.column()) {
    case BadgeDetailViewModel::CheckColumn:
        mModel->setData(index, !mRows.at(index.row())->selected);
        return;
    case BadgeDetailViewModel::RemarkColumn:
        showRemark(index);
        return;
    case BadgeDetailViewModel::MediaColumn:
        showResources(index);
        return;
    case BadgeDetailViewModel::FirstOperationColumn:
    case BadgeDetailViewModel::SecondOperationColumn:
    case BadgeDetailViewModel::ThirdOperationColumn:
        break;
    default:
        return;
    }

    const int code = mModel->data(index, Qt::DisplayRole).toInt();
    mCurrentOperation = code;
    mCurrentRow = index.row();
    const BadgeDetail &row = *mRows.at(index.row());
    switch (code) {
    case BadgeDetail::Details:
        showWaitDialog();
        mServices.platform.badgeHistory()->get_badge_batch_list(row.batchNumber);
        break;
    case BadgeDetail::Modify:
        mApplyToChecked = false;
        openModifyDialog(row);
        break;
    case BadgeDetail::Undo:
        mApplyToChecked = false;
        openCancelConfirm(1);
        break;
    case BadgeDetail::Approve:
        showWaitDialog();
        mServices.platform.badgeHistory()->parent_badge_issue_audit(row.id, kParentAuditApprove);
        break;
    case BadgeDetail::Reject:
        showWaitDialog();
        mServices.platform.badgeHistory()->parent_badge_issue_audit(row.id, kParentAuditReject);
        break;
    default:
        break;
    }
}

void BadgeDetailWindow::showRemark(const MyModelIndex &index)
{
    const BadgeDetail &row = *mRows.at(index.row());
    const QString text = row.badgeName + QStringLiteral("：") + row.remark;
    const int width = scaledInt(400);
    QImage scratch(width, scaledInt(200), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.setFont(QFont(QStringLiteral("Microsoft Yahei"), scaledFontPointSize(20)));
    const QRect bound = painter.boundingRect(QRect(0, 0, width - scaledInt(20), scaledInt(200)),
                                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    painter.end();
    qInfo().nospace() << "boundRect: " << bound;

    auto *menu = new MyMenu(this);
    menu->setObjectName(QStringLiteral("remarkMenu"));
    menu->setArrowSize(scaledInt(16), scaledInt(10));
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("remarkContent"));
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(scaledInt(10), scaledInt(10), scaledInt(10), scaledInt(10));
    auto *label = new QLabel(content);
    label->setObjectName(QStringLiteral("labelRemark"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setStyleSheet(QStringLiteral("QLabel { font: %1px Microsoft Yahei; color: #333333; }")
                             .arg(scaledFontPixelSize(20)));
    label->setText(remarkBubbleText(row.badgeName, row.remark));
    layout->addWidget(label);
    content->setFixedSize(width, bound.height() + scaledInt(20));
    menu->setContentWidget(content);
    menu->setFixedSize(width + 30, bound.height() + scaledInt(20) + scaledInt(10) + 30);

    const QRect cell = index.rect();
    const QPoint centre = mTable->viewport()->mapToGlobal(cell.center());
    const QPoint bottomLeft = mTable->viewport()->mapToGlobal(cell.bottomLeft());
    menu->setArrowPosition(centre.x() + 15 - scaledInt(16) / 2 - bottomLeft.x());
    menu->move(bottomLeft.x() - 15, bottomLeft.y() - scaledInt(10));
    menu->show();
}

void BadgeDetailWindow::showResources(const MyModelIndex &index)
{
    const BadgeDetail &row = *mRows.at(index.row());
    if (row.media.isEmpty())
        return;
    auto *viewer = new BadgeDetailResDisplayWindow(row.media, nullptr);
    viewer->setGeometry(geometry());
    viewer->show();
}

void BadgeDetailWindow::openModifyDialog(const BadgeDetail &row)
{
    auto *dialog = new BadgeDetailModifyWidget(row.remark, row.bonuspoint, row.resId, mPanel);
    dialog->setObjectName(QStringLiteral("modifyDialog"));
    dialog->setGeometry(mPanel->rect());
    connect(dialog, &BadgeDetailModifyWidget::badge_detail_modified, this,
            &BadgeDetailWindow::onBadgeDetailModified);
    dialog->showAnimation();
}

void BadgeDetailWindow::openCancelConfirm(int count)
{
    auto *dialog = new BadgeCancelConfirmWidget(count, mPanel);
    dialog->setObjectName(QStringLiteral("cancelConfirm"));
    dialog->setGeometry(mPanel->rect());
    connect(dialog, &BadgeCancelConfirmWidget::confirm_result, this,
            &BadgeDetailWindow::onBadgeCancelConfirm);
    dialog->showAnimation();
}

// ---- Batch view --------------------------------------------------------------------------------

void BadgeDetailWindow::onGetBadgeBatchListFinished(int code, QString msg)
{
    Q_UNUSED(msg)
    if (!settle(code, QStringLiteral("获取详情失败")))
        return;
    BadgeDetail *batch = currentRow();
    if (!batch || isBatchView())
        return;
    mTable->setColumnVisible(BadgeDetailViewModel::CheckColumn, true);
    QList<BadgeDetail *> rows;
    for (const BadgeDetail &record : mServices.platform.badgeHistory()->batchBadgeDetails()) {
        auto *row = new BadgeDetail(record);
        row->badgeImagePath = batch->badgeImagePath;
        rows << row;
    }
    mMainRows = mRows;
    mRows = rows;
    mBatchRow = batch;
    refreshModel();
    // A batch comes whole: it has no further page.
    mTable->setHasMore(false);
    showBatchControls(true);
    mPanel->findChild<QPushButton *>(QStringLiteral("btnModify"))->setEnabled(false);
    mPanel->findChild<QPushButton *>(QStringLiteral("btnCancel"))->setEnabled(false);
    onCheckedCountChanged(0);
}

void BadgeDetailWindow::onHeaderClicked(int column)
{
    if (column != BadgeDetailViewModel::CheckColumn)
        return;
    mModel->setAllChecked(!mModel->mHeaderChecked);
}

void BadgeDetailWindow::onCheckedCountChanged(int count)
{
    mPanel->findChild<QLabel *>(QStringLiteral("labelSelectedCount"))
        ->setText(QStringLiteral("已选择 <font color=#00BA7C style='font-size: %2px'>%1</font> 项")
                      .arg(count)
                      .arg(scaledFontPixelSize(25)));
    mPanel->findChild<QPushButton *>(QStringLiteral("btnModify"))->setEnabled(count > 0);
    mPanel->findChild<QPushButton *>(QStringLiteral("btnCancel"))->setEnabled(count > 0);
}

void BadgeDetailWindow::onBtnModifyClicked()
{
    const QList<BadgeDetail *> checked = checkedRows();
    if (checked.isEmpty())
        return;
    mApplyToChecked = true;
    openModifyDialog(*checked.first());
}

void BadgeDetailWindow::onBtnCancelClicked()
{
    mApplyToChecked = true;
    openCancelConfirm(checkedRows().size());
}

// ---- Modify ------------------------------------------------------------------------------------

void BadgeDetailWindow::onBadgeDetailModified(int bonuspoint, QString remark)
{
    mNewPoints = bonuspoint;
    mNewRemark = remark;
    BadgeHistoryApi *history = mServices.platform.badgeHistory();
    if (isBatchView() && mApplyToChecked) {
        const QList<int> ids = checkedIds();
        if (ids.isEmpty())
            return;
        showWaitDialog();
        if (ids.size() == 1)
            history->badge_issue_audit_one(ids.first(), bonuspoint, remark);
        else
            history->badge_issue_audit(ids, bonuspoint, remark);
        return;
    }
    const BadgeDetail *row = currentRow();
    if (!row)
        return;
    showWaitDialog();
    if (row->mergedCount < 2)
        history->badge_issue_audit_one(row->id, bonuspoint, remark);
    else
        history->badge_issue_audit_batch(row->batchNumber, bonuspoint, remark);
}

void BadgeDetailWindow::onBadgeIssueAuditResult(int code, QString msg)
{
    Q_UNUSED(msg)
    if (!settle(code, QStringLiteral("修改") + badgeWord() + QStringLiteral("失败")))
        return;
    mModified = true;
    if (isBatchView() && mApplyToChecked) {
        for (BadgeDetail *row : checkedRows()) {
            row->bonuspoint = mNewPoints;
            row->remark = mNewRemark;
        }
        followFirstBatchRow();
        mModel->setAllChecked(false);
        return;
    }
    if (BadgeDetail *row = currentRow()) {
        row->bonuspoint = mNewPoints;
        row->remark = mNewRemark;
    }
    Q_EMIT mModel->dataUpdated();
    if (isBatchView())
        followFirstBatchRow();
}

// ---- Undo --------------------------------------------------------------------------------------

void BadgeDetailWindow::onBadgeCancelConfirm(bool confirmed)
{
    if (!confirmed)
        return;
    BadgeApi *badgeApi = mServices.platform.badges();
    if (isBatchView() && mApplyToChecked) {
        const QList<int> ids = checkedIds();
        if (ids.isEmpty())
            return;
        showWaitDialog();
        badgeApi->badge_undo(ids);
        return;
    }
    const BadgeDetail *row = currentRow();
    if (!row)
        return;
    showWaitDialog();
    if (row->mergedCount < 2)
        badgeApi->badge_undo({row->id});
    else
        badgeApi->badge_undo_batch(row->batchNumber);
}

void BadgeDetailWindow::onBadgeUndoResult(int code, QString msg)
{
    Q_UNUSED(msg)
    if (!settle(code, QStringLiteral("撤销失败")))
        return;
    mModified = true;
    const bool batch = isBatchView();
    if (batch && mApplyToChecked) {
        const QList<BadgeDetail *> checked = checkedRows();
        for (BadgeDetail *row : checked)
            mModel->mRows.removeOne(row);
        Q_EMIT mModel->dataUpdated();
        for (BadgeDetail *row : checked) {
            mRows.removeOne(row);
            delete row;
        }
        mModel->setAllChecked(false);
    } else if (BadgeDetail *row = currentRow()) {
        mRows.removeAt(mCurrentRow);
        delete row;
        mModel->mRows.removeAt(mCurrentRow);
        Q_EMIT mModel->dataUpdated();
        if (batch)
            mModel->setAllChecked(false);
    }
    if (!batch || !mBatchRow)
        return;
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

void BadgeDetailWindow::onParentBadgeIssueAuditResult(int code, QString msg)
{
    Q_UNUSED(msg)
    if (!settle(code, QStringLiteral("审核失败")))
        return;
    mModified = true;
    BadgeDetail *row = currentRow();
    if (!row)
        return;
    if (mCurrentOperation == BadgeDetail::Approve)
        row->status = BadgeDetail::Approved;
    else if (mCurrentOperation == BadgeDetail::Reject)
        row->status = BadgeDetail::Rejected;
    else
        return;
    row->operations = {{BadgeDetail::NoOperation, BadgeDetail::NoOperation, BadgeDetail::NoOperation}};
    Q_EMIT mModel->dataUpdated();
}
