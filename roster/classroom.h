#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <climits>

struct SeatDesk;
struct SeatGroup;
class QLineEdit;
class StudentData;

// The editable seat map of the whole class: every team a framed block of desks with its name
// in a strip at the bottom. Dragging a desk onto another exchanges their students, dragging a
// name strip moves the block, and tapping a name strip opens an editor for the team's name.
// A chart larger than the widget is shrunk about the widget's centre; pointer positions go
// through the exact inverse, so presses land on the desks drawn under them at every scale.
//
// The map keeps its own framed copies of the blocks it is given and hands back new bare
// copies; the caller owns both lists. Every copy takes its students' names from the roster the
// map is made with, which outlives the map.
class ClassRoom : public QWidget
{
    Q_OBJECT
public:
    explicit ClassRoom(const StudentData &roster, QWidget *parent = nullptr);
    ~ClassRoom() override;

    // Replaces the chart with copies of the groups (bare form). Without keepPositions the
    // blocks are laid out in rows 1360 units wide; with it each keeps its own place.
    void setTeamSeatList(const QList<SeatGroup *> &groups, bool keepPositions);
    // The chart as new bare blocks, positions relative to the block nearest the top-left.
    QList<SeatGroup *> seatGroups() const;
    // Writes an open name editor's text into its block and removes the editor.
    void commitNameEdit();
    // The block whose name the open editor edits; null without one.
    const SeatGroup *editedGroup() const { return mNameEditor.isNull() ? nullptr : mEditedGroup; }

    // The blocks shown (framed form), for reading; the map owns them.
    const QList<SeatGroup *> &groups() const { return mGroups; }
    // The content point under a widget point, at the current size.
    QPoint mapToContent(const QPoint &p) const;
    // The widget point of a content point (the painting's transform).
    QPoint mapFromContent(const QPoint &p) const;
    double scale() const { return mScale; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void updateBounds();
    SeatDesk *deskAt(const QPoint &p) const;
    SeatDesk *findDropTarget() const;
    // The content-to-widget transform of the current size; also records its scale.
    QTransform contentTransform() const;
    void openNameEditor(SeatGroup *group);
    void dropNameEditor();

    const StudentData &mRoster;
    QList<SeatGroup *> mGroups;
    SeatGroup *mPressedGroup = nullptr;
    SeatDesk *mPressedDesk = nullptr;
    int mPressX = 0;
    int mPressY = 0;
    SeatDesk *mDropTarget = nullptr;
    int mMinX = INT_MAX;
    int mMaxX = INT_MIN;
    int mMinY = INT_MAX;
    int mMaxY = INT_MIN;
    int mContentWidth = 0;
    int mContentHeight = 0;
    mutable double mScale = 1.0;
    // The open name editor and the block whose name it edits.
    QPointer<QLineEdit> mNameEditor;
    SeatGroup *mEditedGroup = nullptr;
};
