#pragma once

#include "rewards/petbean.h"
#include "rewards/petpageflow.h"
#include "roster/cardgridchoice.h"
#include "shell/featureservices.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <chrono>

class FilterColumn;
class PetData;
class PetItem;
class ProgressDialog;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TouchScrollArea;

// The class-pet page ("萌宠乐园") of the roster window: one pet card per student of the roster in
// a scrolling grid, and beside it a column of filter buttons ("男", "女", one per initial letter of
// the names). From here the teacher adopts or replaces a student's pet and awards badges (a tap
// on a card). Whenever the students' points change, every growing pet is brought up to its level,
// level-ups are celebrated and stored on the platform, and pets the platform reports as fully
// raised are presented with the next adoption at hand.
//
// The first refreshPetData() loads the school's pet list with its pictures and then the class's
// pets, under a load panel with a bar; the grid is built once that is in, and later refreshes
// walk the cards built then. Cards are kept in roster order and referred to by that position.
class PetView : public QWidget
{
    Q_OBJECT
public:
    PetView(const FeatureServices &services, QWidget *parent = nullptr);
    ~PetView() override;

    // Shows or hides the page. The cards bob and the page follows the class's badge counts only
    // while it is on show.
    void setVisible(bool visible) override;

    // Loads the pet data the first time; afterwards brings every card up to date with the
    // students' points.
    void refreshPetData();

    // Shows or hides every card's check mark; hiding unchecks.
    void setMultiSelectMode(bool on) { mChoice.setMultiSelectMode(on); }
    bool multiSelectMode() const { return mChoice.multiSelectMode(); }
    // Empties the selection; no signal.
    void clearSelection() { mChoice.selection().clear(); }
    // Checks or unchecks every card on show, then reports the count.
    void selectAll(bool all) { mChoice.selectAll(all); }
    // students_selected with the selected students' ids, in the order they were checked.
    void emitSelectedStudents();

    QList<PetItem *> items() const { return mItems; }
    PetItem *item(int sid) const { return mItemBySid.value(sid); }
    // How long the cards bob after the page shows or is touched (30 s). Read as they start.
    static void setRestDelay(std::chrono::milliseconds delay);
    static std::chrono::milliseconds restDelay();
    bool isResting() const { return mResting; }
    QList<int> shownIndexes() const { return mChoice.selection().shown(); }
    QList<int> selectedIndexes() const { return mChoice.selection().selected(); }
    int columns() const { return mColumns; }
    bool isInitializing() const { return mFlow.isInitializing(); }
    bool isLoading() const { return mFlow.isLoading(); }
    ProgressDialog *progressDialog() const { return mProgressDialog; }

Q_SIGNALS:
    // Students chosen for a badge.
    void students_selected(QList<int> student_list);
    void select_count_changed(int count);
    // Whether every card on show is checked.
    void all_selected(bool is_all_selected);
    // True when a level-up overlay opens, false when it has closed.
    void wait_play_animation(bool playing);

public Q_SLOTS:
    // Nothing while an overlay of the page is on screen. Only the cards within the scroll area's
    // view bob; the others join in as they scroll or filter into view, and stop as they leave.
    // They bob for restDelay() after the page shows or is last touched, then rest (a page shown
    // for a whole lesson costs next to nothing); a touch on the page sets them bobbing again.
    void startAnimation();
    void stopAnimation();

    void onStudentAdoptPetMapped(int sid);
    void onIssueBadgeMapped(int sid);
    void onPetStarMapped(int sid);
    void onCheckChanged(int index);
    void onPetSelectToAdopt(PetData *pd);
    void onAdoptNextPet(int sid);
    void onPetFinishedViewClosed();
    void onScreenAnimationFinished();

    // What the page's flow says.
    void onLoadStarted();
    // Builds the grid of the cards the flow holds.
    void onLoaded();
    void onFailed(const QString &text);
    void onCardChanged(int index, const PetBean &bean, bool animate);
    void onPetsRaised(const QList<PetBean> &beans);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FeatureServices mServices;
    // Asks the platform, hears its answers and keeps the cards' data; the page shows it.
    PetPageFlow mFlow;
    void buildLoadPanel();
    void initUI();
    void adopt(int sid);
    // Puts the cards on show into the grid row by row; the others leave it hidden.
    void layoutShownItems();
    void placeAreas();
    // Whether a card lies, at least in part, within the grid's view.
    bool inView(const PetItem *card) const;
    // While the page bobs: the cards that came into view bob on, those that left it stop.
    void updateBobbing();
    // Once the grid has laid its cards out anew.
    void scheduleBobbingUpdate();
    void openLevelUp(const QList<PetBean> &beans);
    void openFinishedView();
    void hideProgressUnlessAnimating();
    // The page's parent, over which the dialogs lie; the page itself when it has none.
    QWidget *overlayHost();

    QList<PetItem *> mItems;
    QMap<int, PetItem *> mItemBySid;
    // The selection, the filters and the multiple-selection mode.
    CardGridChoice mChoice;
    int mColumns = 0;
    int mCardWidth;
    int mCardHeight;
    int mSpacing;

    QWidget *mLoadingPanel = nullptr;
    QProgressBar *mLoadingBar = nullptr;
    ProgressDialog *mProgressDialog = nullptr;
    bool mAnimationRunning = false;
    // The page is on show with no overlay up, so its cards in view bob.
    bool mBobbing = false;
    QTimer *mBobbingCheck = nullptr;
    // Runs while the cards bob; at its end they rest until the page is touched.
    QTimer *mRestTimer = nullptr;
    bool mResting = false;
    void rest();
    QList<PetBean> mFinishedQueue;
    bool mFinishedViewOpen = false;
    int mCurrentSid = 0;

    TouchScrollArea *mStudentArea = nullptr;
    QGridLayout *mGrid = nullptr;
    QWidget *mShadowLine = nullptr;
    FilterColumn *mFilter = nullptr;
};
