#pragma once

#include <QList>
#include <QWidget>

struct SeatDesk;
struct SeatGroup;

// The editor of one team's desk arrangement, from which every block of the chart is built:
// the desks stand in rows (desk 1 at the bottom left, later rows above) or on a ring around a
// round table (desk 1 below the centre, the next ones toward the left), and the teacher may
// drag single desks anywhere. The arrangement is drawn at its real size, centred.
class GroupEditor : public QWidget
{
    Q_OBJECT
public:
    explicit GroupEditor(QWidget *parent = nullptr);
    ~GroupEditor() override;

    // Counts above 0 rearrange the desks; other values are ignored.
    void setDeskCount(int n);
    // Rows of `columns` desks, or a ring. A grid of fewer than one column is ignored.
    void setArrangement(bool grid, int columns);
    // Takes the desks of an existing block as the arrangement. Null is ignored.
    void loadGroup(const SeatGroup *group);
    // A new bare block (team 0, no name, at 0,0) with copies of the desks, moved so that the
    // arrangement starts at the origin; the caller owns it. Null without desks.
    SeatGroup *templateGroup();

    const QList<SeatDesk *> &desks() const { return mDesks; }
    int contentWidth() const { return mContentWidth; }
    int contentHeight() const { return mContentHeight; }
    // The content point under a widget point.
    QPoint mapToContent(const QPoint &p) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void arrangeDesks();
    void updateBounds();
    void clearDesks();

    bool mGrid = true;
    int mColumns = 2;
    int mDeskCount = 0;
    QList<SeatDesk *> mDesks;
    // The desks' bounds; with no desk, empty at the origin (as ChartFit gives them), so that a
    // press or a paint before the first desk computes nothing out of range.
    int mMinX = 0;
    int mMaxX = 0;
    int mMinY = 0;
    int mMaxY = 0;
    int mContentWidth = 0;
    int mContentHeight = 0;
    SeatDesk *mPressedDesk = nullptr;
    int mPressX = 0;
    int mPressY = 0;
    SeatDesk *mFloatingDesk = nullptr;
};
