// The badge history window's work on rows: clicks on cells, the batch view's check marks and
// buttons, and the dialogs of modify and undo, handing what the teacher chose to the flow.
#include "rewards/badgedetailwindow.h"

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

namespace {

// Title and remark as the bubble's rich text shows them: escaped, so that "<" or "&" in a remark
// shows as written, with its line breaks kept.
QString remarkBubbleText(const QString &title, const QString &remark)
{
    // Escaping comes first: done after the line breaks were replaced, it would turn the break tags
    // themselves into visible text.
    const auto escape = [](const QString &text) {
        return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
    };
    // Both texts go into one arg call, which fills the two markers in a single pass. With two
    // calls in a row, a title containing %2 would have the remark put into it.
    return QStringLiteral("<font color=#000000 style='bold'>%1</font>：%2")
        .arg(escape(title), escape(remark));
}

} // namespace

// ---- Cells -------------------------------------------------------------------------------------

void BadgeDetailWindow::onItemClicked(MyModelIndex index)
{
    // The index comes from the view, so it is checked against the flow's list before any of the
    // handlers below uses it to reach a record.
    if (index.row() < 0 || index.row() >= mFlow.rows().size())
        return;
    switch (index.column()) {
    case BadgeDetailViewModel::CheckColumn:
        mModel->setData(index, !mFlow.rows().at(index.row())->selected);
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

    // Only the three operation columns get this far. The code is read through the model, which
    // picks the record's slot from the column.
    const int code = mModel->data(index, Qt::DisplayRole).toInt();
    switch (mFlow.operate(index.row(), code)) {
    case BadgeDetailFlow::AskModify:
        openModifyDialog(*mFlow.rows().at(index.row()));
        break;
    case BadgeDetailFlow::AskUndo:
        openCancelConfirm(1);
        break;
    case BadgeDetailFlow::NoStep:
    case BadgeDetailFlow::Waiting:
        break;
    }
}

void BadgeDetailWindow::showRemark(const MyModelIndex &index)
{
    const BadgeDetail &row = *mFlow.rows().at(index.row());
    // The height is measured on the plain text, with the same colon between title and remark as in
    // the label. Escaped text would be longer than what is seen.
    const QString text = row.badgeName + QStringLiteral("：") + row.remark;
    const int width = scaledInt(400);
    // Nothing is drawn on this image; it only gives the painter a device to measure on.
    QImage scratch(width, scaledInt(200), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    painter.setFont(QFont(QStringLiteral("Microsoft Yahei"), scaledFontPointSize(20)));
    // The text may use the width inside the layout's margins of 10 on each side: 400 - 20 = 380 at
    // scale 1. The 200 is no upper limit, since boundingRect returns a taller rectangle when the
    // wrapped text needs one.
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
    // Adds the top and bottom margins of the layout to the measured text: a text 60 high gives a
    // content of 400 by 80 at scale 1.
    content->setFixedSize(width, bound.height() + scaledInt(20));
    menu->setContentWidget(content);
    // Around the content come 15 pixels on each side, unscaled, and the height of the arrow. The
    // content of 400 by 80 thus makes a menu of 430 by 120 at scale 1.
    menu->setFixedSize(width + 30, bound.height() + scaledInt(20) + scaledInt(10) + 30);

    const QRect cell = index.rect();
    const QPoint centre = mTable->viewport()->mapToGlobal(cell.center());
    const QPoint bottomLeft = mTable->viewport()->mapToGlobal(cell.bottomLeft());
    // The arrow's position counts from the menu's left edge, which lies 15 left of the cell, and
    // half the arrow's width is taken off to centre it. With a cell starting at 500 and its centre
    // at 614, scale 1 gives 614 + 15 - 8 - 500 = 121; the menu starts at 485, so the middle of the
    // arrow is at 485 + 121 + 8 = 614.
    menu->setArrowPosition(centre.x() + 15 - scaledInt(16) / 2 - bottomLeft.x());
    // The 15 must match the one in the arrow's position above, or the arrow misses the cell's
    // centre. The menu starts one arrow height above the cell's bottom edge.
    menu->move(bottomLeft.x() - 15, bottomLeft.y() - scaledInt(10));
    menu->show();
}

void BadgeDetailWindow::showResources(const MyModelIndex &index)
{
    const BadgeDetail &row = *mFlow.rows().at(index.row());
    // A row without media has nothing to show, so the click ends here and no empty viewer opens.
    if (row.media.isEmpty())
        return;
    auto *viewer = new BadgeDetailResDisplayWindow(*mServices.platform.downloads(), row.media, nullptr);
    viewer->setGeometry(geometry());
    viewer->show();
}

void BadgeDetailWindow::openModifyDialog(const BadgeDetail &row)
{
    // The dialog is a child of the content panel and covers it exactly, leaving out the shadow
    // margin around it.
    auto *dialog = new BadgeDetailModifyWidget(*mServices.platform.badges(), row.remark, row.bonuspoint,
                                               row.resId, mPanel);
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

void BadgeDetailWindow::onHeaderClicked(int column)
{
    if (column != BadgeDetailViewModel::CheckColumn)
        return;
    // The model's own flag decides the direction, and setAllChecked then updates it, so repeated
    // clicks alternate.
    mModel->setAllChecked(!mModel->mHeaderChecked);
}

void BadgeDetailWindow::onCheckedCountChanged(int count)
{
    mPanel->findChild<QLabel *>(QStringLiteral("labelSelectedCount"))
        ->setText(QStringLiteral("已选择 <font color=#00BA7C style='font-size: %2px'>%1</font> 项")
                      .arg(count)
                      .arg(scaledFontPixelSize(25)));
    // This runs for a single check mark and for the header's box alike, since both reach it
    // through checked_count_changed.
    mPanel->findChild<QPushButton *>(QStringLiteral("btnModify"))->setEnabled(count > 0);
    mPanel->findChild<QPushButton *>(QStringLiteral("btnCancel"))->setEnabled(count > 0);
}

void BadgeDetailWindow::onBtnModifyClicked()
{
    // The list is taken before the flow is told of the target, and an empty one ends the method,
    // so first() below has a row to give.
    const QList<BadgeDetail *> checked = mFlow.checkedRows();
    if (checked.isEmpty())
        return;
    mFlow.applyToChecked();
    openModifyDialog(*checked.first());
}

void BadgeDetailWindow::onBtnCancelClicked()
{
    mFlow.applyToChecked();
    // The number shown in the question is counted from the flow's rows at this moment, not taken
    // from the label.
    openCancelConfirm(mFlow.checkedRows().size());
}

// ---- Modify and undo ---------------------------------------------------------------------------

void BadgeDetailWindow::onBadgeDetailModified(int bonuspoint, QString remark)
{
    mFlow.modify(bonuspoint, remark);
}

void BadgeDetailWindow::onBadgeCancelConfirm(bool confirmed)
{
    if (confirmed)
        mFlow.undo();
}
