#pragma once

#include <QStyledItemDelegate>

// Draws the paper table's rows as lines instead of a grid: a line over the first row, a line
// under every cell, and a short upright line between "预览" and "开始测验".
class LineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit LineDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
