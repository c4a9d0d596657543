/*
 * Shows a set of students as tiles and sends one shared badge award for those selected. The
 * selection lives in mSelected as indexes into mStudents, and mItems has the same order, so one
 * index names both a student and a tile; tile taps and the select-all box must keep that list, the
 * ticks and the issue button in step. Control runs from the issue button to a picker in its own
 * window, from the chosen badge to mAward, and back through award_result, which decides whether
 * the window closes.
 */
#include "activities/tgroupstudentwindow.h"

#include "cloud/badgeapi.h"
#include "cloud/badgehistoryapi.h"
#include "cloud/lessonapi.h"
#include "cloud/platmgr.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/keyboarduse.h"
#include "foundation/menualiasmap.h"
#include "foundation/mymenu.h"
#include "foundation/progressdialog.h"
#include "foundation/scale.h"
#include "foundation/textspeaker.h"
#include "foundation/touchscrollarea.h"
#include "rewards/badgeselector.h"
#include "roster/studentitem.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace {

// Design sizes of the inner panel; the window is the panel plus the shadow's 10 px all round.
constexpr int kMemberPanelWidth = 600;
constexpr int kMemberPanelHeight = 480;
// Tiles per row; the grid cell of a tile is worked out from its index with this.
constexpr int kMemberColumns = 5;
// The badge picker and the detail step that opens below it.
constexpr int kMemberPickerHeight = 410;
// Added to the picker's height from the start, so the detail step has room without the window
// being resized.
constexpr int kMemberPickerDetailHeight = 220;

// Looks the word up in the alias map at each call, so nothing here holds a copy that could go
// stale.
QString badgeWord()
{
    return MenuAliasMap::instance()->alias(QStringLiteral("小红花"));
}

} // namespace

// The list is moved into mStudents, so the parameter must not be read in the body; buildLayout
// works from the members and needs them set first.
TGroupStudentWindow::TGroupStudentWindow(const FeatureServices &services, QList<Student> students, int mode,
                                         QWidget *parent)
    : ShadowWindow(parent), mServices(services), mStudents(std::move(students)), mMode(mode),
      mAward(this, *services.platform.badges(), *services.platform.badgeHistory(),
             *services.platform.timetable())
{
    // Nothing refers to a member window once it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    buildLayout();
    connect(&mAward.flow(), &AwardFlow::award_result, this, &TGroupStudentWindow::onBadgeIssueResult);

    // Only the panel is scaled; the shadow margin stays 10 px a side at any scale. At scale 1 the
    // window is 620 by 500.
    resize(scaledInt(kMemberPanelWidth) + 20, scaledInt(kMemberPanelHeight) + 20);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Adding the area's origin matters where a taskbar or the screen layout shifts it from
        // 0,0. With an area 1920 wide at x 0 and a window 620 wide, x is 650.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

TGroupStudentWindow::~TGroupStudentWindow()
{
    // mAward can still be read here because members are destroyed after the destructor's body has
    // run.
    if (mAward.pending())
        qInfo() << "TGroupStudentWindow: closed while its award waits for the platform";
}

void TGroupStudentWindow::buildLayout()
{
    QWidget *panel = mPanel;

    auto *titleBg = new QLabel(panel);
    titleBg->setObjectName(QStringLiteral("titleBg"));
    titleBg->setScaledContents(true);
    titleBg->setPixmap(QPixmap(QStringLiteral(":/timages/ic_group_title_bg.png")));
    titleBg->setGeometry(scaledRect(QRect(81, 27, 438, 64)));

    // Only mode 1 gets the buzzer title; any other value falls to the task title.
    auto *title = new QLabel(mMode == 1 ? QStringLiteral("抢答成功") : QStringLiteral("完成任务"), panel);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(
        QStringLiteral("QLabel { font-size: %1px; font-family: Microsoft YaHei; "
                       "                            color: white; background-color: transparent }")
            .arg(scaledFontPixelSize(24)));
    title->setGeometry(scaledRect(QRect(200, 27, 200, 50)));

    auto *closeButton = new QToolButton(panel);
    closeButton->setObjectName(QStringLiteral("btnClose"));
    KeyboardUse::markCancel(closeButton);
    closeButton->setIcon(QIcon(QStringLiteral(":/timages/ic_close_gray.png")));
    closeButton->setIconSize(scaledSize(QSize(22, 22)));
    closeButton->setStyleSheet(QStringLiteral("border: none; background-color: transparent;"));
    closeButton->setGeometry(scaledRect(QRect(568, 10, 22, 22)));
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);

    auto *area = new TouchScrollArea(panel);
    area->setObjectName(QStringLiteral("memberArea"));
    area->setGeometry(scaledRect(QRect(10, 91, 580, 310)));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("border: none;"));
    // The content widget grows to fill the area, which lets the grid's vertical centring place a
    // few rows in the middle.
    area->setWidgetResizable(true);
    auto *content = new QWidget(area);
    content->setObjectName(QStringLiteral("memberContent"));
    auto *grid = new QGridLayout(content);
    grid->setAlignment(Qt::AlignVCenter);
    grid->setSpacing(30);
    area->setWidget(content);

    auto *separator = new QLabel(panel);
    separator->setObjectName(QStringLiteral("separator"));
    separator->setStyleSheet(QStringLiteral("background-color:#cccccc;"));
    separator->setGeometry(0, scaledInt(410), scaledInt(600), 1);

    // A single student gets no select-all box, so mSelectAll stays null and later code has to test
    // it.
    const bool several = mStudents.size() > 1;
    if (several) {
        mSelectAll = new QCheckBox(QStringLiteral("全选"), panel);
        mSelectAll->setObjectName(QStringLiteral("btnSelectAll"));
        mSelectAll->setGeometry(scaledRect(QRect(30, 425, 100, 40)));
        mSelectAll->setChecked(true);
        mSelectAll->setStyleSheet(
            QStringLiteral("QCheckBox { font-size: %1px; font-family: Microsoft YaHei; color: #333333; }"
                           "QCheckBox::indicator { width: %2px; height: %2px; }"
                           "QCheckBox::indicator:unchecked { image: url(:/timages/ic_all_unchecked.png); }"
                           "QCheckBox::indicator:checked { image: url(:/timages/ic_checked.png); }")
                .arg(scaledFontPixelSize(18))
                .arg(scaledInt(24)));
        // clicked comes only from the user, not from setChecked. With toggled, unticking one tile
        // of four would untick this box from onMemberMapped and so clear the other three as well.
        connect(mSelectAll, &QCheckBox::clicked, this, &TGroupStudentWindow::onSelectAllClicked);
    }

    mIssueButton = new QPushButton(QStringLiteral("颁发%1").arg(badgeWord()), panel);
    mIssueButton->setObjectName(QStringLiteral("btnBadgeIssue"));
    mIssueButton->setGeometry(scaledRect(QRect(205, 425, 190, 40)));
    mIssueButton->setStyleSheet(QStringLiteral("QPushButton { background-color: #00BA7C; color: white; "
                                               "font-size: %1px; font-family: Microsoft YaHei; "
                                               "border-radius: %2px; }"
                                               "QPushButton:pressed { background-color: #00FF7C; }"
                                               "QPushButton:disabled { background-color: #cccccc; }")
                                    .arg(scaledFontPixelSize(18))
                                    .arg(scaledInt(20)));
    connect(mIssueButton, &QPushButton::clicked, this, &TGroupStudentWindow::onBadgeIssue);

    // Tile i stands for student i, and the handler captures i by value, so neither list may be
    // reordered afterwards. The seventh student, i = 6, lands in row 1, column 1.
    for (int i = 0; i < mStudents.size(); ++i) {
        auto *item = new StudentItem(mStudents.at(i), false, content);
        item->setMultiSelectMode(several);
        item->setChecked(true);
        connect(item, &StudentItem::clicked, this, [this, i] { onMemberMapped(i); });
        grid->addWidget(item, i / kMemberColumns, i % kMemberColumns, Qt::AlignCenter);
        mItems << item;
        mSelected << i;
    }
    // For one student the button keeps its plain wording until the tile is tapped; after that it
    // carries a count too.
    if (several)
        updateIssueButton(mSelected.size());
}

void TGroupStudentWindow::onMemberMapped(int index)
{
    // The slot is public, so an index outside the tiles is ignored.
    if (index < 0 || index >= mItems.size())
        return;
    StudentItem *item = mItems.at(index);
    item->setChecked(!item->isChecked());
    if (item->isChecked())
        mSelected << index;
    else
        mSelected.removeAll(index);
    // Runs after the list has changed, so the count is the new one. With four students and one
    // deselected, 3 is shown and the select-all box is unticked; selecting that one again ticks
    // it.
    updateIssueButton(mSelected.size());
    if (mSelectAll)
        mSelectAll->setChecked(mSelected.size() >= mItems.size());
}

void TGroupStudentWindow::onSelectAllClicked(bool checked)
{
    for (StudentItem *item : qAsConst(mItems))
        item->setChecked(checked);
    // Emptied first so that tiles already selected are not entered twice; the refill puts the
    // indexes back in tile order.
    mSelected.clear();
    if (checked) {
        for (int i = 0; i < mItems.size(); ++i)
            mSelected << i;
    }
    updateIssueButton(mSelected.size());
}

void TGroupStudentWindow::updateIssueButton(int count)
{
    mIssueButton->setText(QStringLiteral("颁发%1(%2)").arg(badgeWord()).arg(count));
    // With nothing selected the button is disabled, which keeps a tap from opening the picker for
    // no students.
    mIssueButton->setEnabled(count > 0);
}

void TGroupStudentWindow::onBadgeIssue()
{
    QList<int> sids;
    for (const int index : qAsConst(mSelected))
        sids << mStudents.at(index).sid;

    // Has no parent, so it is a top-level window of its own; closing it deletes it, and the two
    // destroyed connections below close it when the picker or this window goes.
    auto *pickerWindow = new ShadowWindow(nullptr);
    pickerWindow->setObjectName(QStringLiteral("badgePickerWindow"));
    pickerWindow->setAttribute(Qt::WA_DeleteOnClose);
    auto *picker = new BadgeSelector(mServices, sids, nullptr);
    pickerWindow->setContentWidget(picker);
    picker->setOffset(0, 0);
    connect(picker, &QObject::destroyed, pickerWindow, &QWidget::close);
    // A choice made after this window has gone would reach nobody: the picker goes with it.
    connect(this, &QObject::destroyed, pickerWindow, &QWidget::close);
    // Height is the picker's 410 plus 220 for the detail step, both scaled, plus 20 for the
    // shadow: 650 at scale 1.
    pickerWindow->resize(picker->width() + 20,
                         scaledInt(kMemberPickerHeight) + scaledInt(kMemberPickerDetailHeight) + 20);
    connect(picker, &BadgeSelector::badge_selected, this, &TGroupStudentWindow::onBadgeSelected);
    picker->showAnimation();
    pickerWindow->show();
}

void TGroupStudentWindow::onBadgeSelected(Badge badge, BadgeRes res, QPoint ptSrc, int badgeCount)
{
    Q_UNUSED(ptSrc)
    QStringList sids;
    QStringList names;
    // Recipients come from mSelected as it stands when the badge is chosen. Ids and names are
    // gathered in one pass, so they match by position; ids 12 and 15 become "12,15".
    for (const int index : qAsConst(mSelected)) {
        sids << QString::number(mStudents.at(index).sid);
        names << mStudents.at(index).empName;
    }
    const QString studentIds = sids.join(QLatin1Char(','));
    // Said once the platform has made the award, never for one it refused.
    const QString sentence = AwardFlow::briefSentence(mServices.settings, res, names, badgeCount);
    qInfo().noquote() << "TGroupStudentWindow: badge" << badge.id << "x" << badgeCount << "to" << studentIds;

    // The outcome is not known here; it arrives in onBadgeIssueResult, so the window stays open
    // meanwhile.
    mAward.send(studentIds, badge, res, badgeCount, sentence);
}

void TGroupStudentWindow::onBadgeIssueResult(AwardFlow::Outcome outcome, int code, const QString &msg,
                                             const QString &sentence)
{
    qInfo().noquote() << "TGroupStudentWindow::onBadgeIssueResult code: " + QString::number(code) + " " + msg;
    // A true result from show ends the window, and since closing deletes it, nothing should use
    // its members after this call.
    if (mAward.show(outcome, msg, sentence))
        close();
}
