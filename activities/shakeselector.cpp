/*
 * Collects the students who answer a shake and hands the ticked ones on. The constructor builds
 * the page, connects to the station and starts the shake; each report then goes through
 * onShakeOne, which turns the sender into a student id and adds it to or removes it from mGrid.
 * The grid holds both the ids shown and the ticked ones, and the slots work on it. Issuing emits
 * the ticked ids and closes the window; closing deletes the selector, and the destructor ends the
 * shake.
 */
#include "activities/shakeselector.h"

#include "activities/pickedstudentgrid.h"
#include "common/peertext.h"
#include "foundation/cardintake.h"
#include "foundation/logging.h"
#include "foundation/menualiasmap.h"
#include "foundation/roundtitlebar.h"
#include "foundation/scale.h"
#include "foundation/studentdata.h"
#include "foundation/touchscrollarea.h"
#include "roster/studentitem.h"
#include "shell/stationrefusal.h"
#include "station/r2208comunicator.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Design size before scaling. The height is the 50 of the title bar plus the 460 of the page below
// it.
constexpr int kShakeContentWidth = 830;
constexpr int kShakeContentHeight = 510;

} // namespace

ShakeSelector::ShakeSelector(const FeatureServices &services, QWidget *parent)
    : MaskWidget(parent), mServices(services)
{
    setAttribute(Qt::WA_DeleteOnClose);
    mButtonStyle =
        QStringLiteral("QPushButton { border: none; border-radius: %1px; background-color: #00BA7C; "
                       "color: white; font-size: %2px; font-family: \"Microsoft YaHei\"; }"
                       "QPushButton:pressed { background-color: #00FF7C; }"
                       "QPushButton:disabled { background-color: #cccccc; }")
            .arg(scaledInt(20))
            .arg(scaledFontPixelSize(18));

    mContent->resize(scaledSize(QSize(kShakeContentWidth, kShakeContentHeight)));
    resize(mContent->size());

    auto *bar = new RoundTitleBar(mContent);
    bar->setObjectName(QStringLiteral("title_bar"));
    bar->setGeometry(scaledRect(QRect(0, 0, kShakeContentWidth, 50)));
    bar->setTitle(QStringLiteral("摇一摇"));
    connect(bar, &RoundTitleBar::close_clicked, this, &QWidget::close);

    // Before the station is connected and started, because onShakeOne works on the grid created
    // here.
    buildPage();

    R2208Comunicator *station = &mServices.station;
    connect(station, &R2208Comunicator::shake_report, this, &ShakeSelector::onShakeOne);
    connect(station, &R2208Comunicator::shake_finish, this, &ShakeSelector::onShakeFinish);
    // Started only after both signals are connected, so that no early report is missed. The result
    // is kept because the destructor must end only a shake that was started.
    mShakeStarted = station->startShake();
    if (!mShakeStarted) {
        // After the opener has shown the selector: the box then stands over it, and closing it
        // happens outside the opener's own call.
        QTimer::singleShot(0, this, &ShakeSelector::onStartNotSent);
    }
}

ShakeSelector::~ShakeSelector()
{
    // A failed end can only be logged, as the window is already going away.
    if (mShakeStarted && !mServices.station.endShake())
        qWarning() << "ShakeSelector: the shake end did not reach the station";
}

QString ShakeSelector::badgeWord() const
{
    return MenuAliasMap::instance()->alias(QStringLiteral("小红花"));
}

void ShakeSelector::buildPage()
{
    mPage = new QWidget(mContent);
    mPage->setObjectName(QStringLiteral("shakePage"));
    mPage->setGeometry(scaledRect(QRect(0, 50, kShakeContentWidth, 460)));

    auto *area = new TouchScrollArea(mPage);
    area->setObjectName(QStringLiteral("shakeArea"));
    area->setGeometry(scaledRect(QRect(0, 0, kShakeContentWidth, 390)));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The inner widget takes the width of the viewport and grows in height with the grid's rows,
    // which then scroll.
    area->setWidgetResizable(true);
    area->setStyleSheet(
        QStringLiteral(
            "QScrollArea { background: transparent; border: none; }"
            "QScrollBar:vertical { width: %1px; background: rgba(240, 240, 240, 127); border: none; }"
            "QScrollBar::handle:vertical { background: rgba(136, 179, 255, 255); min-height: %1px; "
            "border-radius: %2px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }")
            .arg(scaledInt(10))
            .arg(scaledInt(5)));
    auto *inner = new QWidget(area);
    inner->setObjectName(QStringLiteral("shakeGrid"));
    auto *layout = new QGridLayout(inner);
    layout->setObjectName(QStringLiteral("studentResultLayout"));
    layout->setSpacing(0);
    // Keeps a few tiles at the top instead of spreading their rows over the whole height.
    layout->setAlignment(Qt::AlignTop);
    area->setWidget(inner);
    mGrid = new PickedStudentGrid(mServices, mPage, layout, kColumns, this);
    connect(mGrid, &PickedStudentGrid::tile_clicked, this, &ShakeSelector::onStudentMapped);

    auto *line = new QLabel(mPage);
    line->setObjectName(QStringLiteral("separator"));
    line->setStyleSheet(QStringLiteral("background-color: #cccccc;"));
    line->setGeometry(0, scaledInt(390), scaledInt(kShakeContentWidth), 1);

    QCheckBox *all = PickedStudentGrid::addSelectAllBox(mPage, QRect(30, 405, 100, 40));
    // clicked, unlike toggled, is not emitted when code sets the tick, so only a user's click
    // selects or clears all.
    connect(all, &QCheckBox::clicked, this, &ShakeSelector::onSelectAllClicked);

    auto *issue = new QPushButton(QStringLiteral("颁发") + badgeWord(), mPage);
    issue->setObjectName(QStringLiteral("multi_btnBadgeIssue"));
    issue->setStyleSheet(mButtonStyle);
    issue->setCursor(Qt::PointingHandCursor);
    // 680 is the page's 830 less the button's 150; half of it, 340, leaves equal space on both
    // sides.
    issue->setGeometry(scaledInt(680) / 2, scaledInt(405), scaledInt(150), scaledInt(40));
    connect(issue, &QPushButton::clicked, this, &ShakeSelector::onSelectStudentBadgeIssue);
}

void ShakeSelector::onStartNotSent()
{
    // The selector may be deleted while the refusal is shown; the pointer is then null and close()
    // is skipped.
    QPointer<ShakeSelector> self(this);
    // The shake is no question round, but its start is refused in the same words.
    StationRefusal::shown(this, StationRound::Start::Disconnected);
    if (self)
        close();
}

// Applies one report to the grid. A sender without a student (-1) and a result other than confirm
// or cancel change nothing. A repeated confirm, or a cancel from a student who is not shown,
// returns early and leaves the tiles alone.
void ShakeSelector::onShakeOne(const QString &mac, const QString &result)
{
    if (Logging::wireOn())
        qDebug().noquote() << QStringLiteral("onShakeOne ") + peerText(mac) + QLatin1Char(' ') +
                                  peerText(result);
    const int sid = CardIntake(mServices.studentData).studentOf(mac);
    if (sid == -1)
        return;
    if (result == QLatin1String("confirm")) {
        if (mGrid->ids().contains(sid))
            return;
        // A new student comes last and is ticked, while the others keep their ticks: with 3 and 8
        // shown and only 3 ticked, a confirm from 5 gives 3, 8, 5 with 3 and 5 ticked.
        mGrid->setIds(mGrid->ids() << sid, mGrid->selectedIds() << sid);
        mGrid->rebuild();
    } else if (result == QLatin1String("cancel")) {
        if (!mGrid->ids().contains(sid))
            return;
        qDebug() << "remove";
        QList<int> ids = mGrid->ids();
        QList<int> selected = mGrid->selectedIds();
        ids.removeAll(sid);
        // Removed from both lists, or a student no longer shown would still be among the ids
        // handed on. For an unticked student this removes nothing.
        selected.removeAll(sid);
        mGrid->setIds(ids, selected);
        mGrid->rebuild();
    }
}

void ShakeSelector::onShakeFinish(int code, const QString &error)
{
    // The window alone decides when the shake period ends; the grid stays as it is.
    Q_UNUSED(code)
    Q_UNUSED(error)
}

QList<int> ShakeSelector::selectedIds() const
{
    return mGrid->selectedIds();
}

QList<int> ShakeSelector::shakenIds() const
{
    return mGrid->ids();
}

QList<StudentItem *> ShakeSelector::resultItems() const
{
    return mGrid->items();
}

void ShakeSelector::onStudentMapped(int sid)
{
    mGrid->toggle(sid);
}

void ShakeSelector::onSelectAllClicked(bool checked)
{
    mGrid->selectAll(checked);
}

void ShakeSelector::onSelectStudentBadgeIssue()
{
    const QList<int> selected = mGrid->selectedIds();
    // With nobody ticked the window stays open and the shake goes on.
    if (selected.isEmpty())
        return;
    // Emitted before close(), which leads to the selector's deletion and so to the end of the
    // shake.
    Q_EMIT students_selected(selected);
    close();
}
