#pragma once

#include "shell/featureservices.h"

#include <QList>
#include <QObject>
#include <QSize>

class QCheckBox;
class QGridLayout;
class QRect;
class QWidget;
class StudentItem;

// The picked students of a selector as a grid of tiles the teacher ticks and unticks before the
// ticked ones are rewarded. The page around the grid may hold a "select all" box (btnSelectAll)
// and the reward button (multi_btnBadgeIssue); they follow the ticks. A click on a tile is
// reported through tile_clicked; the selector answers with toggle().
class PickedStudentGrid : public QObject
{
    Q_OBJECT
public:
    // The "select all" box (btnSelectAll) on `page` at a design rectangle.
    static QCheckBox *addSelectAllBox(QWidget *page, const QRect &designRect);

    // page: holds the box and the button (when there are); layout: where the tiles go.
    PickedStudentGrid(const FeatureServices &services, QWidget *page, QGridLayout *layout, int columns,
                      QObject *parent);

    // The picks in tile order and those of them ticked. The tiles change at the next rebuild().
    void setIds(const QList<int> &ids, const QList<int> &selected);
    QList<int> ids() const { return mIds; }
    QList<int> selectedIds() const { return mSelectedIds; }
    QList<StudentItem *> items() const { return mItems; }

    // New tiles for the picks, ticked as selected. A tile taller than maxTile (when valid) shrinks
    // to it.
    void rebuild(const QSize &maxTile = QSize());
    void toggle(int sid);
    void selectAll(bool checked);

Q_SIGNALS:
    void tile_clicked(int sid);

private:
    void refreshControls(bool allBox);

    FeatureServices mServices;
    QWidget *mPage;
    QGridLayout *mLayout;
    int mColumns;
    QList<int> mIds;
    QList<int> mSelectedIds;
    QList<StudentItem *> mItems;
};
