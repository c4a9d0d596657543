/*
 * Builds the panel's column of tiles from a fixed table and sizes the panel to fit. The
 * constructor turns each row into a menu entry, and layOut() makes one button per entry, stacked
 * by height. A tap reports the tile's index, which featureIdAt() turns back into a feature id. The
 * buttons are built on the entries, so they are deleted first.
 */
#include "shell/paneltiles.h"

#include "foundation/pixmapcache.h"
#include "foundation/scale.h"
#include "shell/badgetilecaption.h"
#include "shell/featureregistry.h"
#include "shell/listbutton.h"
#include "shell/menuentry.h"

#include <QLabel>

namespace {

struct PanelTile
{
    int id;
    // Null means the caption is looked up when the tiles are built; other titles are decoded as
    // UTF-8 because they hold Chinese text.
    const char *title;
    const char *icon;
};

// The tiles top down; the badge tile's caption is the school's word for badges.
const PanelTile kPanelTiles[] = {
    {FeatureId::kAttendance, "课堂考勤", ":/timages/t_list_attence.png"},
    {FeatureId::kCourseware, "我的课件", ":/timages/t_list_kejian.png"},
    {FeatureId::kQuickQuestion, "课堂答题", ":/timages/t_list_answer.png"},
    {FeatureId::kClassTest, "课堂测验", ":/timages/t_list_examination.png"},
    {FeatureId::kGroupCompete, "分组竞赛", ":/timages/t_list_group_answer.png"},
    {FeatureId::kBadges, nullptr, ":/timages/t_list_flower_issue.png"},
    {FeatureId::kTools, "工具箱", ":/timages/t_list_tool_box.png"},
    {FeatureId::kRollCall, "随机点名", ":/timages/t_list_random.png"},
};

// Kept in the cache from the start, loaded or not: every roster and badge window asks for them.
// The fourth default head is loaded when first used.
const char *const kPanelPictures[] = {
    ":/images/student_default.png", ":/images/badge_default.png", ":/images/head_frame.png",
    ":/images/default_head1.png",   ":/images/default_head2.png", ":/images/default_head3.png",
    ":/images/default_head5.png",   ":/images/default_head6.png", ":/images/default_head7.png",
    ":/images/default_head8.png",
};

} // namespace

// The background label is created before the buttons, so as the older sibling it lies beneath
// them.
PanelTiles::PanelTiles(QWidget &panel, std::function<void(int index)> tapped)
    : mPanel(panel), mTapped(std::move(tapped)), mBackground(new QLabel(&panel))
{
    mBackground->setObjectName(QStringLiteral("bg"));
    mBackground->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 128); border-radius:10px"));
    for (const PanelTile &tile : kPanelTiles) {
        auto *entry = new MenuEntry;
        entry->id = tile.id;
        entry->title = tile.title ? QString::fromUtf8(tile.title) : BadgeTileCaption::badgeWord();
        entry->icon = QString::fromLatin1(tile.icon);
        entry->style = MenuEntry::LargeTile;
        mEntries.append(entry);
    }
    layOut();
}

PanelTiles::~PanelTiles()
{
    qDeleteAll(mButtons);
    mButtons.clear();
    qDeleteAll(mEntries);
}

// Gives -1 for an index outside the column: 3 is the class test, while 8 is past the last tile.
int PanelTiles::featureIdAt(int index) const
{
    return index >= 0 && index < mEntries.size() ? mEntries.at(index)->id : -1;
}

void PanelTiles::layOut()
{
    qDeleteAll(mButtons);
    mButtons.clear();
    // The old badge button has just been deleted; the loop sets the pointer again when it reaches
    // that tile.
    mBadgeButton = nullptr;
    int y = 0;
    for (int i = 0; i < mEntries.size(); ++i) {
        auto *button = new ListButton(&mPanel, mEntries.at(i));
        button->setObjectName(QStringLiteral("tile%1").arg(mEntries.at(i)->id));
        button->move(0, y);
        // Needed when the panel is already visible, since a child added then stays hidden until it
        // is shown.
        button->show();
        // Runs as the next tile's top and ends as the column's height: eight tiles of 80 start at
        // 0, 80 and so on up to 560, and leave 640.
        y += button->height();
        mButtons.append(button);
        // The index is captured by value and stays right because the entries keep their order
        // after construction.
        QObject::connect(button, &ListButton::clicked, &mPanel, [this, i] { mTapped(i); });
        if (mEntries.at(i)->id == FeatureId::kBadges)
            mBadgeButton = button;
    }
    mBackground->setGeometry(0, 0, scaledInt(100), y);
    mPanel.setFixedSize(scaledInt(100), y);
}

// The caption goes into the entry as well as onto the button, so a later layOut() builds the tile
// with the new word. The badge button must exist, which the table's badge row ensures.
void PanelTiles::setBadgeCaption(const QString &caption)
{
    // The tile keeps its height and wrap.
    mBadgeButton->entry()->title = caption;
    mBadgeButton->setText(caption);
}

void PanelTiles::warmUpPictures()
{
    PixmapCache *cache = PixmapCache::instance();
    for (const char *picture : kPanelPictures)
        cache->load(QString::fromLatin1(picture), true);
}
