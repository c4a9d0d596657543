/*
 * Builds the leaderboard window and keeps its rows current. A tab click or a filter choice ends in
 * refreshBoard, which sends one request for the board shown; the BadgeApi result signal later
 * makes the matching slot sort, rank and rebuild the rows. The student and team boards share one
 * request and one result slot, told apart by mBoard when the reply arrives, while the progress
 * board has its own pair. mBoard must be set before switchBoard runs. Widgets are looked up by
 * object name and used without a null check, so names given while building must match those looked
 * up later.
 */
#include "activities/toplistwindow.h"

#include "activities/toplistitem.h"
#include "activities/toplistranking.h"
#include "cloud/badgeapi.h"
#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/classcontext.h"
#include "foundation/compositorshape.h"
#include "foundation/iwidget.h"
#include "foundation/keyboarduse.h"
#include "foundation/progressbar.h"
#include "foundation/scale.h"
#include "foundation/touchscrollarea.h"

#include <QComboBox>
#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Indexed by board number like mBoard: entry i here, in kTopListLayouts and in kTopListTabs must
// describe the same board.
const char *const kTopListAreas[3] = {"studentTouchArea", "upTouchArea", "teamTouchArea"};
const char *const kTopListLayouts[3] = {"studentTopListLayout", "upTopListLayout", "teamTopListLayout"};

// One tab at the window's foot. The first three strings are object names: buildTabs sets them, and
// switchBoard finds the picture and caption again by them.
struct TopListTab
{
    const char *tab;
    const char *picture;
    const char *caption;
    // Holds Chinese text, so it is decoded as UTF-8, unlike the Latin-1 object names.
    const char *text;
    // Resource path without its ending. switchBoard appends "_selected.png" for the chosen board
    // and ".png" for the others, so both pictures must exist under this stem.
    const char *icon;
};
const TopListTab kTopListTabs[3] = {
    {"tabStudent", "labelStudentImg", "labelStudent", "学生排行", ":/timages/ic_top_list_student"},
    {"tabUp", "labelUpImg", "labelUp", "进步排行", ":/timages/ic_top_list_up"},
    {"tabTeam", "labelTeamImg", "labelTeam", "小组排行", ":/timages/ic_top_list_team"},
};

// Filled in order with corner radius, left padding, font size, drop-down width, arrow size and
// item height. %5 stands twice, and one arg() call replaces both, so the arrow stays square.
const char *const kTopListComboStyle =
    "QComboBox { border: none; border-radius: %1px; padding-left: %2px; background-color: #FFFFFF;"
    " color: #2A3F52; font-size: %3px; font-family: \"Microsoft YaHei\"; }"
    "QComboBox::drop-down { border: none; width: %4px; }"
    "QComboBox::down-arrow { image: url(:/timages/drop_down_arrow.png); width: %5px; height: %5px; }"
    "QComboBox QAbstractItemView::item { min-height: %6px; }";

// Takes the rectangle in design units and scales it. The object name is what combo() searches for
// later.
QComboBox *topListCombo(QWidget *parent, const char *name, const QRect &rect, const QStringList &items)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setGeometry(scaledRect(rect));
    combo->setStyleSheet(QString::fromLatin1(kTopListComboStyle)
                             .arg(scaledInt(15))
                             .arg(scaledInt(8))
                             .arg(scaledFontPixelSize(18))
                             .arg(scaledInt(20))
                             .arg(scaledInt(10))
                             .arg(scaledInt(35)));
    combo->addItems(items);
    return combo;
}

} // namespace

TopListWindow::TopListWindow(const FeatureServices &services, int board, int height, QWidget *parent)
    : QWidget(parent), mServices(services)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Without this the margin around the panel would be painted as a solid frame instead of
    // letting the shadow fade into the screen.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // The width is a design size and gets scaled, but height already is in screen pixels; only the
    // margin of 10 design units on each side is scaled and added to it.
    setFixedSize(scaledInt(520) + scaledInt(20), height + scaledInt(20));
    buildPanel(height);

    // Connected before the first board is shown, because showing a board sends its request at
    // once.
    BadgeApi *badgeApi = mServices.platform.badges();
    connect(badgeApi, &BadgeApi::get_badge_count_result1, this, &TopListWindow::onGetBadgeCountResult);
    connect(badgeApi, &BadgeApi::get_progress_rank_result, this, &TopListWindow::onGetProgressRankResult);

    // Set first, since switchBoard reads mBoard and not an argument.
    mBoard = board;
    if (board == 1)
        showProgressBoard();
    else if (board == 2)
        showTeamBoard();
    else
        showStudentBoard();
}

TopListWindow::~TopListWindow() = default;

TopListWindow *TopListWindow::openForRoster(const FeatureServices &services, int board, int height,
                                            std::function<void()> closed)
{
    auto *window = new TopListWindow(services, board, height, nullptr);
    // An empty function is not connected, as calling it would throw. The window is the context
    // object, so the connection ends with it.
    if (closed)
        connect(window, &TopListWindow::top_list_closed, window, std::move(closed));
    return window;
}

void TopListWindow::buildPanel(int height)
{
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("content"));
    content->setGeometry(scaledInt(10), scaledInt(10), scaledInt(520), height);
    content->setStyleSheet(
        QStringLiteral("#content { background-color: white; border-radius: %1px; }").arg(scaledInt(8)));
    CompositorShape::keepCutToPanel(this, content, scaledInt(8));
    // With no offset the blur spreads evenly to all sides, and its radius of 8 stays inside the
    // margin of 10. The panel takes ownership of the effect.
    auto *shadow = new QGraphicsDropShadowEffect(content);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 0x80));
    shadow->setBlurRadius(scaledInt(8));
    content->setGraphicsEffect(shadow);

    auto *title = new QLabel(content);
    title->setObjectName(QStringLiteral("labelTitle"));
    title->setGeometry(scaledRect(QRect(0, 0, 520, 170)));
    title->setScaledContents(true);
    title->setPixmap(QPixmap(QStringLiteral(":/timages/top_list.png")));

    auto *close = new QToolButton(content);
    close->setObjectName(QStringLiteral("btnClose"));
    KeyboardUse::markCancel(close);
    close->setGeometry(scaledRect(QRect(488, 10, 22, 22)));
    close->setIcon(QIcon(QStringLiteral(":/timages/ic_close1.png")));
    close->setIconSize(scaledSize(QSize(22, 22)));
    close->setStyleSheet(QStringLiteral("border: none; background-color: transparent;"));
    // The signal goes out before close(), which leads to the window's deletion. this-> is needed
    // because the local button named close hides the method.
    connect(close, &QToolButton::clicked, this, [this] {
        Q_EMIT top_list_closed();
        this->close();
    });

    // The order of the items is part of the request: refreshBoard passes positions, not texts, so
    // moving an item changes what is asked for.
    QComboBox *user = topListCombo(content, "comboxUser", QRect(5, 125, 90, 30),
                                   {QStringLiteral("全部"), QStringLiteral("本人"), QStringLiteral("教师"),
                                    QStringLiteral("家长"), QStringLiteral("智能颁发")});
    // Positions matter here too: the index becomes the query's type, and switchBoard picks its
    // defaults by number, 2 for 本周 and 6 for 本学期.
    QComboBox *date = topListCombo(content, "comboxDate", QRect(100, 125, 100, 30),
                                   {QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("本周"),
                                    QStringLiteral("上周"), QStringLiteral("本月"), QStringLiteral("上月"),
                                    QStringLiteral("本学期"), QStringLiteral("上学期")});
    // Left empty here because its items depend on the board; switchBoard fills it.
    QComboBox *type = topListCombo(content, "comboxType", QRect(205, 125, 190, 30), {});
    // The style sheet's item height is honoured by a QListView set explicitly, while the default
    // popup can ignore it.
    type->setView(new QListView(type));
    // activated fires only for a choice made by the user, so clearing and presetting the filters
    // in switchBoard sends no extra requests.
    connect(user, qOverload<int>(&QComboBox::activated), this, &TopListWindow::onUserComboxSelected);
    connect(date, qOverload<int>(&QComboBox::activated), this, &TopListWindow::onDateComboxSelected);
    connect(type, qOverload<int>(&QComboBox::activated), this, &TopListWindow::onTypeComboxSelected);

    // The three lists lie on the same spot, all hidden until switchBoard shows one.
    for (int i = 0; i < 3; ++i) {
        auto *area = new TouchScrollArea(content);
        area->setObjectName(QLatin1String(kTopListAreas[i]));
        // Leaves 170 for the banner, 70 for the tabs and one pixel for the separator. At scale 1
        // and height 800 the list is 559 high and ends at 729, where the separator lies, and the
        // tabs start at 730.
        area->setGeometry(0, scaledInt(170), scaledInt(520), height - scaledInt(240) - 1);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The bar is only hidden; it still holds the scroll position, which clearBoard resets
        // through it.
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        auto *inner = new QWidget(area);
        inner->setMaximumWidth(scaledInt(500));
        auto *rows = new QVBoxLayout(inner);
        rows->setObjectName(QLatin1String(kTopListLayouts[i]));
        rows->setSpacing(0);
        rows->setContentsMargins(0, 0, 0, 0);
        // Keeps a few rows packed at the top instead of spread over the whole height.
        rows->setAlignment(Qt::AlignTop);
        area->setWidget(inner);
        // The white panel shows through the list.
        area->viewport()->setAutoFillBackground(false);
        inner->setAutoFillBackground(false);
        area->hide();
    }

    auto *separator = new QWidget(content);
    separator->setGeometry(0, height - scaledInt(70) - 1, scaledInt(520), 1);
    separator->setStyleSheet(QStringLiteral("background-color: #cccccc"));

    buildTabs(content, height);

    // Created last so that it is stacked above the lists. Half of 480 centres its width of 40 in
    // the panel's 520.
    auto *loading = new ProgressBar(content);
    loading->setObjectName(QStringLiteral("loadingProgressBar"));
    loading->setGeometry(scaledInt(480) / 2, (height - scaledInt(40)) / 2, scaledInt(40), scaledInt(40));
    loading->setPixmap(
        QPixmap(QStringLiteral(":/images/loading.png"))
            .scaled(scaledSize(QSize(40, 40)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    loading->hide();
}

void TopListWindow::buildTabs(QWidget *content, int height)
{
    // Integer division: at scale 1 each tab is 173 wide, which leaves one pixel free at the right.
    const int tabWidth = scaledInt(520) / 3;
    for (int i = 0; i < 3; ++i) {
        const TopListTab &spec = kTopListTabs[i];
        auto *tab = new IWidget(content);
        tab->setObjectName(QLatin1String(spec.tab));
        tab->setGeometry(i * tabWidth, height - scaledInt(70), tabWidth, scaledInt(70));
        auto *picture = new QLabel(tab);
        picture->setObjectName(QLatin1String(spec.picture));
        picture->setGeometry(scaledRect(QRect(20, 15, 40, 40)));
        picture->setScaledContents(true);
        auto *caption = new QLabel(QString::fromUtf8(spec.text), tab);
        caption->setObjectName(QLatin1String(spec.caption));
        caption->setGeometry(scaledRect(QRect(62, 20, 90, 30)));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // A line on the left edge of the second and third tab gives dividers between tabs only. It
        // is created after its tab, so it is drawn over it.
        if (i > 0) {
            auto *line = new QWidget(content);
            line->setGeometry(i * tabWidth, height - scaledInt(70) + scaledInt(10), 1, scaledInt(50));
            line->setStyleSheet(QStringLiteral("background-color: #cccccc"));
        }
    }
    connect(content->findChild<IWidget *>(QStringLiteral("tabStudent")), &IWidget::clicked, this,
            &TopListWindow::onStudentClicked);
    connect(content->findChild<IWidget *>(QStringLiteral("tabUp")), &IWidget::clicked, this,
            &TopListWindow::onUpClicked);
    connect(content->findChild<IWidget *>(QStringLiteral("tabTeam")), &IWidget::clicked, this,
            &TopListWindow::onTeamClicked);
}

// Gives null for an unknown name, and callers use the result unchecked, so pass only names set in
// buildPanel.
QComboBox *TopListWindow::combo(const char *name) const
{
    return findChild<QComboBox *>(QLatin1String(name));
}

// The index is only logged; refreshBoard reads all three filters afresh, so one choice keeps the
// other two.
void TopListWindow::onUserComboxSelected(int index)
{
    qInfo() << "onUserComboxSelected index: " << index;
    refreshBoard();
}

void TopListWindow::onDateComboxSelected(int index)
{
    qInfo() << "onDateComboxSelected index: " << index;
    refreshBoard();
}

void TopListWindow::onTypeComboxSelected(int index)
{
    qInfo() << "onTypeComboxSelected index: " << index;
    refreshBoard();
}

// A click on the tab already shown is ignored; otherwise it would reset the filters and ask again.
void TopListWindow::onStudentClicked()
{
    if (mBoard == 0)
        return;
    mBoard = 0;
    showStudentBoard();
}

void TopListWindow::onUpClicked()
{
    if (mBoard == 1)
        return;
    mBoard = 1;
    showProgressBoard();
}

void TopListWindow::onTeamClicked()
{
    if (mBoard == 2)
        return;
    mBoard = 2;
    showTeamBoard();
}

void TopListWindow::showStudentBoard()
{
    switchBoard();
}

void TopListWindow::showProgressBoard()
{
    switchBoard();
}

void TopListWindow::showTeamBoard()
{
    switchBoard();
}

// Brings the window in line with mBoard: visible list, tab colours, filter items and defaults,
// then one request. The filters must be ready before refreshBoard, which reads their positions.
void TopListWindow::switchBoard()
{
    for (int i = 0; i < 3; ++i)
        findChild<QWidget *>(QLatin1String(kTopListAreas[i]))->setVisible(i == mBoard);

    const int captionPx = scaledFontPixelSize(20);
    for (int i = 0; i < 3; ++i) {
        const TopListTab &spec = kTopListTabs[i];
        const bool chosen = i == mBoard;
        findChild<QLabel *>(QLatin1String(spec.picture))
            ->setPixmap(QPixmap(QString::fromLatin1(spec.icon) + // own picture
                                (chosen ? QStringLiteral("_selected.png") : QStringLiteral(".png"))));
        findChild<QLabel *>(QLatin1String(spec.caption))
            ->setStyleSheet(
                QStringLiteral("QLabel { color: %1; font-family: Microsoft YaHei; font-size: %2px;}")
                    .arg(chosen ? QLatin1String("#FC7828") : QLatin1String("#D6D6D6"))
                    .arg(captionPx));
    }

    // The progress request carries only the class and a badge, so the issuer and date filters are
    // locked on that board.
    const bool progress = mBoard == 1;
    QComboBox *user = combo("comboxUser");
    QComboBox *date = combo("comboxDate");
    QComboBox *type = combo("comboxType");
    user->setEnabled(!progress);
    date->setEnabled(!progress);

    const QList<Badge> badges = mServices.platform.badges()->badgeList();
    // Item positions must match what TopListRanking counts on. Index 3 is the first badge of the
    // whole list on the student and team boards, but the third praise badge on the progress board.
    type->clear();
    type->addItem(QStringLiteral("全部"));
    if (progress) {
        for (const Badge &badge : TopListRanking::praiseBadges(badges))
            type->addItem(badge.name);
    } else {
        QString praise;
        QString improve;
        mServices.platform.badges()->badge_aliases(praise, improve);
        type->addItem(praise);
        type->addItem(improve);
        for (const Badge &badge : badges)
            type->addItem(badge.name);
    }

    user->setCurrentIndex(0);
    // The progress board shows 本周 in its locked date filter; the other boards start with 本学期.
    date->setCurrentIndex(progress ? 2 : 6);
    type->setCurrentIndex(0);
    // Setting the indexes in code emits no activated signal, so the request has to be started
    // here.
    refreshBoard();
}

// Sends the request for the board and filters now shown and starts the busy indicator, which
// takeResult stops when a reply arrives. The rows on screen stay until then.
void TopListWindow::refreshBoard()
{
    const int userIndex = combo("comboxUser")->currentIndex();
    const int dateIndex = combo("comboxDate")->currentIndex();
    const int typeIndex = combo("comboxType")->currentIndex();
    auto *loading = findChild<ProgressBar *>(QStringLiteral("loadingProgressBar"));
    loading->show();
    loading->start();

    BadgeApi *badgeApi = mServices.platform.badges();
    const QString classId = mServices.classContext.classId;
    const QList<Badge> badges = badgeApi->badgeList();
    if (mBoard == 1) {
        badgeApi->get_progress_rank(classId, TopListRanking::progressBadgeId(typeIndex, badges));
        return;
    }
    const TopListRanking::BadgeCountQuery query =
        TopListRanking::badgeCountQuery(userIndex, dateIndex, typeIndex, badges);
    badgeApi->get_badge_count1(classId, query.type, query.role, query.badge);
}

// Both result slots call this before anything else, so the indicator stops on failure as well as
// on success.
bool TopListWindow::takeResult(int code)
{
    auto *loading = findChild<ProgressBar *>(QStringLiteral("loadingProgressBar"));
    loading->stop();
    loading->hide();
    if (code == 0)
        return true;
    AutoTimeoutMessageBox::warning(this, QStringLiteral("失败"), QStringLiteral("数据刷新失败"),
                                   QMessageBox::Ok);
    return false;
}

QVBoxLayout *TopListWindow::clearBoard(const char *area, const char *layout)
{
    findChild<TouchScrollArea *>(QLatin1String(area))->verticalScrollBar()->setValue(0);
    auto *rows = findChild<QVBoxLayout *>(QLatin1String(layout));
    // takeAt hands over the layout item without deleting it or its row widget, so both are deleted
    // here, the widget first because the item is needed to reach it. It returns null once the
    // layout is empty, which ends the loop.
    while (QLayoutItem *item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    return rows;
}

// Fills the student or the team board, whichever is shown when the reply arrives. A reply that
// comes while the progress board is shown draws nothing, as its rows belong to neither list there.
void TopListWindow::onGetBadgeCountResult(int code, QString msg)
{
    Q_UNUSED(msg)
    if (!takeResult(code) || mBoard == 1)
        return;
    const bool teams = mBoard == 2;
    QVBoxLayout *rows = teams ? clearBoard(kTopListAreas[2], kTopListLayouts[2])
                              : clearBoard(kTopListAreas[0], kTopListLayouts[0]);
    ClassDataApi *classDataApi = mServices.platform.classes();
    QList<StudentBadgeCount> records = mServices.platform.badges()->badgeCounts1();
    if (teams) {
        // Team sums use the same record type as students, so sorting, ranking and drawing below
        // serve both boards.
        records = TopListRanking::teamTallies(classDataApi->current_team_data(), records);
        qInfo() << "teamCountList count: " << records.size();
    } else {
        qInfo() << "badge count: " << records.size();
    }
    // The filter shown now decides the order, not the one of the request.
    const int typeIndex = combo("comboxType")->currentIndex();
    const bool reversed =
        TopListRanking::reversedRanking(typeIndex, mServices.platform.badges()->badgeList());
    TopListRanking::sortBadgeCounts(records, reversed);
    // Collected after sorting, because ranks compares neighbours only and its entry i must belong
    // to record i. Reversed points of 2, 2 and 7 give ranks 1, 1 and 3.
    QList<int> keys;
    for (const StudentBadgeCount &record : records)
        keys << record.bonusPoints;
    const QList<int> ranks = TopListRanking::ranks(keys);
    for (int i = 0; i < records.size(); ++i)
        rows->addWidget(new TopListItem(ranks.at(i), records.at(i), typeIndex, reversed, nullptr));
}

// Writes to the progress list by its fixed index, whichever board is visible, so student and team
// rows are untouched.
void TopListWindow::onGetProgressRankResult(int code, QString msg)
{
    Q_UNUSED(msg)
    if (!takeResult(code))
        return;
    QVBoxLayout *rows = clearBoard(kTopListAreas[1], kTopListLayouts[1]);
    QList<ProgressRank> records = mServices.platform.badges()->progressRanks();
    qInfo() << "progress rank count: " << records.size();
    TopListRanking::sortProgress(records);
    QList<int> keys;
    for (const ProgressRank &record : records)
        keys << record.incPoint;
    const QList<int> ranks = TopListRanking::ranks(keys);
    for (int i = 0; i < records.size(); ++i)
        rows->addWidget(new TopListItem(ranks.at(i), records.at(i), nullptr));
}

// Starts a drag only on the banner. The label does not handle presses itself, so they reach the
// window.
void TopListWindow::mousePressEvent(QMouseEvent *event)
{
    const QLabel *title = findChild<QLabel *>(QStringLiteral("labelTitle"));
    // The label sits inside the panel, so its corner is mapped to window coordinates, the ones
    // event->pos() uses.
    const QRect titleRect(title->mapTo(this, QPoint(0, 0)), title->size());
    if (event->button() == Qt::LeftButton && titleRect.contains(event->pos())) {
        mPressPos = event->pos();
        mDragging = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TopListWindow::mouseMoveEvent(QMouseEvent *event)
{
    // Subtracting the grabbed point keeps it under the cursor: pressed at (100, 40) and now at
    // (500, 300) on the screen, the window moves to (400, 260).
    if (mDragging)
        move(event->globalPos() - mPressPos);
    QWidget::mouseMoveEvent(event);
}

void TopListWindow::mouseReleaseEvent(QMouseEvent *event)
{
    mDragging = false;
    QWidget::mouseReleaseEvent(event);
}
