#pragma once

#include "foundation/iwidget.h"

#include <QList>

class TouchScrollArea;

// A vertically scrolling grid of fixed-size cells laid out row by row, dragged with the finger.
class GridWidget : public IWidget
{
    Q_OBJECT
public:
    explicit GridWidget(QWidget *parent = nullptr);

    // Takes the cell over and puts it at the next place, cellWidth x cellHeight screen pixels;
    // the content grows to the rows begun so far, so a wrap already counts the new empty row.
    void addItem(IWidget *item, int cellWidth, int cellHeight);
    // Deletes every cell and starts again at the first place.
    void clear();
    // Cells per row; ignored unless above 0.
    void setColumnCount(int n);
    // The grid, its content and every cell.
    void scale(float sx, float sy) override;

    int columnCount() const { return mColumnCount; }
    int contentHeight() const { return mContentHeight; }
    QList<IWidget *> items() const { return mItems; }
    IWidget *content() const { return mContent; }
    TouchScrollArea *scrollArea() const { return mScrollArea; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int mColumnCount = 4;
    int mRow = 0;
    int mColumn = 0;
    IWidget *mContent = nullptr;
    TouchScrollArea *mScrollArea = nullptr;
    int mContentHeight = 0;
    QList<IWidget *> mItems;
    int mLastY = 0;
};
