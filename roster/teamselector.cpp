/*
 * Draws copies of a class's seat blocks and turns taps on them into badge picks. setTeamSeatList
 * copies the blocks, fills in photos and scores and measures the content; painting and hit testing
 * then share one transform computed from that size. A press records the desk or strip it hit, and
 * the release passes it to tapDesk or tapGroup. These either emit a pick at once or, in multiple
 * selection, keep three things in step: the desks' selected flags, the blocks' checked flags and
 * the list of ticked sids.
 */
#include "roster/teamselector.h"

#include "cloud/classdataapi.h"
#include "cloud/platmgr.h"
#include "cloud/seatlayout.h"
#include "cloud/teamcompeteresult.h"
#include "foundation/pixmapcache.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "roster/chartfit.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

const char kDefaultStudentPhoto[] = ":/images/student_default.png";

QRect teamSelectorDeskRect(const SeatGroup *g, const SeatDesk *d)
{
    // Desk positions are relative to their block: a desk at (10, 20) in a block at (300, 100)
    // starts at (310, 120).
    return QRect(g->x + d->x, g->y + d->y, d->width, d->height);
}

QRect teamSelectorStripRect(const SeatGroup *g)
{
    // The strip is the bottom of the block: unscaled, a block at y 100 and 300 high has it from
    // 350 to 400.
    const int strip = scaledInt(50);
    return QRect(g->x, g->y + g->height - strip, g->width, strip);
}

} // namespace

TeamSelector::TeamSelector(const FeatureServices &services, QWidget *parent)
    : QWidget(parent), mServices(services)
{
}

TeamSelector::~TeamSelector()
{
    freeGroups();
}

void TeamSelector::freeGroups()
{
    // A gesture of the old chart must not reach into blocks about to be freed.
    mPressedDesk = nullptr;
    mPressedGroup = nullptr;
    for (SeatGroup *g : qAsConst(mGroups))
        freeSeatGroup(g);
    // The pointers are dangling after the loop, so the list is emptied before a paint or hit test
    // can read it.
    mGroups.clear();
}

// Reads only the first result. On false *points is left untouched, so callers must check the
// return value before using it.
bool TeamSelector::teamPoints(const QList<TeamCompeteResult> &results, int teamId, int *points)
{
    if (results.isEmpty())
        return false;
    for (const TeamBonus &bonus : results.first().teams) {
        if (bonus.id == teamId) {
            *points = bonus.bonusPoint;
            return true;
        }
    }
    return false;
}

void TeamSelector::setTeamSeatList(const QList<SeatGroup *> &groups)
{
    freeGroups();
    // The ticks name students of the old chart.
    mSelectedSids.clear();
    mContentWidth = 0;
    mContentHeight = 1;
    PixmapCache *cache = PixmapCache::instance();
    for (const SeatGroup *source : groups) {
        SeatGroup *copy = copySeatGroup(source, mServices.studentData);
        if (!copy)
            continue;
        // Must come before the extents are read below, so that the content size is that of the
        // grown block.
        growSeatGroup(copy);
        mGroups.append(copy);
        copy->showScore = true;
        copy->checkable = mMultiSelect;
        for (SeatDesk *d : qAsConst(copy->desks)) {
            d->photoMode = true;
            // tapDesk reaches the block through this pointer, so it has to name the copy shown
            // here, not the caller's block.
            d->group = copy;
            if (!d->student)
                continue;
            const QString photo = mServices.studentData.imagePathBySid(d->student->sid);
            // The path is not stored with the student; onPictureReady works it out again from the
            // sid to find whose photo arrived. However many photos are pending, the signal is
            // connected once.
            d->student->photo = cache->get(photo, QLatin1String(kDefaultStudentPhoto));
            // A photo that takes longer to decode replaces the default once it is there.
            if (cache->isPending(photo))
                connect(cache, &PixmapCache::pictureReady, this, &TeamSelector::onPictureReady,
                        Qt::UniqueConnection);
        }
        // The content reaches to the farthest right and bottom edges: blocks 400 wide at x 0 and x
        // 420 give a width of 820.
        mContentWidth = std::max(mContentWidth, copy->x + copy->width);
        mContentHeight = std::max(mContentHeight, copy->y + copy->height);
    }
    // Room for the podium below the blocks.
    mContentWidth += scaledInt(3);
    // The podium is drawn from scaledInt(62) above this new bottom and is scaledInt(60) high;
    // unscaled, that leaves 8 units under the blocks and 2 below the podium.
    mContentHeight += scaledInt(70);

    const QList<TeamCompeteResult> results = mServices.platform.classes()->team_compete_results();
    for (SeatGroup *g : qAsConst(mGroups)) {
        int points = 0;
        if (teamPoints(results, g->teamId, &points))
            g->score = points;
    }
    update();
}

void TeamSelector::onPictureReady(const QString &path)
{
    // The cache is shared, so the path may belong to no student of this chart; only a match causes
    // a repaint.
    bool shown = false;
    for (SeatGroup *g : qAsConst(mGroups)) {
        for (SeatDesk *d : qAsConst(g->desks)) {
            if (d->student && mServices.studentData.imagePathBySid(d->student->sid) == path) {
                d->student->photo = PixmapCache::instance()->get(path, QLatin1String(kDefaultStudentPhoto));
                shown = true;
            }
        }
    }
    if (shown)
        update();
}

void TeamSelector::setEmptyText(const QString &text)
{
    mEmptyText = text;
    update();
}

void TeamSelector::showTeamPoints(const QList<TeamCompeteResult> &results)
{
    // An empty answer leaves the points shown as they were.
    if (results.isEmpty())
        return;
    // A team the first result does not list keeps its score instead of falling to 0.
    for (SeatGroup *g : qAsConst(mGroups)) {
        int points = 0;
        if (teamPoints(results, g->teamId, &points))
            g->score = points;
    }
    update();
}

void TeamSelector::onWillBadgeToTeams(QList<Team> teams)
{
    Q_UNUSED(teams)
}

void TeamSelector::setMultiSelectMode(bool on)
{
    // Also holds for later charts: setTeamSeatList reads it to make new blocks checkable.
    mMultiSelect = on;
    mSelectedSids.clear();
    for (SeatGroup *g : qAsConst(mGroups)) {
        g->checkable = on;
        g->checked = false;
        for (SeatDesk *d : qAsConst(g->desks))
            d->selected = false;
    }
    update();
}

void TeamSelector::selectAll(bool on)
{
    // Rebuilt from nothing, so students already ticked are not listed twice; the new order is that
    // of blocks and desks.
    mSelectedSids.clear();
    for (SeatGroup *g : qAsConst(mGroups)) {
        // Blocks without students are ticked too, since everyGroupChecked asks every block.
        g->checked = on;
        for (SeatDesk *d : qAsConst(g->desks)) {
            if (!d->student)
                continue;
            d->selected = on;
            if (on)
                mSelectedSids.append(d->student->sid);
        }
    }
    Q_EMIT select_count_changed(mSelectedSids.size());
    update();
}

void TeamSelector::emitSelectedStudents()
{
    Q_EMIT students_selected(mSelectedSids);
}

QTransform TeamSelector::contentTransform() const
{
    // Computed from the current size rather than the last paint, so that a press right after a
    // resize lands where the next paint will draw.
    return ChartFit::transform(size(), QPoint(), QSize(mContentWidth, mContentHeight), &mScale);
}

double TeamSelector::scale() const
{
    // Called for its side effect: it records mScale for the current size.
    contentTransform();
    return mScale;
}

QPoint TeamSelector::mapToContent(const QPoint &p) const
{
    // At scale 0.5 with no offset, widget point (50, 40) is content point (100, 80). Results are
    // rounded to whole units, so a trip there and back can be slightly off.
    return contentTransform().inverted().map(p);
}

QPoint TeamSelector::mapFromContent(const QPoint &p) const
{
    return contentTransform().map(p);
}

void TeamSelector::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    // From here to restore() all coordinates are content units, the same ones deskAt and stripAt
    // test against.
    painter.setTransform(contentTransform());
    painter.setFont(QFont(QStringLiteral("Microsoft Yahei"), scaledFontPointSize(30)));
    if (mGroups.isEmpty()) {
        painter.setPen(QColor(204, 204, 204));
        painter.drawText(QRect(mContentWidth / 2 - scaledInt(300), mContentHeight - scaledInt(62),
                               scaledInt(600), scaledInt(150)),
                         Qt::AlignCenter | Qt::TextWordWrap, mEmptyText);
    } else {
        for (const SeatGroup *g : qAsConst(mGroups))
            g->paint(&painter);
        const QRect podium(mContentWidth / 2 - scaledInt(100), mContentHeight - scaledInt(62), scaledInt(200),
                           scaledInt(60));
        const QColor brown(197, 127, 75);
        painter.setPen(QPen(brown, 2));
        painter.setBrush(brown);
        const QRectF p(podium);
        // The top edge is drawn in by a tenth of the width on each side: a podium 200 wide has a
        // top of 160.
        const QPointF inset(p.width() / 10.0, 0);
        QPainterPath path;
        path.moveTo(p.topLeft() + inset);
        path.lineTo(p.topRight() - inset);
        path.lineTo(p.bottomRight());
        path.lineTo(p.bottomLeft());
        path.closeSubpath();
        painter.drawPath(path);
        painter.setPen(Qt::white);
        painter.drawText(podium, Qt::AlignCenter, QStringLiteral("讲台"));
    }
    painter.restore();
}

// Expects content coordinates. The block is tested first, so a part of a desk outside its block
// takes no press; where blocks overlap, the first in the list with a desk at the point wins.
SeatDesk *TeamSelector::deskAt(const QPoint &p) const
{
    for (SeatGroup *g : mGroups) {
        if (!QRect(g->x, g->y, g->width, g->height).contains(p))
            continue;
        for (SeatDesk *d : qAsConst(g->desks)) {
            if (teamSelectorDeskRect(g, d).contains(p))
                return d;
        }
    }
    return nullptr;
}

SeatGroup *TeamSelector::stripAt(const QPoint &p) const
{
    for (SeatGroup *g : mGroups) {
        if (teamSelectorStripRect(g).contains(p))
            return g;
    }
    return nullptr;
}

void TeamSelector::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = mapToContent(event->pos());
    // A press without its release (the release went elsewhere) leaves no flag behind.
    if (mPressedDesk)
        mPressedDesk->pressed = false;
    if (mPressedGroup)
        mPressedGroup->pressed = false;
    mPressedGroup = nullptr;
    mPressedDesk = deskAt(p);
    if (mPressedDesk) {
        mPressedDesk->pressed = true;
    } else {
        // Tried only when no desk was hit, so at most one of the two pressed pointers is set, as
        // the release expects.
        mPressedGroup = stripAt(p);
        if (mPressedGroup)
            mPressedGroup->pressed = true;
    }
    update();
}

void TeamSelector::mouseReleaseEvent(QMouseEvent *)
{
    // The release acts on what the press hit, wherever the finger is now.
    if (SeatDesk *desk = mPressedDesk) {
        // Cleared before the tap, whose signals may lead a slot to replace the chart.
        mPressedDesk = nullptr;
        desk->pressed = false;
        tapDesk(desk);
    } else if (SeatGroup *group = mPressedGroup) {
        mPressedGroup = nullptr;
        group->pressed = false;
        tapGroup(group);
    }
    update();
}

bool TeamSelector::everyGroupChecked() const
{
    return std::all_of(mGroups.cbegin(), mGroups.cend(), [](const SeatGroup *g) { return g->checked; });
}

void TeamSelector::tapDesk(SeatDesk *desk)
{
    // An empty desk is not drawn in the photo view: there is nobody to pick or tick there, and
    // ticking it would only unsettle its block's tick.
    if (!desk->student)
        return;
    const int sid = desk->student->sid;
    if (!mMultiSelect) {
        Q_EMIT students_selected(QList<int>{sid});
        return;
    }
    desk->selected = !desk->selected;
    SeatGroup *group = desk->group;
    bool all = false;
    if (desk->selected) {
        mSelectedSids.append(sid);
        if (group) {
            // Empty desks count as done: with students 5 and 8 and one empty desk, ticking 5
            // leaves the block unticked and ticking 8 ticks it.
            group->checked = std::all_of(group->desks.cbegin(), group->desks.cend(),
                                         [](const SeatDesk *d) { return !d->student || d->selected; });
        }
        all = everyGroupChecked();
    } else {
        // One student less is enough to end the block's tick, and with it the selection of all.
        mSelectedSids.removeAll(sid);
        if (group)
            group->checked = false;
    }
    // Nothing from here on reads the desk or its block, which a directly connected slot could free
    // by setting a new chart.
    Q_EMIT all_selected(all);
    Q_EMIT select_count_changed(mSelectedSids.size());
}

void TeamSelector::tapGroup(SeatGroup *group)
{
    if (!mMultiSelect) {
        // The team is put together from the chart itself, with seated students as its members.
        Team team;
        team.id = group->teamId;
        team.name = group->name;
        for (const SeatDesk *d : qAsConst(group->desks)) {
            if (d->student)
                team.members.append(TeamMember{d->student->sid, d->student->name, d->role});
        }
        Q_EMIT teams_selected(QList<Team>{team});
        return;
    }
    group->checked = !group->checked;
    for (SeatDesk *d : qAsConst(group->desks)) {
        if (!d->student)
            continue;
        d->selected = group->checked;
        // Removed before it is added, so a student ticked earlier is not listed twice but moves
        // back: with 5 ticked, ticking a block seating 8, 5, 9 gives 8, 5, 9.
        mSelectedSids.removeAll(d->student->sid);
        if (group->checked)
            mSelectedSids.append(d->student->sid);
    }
    const bool all = group->checked && everyGroupChecked();
    Q_EMIT all_selected(all);
    Q_EMIT select_count_changed(mSelectedSids.size());
}
