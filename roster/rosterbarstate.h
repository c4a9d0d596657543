#pragma once

#include <QString>

// What the roster's bottom bar stands for and shows, without the widgets: the list in use
// (students 0, groups 2), the view (list 0, seat chart 1, pets 2, with the view the pets were
// entered from), multiple selection, and the texts, icons and visibility of the buttons that
// change with them. The bar runs every press through one of the operations below and then
// shows the fields; the operations say which signal the press sends and whether the teacher
// was refused.
//
// The buttons' visibility is set step by step as each press demands, not worked out from the
// list and view: after some sequences (groups chosen in the seat chart, say) the two are not in
// the plain relation, and the bar keeps it that way.
class RosterBarState
{
public:
    enum Refusal {
        NotRefused,
        // An agent may not list the groups.
        GroupsRefused,
        // An agent may not open the seat chart.
        SeatChartRefused,
    };

    struct Step
    {
        Refusal refusal = NotRefused;
        // type_switched(type) is to be sent.
        bool typeSwitched = false;
        // view_type_switched(viewType) is to be sent.
        bool viewSwitched = false;
    };

    // "选小组" / "选学生" and their icons, "座次表视图" / "列表视图", "萌宠乐园" / "常规模式".
    static const QString kSelectGroups;
    static const QString kSelectStudents;
    static const QString kSeatChartView;
    static const QString kListView;
    static const QString kPets;
    static const QString kLeavePets;
    static const QString kGroupsIcon;
    static const QString kStudentsIcon;
    static const QString kPetsIcon;
    static const QString kLeavePetsIcon;

    // Students in the list view, slider on show, undo off.
    RosterBarState() = default;

    // "选小组" / "选学生": between the students and the groups. Leaving the pets on the way sends
    // no view signal.
    Step switchType(bool agent);
    // "座次表视图" / "列表视图": between the list and the seat chart, back to the students first.
    // An agent is refused the seat chart after the students and the pets have already been left.
    Step switchViewType(bool agent);
    // "萌宠乐园" / "常规模式": into the pets, or back to the view they were entered from. Open to
    // agents.
    Step switchToPetView();

    int type = 0;
    int viewType = 0;
    int viewTypeBeforePet = 0;
    bool multiSelect = false;

    QString typeText = kSelectGroups;
    QString typeIcon = kGroupsIcon;
    QString viewText = kSeatChartView;
    QString petText = kPets;
    QString petIcon = kPetsIcon;
    bool sliderVisible = true;
    bool spacerVisible = false;
    bool modifySeatVisible = false;
    bool petRuleVisible = false;
    bool topListVisible = true;
    bool undoEnabled = false;

private:
    void showStudentsButton();
    void leavePets();
    // The tile-size slider belongs to the students' list; the seat chart and the groups keep
    // its place free with a spacer.
    void showListTools();
    void showSeatChartTools();
};
