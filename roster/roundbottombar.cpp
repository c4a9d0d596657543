/*
 * Builds and runs the strip along the bottom of the roster: a toolbar and a selection bar that
 * cover the same area and take turns. Picker mode 0 has both and starts with the toolbar; any
 * other mode has the selection bar alone, and mToolBar stays null. Clicks leave as signals, mostly
 * with the current type, and the work is done by whoever listens. What the toolbar shows is kept
 * in mState: a handler changes the state, applyState copies it to the widgets, and then a switch
 * is signalled, so a listener that changes the bar again has the last word.
 */
#include "roster/roundbottombar.h"

#include "cloud/classdataapi.h"
#include "cloud/petapi.h"
#include "cloud/petconfig.h"
#include "cloud/platmgr.h"
#include "cloud/teacherinfo.h"
#include "foundation/autotimeoutmessagebox.h"
#include "foundation/keyboarduse.h"
#include "foundation/menualiasmap.h"
#include "foundation/myslider.h"
#include "foundation/scale.h"
#include "foundation/settings.h"
#include "roster/rosterrewards.h"
#include "shell/featureregistry.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace {

// The award's name goes through the alias map, so labels should take it from here rather than
// spell it out.
QString badgeWord()
{
    return MenuAliasMap::instance()->alias(QStringLiteral("小红花"));
}

QString toolButtonStyle()
{
    return QStringLiteral("QToolButton { border: none; background-color: transparent; color: #333333; "
                          "font-family: \"Microsoft YaHei\"; font-size: %1px; }"
                          "QToolButton:disabled { color: #cccccc; }")
        .arg(scaledFontPixelSize(16));
}

} // namespace

RoundBottomBar::RoundBottomBar(const FeatureServices &services, int pickerMode, QWidget *parent)
    : QWidget(parent), mServices(services), mPickerMode(pickerMode)
{
    if (mPickerMode == 0)
        buildToolBar();
    // Built in every mode, because resizeEvent and updateSelectedCount use the selection bar
    // without a null test.
    buildSelectBar();
    if (mToolBar) {
        mToolBar->show();
        mSelectBar->hide();
        // The buttons are made visible and enabled; this first pass brings them in line with the
        // starting state.
        applyState();
    } else {
        mSelectBar->show();
    }
}

// Appends to the toolbar's layout, so the toolbar and its layout must exist already, and the order
// of the calls is the order of the buttons.
QToolButton *RoundBottomBar::addToolButton(const QString &text, const QString &icon, const QString &name)
{
    auto *button = new QToolButton(mToolBar);
    if (!name.isEmpty())
        button->setObjectName(name);
    button->setText(text);
    button->setIcon(QIcon(icon)); // own picture
    button->setIconSize(QSize(scaledInt(44), scaledInt(44)));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setMinimumSize(scaledInt(100), scaledInt(60));
    // The button can be reached with the Tab key, but a click does not move the focus to it.
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(toolButtonStyle());
    mToolBar->layout()->addWidget(button);
    return button;
}

void RoundBottomBar::buildToolBar()
{
    mToolBar = new QWidget(this);
    mToolBar->setObjectName(QStringLiteral("toolBar"));
    auto *layout = new QHBoxLayout(mToolBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(scaledInt(40));

    QToolButton *limit =
        addToolButton(QStringLiteral("配额信息"), QStringLiteral(":/timages/ic_view_limit.png"),
                      QStringLiteral("btnViewLimit"));
    connect(limit, &QToolButton::clicked, this, &RoundBottomBar::view_limit_clicked);
    QToolButton *details =
        addToolButton(QStringLiteral("近期颁发"), QStringLiteral(":/timages/ic_badge_details.png"),
                      QStringLiteral("btnBadgeDetail"));
    connect(details, &QToolButton::clicked, this, &RoundBottomBar::badge_detail_clicked);
    // Made without a picture, because addToolButton takes a single path and this button needs a
    // second one for its disabled look. Qt chooses between them by the enabled flag that
    // applyState sets.
    QToolButton *undo = addToolButton(QStringLiteral("撤销上次"), QString(), QStringLiteral("btnUndo"));
    QIcon undoIcon(QStringLiteral(":/timages/ic_undo.png"));
    undoIcon.addFile(QStringLiteral(":/timages/ic_undo_disable.png"), QSize(), QIcon::Disabled);
    undo->setIcon(undoIcon);
    connect(undo, &QToolButton::clicked, this, &RoundBottomBar::onUndoClicked);
    layout->addStretch();

    QToolButton *multi =
        addToolButton(QStringLiteral("多选"), QStringLiteral(":/timages/ic_multi_select.png"),
                      QStringLiteral("btnMultiSelect"));
    connect(multi, &QToolButton::clicked, this, &RoundBottomBar::onMultiSelectClicked);
    QToolButton *random = addToolButton(QStringLiteral("随机点名"), QStringLiteral(":/timages/ic_random.png"),
                                        QStringLiteral("btnRandom"));
    connect(random, &QToolButton::clicked, this, &RoundBottomBar::onRandomClicked);
    // applyState later rewrites the text and the icon of this button but not its visibility, so
    // hiding it below lasts. Whether a chart is stored is looked up once, when the bar is built.
    mBtnSwitchType = addToolButton(mState.typeText, mState.typeIcon, QStringLiteral("btnSwitchType"));
    connect(mBtnSwitchType, &QToolButton::clicked, this, &RoundBottomBar::onSwitchType);
    // With a seat chart stored for the class, its teams are reached through the chart.
    if (!mServices.platform.classes()->current_team_seat_data().isEmpty())
        mBtnSwitchType->hide();
    mBtnSwitchView = addToolButton(mState.viewText, QStringLiteral(":/timages/ic_switch_view_type.png"),
                                   QStringLiteral("btnSwitchView"));
    connect(mBtnSwitchView, &QToolButton::clicked, this, &RoundBottomBar::onSwitchViewType);
    mBtnModifySeat =
        addToolButton(QStringLiteral("修改座次表"), QStringLiteral(":/timages/ic_seat_modify.png"),
                      QStringLiteral("btnModifySeat"));
    connect(mBtnModifySeat, &QToolButton::clicked, this, &RoundBottomBar::modify_seat_clicked);
    // With pets switched off both buttons stay null. applyState tests only mBtnPet before it uses
    // the two, so they have to be made together.
    if (mServices.platform.pets()->petConfig().enablePet != 0) {
        mBtnPet = addToolButton(mState.petText, mState.petIcon, QStringLiteral("btnPet"));
        connect(mBtnPet, &QToolButton::clicked, this, &RoundBottomBar::switchToPetView);
        mBtnPetRule =
            addToolButton(QStringLiteral("萌宠规则"), QStringLiteral(":/pet/images/switch_to_pet_rule.png"),
                          QStringLiteral("btnPetRule"));
        connect(mBtnPetRule, &QToolButton::clicked, this, &RoundBottomBar::onSwitchPetRuleView);
    }
    mBtnTopList = addToolButton(QStringLiteral("光荣榜"), QStringLiteral(":/timages/ic_top_list.png"),
                                QStringLiteral("btnTopList"));
    connect(mBtnTopList, &QToolButton::clicked, this, &RoundBottomBar::onTopListClicked);
    layout->addStretch();

    auto *slider = new MySlider(mToolBar);
    slider->setObjectName(QStringLiteral("studentSizeSlider"));
    slider->setFixedSize(scaledInt(150), scaledInt(40));
    // Set before the signal is connected, so that loading the stored size does not announce a
    // change.
    slider->setValue(mServices.settings.studentDisplaySize());
    connect(slider, &MySlider::valueChanged, this, &RoundBottomBar::student_size_changed);
    layout->addWidget(slider);
    // An empty widget of the slider's size, which can hold its place so that the buttons beside it
    // do not shift. The state has a separate flag for each of the two.
    auto *spacer = new QWidget(mToolBar);
    spacer->setObjectName(QStringLiteral("sliderSpacer"));
    spacer->setFixedSize(scaledInt(150), scaledInt(40));
    layout->addWidget(spacer);
    layout->addStretch();

    QToolButton *minimize = addToolButton(
        QStringLiteral("最小化"), QStringLiteral(":/timages/ic_minimize.png"), QStringLiteral("btnMinimize"));
    // Works only once the button is in the layout, which addToolButton has seen to.
    layout->setStretchFactor(minimize, 2);
    connect(minimize, &QToolButton::clicked, this, &RoundBottomBar::minimize_clicked);
}

void RoundBottomBar::buildSelectBar()
{
    mSelectBar = new QWidget(this);
    mSelectBar->setObjectName(QStringLiteral("selectBar"));
    auto *layout = new QHBoxLayout(mSelectBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(scaledInt(20));
    layout->addStretch();

    // The picker has no select-all box, which is why updateAllSelected looks it up and tests for
    // null.
    if (mPickerMode == 0) {
        auto *all = new QCheckBox(QStringLiteral("全选"), mSelectBar);
        all->setObjectName(QStringLiteral("btnSelectAll"));
        all->setFixedSize(scaledInt(90), scaledInt(40));
        all->setFocusPolicy(Qt::TabFocus);
        const int side = scaledInt(24);
        // The second value fills both places marked %2, so the indicator is square.
        all->setStyleSheet(
            QStringLiteral("QCheckBox { color: #333333; font-family: \"Microsoft YaHei\"; font-size: %1px; }"
                           "QCheckBox::indicator { width: %2px; height: %2px; }"
                           "QCheckBox::indicator:unchecked { image: url(:/timages/ic_all_unchecked.png); }"
                           "QCheckBox::indicator:checked { image: url(:/timages/ic_checked.png); }")
                .arg(scaledFontPixelSize(18))
                .arg(side));
        // clicked comes from the user alone, not from setChecked. updateAllSelected can therefore
        // tick the box to mirror the selection without sending a new select-all request back to
        // the views.
        connect(all, &QCheckBox::clicked, this, &RoundBottomBar::onSelectAllClicked);
        layout->addWidget(all);
    }

    // This wording lasts until the first updateSelectedCount, which replaces it with one that
    // carries the count.
    auto *issue = new QPushButton(
        mPickerMode == 0 ? QStringLiteral("颁发") + badgeWord() : QStringLiteral("请选择"), mSelectBar);
    issue->setObjectName(QStringLiteral("btnBadgeIssue"));
    issue->setMinimumSize(scaledInt(200), scaledInt(40));
    issue->setFocusPolicy(Qt::TabFocus);
    // The disabled colour is paler, so that a button without a selection does not look pressable.
    issue->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #00BA7C; color: white; border: none; "
                       "border-radius: %1px; font-family: \"Microsoft YaHei\"; font-size: %2px; "
                       "padding: 0px %3px; }"
                       "QPushButton:pressed { background-color: #00FF7C; }"
                       "QPushButton:disabled { background-color: #99E3CB; }")
            .arg(scaledInt(20))
            .arg(scaledFontPixelSize(18))
            .arg(scaledInt(20)));
    connect(issue, &QPushButton::clicked, this, &RoundBottomBar::onBadgeIssueClicked);
    layout->addWidget(issue);

    auto *cancel = new QPushButton(QStringLiteral("取消"), mSelectBar);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    KeyboardUse::markCancel(cancel);
    cancel->setFixedSize(scaledInt(80), scaledInt(40));
    cancel->setFocusPolicy(Qt::TabFocus);
    // The radius of 20 is half the fixed height of 40, which makes the ends of the button half
    // circles.
    cancel->setStyleSheet(
        QStringLiteral("QPushButton { background-color: white; color: #333333; border: 1px solid "
                       "#cccccc; border-radius: %1px; font-family: \"Microsoft YaHei\"; "
                       "font-size: %2px; }"
                       "QPushButton:pressed { background-color: #cccccc; }")
            .arg(scaledInt(20))
            .arg(scaledFontPixelSize(18)));
    connect(cancel, &QPushButton::clicked, this, &RoundBottomBar::onCancelMultiSelectClicked);
    layout->addWidget(cancel);
    layout->addStretch();
}

// There is no layout for the two bars. Both get the whole area, the hidden one too, so swapping
// them needs no new geometry.
void RoundBottomBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (mToolBar)
        mToolBar->setGeometry(rect());
    mSelectBar->setGeometry(rect());
}

void RoundBottomBar::paintEvent(QPaintEvent *)
{
    // White, with the two bottom corners rounded like the window's panel under it.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const int radius = 10;
    painter.drawRoundedRect(rect(), radius, radius);
    // Squares the top corners again by covering them. On a bar 90 high the rectangle fills the top
    // 20 pixels, twice the radius, and the bottom corners stay round; the minimum keeps it inside
    // a bar lower than 20.
    painter.drawRect(0, 0, width(), std::min(height(), radius * 2));
}

void RoundBottomBar::applyState()
{
    // enableUndo and hideModifySeat also arrive here in picker mode, where none of these buttons
    // exist. The state is still changed then.
    if (!mToolBar)
        return;
    mBtnSwitchType->setText(mState.typeText);
    mBtnSwitchType->setIcon(QIcon(mState.typeIcon)); // own picture
    mBtnSwitchView->setText(mState.viewText);
    mBtnModifySeat->setVisible(mState.modifySeatVisible);
    if (mBtnPet) {
        mBtnPet->setText(mState.petText);
        mBtnPet->setIcon(QIcon(mState.petIcon)); // own picture
        mBtnPetRule->setVisible(mState.petRuleVisible);
    }
    mBtnTopList->setVisible(mState.topListVisible);
    // These three are found by the object names given in buildToolBar and used without a null
    // test, so a name changed there has to be changed here as well.
    mToolBar->findChild<QWidget *>(QStringLiteral("studentSizeSlider"))->setVisible(mState.sliderVisible);
    mToolBar->findChild<QWidget *>(QStringLiteral("sliderSpacer"))->setVisible(mState.spacerVisible);
    mToolBar->findChild<QToolButton *>(QStringLiteral("btnUndo"))->setEnabled(mState.undoEnabled);
}

// Asked anew at each click rather than stored, so the answer follows the teacher information as it
// stands.
bool RoundBottomBar::isAgent() const
{
    return mServices.platform.teacherInfo().isTeacher == 0;
}

// True means that nothing was refused and the caller may go on. After a refusal the message is
// shown and false makes the caller return before it signals a switch.
bool RoundBottomBar::reportRefusal(const RosterBarState::Step &step)
{
    QString text;
    if (step.refusal == RosterBarState::GroupsRefused)
        text = QStringLiteral("代理人无权操作小组功能");
    else if (step.refusal == RosterBarState::SeatChartRefused)
        text = QStringLiteral("代理人无权操作此功能");
    else
        return true;
    qInfo().noquote() << "RoundBottomBar refused an agent: " + text;
    AutoTimeoutMessageBox::information(this, QStringLiteral("提示"), text, QMessageBox::Ok);
    return false;
}

void RoundBottomBar::updateSelectedCount(int count)
{
    auto *issue = mSelectBar->findChild<QPushButton *>(QStringLiteral("btnBadgeIssue"));
    if (mPickerMode == 0)
        issue->setText(QStringLiteral("颁发%1(%2)").arg(badgeWord()).arg(count));
    else
        issue->setText(QStringLiteral("确定选择(%1)").arg(count));
    // In the picker a count of 3 reads 确定选择(3) and can be pressed; a count of 0 disables the
    // button, so an empty selection cannot be sent with a click.
    issue->setEnabled(count > 0);
}

void RoundBottomBar::updateAllSelected(bool is_all_selected)
{
    if (auto *all = mSelectBar->findChild<QCheckBox *>(QStringLiteral("btnSelectAll")))
        all->setChecked(is_all_selected);
}

void RoundBottomBar::enableUndo(bool enabled)
{
    // Kept in the state rather than set on the button, because the next applyState, after any
    // switch, would overwrite a direct change.
    mState.undoEnabled = enabled;
    applyState();
}

void RoundBottomBar::hideModifySeat()
{
    mState.modifySeatVisible = false;
    applyState();
}

void RoundBottomBar::switchToPetView()
{
    // Unlike the other two switches this one passes no agent flag and reports no refusal. Nothing
    // is signalled when the state says that the view did not change.
    const RosterBarState::Step step = mState.switchToPetView();
    applyState();
    if (step.viewSwitched)
        Q_EMIT view_type_switched(mState.viewType);
}

void RoundBottomBar::onUndoClicked()
{
    Q_EMIT undo_clicked(mState.type);
}

void RoundBottomBar::onMultiSelectClicked()
{
    mState.multiSelect = true;
    // Announced before the bars are swapped, so that directly connected views can change mode and
    // reset the count while the selection bar is still out of sight.
    Q_EMIT multi_select_mode(mState.type, true);
    mSelectBar->show();
    if (mToolBar)
        mToolBar->hide();
}

void RoundBottomBar::exitMultiSelect()
{
    // The box is cleared first, so that the next multi-select does not begin with a tick left over
    // from this one.
    updateAllSelected(false);
    mState.multiSelect = false;
    Q_EMIT multi_select_mode(mState.type, false);
    // The picker is its strip: it has no toolbar to go back to.
    if (mToolBar) {
        mSelectBar->hide();
        mToolBar->show();
    }
}

void RoundBottomBar::onRandomClicked()
{
    Q_EMIT random_clicked(mState.type);
}

void RoundBottomBar::onSwitchType()
{
    // The state decides whether the switch is allowed and what it leads to. It is applied before
    // any refusal is reported, so the buttons already match it when the message appears, and the
    // signal goes out only if the type really changed.
    const RosterBarState::Step step = mState.switchType(isAgent());
    applyState();
    if (!reportRefusal(step))
        return;
    if (step.typeSwitched)
        Q_EMIT type_switched(mState.type);
}

void RoundBottomBar::onSwitchViewType()
{
    // The same steps as in onSwitchType, for the view. RosterViews::onViewTypeSwitched reacts to
    // the signal and may hide the seat button, which holds because applyState has already run.
    const RosterBarState::Step step = mState.switchViewType(isAgent());
    applyState();
    if (!reportRefusal(step))
        return;
    if (step.viewSwitched)
        Q_EMIT view_type_switched(mState.viewType);
}

void RoundBottomBar::onTopListClicked()
{
    Q_EMIT top_list_clicked(mState.type);
}

void RoundBottomBar::onSelectAllClicked(bool checked)
{
    // The type goes along because RosterViews::onSelectAll uses it to tell the team tiles from the
    // student views.
    Q_EMIT select_all_clicked(mState.type, checked);
}

void RoundBottomBar::onBadgeIssueClicked()
{
    // The picker sends no type and no count, so its listener has to fetch the selection itself.
    if (mPickerMode == 0)
        Q_EMIT badge_issue_clicked(mState.type);
    else
        Q_EMIT student_select();
}

// In mode 0 cancelling goes back to the toolbar. The picker has none, so it leaves the closing to
// its listener and keeps its own state as it is.
void RoundBottomBar::onCancelMultiSelectClicked()
{
    if (mPickerMode == 0)
        exitMultiSelect();
    else
        Q_EMIT cancel_select();
}

void RoundBottomBar::onSwitchPetRuleView()
{
    // The rules are optional: without a provider the click is logged and the teacher sees nothing.
    if (auto *rewards = featureInterface<RosterRewards>())
        rewards->openPetRules(mServices);
    else
        qInfo() << "pet rules are not available";
}
