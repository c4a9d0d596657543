// The badge history window: its layout, the kinds and pages of the list, the batch view's
// controls, and the ways out (back, minimise, close, logout). What the teacher does to rows
// (open a batch, modify, undo, approve, reject) is in badgedetailwindow_rows.cpp.
#include "rewards/badgedetailwindow.h"

#include "cloud/badgeapi.h"
#include "cloud/badgehistoryapi.h"
#include "cloud/classdataapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/menualiasmap.h"
#include "foundation/mytableview.h"
#include "foundation/progressdialog.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "rewards/badgedetaildelegate.h"
#include "rewards/badgedetailviewmodel.h"
#include "rewards/typeitem.h"

#include <QDate>
#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QSignalMapper>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A page of the history holds this many rows; a shorter one is the last.
constexpr int kHistoryPageSize = 10;
constexpr int kHistoryShadowMargin = 10;
const int kHistoryColumnWidths[] = {60, 120, 140, 80, 230, 120, 180, 90, 70, 70, 70};

// The platform's "issueByAgent" reads 1 as awarded through an agent and 2 as awarded by the
// teacher in person; 0 asks for both.
constexpr int kAgentModeAll = 0;
constexpr int kAgentModeThroughAgent = 1;
constexpr int kAgentModeInPerson = 2;
// The parents' list: 0 the awards a teacher has handled, 3 those still waiting.
constexpr int kParentModeHandled = 0;
constexpr int kParentModeWaiting = 3;

struct HistoryKind
{
    const char *text;
    bool parents;
    int mode;
};
const HistoryKind kHistoryKinds[BadgeDetailWindow::KindCount] = {
    {"全部", false, kAgentModeAll},
    {"代理人颁发", false, kAgentModeThroughAgent},
    {"本人颁发", false, kAgentModeInPerson},
    {"家长颁发已审核", true, kParentModeHandled},
    {"家长颁发待审核", true, kParentModeWaiting},
};

QString historyButtonStyle(const char *colour, const char *pressed)
{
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
    : ShadowWindow(parent), mServices(services)
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi(width, height);

    PlatMgr *mgr = &mServices.platform;
    connect(mServices.platform.badgeHistory(), &BadgeHistoryApi::get_badge_detail_list_result, this,
            &BadgeDetailWindow::onGetBadgeDetailListFinished);
    connect(mServices.platform.badgeHistory(), &BadgeHistoryApi::get_parent_badge_list_result, this,
            &BadgeDetailWindow::onGetParentBadgeListFinished);
    connect(mServices.platform.badgeHistory(), &BadgeHistoryApi::badge_issue_audit_result, this,
            &BadgeDetailWindow::onBadgeIssueAuditResult);
    connect(mServices.platform.badgeHistory(), &BadgeHistoryApi::parent_badge_issue_audit_result, this,
            &BadgeDetailWindow::onParentBadgeIssueAuditResult);
    connect(mServices.platform.badges(), &BadgeApi::badge_undo_result, this, &BadgeDetailWindow::onBadgeUndoResult);
    connect(mServices.platform.badgeHistory(), &BadgeHistoryApi::get_badge_batch_list_result, this,
            &BadgeDetailWindow::onGetBadgeBatchListFinished);
    connect(mgr, &PlatMgr::logout_platform, this, &BadgeDetailWindow::onLogout);

    ask(AllKind, -1);
    highlight(AllKind);
    showWaitDialog();
}

BadgeDetailWindow::~BadgeDetailWindow()
{
    // The table outlives the model and the delegate by a moment (children go last).
    mTable->setModel(nullptr);
    mTable->mDelegate = nullptr;
    deleteRows(mRows);
    deleteRows(mMainRows);
}

void BadgeDetailWindow::requestKind(int kind, int flagId)
{
    if (kind < 0 || kind >= KindCount)
        return;
    const HistoryKind &k = kHistoryKinds[kind];
    if (k.parents)
        mServices.platform.badgeHistory()->get_parent_badge_list(k.mode, flagId);
    else
        mServices.platform.badgeHistory()->get_badge_detail_list(k.mode, flagId);
}

void BadgeDetailWindow::ask(int kind, int flagId)
{
    if (kind < 0 || kind >= KindCount)
        return;
    if (!kHistoryKinds[kind].parents)
        ++mTeacherPagesAsked;
    requestKind(kind, flagId);
}

QString BadgeDetailWindow::kindText(int kind)
{
    if (kind < 0 || kind >= KindCount)
        return QString();
    return QString::fromUtf8(kHistoryKinds[kind].text);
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
    auto *mapper = new QSignalMapper(this);
    for (int i = 0; i < KindCount; ++i) {
        auto *item = new TypeItem(kindText(i), scaledInt(180), scaledInt(55), kinds);
        typeLayout->addWidget(item);
        mapper->setMapping(item, i);
        connect(item, &TypeItem::clicked, mapper, qOverload<>(&QSignalMapper::map));
    }
    connect(mapper, &QSignalMapper::mappedInt, this, &BadgeDetailWindow::onTypeMapped);

    mTable = new MyTableView(mPanel);
    mTable->setObjectName(QStringLiteral("tableView"));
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
    mModel = std::make_unique<BadgeDetailViewModel>();
    mTable->mDelegate = mDelegate.get();
    mTable->setModel(mModel.get());
    mTable->setColumnVisible(BadgeDetailViewModel::CheckColumn, false);
    connect(mTable, &MyTableView::header_clicked, this, &BadgeDetailWindow::onHeaderClicked);
    connect(mTable, &MyTableView::clicked, this, &BadgeDetailWindow::onItemClicked);
    connect(mModel.get(), &BadgeDetailViewModel::checked_count_changed, this,
            &BadgeDetailWindow::onCheckedCountChanged);
    connect(mTable, &MyTableView::scroll_update, this, &BadgeDetailWindow::onScrollUpdate);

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
    back->setFocusPolicy(Qt::NoFocus);
    back->setStyleSheet(historyButtonStyle("#00BA7C", "#00FF7C"));
    connect(back, &QPushButton::clicked, this, &BadgeDetailWindow::onBackClicked);

    auto *cancel = new QPushButton(QStringLiteral("撤销"), bottom);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setGeometry(width - scaledInt(130), scaledInt(25), scaledInt(100), scaledInt(40));
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->setStyleSheet(historyButtonStyle("#E54141", "#F54141"));
    cancel->hide();
    connect(cancel, &QPushButton::clicked, this, &BadgeDetailWindow::onBtnCancelClicked);

    auto *modify = new QPushButton(QStringLiteral("修改"), bottom);
    modify->setObjectName(QStringLiteral("btnModify"));
    modify->setGeometry(width - scaledInt(260), scaledInt(25), scaledInt(100), scaledInt(40));
    modify->setFocusPolicy(Qt::NoFocus);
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
    QList<TypeItem *> items;
    if (auto *kinds = mPanel->findChild<QWidget *>(QStringLiteral("typePanel"))) {
        for (int i = 0; i < kinds->layout()->count(); ++i) {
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
    return 0;
}

void BadgeDetailWindow::highlight(int index)
{
    const QList<TypeItem *> items = typeItems();
    if (index < 0 || index >= items.size() || items.at(index)->isHighlighted())
        return;
    for (TypeItem *item : items)
        item->setHighlighted(false);
    items.at(index)->setHighlighted(true);
}

bool BadgeDetailWindow::isBatchView() const
{
    const auto *cancel = mPanel->findChild<QPushButton *>(QStringLiteral("btnCancel"));
    return cancel && !cancel->isHidden();
}

void BadgeDetailWindow::showBatchControls(bool batch)
{
    mTable->setColumnVisible(BadgeDetailViewModel::CheckColumn, batch);
    mPanel->findChild<QPushButton *>(QStringLiteral("btnBack"))
        ->setText(batch ? QStringLiteral("返回上一步") : QStringLiteral("返回主界面"));
    for (const char *name : {"labelSelectedCount", "btnModify", "btnCancel"})
        mPanel->findChild<QWidget *>(QLatin1String(name))->setVisible(batch);
}

void BadgeDetailWindow::showWaitDialog()
{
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

bool BadgeDetailWindow::settle(int code, const QString &failure)
{
    hideWaitDialog();
    if (code == 0)
        return true;
    AutoTimeoutMessageBox::warning(this, QStringLiteral("错误"), failure, QMessageBox::Ok);
    return false;
}

void BadgeDetailWindow::refreshModel()
{
    qInfo().noquote() << QStringLiteral("count: ") + QString::number(mRows.size());
    mModel->mHeaderChecked = false;
    mModel->mRows = mRows;
    Q_EMIT mModel->dataChanged();
}

void BadgeDetailWindow::deleteRows(QList<BadgeDetail *> &rows)
{
    qDeleteAll(rows);
    rows.clear();
}

// ---- Kinds and pages ---------------------------------------------------------------------------

void BadgeDetailWindow::takePage(int code, const QList<BadgeDetail> &page)
{
    if (!settle(code, QStringLiteral("获取") + badgeWord() + QStringLiteral("颁发详情失败")))
        return;
    for (const BadgeDetail &record : page)
        mRows.append(new BadgeDetail(record));
    refreshModel();
    // A short page is the last: no further drag asks for more until the list is rebuilt.
    if (page.size() < kHistoryPageSize)
        mTable->setHasMore(false);
}

void BadgeDetailWindow::onGetBadgeDetailListFinished(int code, QString msg)
{
    Q_UNUSED(msg)
    if (mTeacherPagesAsked <= 0)
        return;
    --mTeacherPagesAsked;
    takePage(code, mServices.platform.badgeHistory()->badgeDetails());
}

void BadgeDetailWindow::onGetParentBadgeListFinished(int code, QString msg)
{
    Q_UNUSED(msg)
    takePage(code, mServices.platform.badgeHistory()->parentBadgeDetails());
}

void BadgeDetailWindow::onScrollUpdate()
{
    if (mRows.isEmpty())
        return;
    const int flag = mRows.last()->id;
    showWaitDialog();
    ask(highlightedKind(), flag);
}

void BadgeDetailWindow::onTypeMapped(int index)
{
    if (index == highlightedKind())
        return;
    highlight(index);
    if (isBatchView()) {
        showBatchControls(false);
        mBatchRow = nullptr;
    }
    deleteRows(mMainRows);
    deleteRows(mRows);
    refreshModel();
    showWaitDialog();
    ask(index, -1);
}

// ---- Ways out ----------------------------------------------------------------------------------

void BadgeDetailWindow::onBackClicked()
{
    if (isBatchView()) {
        mBatchRow->mergedCount = mRows.size();
        // With one award left the row addresses that award on its own (by its issue id), and the
        // id it came with may be one just undone.
        if (mRows.size() == 1)
            mBatchRow->id = mRows.first()->id;
        showBatchControls(false);
        deleteRows(mRows);
        mRows = mMainRows;
        mMainRows.clear();
        refreshModel();
        mBatchRow = nullptr;
        return;
    }
    if (mModified) {
        LessonApi *lessonApi = mServices.platform.timetable();
        const QString classId = mServices.classContext.classId;
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        mServices.platform.badges()->get_badge_count(classId);
        mServices.platform.classes()->get_team_compete(classId, QString::number(lessonApi->current_lesson()),
                                                   today);
        mServices.platform.badges()->get_badge_limit(QString::number(Settings::instance()->schoolId()));
    }
    Q_EMIT back(mModified);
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
    close();
    qInfo() << "close self finished";
}

void BadgeDetailWindow::onLogout()
{
    qInfo() << "BadgeDetailWindow::onLogout";
    hideWaitDialog();
    close();
}
