#pragma once

#include "foundation/mymodelindex.h"

#include <QAbstractScrollArea>
#include <QMap>
#include <QPoint>

class MyDelegate;
class MyViewModel;

// A table for the touch screen: a fixed header row, rows scrolled by dragging, whole-cell click
// reports and "drag to the bottom for the next page". Rows follow at a pitch of row height - 1
// (neighbours share their border line); the first row starts on the header's bottom line. Only
// the rows in view are painted and hit-tested, so a long history costs no more than a short one.
class MyTableView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit MyTableView(QWidget *parent = nullptr);

    // Owned by the user and set directly, as are the sizes below.
    MyDelegate *mDelegate = nullptr;
    int mHeaderHeight = 0;
    int mRowHeight = 0;
    int mColumnCount = 0;

    void setColumnWidth(int column, int width);
    void setColumnVisible(int column, bool visible);
    // Connects the model's signals; does not refresh by itself.
    void setModel(MyViewModel *model);
    MyViewModel *model() const { return mModel; }

    // Header height + rows * (row height - 1).
    int contentHeight() const;
    // The content is taller than the viewport.
    bool hasMore() const { return mMore; }
    // Off: the list has no further page, so a drag to the end asks for none; the next
    // dataChanged() works it out again from the content's height.
    void setHasMore(bool more) { mMore = more; }
    int columnWidth(int column) const { return mColumnWidths.value(column, 0); }
    bool isColumnVisible(int column) const { return mColumnVisible.value(column, true); }

Q_SIGNALS:
    void header_clicked(int column);
    void clicked(MyModelIndex index);
    // The user dragged to the bottom: load the next page.
    void scroll_update();

public Q_SLOTS:
    void onDataChanged();
    void onDataUpdated();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int pitch() const { return mRowHeight - 1; }
    // Top of a row in content coordinates.
    int rowTop(int row) const { return mHeaderHeight - 1 + row * pitch(); }
    // The first row whose rectangle reaches down to y (content coordinates), clamped to 0.
    int firstRowAt(int y) const;
    void updateScrollRange();
    void clickAt(const QPoint &pos);

    MyViewModel *mModel = nullptr;
    QMap<int, int> mColumnWidths;
    QMap<int, bool> mColumnVisible;
    QPoint mPressPoint;
    bool mDragging = false;
    bool mMore = false;
};
