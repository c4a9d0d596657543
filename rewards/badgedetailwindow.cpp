// The badge history window: its layout, the kinds of the list, the batch view's controls, the
// ways out (back, minimise, close, logout), and what the teacher does to rows (clicks on cells,
// the batch view's check marks and buttons, the dialogs of modify and undo), handed to the flow.
// The rows themselves and the platform's answers are the BadgeDetailFlow's.
#include "rewards/badgedetailwindow.h"

#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/menualiasmap.h"
#include "foundation/mytableview.h"
#include "foundation/pixmapcache.h"
#include "foundation/progressdialog.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "rewards/badgecancelconfirmwidget.h"
#include "rewards/badgedetaildelegate.h"
#include "rewards/badgedetailmodifywidget.h"
#include "rewards/badgedetailresdisplaywindow.h"
#include "rewards/badgedetailviewmodel.h"
#include "rewards/badgeremarkbubble.h"
#include "rewards/typeitem.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Plain pixels, not scaled. It is added on both sides of the content when buildUi sizes the
// window, so a content of 1200 by 700 gives a window of 1220 by 720.
constexpr int kHistoryShadowMargin = 10;
// One width for each BadgeDetailViewModel::Column, in enum order and before scaling. buildUi reads
// an entry for every number below ColumnCount, so a new column needs its width here, or the loop
// reads past the end. The widths add up to 1230, or 1170 while the check column is hidden.
const int kHistoryColumnWidths[] = {60, 120, 140, 80, 230, 120, 180, 90, 70, 70, 70};

QString historyButtonStyle(const char *colour, const char *pressed)
{
    // The arg call with two strings fills %1 and %2 in one step. Each call after it takes the
    // lowest marker left, so the radius must come before the font size.
    return QStringLiteral(
               "QPushButton { background-color: %1; color: white; border: none; border-radius: %3px;"
               " font: %4px Microsoft Yahei; }"
               "QPushButton:pressed { background-color: %2; }")
        .arg(QLatin1String(colour), QLatin1String(pressed))
        .arg(scaledInt(20))
        .arg(scaledFontPixelSize(18));
}

} // namespace

BadgeDetailWindow::BadgeDetailWindow(const FeatureServices &services, int width, int height, QWidget *parent)
    : ShadowWindow(parent), mServices(services), mFlow(services)
{
    // Every close() below also deletes the window, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi(width, height);

    // These connections come after buildUi, because the slots reach into the model and the table,
    // and before the first ask, so that nothing the flow emits during that call is missed.
    connect(&mFlow, &BadgeDetailFlow::asking, this, &BadgeDetailWindow::showWaitDialog);
    connect(&mFlow, &BadgeDetailFlow::settled, this, &BadgeDetailWindow::onSettled);
    connect(&mFlow, &BadgeDetailFlow::rows_replaced, this, &BadgeDetailWindow::refreshModel);
    connect(&mFlow, &BadgeDetailFlow::rows_updated, this, &BadgeDetailWindow::updateModel);
    // Going through the model also switches off the header's box and sends a count of 0, which
    // disables the batch buttons.
    connect(&mFlow, &BadgeDetailFlow::checks_cleared, this, [this] { mModel->setAllChecked(false); });
    connect(&mFlow, &BadgeDetailFlow::last_page, this, [this] { mTable->setHasMore(false); });
    connect(&mFlow, &BadgeDetailFlow::batch_shown, this, &BadgeDetailWindow::showBatchControls);
    connect(&mServices.platform, &PlatMgr::logout_platform, this, &BadgeDetailWindow::onLogout);

    mFlow.ask(BadgeDetailFlow::AllKind, -1);
    // The first highlight is set here because onTypeMapped moves it only on a click. It needs the
    // kind items that buildUi made.
    highlight(BadgeDetailFlow::AllKind);
    showWaitDialog();
}

BadgeDetailWindow::~BadgeDetailWindow()
{
    // The table outlives the model and the delegate by a moment (children go last).
    mTable->setModel(nullptr);
    mTable->mDelegate = nullptr;
}

QString BadgeDetailWindow::badgeWord() const
{
    return MenuAliasMap::instance()->alias(QStringLiteral("小红花"));
}

void BadgeDetailWindow::buildUi(int width, int height)
{
    mPanel->setObjectName(QStringLiteral("content"));

    auto *bar = new RoundTitleBar(mPanel);
    bar->setObjectName(QStringLiteral("title_bar"));
    bar->setGeometry(0, 0, width, scaledInt(50));
    bar->setDraggable(true);
    bar->setTitle(badgeWord());
    bar->setCenterText(QStringLiteral("%1近期颁发").arg(mServices.classContext.className));
    connect(bar, &RoundTitleBar::close_clicked, this, &BadgeDetailWindow::onCloseClicked);

    auto *kinds = new QWidget(mPanel);
    kinds->setObjectName(QStringLiteral("typePanel"));
    kinds->setGeometry(0, scaledInt(50), scaledInt(180), height - scaledInt(120));
    kinds->setStyleSheet(QStringLiteral("background-color: transparent;"));
    auto *typeLayout = new QVBoxLayout(kinds);
    typeLayout->setObjectName(QStringLiteral("typeLayout"));
    typeLayout->setContentsMargins(0, 0, 0, 0);
    typeLayout->setSpacing(0);
    typeLayout->setAlignment(Qt::AlignTop);
    // Items are added in the order of their kind numbers, so an item's place in the layout is its
    // kind. highlightedKind() and highlight() count on this. Each lambda holds its own copy of i.
    for (int i = 0; i < BadgeDetailFlow::KindCount; ++i) {
        auto *item = new TypeItem(BadgeDetailFlow::kindText(i), scaledInt(180), scaledInt(55), kinds);
        typeLayout->addWidget(item);
        connect(item, &TypeItem::clicked, this, [this, i] { onTypeMapped(i); });
    }

    mTable = new MyTableView(mPanel);
    mTable->setObjectName(QStringLiteral("tableView"));
    // The height leaves out the title bar (50) and the bottom area (90), together 140, so the
    // table ends exactly at the separator.
    mTable->setGeometry(scaledInt(180), scaledInt(50), width - scaledInt(180), height - scaledInt(140));
    mTable->setFrameShape(QFrame::NoFrame);
    mTable->mHeaderHeight = scaledInt(55);
    mTable->mRowHeight = scaledInt(85);
    mTable->mColumnCount = BadgeDetailViewModel::ColumnCount;
    for (int c = 0; c < BadgeDetailViewModel::ColumnCount; ++c)
        mTable->setColumnWidth(c, scaledInt(kHistoryColumnWidths[c]));
    mTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mDelegate = std::make_unique<BadgeDetailDelegate>();
    // The model keeps a reference to the download service, so downloads() must not be null here
    // and the service has to outlive the model.
    mModel = std::make_unique<BadgeDetailViewModel>(*mServices.platform.downloads());
    // The window owns the delegate and the model; the table only gets plain pointers, which the
    // destructor therefore has to take back.
    mTable->mDelegate = mDelegate.get();
    mTable->setModel(mModel.get());
    // The column is hidden, not removed. Column numbers stay those of the enum in both views, so
    // clicks and cell reads need no shift.
    mTable->setColumnVisible(BadgeDetailViewModel::CheckColumn, false);
    connect(mTable, &MyTableView::header_clicked, this, &BadgeDetailWindow::onHeaderClicked);
    connect(mTable, &MyTableView::clicked, this, &BadgeDetailWindow::onItemClicked);
    connect(mModel.get(), &BadgeDetailViewModel::checked_count_changed, this,
            &BadgeDetailWindow::onCheckedCountChanged);
    connect(mTable, &MyTableView::scroll_update, this, &BadgeDetailWindow::onScrollUpdate);
    // The cells take their pictures from the cache at every paint: a badge or photo decoded
    // after they were painted shows once they are painted again.
    QWidget *cells = mTable->viewport();
    // The viewport is the context object of the connection, so the connection ends with it and the
    // cache never calls into a deleted widget.
    connect(PixmapCache::instance(), &PixmapCache::pictureReady, cells, [cells] { cells->update(); });

    // showBatchControls and onCheckedCountChanged find the label and the buttons by object name
    // and use them straight away. The bar must therefore be built before either runs, and a name
    // changed there must change in them too.
    buildBottomBar(width, height);

    mPanel->resize(width, height);
    resize(width + 2 * kHistoryShadowMargin, height + 2 * kHistoryShadowMargin);
}

void BadgeDetailWindow::buildBottomBar(int width, int height)
{
    auto *separator = new QWidget(mPanel);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setGeometry(0, height - scaledInt(90), width, 1);
    separator->setStyleSheet(QStringLiteral("background-color: #40808080"));

    // The bar starts one pixel below the top of the separator and takes the rest of the content:
    // at scale 1 and a height of 700 the separator is at 610 and the bar at 611, 89 high.
    const int top = height - scaledInt(90) + 1;
    auto *bottom = new QWidget(mPanel);
    bottom->setObjectName(QStringLiteral("bottom_bar"));
    bottom->setGeometry(0, top, width, height - top);

    auto *minimize = new QToolButton(bottom);
    minimize->setObjectName(QStringLiteral("btnMinimize"));
    minimize->setGeometry(scaledRect(QRect(30, 5, 100, 80)));
    minimize->setIcon(QIcon(QStringLiteral(":/timages/ic_minimize.png")));
    minimize->setIconSize(scaledSize(QSize(44, 44)));
    minimize->setText(QStringLiteral("最小化"));
    minimize->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    minimize->setStyleSheet(QStringLiteral("QToolButton { border: none; background-color: transparent;"
                                           " font: %1px Microsoft Yahei; color: #333333; }"
                                           "QToolButton:disabled { color: #cccccc; }")
                                .arg(scaledFontPixelSize(16)));
    connect(minimize, &QToolButton::clicked, this, &BadgeDetailWindow::onMinimizeClicked);

    auto *back = new QPushButton(QStringLiteral("返回主界面"), bottom);
    back->setObjectName(QStringLiteral("btnBack"));
    back->setGeometry(scaledRect(QRect(160, 25, 162, 40)));
    back->setIcon(QIcon(QStringLiteral(":/timages/ic_badge_back.png")));
    back->setIconSize(scaledSize(QSize(20, 20)));
    back->setFocusPolicy(Qt::TabFocus);
    back->setStyleSheet(historyButtonStyle("#00BA7C", "#00FF7C"));
    connect(back, &QPushButton::clicked, this, &BadgeDetailWindow::onBackClicked);

    auto *cancel = new QPushButton(QStringLiteral("撤销"), bottom);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // The right-hand controls are placed from the right edge, 30 apart. At scale 1 this button
    // covers width - 130 to width - 30, the modify button width - 260 to width - 160, and the
    // count label ends at width - 290.
    cancel->setGeometry(width - scaledInt(130), scaledInt(25), scaledInt(100), scaledInt(40));
    cancel->setFocusPolicy(Qt::TabFocus);
    cancel->setStyleSheet(historyButtonStyle("#E54141", "#F54141"));
    // This button, the modify button and the count label start hidden, since the window opens on a
    // plain list; showBatchControls brings them out.
    cancel->hide();
    connect(cancel, &QPushButton::clicked, this, &BadgeDetailWindow::onBtnCancelClicked);

    auto *modify = new QPushButton(QStringLiteral("修改"), bottom);
    modify->setObjectName(QStringLiteral("btnModify"));
    modify->setGeometry(width - scaledInt(260), scaledInt(25), scaledInt(100), scaledInt(40));
    modify->setFocusPolicy(Qt::TabFocus);
    modify->setStyleSheet(historyButtonStyle("#3898F1", "#3898A1"));
    modify->hide();
    connect(modify, &QPushButton::clicked, this, &BadgeDetailWindow::onBtnModifyClicked);

    auto *count = new QLabel(bottom);
    count->setObjectName(QStringLiteral("labelSelectedCount"));
    count->setGeometry(width - scaledInt(490), scaledInt(25), scaledInt(200), scaledInt(40));
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    count->setStyleSheet(QStringLiteral("QLabel { background-color: transparent; font: %1px Microsoft Yahei;"
                                        " color: #333333; }")
                             .arg(scaledFontPixelSize(20)));
    count->hide();
}

QList<TypeItem *> BadgeDetailWindow::typeItems() const
{
    // The list is read from the layout each time, so no second list has to be kept in step with
    // it. The position of an item in the result is its kind number.
    QList<TypeItem *> items;
    if (auto *kinds = mPanel->findChild<QWidget *>(QStringLiteral("typePanel"))) {
        for (int i = 0; i < kinds->layout()->count(); ++i) {
            // The cast gives null for an entry that holds no TypeItem, which is then left out.
            if (auto *item = qobject_cast<TypeItem *>(kinds->layout()->itemAt(i)->widget()))
                items << item;
        }
    }
    return items;
}

int BadgeDetailWindow::highlightedKind() const
{
    const QList<TypeItem *> items = typeItems();
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i)->isHighlighted())
            return i;
    }
    // Also the answer when no item is highlighted. After the constructor's call one always is,
    // because highlight() clears the old item only when it has a new one to set.
    return 0;
}

void BadgeDetailWindow::highlight(int index)
{
    const QList<TypeItem *> items = typeItems();
    // An index out of range leaves the present highlight as it is, and so does the kind already
    // shown.
    if (index < 0 || index >= items.size() || items.at(index)->isHighlighted())
        return;
    for (TypeItem *item : items)
        item->setHighlighted(false);
    items.at(index)->setHighlighted(true);
}

void BadgeDetailWindow::showBatchControls(bool batch)
{
    // Switches the window between the plain list and an opened batch. Only the controls change
    // here; the rows arrive separately through refreshModel or updateModel.
    mTable->setColumnVisible(BadgeDetailViewModel::CheckColumn, batch);
    mPanel->findChild<QPushButton *>(QStringLiteral("btnBack"))
        ->setText(batch ? QStringLiteral("返回上一步") : QStringLiteral("返回主界面"));
    // The label and the buttons are looked up as QWidget, the base they share, because showing and
    // hiding needs no more.
    for (const char *name : {"labelSelectedCount", "btnModify", "btnCancel"})
        mPanel->findChild<QWidget *>(QLatin1String(name))->setVisible(batch);
    // On the way out the count and the enabled states may stay as they were: they are hidden, and
    // the next batch sets them again.
    if (!batch)
        return;
    // A batch opens with nothing checked.
    mPanel->findChild<QPushButton *>(QStringLiteral("btnModify"))->setEnabled(false);
    mPanel->findChild<QPushButton *>(QStringLiteral("btnCancel"))->setEnabled(false);
    // Resets the label, which would otherwise still show the count of the batch opened before.
    onCheckedCountChanged(0);
}

void BadgeDetailWindow::showWaitDialog()
{
    // The dialog is made at the first wait and used again for later ones. The window hides it in
    // two places, onSettled and onLogout, so a request that ends without either would leave the
    // modal dialog up.
    if (!mWaitDialog) {
        mWaitDialog = new ProgressDialog(this, Qt::FramelessWindowHint);
        mWaitDialog->setObjectName(QStringLiteral("waitDialog"));
        mWaitDialog->setModal(true);
        mWaitDialog->setCancelButtonVisible(false);
        mWaitDialog->setText(QStringLiteral("正在处理，请稍候……"));
    }
    mWaitDialog->show();
}

void BadgeDetailWindow::hideWaitDialog()
{
    if (mWaitDialog)
        mWaitDialog->hide();
}

void BadgeDetailWindow::onSettled(int code, const QString &failure)
{
    // The modal wait dialog has to go first, or it would still be up behind or over the warning.
    // This runs for success and failure alike; only a code other than 0 brings a message.
    hideWaitDialog();
    if (code != 0)
        AutoTimeoutMessageBox::warning(this, QStringLiteral("错误"), failure, QMessageBox::Ok);
}

void BadgeDetailWindow::refreshModel()
{
    qInfo().noquote() << QStringLiteral("count: ") + QString::number(mFlow.rows().size());
    // The header check and the rows are both set before the signal, because the view may read them
    // as soon as it hears of the change. The list is copied, but its pointers lead to the flow's
    // own records.
    mModel->mHeaderChecked = false;
    mModel->mRows = mFlow.rows();
    Q_EMIT mModel->dataChanged();
}

void BadgeDetailWindow::updateModel()
{
    // Unlike refreshModel this leaves the header check alone and sends the lighter dataUpdated().
    // The pointers are still taken anew, since a row that left the flow's list must not be read
    // through the old one.
    mModel->mRows = mFlow.rows();
    Q_EMIT mModel->dataUpdated();
}

// ---- Kinds and pages ---------------------------------------------------------------------------

void BadgeDetailWindow::onScrollUpdate()
{
    mFlow.nextPage();
}

void BadgeDetailWindow::onTypeMapped(int index)
{
    // A click on the kind already shown does nothing, so it neither asks the platform again nor
    // loses the place in the list.
    if (index == highlightedKind())
        return;
    highlight(index);
    mFlow.showKind(index);
}

// ---- Ways out ----------------------------------------------------------------------------------

void BadgeDetailWindow::onBackClicked()
{
    // In the batch view the button goes back one step only: when leaveBatch() reports true the
    // window stays open, with no signal to the owner.
    if (mFlow.leaveBatch())
        return;
    mFlow.leave();
    // The owner learns here whether anything was modified. The signal comes before close(), as in
    // the other ways out that report to the owner.
    Q_EMIT back(mFlow.modified());
    close();
}

void BadgeDetailWindow::onMinimizeClicked()
{
    Q_EMIT minimized();
    close();
}

void BadgeDetailWindow::onCloseClicked()
{
    qInfo() << "onCloseClicked";
    Q_EMIT closed();
    qInfo() << "emit closed";
    // With WA_DeleteOnClose Qt deletes the window later, from the event loop, so the log line
    // after this call still runs in a living object.
    close();
    qInfo() << "close self finished";
}

void BadgeDetailWindow::onLogout()
{
    qInfo() << "BadgeDetailWindow::onLogout";
    // Hides the dialog directly, without onSettled, so that no failure message comes up while the
    // window closes.
    hideWaitDialog();
    close();
}

// ---- Cells -------------------------------------------------------------------------------------

void BadgeDetailWindow::onItemClicked(MyModelIndex index)
{
    if (index.row() < 0 || index.row() >= mFlow.rows().size())
        return;
    switch (index.column()) {
    case BadgeDetailViewModel::CheckColumn:
        // Toggling goes through the model, not straight to the record, so that the count, the
        // header's box and the cells follow.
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

    // The cell holds an operation code, not a text. The flow decides what the code means for this
    // row and answers with the step the window has to take: a dialog, or nothing.
    const int code = mModel->data(index, Qt::DisplayRole).toInt();
    switch (mFlow.operate(index.row(), code)) {
    case BadgeDetailFlow::AskModify:
        openModifyDialog(*mFlow.rows().at(index.row()));
        break;
    case BadgeDetailFlow::AskUndo:
        // A single row's undo asks with a count of 1; the batch button passes the number of
        // checked rows instead.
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
    // The cell's rectangle is in the coordinates of the viewport, not of the window, so the
    // viewport goes along with it.
    BadgeRemarkBubble::open(this, *mTable->viewport(), index.rect(), row.badgeName, row.remark);
}

void BadgeDetailWindow::showResources(const MyModelIndex &index)
{
    const BadgeDetail &row = *mFlow.rows().at(index.row());
    if (row.media.isEmpty())
        return;
    // The viewer has no parent and is a top-level window of its own. It takes over this window's
    // geometry, so it opens exactly on top of it.
    auto *viewer = new BadgeDetailResDisplayWindow(*mServices.platform.downloads(), row.media, nullptr);
    viewer->setGeometry(geometry());
    viewer->show();
}

void BadgeDetailWindow::openModifyDialog(const BadgeDetail &row)
{
    // The dialog starts from the values of one row. Its answer carries only points and remark, so
    // the flow must already know which rows they are for before the dialog opens.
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
    // With 3 of 5 rows checked the header is off, so a click checks all five; the next click
    // clears them.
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
    const QList<BadgeDetail *> checked = mFlow.checkedRows();
    if (checked.isEmpty())
        return;
    // Tells the flow that the coming answer is for all checked rows. The dialog itself can show
    // only one set of values and takes those of the first.
    mFlow.applyToChecked();
    openModifyDialog(*checked.first());
}

void BadgeDetailWindow::onBtnCancelClicked()
{
    // The target is set before the question is asked, because the confirmation brings back only
    // yes or no. The button is disabled while nothing is checked.
    mFlow.applyToChecked();
    openCancelConfirm(mFlow.checkedRows().size());
}

// ---- Modify and undo ---------------------------------------------------------------------------

void BadgeDetailWindow::onBadgeDetailModified(int bonuspoint, QString remark)
{
    mFlow.modify(bonuspoint, remark);
}

void BadgeDetailWindow::onBadgeCancelConfirm(bool confirmed)
{
    // A refusal calls nothing, so the rows stay as they are.
    if (confirmed)
        mFlow.undo();
}
