#pragma once

#include "foundation/cardselection.h"
#include "rewards/petbean.h"
#include "rewards/petpage.h"
#include "shell/featureservices.h"

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QString>
#include <QWidget>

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
    void setMultiSelectMode(bool on);
    bool multiSelectMode() const { return mMultiSelect; }
    // Empties the selection; no signal.
    void clearSelection();
    // Checks or unchecks every card on show, then reports the count.
    void selectAll(bool all);
    // students_selected with the selected students' ids, in the order they were checked.
    void emitSelectedStudents();

    QList<PetItem *> items() const { return mItems; }
    PetItem *item(int sid) const { return mItemBySid.value(sid); }
    QList<int> shownIndexes() const { return mSelection.shown(); }
    QList<int> selectedIndexes() const { return mSelection.selected(); }
    int columns() const { return mColumns; }
    bool isInitializing() const { return mInitializing; }
    bool isLoading() const { return mLoading; }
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
    void startAnimation();
    void stopAnimation();

    void onStudentAdoptPetMapped(int sid);
    void onIssueBadgeMapped(int sid);
    void onPetStarMapped(int sid);
    void onCheckChanged(int index);
    void onPinyinMapped(const QString &head_py);
    void onMaleChecked(bool checked);
    void onFemaleChecked(bool checked);
    void onPetSelectToAdopt(PetData *pd);
    void onAdoptNextPet(int sid);
    void onPetFinishedViewClosed();
    void onScreenAnimationFinished();

    void onGetPetListResult(int code, const QString &msg, bool downloadPetZip, int dlndCount);
    void onPetZipDlndProgress(qlonglong size, qlonglong total);
    void onFileDownloadState(int leftCount);
    void onGetPetAdoptListResult(int code, const QString &msg, int classId);
    void onAdoptPetResult(int code, const QString &msg, const QStringList &sidList);
    void onChangePetResult(int code, const QString &msg, int sid);
    // The list holds student ids.
    void onUpdatePetLevelResult(int code, const QString &msg, const QStringList &adoptIdList);
    void onGetBadgeCountResult(int code, const QString &msg);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the page says when the platform may or may not have done what it was asked.
    static QString unknownOutcomeText(const QString &action);
    FeatureServices mServices;
    // What the page decides without a screen.
    PetPage mPage;
    void buildLoadPanel();
    void initUI();
    void refreshCards();
    void adopt(int sid);
    void requestAdoptList();
    void applyFilters();
    // Puts the cards on show into the grid row by row; the others leave it hidden.
    void layoutShownItems();
    void placeAreas();
    // Whether a card lies, at least in part, within the grid's view.
    bool inView(const PetItem *card) const;
    // While the page bobs: the cards that came into view bob on, those that left it stop.
    void updateBobbing();
    // Once the grid has laid its cards out anew.
    void scheduleBobbingUpdate();
    bool isAllSelected() const;
    void openLevelUp(const QList<PetBean> &beans);
    void openFinishedView();
    void hideProgressUnlessAnimating();
    // The page's parent, over which the dialogs lie; the page itself when it has none.
    QWidget *overlayHost();

    QList<PetItem *> mItems;
    QMap<int, PetItem *> mItemBySid;
    CardSelection mSelection;
    bool mMultiSelect = false;
    int mColumns = 0;
    int mCardWidth;
    int mCardHeight;
    int mSpacing;

    QWidget *mLoadingPanel = nullptr;
    QProgressBar *mLoadingBar = nullptr;
    bool mInitializing = true;
    bool mLoading = false;
    int mDownloadCount = 0;
    int mDownloadTotal = -1;
    int mProgressBase = 55;
    double mProgressSpan = 40.0;
    ProgressDialog *mProgressDialog = nullptr;
    bool mAnimationRunning = false;
    // The page is on show with no overlay up, so its cards in view bob.
    bool mBobbing = false;
    QTimer *mBobbingCheck = nullptr;
    QList<PetBean> mFinishedQueue;
    bool mFinishedViewOpen = false;
    PetItem *mCurrentItem = nullptr;
    int mCurrentSid = 0;

    TouchScrollArea *mStudentArea = nullptr;
    QGridLayout *mGrid = nullptr;
    QWidget *mShadowLine = nullptr;
    FilterColumn *mFilter = nullptr;
    QMetaObject::Connection mBadgeCountConnection;
};
