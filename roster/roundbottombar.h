#pragma once

#include "roster/rosterbarstate.h"
#include "shell/featureservices.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;
class QToolButton;
class MySlider;

// The toolbar along the bottom of the roster window. In the roster layout it holds the
// roster's tools (quota, recent awards, undo, multiple selection, roll call, the list, seat-chart
// and pet switches, leaderboards, tile size, minimise) and, while several tiles are being
// selected, a strip with "全选", the award button and "取消" in their place. In the picker layout
// it is that strip alone, with a confirm and a cancel button.
//
// The bar keeps which list and view the roster shows (RosterBarState) and sends them with its
// signals; it refuses the groups and the seat chart to a teacher logged in as another teacher's
// agent before the roster hears of the press. Children are found by object name.
class RoundBottomBar : public QWidget
{
    Q_OBJECT
public:
    // pickerMode 1: the picker layout; 0: the roster layout.
    RoundBottomBar(const FeatureServices &services, int pickerMode, QWidget *parent = nullptr);

    bool isMultiSelect() const { return mState.multiSelect; }
    void exitMultiSelect();
    const RosterBarState &state() const { return mState; }

Q_SIGNALS:
    void minimize_clicked();
    void view_limit_clicked();
    void badge_detail_clicked();
    void modify_seat_clicked();
    void undo_clicked(int type);
    void multi_select_mode(int type, bool multi_select_enabled);
    void random_clicked(int type);
    void type_switched(int type);
    void top_list_clicked(int type);
    void view_type_switched(int viewType);
    void select_all_clicked(int type, bool select_all);
    void badge_issue_clicked(int type);
    void student_size_changed(int size);
    void cancel_select();
    void student_select();

public Q_SLOTS:
    // The award button's text with the count; enabled only for a count above 0.
    void updateSelectedCount(int count);
    // Checks or unchecks "全选" without a signal.
    void updateAllSelected(bool is_all_selected);
    void enableUndo(bool enabled);
    void hideModifySeat();
    void switchToPetView();
    void onUndoClicked();
    void onMultiSelectClicked();
    void onRandomClicked();
    void onSwitchType();
    void onSwitchViewType();
    void onTopListClicked();
    void onSelectAllClicked(bool checked);
    void onBadgeIssueClicked();
    void onCancelMultiSelectClicked();
    void onSwitchPetRuleView();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    FeatureServices mServices;
    void buildToolBar();
    void buildSelectBar();
    QToolButton *addToolButton(const QString &text, const QString &icon, const QString &name = QString());
    // Shows the state on the buttons.
    void applyState();
    // Shows the refusal of a step, if any; true when the press went through.
    bool reportRefusal(const RosterBarState::Step &step);
    bool isAgent() const;

    QWidget *mToolBar = nullptr;
    QWidget *mSelectBar = nullptr;
    QToolButton *mBtnSwitchType = nullptr;
    QToolButton *mBtnSwitchView = nullptr;
    QToolButton *mBtnModifySeat = nullptr;
    QToolButton *mBtnPet = nullptr;
    QToolButton *mBtnPetRule = nullptr;
    QToolButton *mBtnTopList = nullptr;
    RosterBarState mState;
    int mPickerMode = 0;
};
