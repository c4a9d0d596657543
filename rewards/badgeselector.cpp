/*
 * Runs the choice of a badge from tab to confirmed award. init builds the title bar, three tabs
 * and three pages stacked in one place, of which showPage reveals one. A tap on a badge tile opens
 * a reason menu, whose buttons lead through onBadgeIssueResMapped to openDetail; a tap on a
 * frequently used pair goes to openDetail directly. Tiles and handlers are tied by list indexes,
 * so mBadges, mUsedBadges and mUsedItems must change only together with their tiles. The signal
 * close_badge_detail is the one way the picker closes its detail steps.
 */
#include "rewards/badgeselector.h"

#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"
#include "foundation/datadir.h"
#include "foundation/mymenu.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "foundation/touchscrollarea.h"
#include "rewards/badgechoice.h"
#include "rewards/badgedetailselector.h"
#include "rewards/badgeitem.h"
#include "rewards/reasonmenulayout.h"
#include "rewards/usedbadgeitem.h"

#include <QDebug>
#include <QGridLayout>
#include <QPushButton>

namespace {

// Design sizes of the panel and of the detail step that opens below it.
constexpr int kPickerWidth = 870;
constexpr int kPickerHeight = 410;
constexpr int kPickerDetailHeight = 220;
// At scale 1, seven tiles of 100 with six gaps of 20 take 820 of the page's 850 pixels.
constexpr int kPickerBadgeColumns = 7;
constexpr int kPickerUsedColumns = 6;
// Pixels the reason menu's scroll area is narrower than the panel (the bubble's shadow margins).
constexpr int kPickerMenuInset = 30;

QString reasonButtonStyle()
{
    return QStringLiteral(
               "QPushButton { background-color: white; border: 1px solid #cccccc; border-radius: %1px; "
               "color: #333333; font-size: %2px; }"
               "QPushButton:pressed { background-color: #cccccc; }")
        .arg(scaledInt(20))
        .arg(scaledFontPixelSize(18));
}

} // namespace

// Only the names reach the title; the ids are not kept. badge_selected does not carry them either,
// so its receiver has to know the recipients itself.
BadgeSelector::BadgeSelector(const FeatureServices &services, const QList<int> &studentIds, QWidget *parent)
    : MaskWidget(parent), mServices(services)
{
    QStringList names;
    // Only the first four matter: three are shown, a fourth adds "...".
    for (int i = 0; i < studentIds.size() && i < 4; ++i)
        names << mServices.studentData.nameBySid(studentIds.at(i));
    init(recipientTitle(names));
}

// Teams bring their names along, so no lookup is needed; the limit of four follows the same rule
// as for students.
BadgeSelector::BadgeSelector(const FeatureServices &services, const QList<Team> &teams, QWidget *parent)
    : MaskWidget(parent), mServices(services)
{
    QStringList names;
    for (int i = 0; i < teams.size() && i < 4; ++i)
        names << teams.at(i).name;
    init(recipientTitle(names));
}

// A detail step is a child of the picker's parent, not of the picker, so deleting the picker would
// not remove it. The signal still reaches it here, because connections are dropped only later, in
// the QObject destructor.
BadgeSelector::~BadgeSelector()
{
    // No detail step outlives its picker.
    Q_EMIT close_badge_detail();
}

// Four names A to D give "颁发给 A、B、C..."; exactly three give no dots, and an empty list leaves the
// prefix alone.
QString BadgeSelector::recipientTitle(const QStringList &names)
{
    QString title = QStringLiteral("颁发给 ") + names.mid(0, 3).join(QStringLiteral("、"));
    if (names.size() > 3)
        title += QStringLiteral("...");
    return title;
}

// A word of 8 characters still gets 18, one of 9 gets 15, so that a long alias has a better chance
// to fit the tab's fixed width.
int BadgeSelector::tabFontSize(const QString &word)
{
    return word.size() > 8 ? 15 : 18;
}

void BadgeSelector::init(const QString &title)
{
    mTitle = title;
    setAttribute(Qt::WA_DeleteOnClose);
    // Picker and detail step together sit centred in the window.
    setOffset(0, -scaledInt(kPickerDetailHeight) / 2);
    // The title must be set before this call, which hands it to the title bar, and the resize must
    // follow it, because mContent gets its size there.
    buildPages();
    resize(mContent->size());
}

// `corners` is a finished piece of style sheet: its own place markers must be filled in already,
// or the arg() for the font size would fill them instead.
QPushButton *BadgeSelector::addTab(const QString &name, const QString &text, int x, int fontSize,
                                   const QString &corners)
{
    auto *tab = new QPushButton(text, mContent);
    tab->setObjectName(name);
    tab->setCheckable(true);
    tab->setFocusPolicy(Qt::TabFocus);
    tab->setGeometry(scaledRect(QRect(x, 70, 200, 40)));
    tab->setStyleSheet(
        QStringLiteral("QPushButton { background-color: white; border: 1px solid #cccccc; %1 "
                       "color: #333333; font-size: %2px; }"
                       "QPushButton:checked { background-color: #00BA7C; border-color: #00BA7C; "
                       "color: white; }")
            .arg(corners)
            .arg(scaledFontPixelSize(fontSize)));
    return tab;
}

// All pages get the same rectangle, so just one may be visible at a time. The content has no
// layout yet; fillBadgePage or updateUsedBadge installs it.
TouchScrollArea *BadgeSelector::addPage(const QString &areaName, const QString &contentName)
{
    auto *area = new TouchScrollArea(mContent);
    area->setObjectName(areaName);
    area->setGeometry(scaledRect(QRect(10, 120, 850, 290)));
    area->setStyleSheet(QStringLiteral("border: none;"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content follows the width of the area, while its grid can make it higher than the area
    // and so scrollable.
    area->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(contentName);
    area->setWidget(content);
    return area;
}

void BadgeSelector::buildPages()
{
    mContent->resize(scaledInt(kPickerWidth), scaledInt(kPickerHeight));
    // A copy, so that a reload of the client's list cannot move a tile onto another badge.
    mBadges = mServices.platform.badges()->badgeList();

    auto *bar = new RoundTitleBar(mContent);
    bar->setObjectName(QStringLiteral("title_bar"));
    bar->setGeometry(scaledRect(QRect(0, 0, kPickerWidth, 50)));
    bar->setTitle(mTitle);
    // close() deletes the picker only once control is back in the event loop, so the detail step
    // is told at once instead of waiting for the destructor.
    connect(bar, &RoundTitleBar::close_clicked, this, [this]() {
        Q_EMIT close_badge_detail();
        close();
    });

    QString praise;
    QString improve;
    mServices.platform.badges()->badge_aliases(praise, improve);
    const QString radius = QString::number(scaledInt(20));
    // The three tabs of 200 pixels start at 135, 335 and 535, so they touch and sit centred in the
    // 870 of the panel. Only the outer two have rounded corners, which makes them look like one
    // bar.
    mUsedTab =
        addTab(QStringLiteral("btnUsed"), QStringLiteral("常用"), 135, 18,
               QStringLiteral("border-top-left-radius: %1px; border-bottom-left-radius: %1px;").arg(radius));
    mPositiveTab = addTab(QStringLiteral("btnPositive"), praise, 335, tabFontSize(praise), QString());
    mNegativeTab = addTab(
        QStringLiteral("btnNegative"), improve, 535, tabFontSize(improve),
        QStringLiteral("border-top-right-radius: %1px; border-bottom-right-radius: %1px;").arg(radius));
    connect(mUsedTab, &QPushButton::clicked, this, &BadgeSelector::onUsedClicked);
    connect(mPositiveTab, &QPushButton::clicked, this, &BadgeSelector::onPositiveClicked);
    connect(mNegativeTab, &QPushButton::clicked, this, &BadgeSelector::onNegativeClicked);

    mUsedPage = addPage(QStringLiteral("usedBadgeArea"), QStringLiteral("usedBadgeContent"));
    mPositivePage = addPage(QStringLiteral("positiveBadgeArea"), QStringLiteral("positiveBadgeContent"));
    mNegativePage = addPage(QStringLiteral("negativeBadgeArea"), QStringLiteral("negativeBadgeContent"));

    // This has to run before the choice of the first page below, which depends on mUsedBadges.
    updateUsedBadge();
    fillBadgePage(mPositivePage, true);
    fillBadgePage(mNegativePage, false);

    // The "常用" tab stays even without entries; the picker then opens on the praise page.
    showPage(mUsedBadges.isEmpty() ? 1 : 0);
}

void BadgeSelector::fillBadgePage(TouchScrollArea *page, bool positive)
{
    auto *grid = new QGridLayout(page->widget());
    grid->setAlignment(Qt::AlignTop);
    grid->setSpacing(scaledInt(20));
    int placed = 0;
    for (int i = 0; i < mBadges.size(); ++i) {
        const Badge &badge = mBadges.at(i);
        // A prop of 0 means praise and any other value needs improvement, so each badge lands on
        // exactly one page.
        if ((badge.prop == 0) != positive)
            continue;
        auto *item = new BadgeItem(badge.name, DataDir::instance()->badgePath(badge.imgUrl));
        // The index counts the badges of both pages.
        connect(item, &BadgeItem::clicked, this, [this, i] { onBadgeIssueClicked(i); });
        // The cell comes from `placed`, not from i, so that skipped badges leave no holes. With
        // props 0, 1, 0 the praise page puts badges 0 and 2 in its first two cells; the eighth
        // tile placed starts the second row.
        grid->addWidget(item, placed / kPickerBadgeColumns, placed % kPickerBadgeColumns);
        mBadgeItems.insert(i, item);
        ++placed;
    }
}

// Runs once while the pages are built and again whenever a detail step reports a change. Old tiles
// go first, together with the pointer to the checked one, which would otherwise dangle; after a
// rebuild no pair is checked.
void BadgeSelector::updateUsedBadge()
{
    for (UsedBadgeItem *item : qAsConst(mUsedItems)) {
        if (mUsedGrid)
            mUsedGrid->removeWidget(item);
        delete item;
    }
    mUsedItems.clear();
    mCheckedUsedItem = nullptr;

    // A widget can hold only one layout, so the grid is created on the first run and reused
    // afterwards.
    if (!mUsedGrid) {
        mUsedGrid = new QGridLayout(mUsedPage->widget());
        mUsedGrid->setAlignment(Qt::AlignTop);
        mUsedGrid->setSpacing(scaledInt(10));
    }

    // A copy like the badge list's: the tiles' indexes refer to it until the next rebuild.
    mUsedBadges = mServices.platform.badges()->used_badges();
    for (int i = 0; i < mUsedBadges.size(); ++i) {
        const UsedBadge &used = mUsedBadges.at(i);
        // The picture of the badge as the badge list has it now, not as it was saved.
        auto *item = new UsedBadgeItem(
            used.resTitle, used.resBonusPoint,
            DataDir::instance()->badgePath(mServices.platform.badges()->badge_img_url(used.badgeId)));
        item->setAttribute(Qt::WA_DeleteOnClose);
        mUsedItems.append(item);
        connect(item, &UsedBadgeItem::clicked, this, [this, i] { onUsedBadgeIssueClicked(i); });
        mUsedGrid->addWidget(item, i / kPickerUsedColumns, i % kPickerUsedColumns);
        item->show();
    }
}

// All three tabs are set each time because a checkable button toggles itself when clicked: a click
// on the current tab would otherwise leave it unchecked.
void BadgeSelector::showPage(int page)
{
    mUsedTab->setChecked(page == 0);
    mPositiveTab->setChecked(page == 1);
    mNegativeTab->setChecked(page == 2);
    mUsedPage->setVisible(page == 0);
    mPositivePage->setVisible(page == 1);
    mNegativePage->setVisible(page == 2);
}

void BadgeSelector::onUsedClicked()
{
    showPage(0);
    // The checked pair and its detail step belong together, so both are cleared, even when this
    // page was already showing.
    if (mCheckedUsedItem) {
        mCheckedUsedItem->setChecked(false);
        mCheckedUsedItem = nullptr;
    }
    Q_EMIT close_badge_detail();
}

// A checked pair on the used page stays checked while hidden; onUsedClicked clears it on the way
// back.
void BadgeSelector::onPositiveClicked()
{
    showPage(1);
    Q_EMIT close_badge_detail();
}

void BadgeSelector::onNegativeClicked()
{
    showPage(2);
    Q_EMIT close_badge_detail();
}

// Asks the client's present list rather than the copy in mUsedBadges, and changes neither.
bool BadgeSelector::checkAndUpdateUsedBadgeData(int badgeId, const BadgeRes &res)
{
    qInfo().noquote().nospace() << "checkAndUpdateUsedBadgeData badge id: " << badgeId
                                << " res_id: " << res.id << " res_title: " << res.title;
    return BadgeChoice::isSaved(mServices.platform.badges()->used_badges(), badgeId, res.id, res.bonuspoint,
                                res.remark);
}

void BadgeSelector::onBadgeIssueClicked(int index)
{
    // The hash gives null for an index without a tile, negative ones included, so the access to
    // mBadges below stays in range.
    BadgeItem *tile = mBadgeItems.value(index);
    if (!tile || index >= mBadges.size())
        return;
    // Must be set before the menu opens, since the menu's buttons refer to reasons of this copy by
    // position.
    mCurrentBadge = mBadges.at(index);

    QStringList titles;
    for (const BadgeRes &res : qAsConst(mCurrentBadge.res))
        titles << res.title;
    const ReasonMenuLayout layout(titles);
    const int tallest = scaledInt(layout.tallest());

    auto *menu = new MyMenu(this);
    menu->setObjectName(QStringLiteral("reasonMenu"));
    mReasonMenu = menu;
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("menuContent"));
    auto *gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    const QString style = reasonButtonStyle();
    const QStringList texts = layout.texts();
    for (int i = 0; i < texts.size(); ++i) {
        auto *button = new QPushButton(texts.at(i), grid);
        button->setObjectName(QStringLiteral("reasonButton"));
        button->setFocusPolicy(Qt::TabFocus);
        button->setFixedSize(scaledInt(ReasonMenuLayout::kButtonWidth), tallest);
        button->setStyleSheet(style);
        // The button's position serves as the index into mCurrentBadge.res, so the layout has to
        // return its texts in the order of the titles. With the menu as context, the connection
        // ends when the menu is destroyed.
        connect(button, &QPushButton::clicked, menu, [this, menu, i] {
            onBadgeIssueResMapped(i);
            menu->close();
        });
        gridLayout->addWidget(button, i / ReasonMenuLayout::kColumns, i % ReasonMenuLayout::kColumns);
    }

    const int panelWidth = mContent->width();
    // The grid layout has no spacing of its own; the gap arises because each row is given more
    // height than its buttons take.
    const int rowHeight = tallest + scaledInt(ReasonMenuLayout::kRowGap);
    const int gridHeight = rowHeight * layout.rows();
    grid->setFixedSize(panelWidth - kPickerMenuInset, gridHeight);

    auto *area = new TouchScrollArea;
    area->setObjectName(QStringLiteral("menuContentArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(QStringLiteral("background-color: white; border: none;"));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(grid);

    // Tile and panel are measured in screen coordinates, so that they can be compared with each
    // other and with the usable screen height.
    ReasonMenuLayout::Anchor anchor;
    anchor.tileBottomLeft = tile->mapToGlobal(QPoint(0, tile->height()));
    anchor.tileHeight = tile->height();
    anchor.tileCentreX = tile->mapToGlobal(QPoint(tile->width() / 2, tile->height() / 2)).x();
    anchor.panelX = mContent->mapToGlobal(QPoint(0, 0)).x();
    anchor.usableHeight = Settings::instance()->usableScreenHeight();
    qInfo().noquote().nospace() << "max_menu_height: " << ReasonMenuLayout::roomBelow(anchor);
    const int arrowWidth = scaledInt(16);
    const int arrowHeight = scaledInt(10);
    const ReasonMenuLayout::Placement place =
        ReasonMenuLayout::place(anchor, rowHeight, gridHeight, arrowHeight, arrowWidth);
    // A menu placed above the tile has to point down at it.
    if (place.above)
        menu->setArrowDirection(MyMenu::ArrowDown);

    menu->setContentWidget(area);
    // The grid keeps its full height, so when the visible height is smaller the rest is reached by
    // scrolling.
    area->setFixedSize(panelWidth - kPickerMenuInset, place.visibleHeight);
    // At scale 1 a visible height of 200 gives a menu of 870 by 240: 30 for the margins and 10 for
    // the arrow.
    menu->setFixedSize(panelWidth, place.visibleHeight + kPickerMenuInset + arrowHeight);
    menu->setArrowSize(arrowWidth, arrowHeight);
    menu->setArrowPosition(place.arrowX);
    menu->move(place.pos);
    menu->show();
}

void BadgeSelector::onBadgeIssueResMapped(int index)
{
    if (index < 0 || index >= mCurrentBadge.res.size())
        return;
    const BadgeRes res = mCurrentBadge.res.at(index);
    openDetail(mCurrentBadge, res, checkAndUpdateUsedBadgeData(mCurrentBadge.id, res), false);
}

// Tapping pair A opens its detail step; tapping B then unchecks A and replaces the step; tapping B
// again unchecks it and closes the step.
void BadgeSelector::onUsedBadgeIssueClicked(int index)
{
    if (index < 0 || index >= mUsedItems.size() || index >= mUsedBadges.size())
        return;
    UsedBadgeItem *tile = mUsedItems.at(index);
    // The tile has toggled itself before this slot runs.
    qInfo().noquote().nospace() << "1isChecked: " << tile->isChecked();
    if (!tile->isChecked()) {
        mCheckedUsedItem = nullptr;
        Q_EMIT close_badge_detail();
        return;
    }
    if (mCheckedUsedItem && mCheckedUsedItem != tile)
        mCheckedUsedItem->setChecked(false);
    mCheckedUsedItem = tile;

    const UsedBadge &used = mUsedBadges.at(index);
    // Rebuilds just enough of a badge from the saved pair: its name and list of reasons stay
    // unset, and the reason travels separately in `res`. mCurrentBadge is not touched, so
    // currentBadge() still returns the badge last opened from the other two pages.
    Badge badge;
    badge.id = used.badgeId;
    badge.imgUrl = used.imgUrl;
    BadgeRes res;
    res.id = used.resId;
    res.title = used.resTitle;
    res.remark = used.resRemark;
    res.bonuspoint = used.resBonusPoint;
    res.maxBonuspoint = used.maxBonuspoint;
    res.minBonuspoint = used.minBonuspoint;
    res.questionEnable = 0;
    qInfo().noquote().nospace() << "ubd.imgUrl: " << used.imgUrl << " point: " << used.resBonusPoint;
    openDetail(badge, res, true, true);
}

// The detail step becomes a sibling of the picker, so its position is given in the parent's
// coordinates.
void BadgeSelector::openDetail(const Badge &badge, const BadgeRes &res, bool inUsedList, bool closeOthers)
{
    auto *detail =
        new BadgeDetailSelector(*mServices.platform.badges(), badge, res, parentWidget(), inUsedList);
    // Emitted before the new step listens, so that only the earlier ones close.
    if (closeOthers)
        Q_EMIT close_badge_detail();
    connect(detail, &BadgeDetailSelector::badge_selected, this, &BadgeSelector::badge_selected);
    // Connected after the forwarding above, and slots run in that order, so direct receivers get
    // the choice before the picker closes.
    connect(detail, &BadgeDetailSelector::badge_selected, this, &QWidget::close);
    connect(detail, &BadgeDetailSelector::used_bdage_updated, this, &BadgeSelector::updateUsedBadge);
    connect(this, &BadgeSelector::close_badge_detail, detail, &QWidget::close);

    // The panel's bottom-left corner; the picker covers its parent, so the point serves there too.
    const QPoint anchor(mContent->x(), mContent->y() + mContent->height());
    // If the panel ends at 635 on a screen with 800 usable pixels, 165 remain; a step 220 high
    // then moves up to 415 and covers the panel's lower part. With 1080 usable pixels it fits
    // below.
    if (Settings::instance()->usableScreenHeight() - mapToGlobal(anchor).y() < detail->height())
        detail->move(anchor.x(), anchor.y() - detail->height());
    else
        detail->move(anchor);
    detail->show();
}
