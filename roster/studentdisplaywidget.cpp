/*
 * Lays the roster out as a grid of fixed-size cells, paints it, and tells a tap from a scroll. The
 * constructor makes one item per student, and these items live as long as the widget; the shown
 * list and the pressed item only point into them. Filters, current team and selection marks are
 * plain state that relayout() turns into a shown list with cell positions, so it has to run after
 * they change. Positions are in content coordinates, and the scroll offset is applied in painting
 * and hit testing.
 */
#include "roster/studentdisplaywidget.h"

#include "cloud/seatgroup.h"
#include "foundation/pixmapcache.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "roster/pinyininitials.h"
#include "roster/studentdisplayitem.h"
#include "roster/studentframe.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>

StudentDisplayWidget::StudentDisplayWidget(const StudentData &roster, StudentFrame *parent)
    : QWidget(parent), mCheckMark(QStringLiteral(":/timages/ic_checked.png")), mCellWidth(scaledInt(70)),
      mCellHeight(scaledInt(115))
{
    const QString fallback = QStringLiteral(":/images/student_default.png");
    // Keyed by path with several items allowed, since students may share one picture.
    QMultiHash<QString, StudentDisplayItem *> waiting;
    for (const Student &s : qAsConst(roster.students)) {
        auto *item = new StudentDisplayItem;
        item->sid = s.sid;
        item->name = s.empName;
        item->sex = s.sex;
        const QString photo = roster.imagePathBySid(s.sid);
        item->photo = PixmapCache::instance()->get(photo, fallback);
        if (PixmapCache::instance()->isPending(photo))
            waiting.insert(photo, item);
        // A name without a readable first letter is filed under the empty initial.
        const QString initial = pinyinInitials(s.empName.left(1));
        if (!mInitialMap.contains(initial))
            mInitials.append(initial);
        // The map holds indices into mItems; the size before the append below is this item's
        // index.
        mInitialMap[initial].append(mItems.size());
        mItems.append(item);
    }
    mInitials.sort();
    // All items still lie at 0, 0 until the first relayout() places them.
    mShownItems = mItems;
    // Photos still being decoded take the default's place once they are there.
    if (!waiting.isEmpty())
        connect(PixmapCache::instance(), &PixmapCache::pictureReady, this,
                [this, waiting, fallback](const QString &path) {
                    // The captured pointers stay valid, as items are freed only with the widget,
                    // and the connection ends with it too.
                    for (StudentDisplayItem *item : waiting.values(path))
                        item->photo = PixmapCache::instance()->get(path, fallback);
                    if (waiting.contains(path))
                        update();
                });
}

StudentDisplayWidget::~StudentDisplayWidget()
{
    qDeleteAll(mItems);
}

bool StudentDisplayWidget::allSelected() const
{
    for (const StudentDisplayItem *item : mItems) {
        if (!item->selected)
            return false;
    }
    return true;
}

void StudentDisplayWidget::relayout()
{
    QList<StudentDisplayItem *> candidates;
    if (!mInitialFilter.isEmpty()) {
        for (int index : mInitialMap.value(mInitialFilter))
            candidates.append(mItems.at(index));
    } else {
        candidates = mItems;
    }
    mShownItems.clear();
    for (StudentDisplayItem *item : qAsConst(candidates)) {
        // Seated students are left out here, so those of the current team can be put in front
        // below without appearing twice.
        if (!item->selected && (mGenderFilter == 2 || item->sex == mGenderFilter))
            mShownItems.append(item);
    }
    // The team's own members come first whatever the filters, so that the teacher can take them
    // off again; the last desk's member ends up in front.
    if (mCurrentTeam) {
        // The team is read on each pass, so setCurrentTeam(nullptr) must come before its block is
        // freed.
        for (const SeatDesk *desk : qAsConst(mCurrentTeam->desks)) {
            if (!desk->student)
                continue;
            for (StudentDisplayItem *item : qAsConst(mItems)) {
                if (item->selected && item->sid == desk->student->sid)
                    mShownItems.prepend(item);
            }
        }
    }

    const int gap = scaledInt(20);
    int x = gap;
    int y = gap;
    for (StudentDisplayItem *item : qAsConst(mShownItems)) {
        item->x = x;
        item->y = y;
        x += mCellWidth + gap;
        // Wraps when the next cell would not fit. At scale 1 and width 300, cells start at 20, 110
        // and 200; the next would reach 360, so it goes to x 20, y 155. The width is read only
        // here, so a resized grid needs another pass.
        if (width() < x + mCellWidth) {
            x = gap;
            y += mCellHeight + gap;
        }
    }
    // If the last cell is at y 155 and the widget is 200 high, the grid scrolls by up to 155 + 115
    // - 200 = 70. Content that fits gives 0.
    mMaxScroll = qMax(0, y + mCellHeight - height());
    mScrollOffset = 0;
    update();
}

void StudentDisplayWidget::uncheckStudent(int sid)
{
    for (StudentDisplayItem *item : qAsConst(mItems)) {
        // This class only clears the mark; whoever receives the item from student_clicked may set
        // it.
        if (item->sid == sid)
            item->selected = false;
    }
    relayout();
}

void StudentDisplayWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Shifts the whole drawing, so the items keep their content coordinates while scrolling.
    painter.translate(0, -mScrollOffset);
    const int photoHeight = scaledInt(93);
    const int mark = scaledInt(20);
    for (const StudentDisplayItem *item : qAsConst(mShownItems)) {
        // Without a usable photo the cell still shows its mark and name.
        if (item->photo && !item->photo->isNull())
            painter.drawPixmap(QRect(item->x, item->y, mCellWidth, photoHeight), *item->photo);
        if (item->selected)
            painter.drawPixmap(QRect(item->x + mCellWidth - mark, item->y, mark, mark), mCheckMark);
        painter.drawText(QRect(item->x, item->y + photoHeight, mCellWidth, mark), Qt::AlignCenter,
                         item->name);
    }
}

void StudentDisplayWidget::mousePressEvent(QMouseEvent *event)
{
    mPressX = event->pos().x();
    mPressY = event->pos().y();
    mMoved = false;
    mPressedItem = nullptr;
    // Into content coordinates: a press at y 50 with the grid scrolled by 70 looks for a cell at y
    // 120.
    const QPoint p = event->pos() + QPoint(0, mScrollOffset);
    for (StudentDisplayItem *item : qAsConst(mShownItems)) {
        if (QRect(item->x, item->y, mCellWidth, mCellHeight).contains(p)) {
            mPressedItem = item;
            break;
        }
    }
}

void StudentDisplayWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!mMoved) {
        // A shaking finger still taps; the scroll starts on the next move.
        if ((event->pos() - QPoint(mPressX, mPressY)).manhattanLength() >= scaledInt(10))
            mMoved = true;
        // The press point is left unchanged, so the first scroll step also covers the distance
        // moved so far.
        return;
    }
    // Moving the finger up from 200 to 180 adds 20 and shows lower rows.
    mScrollOffset += mPressY - event->pos().y();
    mPressX = event->pos().x();
    // Follows the finger even when the offset is held at an end, so turning back scrolls at once.
    mPressY = event->pos().y();
    mScrollOffset = qBound(0, mScrollOffset, mMaxScroll);
    update();
}

void StudentDisplayWidget::mouseReleaseEvent(QMouseEvent *)
{
    // A press on a gap has no item, and a drag is no tap even if it ends on its starting cell.
    if (mPressedItem && !mMoved) {
        emit student_clicked(
            mPressedItem, QRect(mPressedItem->x, mPressedItem->y - mScrollOffset, mCellWidth, mCellHeight));
    }
    mPressedItem = nullptr;
    update();
}
