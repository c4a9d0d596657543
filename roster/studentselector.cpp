/*
 * Shows the class as a grid of student cards with a column of initials that filters them, and
 * turns taps into lists of student ids. A student is known by position: the cards, the entries in
 * mChoice and the roster are built in the same order in the constructor, and ids are looked up
 * only when something is emitted or comes in. A tap goes to onStudentMapped, which either emits at
 * once or, in multi-select mode, only changes the selection until emitSelectedStudents is called.
 * Filtering, resizing and a new card size all end in layoutVisibleItems, which needs mColumns to
 * be up to date.
 */
#include "roster/studentselector.h"

#include "cloud/badge.h"
#include "cloud/badgeapi.h"
#include "cloud/platmgr.h"
#include "cloud/studentbadgecount.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "foundation/studentdata.h"
#include "foundation/toastwidget.h"
#include "foundation/touchscrollarea.h"
#include "roster/badgeflight.h"
#include "roster/filtercolumn.h"
#include "roster/pinyininitials.h"
#include "roster/studentitem.h"

#include <QDebug>
#include <QGridLayout>
#include <QHash>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Design units of the filter column and the grid area's height before the first resize.
constexpr int kFilterColumnWidth = 90;
constexpr int kBuiltAreaWidth = 1270;
constexpr int kBuiltHeight = 680;

} // namespace

// The four functions given to mChoice reach the cards through mItems by position, so every
// position mChoice knows must have a card. The tile sizes set here are the fallback if the stored
// display size is outside the table.
StudentSelector::StudentSelector(const FeatureServices &services, const QList<Student> &preselected,
                                 bool showShake, QWidget *parent)
    : QWidget(parent), mServices(services),
      mChoice({[this](int p) { return mItems.at(p)->sex(); },
               [this](int p) { return mItems.at(p)->isChecked(); },
               [this](int p, bool on) { mItems.at(p)->setChecked(on); },
               [this](int p, bool on) { mItems.at(p)->setMultiSelectMode(on); }}),
      mTileWidth(scaledInt(90)), mTileHeight(scaledInt(150)), mSpacing(scaledInt(50))
{
    applyDisplaySize(mServices.settings.studentDisplaySize());
    // The display size must be applied first, as it changes the divisor. At a scale of 1 with size
    // 3, a card takes 90 + 50 units and 1270 / 140 gives 9 columns. The inner max avoids dividing
    // by zero, the outer one keeps at least one column.
    mColumns = std::max(1, scaledInt(kBuiltAreaWidth) / std::max(1, mSpacing + mTileWidth));

    mStudentArea = new TouchScrollArea(this);
    mStudentArea->setObjectName(QStringLiteral("studentArea"));
    auto *studentContent = new QWidget;
    studentContent->setObjectName(QStringLiteral("studentContent"));
    mGrid = new QGridLayout(studentContent);
    mGrid->setObjectName(QStringLiteral("studentLayout"));
    mGrid->setAlignment(Qt::AlignTop);
    FilterColumn::makeSeeThrough(mStudentArea, studentContent);
    mStudentArea->setGeometry(0, 0, scaledInt(kBuiltAreaWidth), scaledInt(kBuiltHeight));

    if (showShake) {
        mShakeButton = new QToolButton(this);
        mShakeButton->setObjectName(QStringLiteral("btnShake"));
        mShakeButton->setIcon(QIcon(QStringLiteral(":/timages/ic_shake.png")));
        mShakeButton->setIconSize(QSize(scaledInt(60), scaledInt(60)));
        mShakeButton->setStyleSheet(QStringLiteral("border-radius: %1px").arg(scaledInt(30)));
        mShakeButton->setGeometry(scaledInt(1170), scaledInt(580), scaledInt(60), scaledInt(60));
        connect(mShakeButton, &QToolButton::clicked, this, &StudentSelector::shake_clicked);
        updateShakeButton();
    }

    mShadowLine = new QWidget(this);
    mShadowLine->setObjectName(QStringLiteral("vline"));
    mShadowLine->setStyleSheet(
        QStringLiteral("background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, "
                       "y2:0, stop:0 #00000000, stop:1 #20000000)"));
    mShadowLine->setGeometry(scaledInt(kBuiltAreaWidth) - 5, 0, 5, scaledInt(kBuiltHeight));

    mFilter = new FilterColumn(this, {QStringLiteral("#2378E2"), QStringLiteral("#F3406E"),
                                      QStringLiteral("#D8ECE5"), QStringLiteral("#00BA7C"),
                                      QStringLiteral("#D8FFE5")});
    mChoice.setFilterColumn(mFilter);
    connect(&mChoice, &CardGridChoice::shown_changed, this, &StudentSelector::layoutVisibleItems);
    connect(&mChoice, &CardGridChoice::select_count_changed, this, &StudentSelector::select_count_changed);
    connect(&mChoice, &CardGridChoice::all_selected, this, &StudentSelector::all_selected);
    mFilter->area()->setGeometry(scaledInt(kBuiltAreaWidth), 0, scaledInt(kFilterColumnWidth),
                                 scaledInt(kBuiltHeight));

    // Cards are made from the roster as it stands now; positions refer to this list from here on.
    const QList<Student> roster = mServices.studentData.students;
    // Looked up by student id while the cards are made. If an id occurs twice the first entry
    // counts, and a student without an entry starts at 0 and 0.
    QHash<int, StudentBadgeCount> counts;
    for (const StudentBadgeCount &c : mServices.platform.badges()->badgeCounts()) {
        if (!counts.contains(c.sid))
            counts.insert(c.sid, c);
    }
    QSet<int> preselectedSids;
    for (const Student &s : preselected)
        preselectedSids.insert(s.sid);

    int row = 0;
    int column = 0;
    // Each pass appends one card to mItems and one entry to the selection, so p means the same
    // student in both. Skipping a student in one of them would shift every later position. The
    // click handler keeps p by value for the card's whole life.
    for (int p = 0; p < roster.size(); ++p) {
        const Student &student = roster.at(p);
        auto *card = new StudentItem(student, true);
        card->setProperty("imgUrl", student.imgUrl);
        card->setFixedSize(mTileWidth, mTileHeight);
        const auto count = counts.constFind(student.sid);
        if (count != counts.constEnd())
            card->setBonusPoints(count->badgeCount, count->bonusPoints);
        else
            card->setBonusPoints(0, 0);
        connect(card, &StudentItem::clicked, this, [this, p] { onStudentMapped(p); });
        mGrid->addWidget(card, row, column, Qt::AlignCenter);
        mItems.append(card);
        mChoice.selection().addCard(pinyinInitials(student.empName.left(1)));
        // The mark on the card and the record in the selection are separate, so a student chosen
        // beforehand needs both set.
        if (preselectedSids.contains(student.sid)) {
            card->setChecked(true);
            mChoice.selection().setChecked(p, true);
        }
        // Fills row by row: with 9 columns, position 8 ends row 0 and position 9 starts row 1 at
        // column 0.
        if (++column >= mColumns) {
            column = 0;
            ++row;
        }
    }

    // The initials come in plain string order: the empty one ("#"), then digits, then letters.
    mFilter->build(mChoice.selection().initials());
}

// This body runs before QWidget deletes its children. Each card deleted here leaves its parent
// first, so cards still in the grid are not deleted a second time.
StudentSelector::~StudentSelector()
{
    // Hidden cards have no parent: nobody else would delete them.
    qDeleteAll(mItems);
}

// Sizes run from 1 to 5 and index the table from 0: size 3 gives 90 by 160 with spacing 50. For 0,
// 6 or anything else outside, the result is false and *out is left untouched.
bool StudentSelector::tileMetrics(int size, TileMetrics *out)
{
    static const TileMetrics table[] = {
        {68, 121, 29}, {76, 135, 39}, {90, 160, 50}, {108, 192, 50}, {131, 233, 50}};
    if (size < 1 || size > int(std::size(table)))
        return false;
    *out = table[size - 1];
    return true;
}

// A size outside the table keeps the present metrics. Only the numbers change here; the caller has
// to recompute the columns, resize the cards and lay them out.
void StudentSelector::applyDisplaySize(int size)
{
    TileMetrics metrics;
    if (!tileMetrics(size, &metrics))
        return;
    mTileWidth = scaledInt(metrics.width);
    mTileHeight = scaledInt(metrics.height);
    mSpacing = scaledInt(metrics.spacing);
}

// Takes the width of the whole selector, filter column included. At a scale of 1 and 140 units per
// card, 1360 gives (1360 - 90) / 140 = 9, while 200 gives 110 / 140 = 0, raised to 1.
int StudentSelector::columnsForWidth(int width) const
{
    // Narrower than one card: one card per row.
    return std::max(1, (width - scaledInt(kFilterColumnWidth)) / std::max(1, mSpacing + mTileWidth));
}

void StudentSelector::resizeItems()
{
    // Cards hidden by a filter are resized too, so they have the right size when they come back.
    for (StudentItem *card : qAsConst(mItems))
        card->setFixedSize(mTileWidth, mTileHeight);
}

// The steps depend on each other: the column count needs the new tile width and spacing, and the
// layout needs the new column count.
void StudentSelector::changeStudentSize(int size)
{
    mServices.settings.setStudentDisplaySize(size);
    applyDisplaySize(size);
    mColumns = columnsForWidth(width());
    resizeItems();
    layoutVisibleItems();
}

void StudentSelector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    const int column = scaledInt(kFilterColumnWidth);
    // The parts are placed by hand, without an outer layout: the grid on the left, the filter
    // column on the right, and the 5 pixel shadow over the grid's right edge. The shake button
    // starts 100 units in from the grid's corner and is 60 wide, which leaves a gap of 40, as in
    // the constructor where 1270 - 100 gives 1170.
    mStudentArea->setGeometry(0, 0, w - column, h);
    mShadowLine->setGeometry(w - column - 5, 0, 5, h);
    mFilter->area()->setGeometry(w - column, 0, column, h);
    if (mShakeButton)
        mShakeButton->setGeometry(w - column - scaledInt(100), h - scaledInt(100), scaledInt(60),
                                  scaledInt(60));
    mColumns = columnsForWidth(w);
    resizeItems();
    layoutVisibleItems();
}

void StudentSelector::layoutVisibleItems()
{
    // Hidden cards leave the grid's content: the selector still owns them.
    mChoice.layOut(mGrid, mItems, mColumns, true);
}

// Outside multi-select mode a tap replaces the selection and emits that one student at once. In
// multi-select mode it only toggles the card, and the award waits for emitSelectedStudents.
void StudentSelector::onStudentMapped(int index)
{
    if (index < 0 || index >= mItems.size())
        return;
    const QList<Student> &roster = mServices.studentData.students;
    if (!mChoice.multiSelectMode()) {
        // The selection is set before the signal goes out, so whoever handles it already finds the
        // tapped card selected, which the badge animation depends on.
        mChoice.selection().setSelected({index});
        // The cards date from construction but the id is read from the present roster, which may
        // have become shorter; a position past its end emits nothing.
        if (index < roster.size())
            Q_EMIT students_selected({roster.at(index).sid});
        return;
    }
    StudentItem *card = mItems.at(index);
    // A limit of 0 or less means no limit. Only a card about to be checked is stopped: with a
    // limit of 3 and 3 chosen, a fourth tap shows the toast, but tapping a chosen card still
    // releases it.
    if (!card->isChecked() && mMaxSelect > 0 && mChoice.selection().selected().size() >= mMaxSelect) {
        qInfo() << "已达到最大选中个数";
        auto *toast = new ToastWidget(QStringLiteral("已达到最大选择个数"), this);
        toast->showShort();
        return;
    }
    const bool checked = !card->isChecked();
    card->setChecked(checked);
    mChoice.check(index, checked);
}

// The signal is emitted even with nothing selected, so receivers must cope with an empty list.
// Positions past the end of the present roster are left out.
void StudentSelector::emitSelectedStudents()
{
    const QList<Student> &roster = mServices.studentData.students;
    QList<int> sids;
    const QList<int> selected = mChoice.selection().selected();
    for (int p : selected) {
        if (p >= 0 && p < roster.size())
            sids.append(roster.at(p).sid);
    }
    Q_EMIT students_selected(sids);
}

// Picks students as emitSelectedStudents does, but returns copies of the records and emits
// nothing.
QList<Student> StudentSelector::selectedStudents() const
{
    const QList<Student> &roster = mServices.studentData.students;
    QList<Student> students;
    const QList<int> selected = mChoice.selection().selected();
    for (int p : selected) {
        if (p >= 0 && p < roster.size())
            students.append(roster.at(p));
    }
    return students;
}

void StudentSelector::setMaxSelectCount(int max)
{
    // Applies to later taps only: a selection already above the new limit is not cut back.
    mMaxSelect = max;
}

// There is no button if the constructor was told not to show one. Visibility is worked out only
// when this is called, so a change of the roster or of hasMac needs another call.
void StudentSelector::updateShakeButton()
{
    if (!mShakeButton)
        return;
    const StudentData *data = &mServices.studentData;
    mShakeButton->setVisible(!data->students.isEmpty() && data->hasMac);
}

// Turns ids into positions and replaces the whole selection with them; students_selected is not
// emitted from here. With roster ids 5, 7, 9 and the request 9, 7, positions 1 and 2 are selected.
// Unknown ids are ignored, and the smaller of the two sizes keeps positions within both roster and
// cards.
void StudentSelector::onWillBadgeToStudents(const QList<int> &student_ids)
{
    const QSet<int> ids(student_ids.cbegin(), student_ids.cend());
    const QList<Student> &roster = mServices.studentData.students;
    const int known = std::min(roster.size(), mItems.size());
    QList<int> positions;
    for (int p = 0; p < known; ++p) {
        if (ids.contains(roster.at(p).sid))
            positions.append(p);
    }
    mChoice.selection().setSelected(positions);
}

// Works through the filters alone; this method does not touch the checked cards itself.
void StudentSelector::resetSelection()
{
    mChoice.clearFilters();
}

// Updates the cards in place, without a new layout. Students missing from counts keep the numbers
// they show, and ids that match no card are passed over.
void StudentSelector::showBadgeCounts(const QList<StudentBadgeCount> &counts)
{
    const QList<Student> &roster = mServices.studentData.students;
    QHash<int, int> firstPosition;
    for (int p = 0; p < roster.size(); ++p) {
        if (!firstPosition.contains(roster.at(p).sid))
            firstPosition.insert(roster.at(p).sid, p);
    }
    for (const StudentBadgeCount &c : counts) {
        const int p = firstPosition.value(c.sid, -1);
        if (p >= 0 && p < mItems.size())
            mItems.at(p)->setBonusPoints(c.badgeCount, c.bonusPoints);
    }
}

// The time grows with the square of the distance, between 800 and 1200 ms. At a scale of 1, an
// offset of 600 gives 360000 * 1200 / 518825 = 832 ms; 300 gives 208, raised to 800. The divisor
// is kept at 1 or more.
int StudentSelector::badgeFlightDuration(const QPoint &offset)
{
    constexpr int kMinMs = 800;
    constexpr int kMaxMs = 1200;
    // Offsets beyond a million pixels fly the longest anyway; bounding them keeps the square
    // sum and its product with kMaxMs well inside 64 bits.
    constexpr qint64 kBound = 1 << 20;
    const qint64 dx = std::clamp<qint64>(offset.x(), -kBound, kBound);
    const qint64 dy = std::clamp<qint64>(offset.y(), -kBound, kBound);
    const qint64 d2 = dx * dx + dy * dy;
    const qint64 ms = d2 * kMaxMs / std::max(1, scaledInt(518825));
    return int(std::clamp<qint64>(ms, kMinMs, kMaxMs));
}

// Flies one badge to each selected card on screen, so the selection must already hold the awarded
// students when this is called. The start comes in global coordinates and is mapped into this
// widget, where the flights are drawn.
void StudentSelector::playBadgeIssueAnimation(const Badge &badge, QPoint globalFrom)
{
    const QList<StudentItem *> targets = BadgeFlight::landingCards(mItems, mChoice.selection().selected());

    // Cards put into the grid since the last pass of the event loop get their places now.
    mGrid->activate();
    const QPoint from = mapFromGlobal(globalFrom);
    const QString picture = BadgeFlight::picturePath(badge);
    const QPoint start = BadgeFlight::startRect(from).topLeft();
    const int side = scaledInt(70);
    for (StudentItem *card : targets) {
        // A card that a filter hides is not in this window: its student still gets the award,
        // but there is nowhere on screen for the badge to land.
        if (!isAncestorOf(card) || card->isHidden())
            continue;
        // The landing square is centred on the card in the card's own coordinates, then mapped
        // into the selector's. At a scale of 1, a card of 90 by 160 gives a corner of (10, 45);
        // with the card at (140, 0) the badge lands at (150, 45).
        QRect end(0, 0, side, side);
        end.moveCenter(card->rect().center());
        end.moveTopLeft(card->mapTo(this, end.topLeft()));
        // Distance is measured between top-left corners at both ends, so cards farther away can
        // get a longer flight.
        BadgeFlight::launch(this, picture, from, end, badgeFlightDuration(end.topLeft() - start));
    }
}
