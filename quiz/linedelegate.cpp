#include "quiz/linedelegate.h"

#include "quiz/examitemmodel.h"

#include <QPainter>

LineDelegate::LineDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void LineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QRect r = option.rect;
    painter->save();
    painter->setPen(QColor(0xCC, 0xCC, 0xCC));
    if (index.row() == 0)
        painter->drawLine(r.topLeft(), r.topRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    if (index.column() == ExamItemModel::kStartColumn) {
        const int third = r.height() / 3;
        painter->drawLine(QPoint(r.left(), r.top() + third), QPoint(r.left(), r.bottom() - third));
    }
    painter->restore();
}
