/*
 * Fills teams with students one at a time, keeping the desks' student pointers, the roster items'
 * selected flags and mComplete in step. A tap on the grid enters onStudentSelected, which changes
 * desk and flag together and emits finished; a removal that starts in the seat block goes first to
 * the grid and then to onUncheckStudent. Filter taps change what the grid shows and leave the
 * seating alone. clearSelection drops the grid's team, so it has to come before showTeam.
 */
#include "roster/teammemberselectpage.h"

#include "cloud/seatgroup.h"
#include "foundation/pixmapcache.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "foundation/touchscrollarea.h"
#include "roster/studentdisplayitem.h"
#include "roster/studentdisplaywidget.h"
#include "roster/studentframe.h"
#include "roster/teammemberdisplaywidget.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each arg() fills the lowest marker still left, so the order of the calls must match the
// numbering. The pressed rule stands last and therefore wins while a checked button is held down.
QString memberPageRoundButtonStyle(int radius, int font, const QString &normal, const QString &checked,
                                   const QString &pressed)
{
    return QStringLiteral(
               "QPushButton { %1 border-radius: %2px; font: %3px Microsoft Yahei; color: #333333; }"
               "QPushButton:checked { %4 color: white; }"
               "QPushButton:pressed { %5 }")
        .arg(normal)
        .arg(radius)
        .arg(font)
        .arg(checked, pressed);
}

QString memberPageGenderStyle(const QString &colour)
{
    return memberPageRoundButtonStyle(
        scaledInt(25), scaledFontPixelSize(24),
        QStringLiteral("background-color: white; border: 2px solid %1;").arg(colour),
        QStringLiteral("background-color: %1;").arg(colour),
        QStringLiteral("background-color: %1;").arg(colour));
}

// Checkable but in no exclusive group: a second tap releases the button, and the slots have to
// raise its rivals themselves. When clicked is emitted, the checked state has already changed.
QPushButton *memberPageFilterButton(QWidget *parent, const QString &name, const QString &text,
                                    const QString &style)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setFixedSize(scaledInt(50), scaledInt(50));
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(style);
    return button;
}

} // namespace

// These positions hold until showTeam computes them anew. With a scale of 1 and width 1000 the
// frame starts at 300 and is 700 wide; the grid takes 610 of that and the button strip 90.
TeamMemberSelectPage::TeamMemberSelectPage(const StudentData &roster, int width, int height, QWidget *parent)
    : QWidget(parent), mRoster(roster), mWidth(width), mHeight(height)
{
    resize(width, height);
    mSeatBlock = new TeamMemberDisplayWidget(this);
    mSeatBlock->setGeometry(scaledInt(50), 0, scaledInt(200), height);

    auto *frame = new StudentFrame(this);
    frame->setObjectName(QStringLiteral("frame2"));
    frame->setGeometry(scaledInt(300), 0, width - scaledInt(300), height);
    mGrid = new StudentDisplayWidget(mRoster, frame);
    mGrid->setGeometry(0, 0, width - scaledInt(390), height);

    auto *area = new TouchScrollArea(frame);
    // showTeam finds the strip by this name.
    area->setObjectName(QStringLiteral("pyTouchArea"));
    area->setGeometry(width - scaledInt(390), 0, scaledInt(90), height);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto *column = new QWidget;
    auto *buttons = new QVBoxLayout(column);

    QPushButton *male = memberPageFilterButton(column, QStringLiteral("btnMale"), QStringLiteral("男"),
                                               memberPageGenderStyle("#2378E2"));
    buttons->addWidget(male, 0, Qt::AlignHCenter);
    QPushButton *female = memberPageFilterButton(column, QStringLiteral("btnFemale"), QStringLiteral("女"),
                                                 memberPageGenderStyle("#F3406E"));
    buttons->addWidget(female, 0, Qt::AlignHCenter);
    connect(male, &QPushButton::clicked, this, &TeamMemberSelectPage::onMaleChecked);
    connect(female, &QPushButton::clicked, this, &TeamMemberSelectPage::onFemaleChecked);

    const QString initialStyle = memberPageRoundButtonStyle(
        scaledInt(25), scaledFontPixelSize(24), QStringLiteral("background-color: #D8ECE5; border: none;"),
        QStringLiteral("background-color: #00BA7C;"), QStringLiteral("background-color: #D8FFE5;"));
    for (const QString &initial : mGrid->initials()) {
        QPushButton *button = memberPageFilterButton(column, QString(), initial, initialStyle);
        buttons->addWidget(button, 0, Qt::AlignHCenter);
        connect(button, &QPushButton::clicked, this, [this, initial] { onPinyinMapped(initial); });
        // Appended in the order of initials(), because onPinyinMapped uses an index from that list
        // here.
        mInitialButtons.append(button);
    }
    buttons->addStretch();
    // The scroll area takes ownership of the parentless column, whose layout must already be
    // installed, or it stays invisible.
    area->setWidget(column);

    connect(mGrid, &StudentDisplayWidget::student_clicked, this, &TeamMemberSelectPage::onStudentSelected);
    // Slots run in the order they were connected, so the grid has handled the removal before
    // finished(false) goes out.
    connect(mSeatBlock, &TeamMemberDisplayWidget::uncheck, mGrid, &StudentDisplayWidget::uncheckStudent);
    connect(mSeatBlock, &TeamMemberDisplayWidget::uncheck, this, &TeamMemberSelectPage::onUncheckStudent);
    mGrid->relayout();
}

// The item's selected flag decides between taking the student off and seating the student. A null
// item, a member of another team or a team without a free desk changes nothing and emits nothing.
void TeamMemberSelectPage::onStudentSelected(StudentDisplayItem *item, QRect rect)
{
    if (!item)
        return;
    const QList<SeatDesk *> &desks = mSeatBlock->desks();
    if (item->selected) {
        // Only the shown team's members can be taken off here; a student of another team stays.
        const auto seat = std::find_if(desks.cbegin(), desks.cend(), [item](const SeatDesk *d) {
            return d->student && d->student->sid == item->sid;
        });
        if (seat == desks.cend())
            return;
        // The pointer is cleared at once, as a null student marks a desk as free. The role goes
        // too, so that the next student does not inherit it.
        delete (*seat)->student;
        (*seat)->student = nullptr;
        (*seat)->role = 0;
        mSeatBlock->update();
        item->selected = false;
        mComplete = false;
        emit finished(false);
        return;
    }
    // First match in list order; a desk with space set is passed over even when nobody sits there.
    const auto seat = std::find_if(desks.cbegin(), desks.cend(),
                                   [](const SeatDesk *d) { return !d->student && !d->space; });
    if (seat == desks.cend())
        return;
    SeatDesk *desk = *seat;
    // The desk's corner in the seat block: the drawing is centred, then shifted by the block's
    // offset. A block 240 wide, a team 200 wide, no offset and x 30 give 20 + 0 + 30 = 50.
    const QPoint deskAt((mSeatBlock->width() - mSeatBlock->teamWidth()) / 2 + mSeatBlock->offsetX() + desk->x,
                        (mSeatBlock->height() - mSeatBlock->drawingHeight()) / 2 + mSeatBlock->offsetY() +
                            desk->y);
    flyPhoto(item, rect, QRect(deskAt, QSize(desk->width, desk->height)));
    desk->student = new SeatStudent{item->sid, item->name, nullptr};
    mSeatBlock->update();
    item->selected = true;
    // Asked after the flag is set, or the last student to be seated would still count as missing.
    mComplete = mGrid->allSelected();
    emit finished(mComplete);
}

// The seating does not wait for this animation. cell is taken in the frame's coordinates, which
// match the grid's because the grid sits at 0, 0, and target in the seat block's; both are mapped
// to the page, the label's parent. Just the top left corners count, so the photo keeps its size on
// the way.
void TeamMemberSelectPage::flyPhoto(const StudentDisplayItem *item, const QRect &cell, const QRect &target)
{
    const QWidget *frame = mGrid->parentWidget();
    const QPoint start = frame->mapTo(this, cell.topLeft());
    const QPoint end = mSeatBlock->mapTo(this, target.topLeft());
    const QSize size(scaledInt(90), scaledInt(120));

    auto *label = new QLabel(this);
    label->setAttribute(Qt::WA_DeleteOnClose);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    label->setScaledContents(true);
    PixmapCache::instance()->showIn(label, mRoster.imagePathBySid(item->sid),
                                    QStringLiteral(":/images/student_default.png"));
    label->setGeometry(QRect(start, size));
    label->show();
    label->raise();

    auto *flight = new QPropertyAnimation(label, "geometry", label);
    flight->setDuration(800);
    flight->setEasingCurve(QEasingCurve::OutQuad);
    flight->setStartValue(label->geometry());
    flight->setEndValue(QRect(end, size));
    // Closing deletes the label through WA_DeleteOnClose, and the animation is its child. If the
    // page goes first, it takes both along.
    connect(flight, &QPropertyAnimation::finished, label, &QLabel::close);
    flight->start(QAbstractAnimation::DeleteWhenStopped);
}

void TeamMemberSelectPage::onPinyinMapped(QString head_py)
{
    const int index = mGrid->initials().indexOf(head_py);
    // An unknown initial gives index -1, for which value() returns null.
    QPushButton *button = mInitialButtons.value(index);
    if (!button)
        return;
    if (button->isChecked()) {
        mGrid->setInitialFilter(head_py);
        // setChecked() emits no clicked, so raising the others does not call this slot again.
        for (QPushButton *other : qAsConst(mInitialButtons)) {
            if (other != button)
                other->setChecked(false);
        }
    } else {
        mGrid->setInitialFilter(QString());
    }
    mGrid->relayout();
}

// 1 filters for this button, 0 for the female one, and 2 lifts the filter. Raising the other
// button emits no clicked, so its slot does not run and overwrite the filter with 2.
void TeamMemberSelectPage::onMaleChecked(bool checked)
{
    if (checked) {
        if (auto *female = findChild<QPushButton *>(QStringLiteral("btnFemale")))
            female->setChecked(false);
        mGrid->setGenderFilter(1);
    } else {
        mGrid->setGenderFilter(2);
    }
    mGrid->relayout();
}

void TeamMemberSelectPage::onFemaleChecked(bool checked)
{
    if (checked) {
        if (auto *male = findChild<QPushButton *>(QStringLiteral("btnMale")))
            male->setChecked(false);
        mGrid->setGenderFilter(0);
    } else {
        mGrid->setGenderFilter(2);
    }
    mGrid->relayout();
}

// One student taken off is enough to break completeness, so the grid need not be asked.
void TeamMemberSelectPage::onUncheckStudent(int)
{
    mComplete = false;
    emit finished(false);
}

// Raising the buttons does not run their slots, so the grid's filters have to be cleared directly.
void TeamMemberSelectPage::resetFilters()
{
    mGrid->setGenderFilter(2);
    mGrid->relayout();
    mGrid->setInitialFilter(QString());
    mGrid->relayout();
    for (QPushButton *button : qAsConst(mInitialButtons))
        button->setChecked(false);
    for (const char *name : {"btnMale", "btnFemale"}) {
        if (auto *button = findChild<QPushButton *>(QLatin1String(name)))
            button->setChecked(false);
    }
}

// Touches the grid alone: mCurrentTeam, the seat block and the SeatStudent records on the desks
// stay, and no finished is emitted.
void TeamMemberSelectPage::clearSelection()
{
    mGrid->setCurrentTeam(nullptr);
    for (StudentDisplayItem *item : mGrid->items())
        item->selected = false;
    mGrid->relayout();
}

// Flags are added, not replaced, so stale ones need clearSelection first. Ids that are not in the
// roster are skipped and duplicates do no harm; an empty list still recomputes mComplete and emits
// finished.
void TeamMemberSelectPage::setSelectedStudents(const QList<int> &sids)
{
    for (int sid : sids) {
        for (StudentDisplayItem *item : mGrid->items()) {
            if (item->sid == sid)
                item->selected = true;
        }
    }
    mGrid->relayout();
    mComplete = mGrid->allSelected();
    emit finished(mComplete);
}

// A null team is allowed and is shown as a block without desks.
void TeamMemberSelectPage::showTeam(SeatGroup *team, int teamCount)
{
    mCurrentTeam = team;
    mTeamCount = teamCount;

    const int teamWidth = team ? team->width : 0;
    // The team's width is raised to at least 220, then capped at half the page. With a scale of 1,
    // a page 1200 wide and a team 400 wide, block is 420, the frame runs from 460 to 1180 and the
    // grid is 630 wide; a team of 900 is cut to 600, making block 620.
    const int block = scaledInt(20) + std::min(mWidth / 2, std::max(teamWidth, scaledInt(220)));
    mSeatBlock->setGeometry(scaledInt(20), 0, block, mHeight);
    QWidget *frame = mGrid->parentWidget();
    frame->setGeometry(block + scaledInt(40), 0, mWidth - block - scaledInt(60), mHeight);
    mGrid->setGeometry(0, 0, frame->width() - scaledInt(90), mHeight);
    if (auto *area = frame->findChild<TouchScrollArea *>(QStringLiteral("pyTouchArea")))
        area->setGeometry(frame->width() - scaledInt(90), 1, scaledInt(90) - 2, mHeight - 2);

    const int drawingHeight = (team ? team->height : 0) + scaledInt(70);
    mSeatBlock->setTeam(team, team ? team->desks : QList<SeatDesk *>(), teamWidth, drawingHeight);
    if (mSeatBlock->height() < drawingHeight)
        mSeatBlock->setOffsetY((mSeatBlock->height() - drawingHeight) / 2);
    mSeatBlock->update();

    // Comes last, so that the roster is laid out for the new width as well as the new team.
    mGrid->setCurrentTeam(team);
    mGrid->relayout();
}
