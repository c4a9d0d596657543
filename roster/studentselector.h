#pragma once

#include "foundation/student.h"
#include "roster/cardgridchoice.h"
#include "shell/featureservices.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

struct Badge;
struct StudentBadgeCount;
class QGridLayout;
class FilterColumn;
class QPushButton;
class QToolButton;
class StudentItem;
class TouchScrollArea;

// The roster as a scrollable grid of student cards with a column of filter buttons beside it
// ("男", "女" and one button per initial letter of the names). A tap picks one student, or, in
// multiple-selection mode, checks cards for an award started from the roster's bottom bar; an
// award then flies the badge from where it was chosen onto every selected card. Each card shows
// the student's points and badge count as the platform last reported them.
//
// Cards are kept in roster order and referred to by position (the index of the student in the
// roster's list); the selection is a list of positions in the order they were selected. Filters
// only hide cards: a hidden card keeps its check mark and its place in the selection. The
// selector owns every card, also the hidden ones, which have no parent.
class StudentSelector : public QWidget
{
    Q_OBJECT
public:
    // A display size's card size and the gap counted between columns, in design units.
    struct TileMetrics
    {
        int width = 0;
        int height = 0;
        int spacing = 0;
    };

    // Cards of the preselected students start checked and selected.
    StudentSelector(const FeatureServices &services, const QList<Student> &preselected, bool showShake,
                    QWidget *parent = nullptr);
    ~StudentSelector() override;

    // Shows or hides every card's check mark; switching off unchecks the cards but leaves the
    // selection list to clearSelection().
    void setMultiSelectMode(bool on) { mChoice.setMultiSelectMode(on); }
    bool multiSelectMode() const { return mChoice.multiSelectMode(); }
    // Empties the selection; check marks stay as they are.
    void clearSelection() { mChoice.selection().clear(); }
    // Checks or unchecks the cards the filters show; hidden cards keep their state.
    void selectAll(bool on) { mChoice.selectAll(on); }
    // students_selected with the student ids of the selection, in selection order.
    void emitSelectedStudents();
    QList<Student> selectedStudents() const;
    // Flies the badge's picture from globalFrom onto every selected card that is on show.
    void playBadgeIssueAnimation(const Badge &badge, QPoint globalFrom);
    // The shake button shows only for a class where at least one student has an answer card.
    void updateShakeButton();
    // 0 or less: no limit.
    void setMaxSelectCount(int max);
    QList<StudentItem *> items() const { return mItems; }
    // Each record's points and badge count on the card of its student; the other cards keep
    // theirs.
    void showBadgeCounts(const QList<StudentBadgeCount> &counts);

    QList<int> selectedPositions() const { return mChoice.selection().selected(); }
    QList<int> visiblePositions() const { return mChoice.selection().shown(); }
    int columns() const { return mColumns; }
    QSize tileSize() const { return QSize(mTileWidth, mTileHeight); }
    int tileSpacing() const { return mSpacing; }

    // False for a size without metrics (only 1 to 5 have them).
    static bool tileMetrics(int size, TileMetrics *out);
    // How long a badge flies for an offset between its start and end corners, in ms: farther
    // flights take longer, from 800 up to 1200.
    static int badgeFlightDuration(const QPoint &offset);

Q_SIGNALS:
    void select_count_changed(int count);
    void all_selected(bool is_all_selected);
    // Student ids.
    void students_selected(QList<int> student_list);
    void shake_clicked();

public Q_SLOTS:
    // Stores the display size and resizes the cards to it; sizes without metrics are only stored.
    void changeStudentSize(int size);
    // Makes the students with these ids the selection (for the award animation); check marks
    // are not changed and nothing is emitted.
    void onWillBadgeToStudents(const QList<int> &student_ids);
    // Clears every filter; the selection stays.
    void resetSelection();
    void onStudentMapped(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    FeatureServices mServices;
    void applyDisplaySize(int size);
    int columnsForWidth(int width) const;
    void resizeItems();
    // Puts the cards on show into the grid row by row; every other card leaves it.
    void layoutVisibleItems();

    QList<StudentItem *> mItems;
    // The selection, the filters and the multiple-selection mode.
    CardGridChoice mChoice;
    int mColumns = 9;
    int mTileWidth;
    int mTileHeight;
    int mSpacing;
    int mMaxSelect = -1;

    TouchScrollArea *mStudentArea = nullptr;
    QGridLayout *mGrid = nullptr;
    QWidget *mShadowLine = nullptr;
    FilterColumn *mFilter = nullptr;
    QToolButton *mShakeButton = nullptr;
};
