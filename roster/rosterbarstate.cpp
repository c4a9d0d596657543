/*
 * Turns each press on the bottom bar into new field values and a Step naming the signal to send or
 * the refusal. The three switch methods work on the same fields and helpers, so each starts from
 * what the previous press left. A refusal can come after some fields have changed, so the fields
 * need showing after a refused press too.
 */
#include "roster/rosterbarstate.h"

const QString RosterBarState::kSelectGroups = QStringLiteral("选小组");
const QString RosterBarState::kSelectStudents = QStringLiteral("选学生");
const QString RosterBarState::kSeatChartView = QStringLiteral("座次表视图");
const QString RosterBarState::kListView = QStringLiteral("列表视图");
const QString RosterBarState::kPets = QStringLiteral("萌宠乐园");
const QString RosterBarState::kLeavePets = QStringLiteral("常规模式");
const QString RosterBarState::kGroupsIcon = QStringLiteral(":/timages/ic_switch_group.png");
const QString RosterBarState::kStudentsIcon = QStringLiteral(":/timages/ic_switch_student.png");
const QString RosterBarState::kPetsIcon = QStringLiteral(":/pet/images/switch_to_pet.png");
const QString RosterBarState::kLeavePetsIcon = QStringLiteral(":/pet/images/exit_pet.png");

void RosterBarState::showStudentsButton()
{
    type = 0;
    typeText = kSelectGroups;
    typeIcon = kGroupsIcon;
}

// Leaves the slider, spacer and seat button as they are; the values switchType() sets before this
// call therefore stand.
void RosterBarState::leavePets()
{
    viewType = viewTypeBeforePet;
    petText = kPets;
    petIcon = kPetsIcon;
    petRuleVisible = false;
}

void RosterBarState::showListTools()
{
    sliderVisible = true;
    spacerVisible = false;
    modifySeatVisible = false;
}

void RosterBarState::showSeatChartTools()
{
    sliderVisible = false;
    spacerVisible = true;
    modifySeatVisible = true;
}

RosterBarState::Step RosterBarState::switchType(bool agent)
{
    Step step;
    if (type != 0) {
        showStudentsButton();
        showListTools();
    } else {
        // Refused before any field is touched, so the list, the view and the undo state stay as
        // they were.
        if (agent) {
            step.refusal = GroupsRefused;
            return step;
        }
        type = 2;
        typeText = kSelectStudents;
        typeIcon = kStudentsIcon;
        sliderVisible = false;
        spacerVisible = true;
        modifySeatVisible = false;
    }
    if (viewType == 2)
        leavePets();
    // The last award was made to the other list: undoing it from here would be a surprise.
    undoEnabled = false;
    step.typeSwitched = true;
    return step;
}

RosterBarState::Step RosterBarState::switchViewType(bool agent)
{
    Step step;
    if (type != 0)
        showStudentsButton();
    if (viewType == 2)
        leavePets();
    // Tests the view that leavePets() has just restored, not the pets: entered from the seat chart
    // (1), the press ends in the list (0); entered from the list (0), it goes on to the seat chart
    // (1).
    if (viewType != 0) {
        viewType = 0;
        viewText = kSeatChartView;
        showListTools();
    } else {
        if (agent) {
            step.refusal = SeatChartRefused;
            return step;
        }
        viewType = 1;
        viewText = kListView;
        showSeatChartTools();
    }
    step.viewSwitched = true;
    return step;
}

RosterBarState::Step RosterBarState::switchToPetView()
{
    Step step;
    if (type != 0)
        showStudentsButton();
    if (viewType == 2) {
        petText = kPets;
        petIcon = kPetsIcon;
        petRuleVisible = false;
        viewType = viewTypeBeforePet;
        topListVisible = true;
        if (viewType == 1)
            showSeatChartTools();
        else
            showListTools();
    } else {
        // Reached only outside the pets, so the view saved here is never 2 and leaving cannot lead
        // back into them.
        viewTypeBeforePet = viewType;
        viewType = 2;
        petText = kLeavePets;
        petIcon = kLeavePetsIcon;
        petRuleVisible = true;
        sliderVisible = false;
        spacerVisible = false;
        modifySeatVisible = false;
    }
    step.viewSwitched = true;
    return step;
}
