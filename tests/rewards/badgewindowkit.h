#pragma once

// What the badge history window's tests share: the fake platform with a logged-in client and the
// school's badges, the class the window shows, pages of teacher history records served in place
// of the fixture, and taps on the window's table cells and kind entries.

#include "badgefixture.h"

#include "foundation/classcontext.h"
#include "foundation/mytableview.h"
#include "foundation/scale.h"
#include "mouseinput.h"
#include "rewards/badgedetailviewmodel.h"
#include "rewards/badgedetailwindow.h"
#include "rewards/typeitem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScrollBar>

namespace windowkit {

const QString kDetailPath = QStringLiteral("/teacherbadge/detaillist.htm");
const QString kParentPath = QStringLiteral("/badge/parentbadge/detaillist.htm");
const QString kBatchPath = QStringLiteral("/teacherbadge/batch/list.htm");
const QString kAuditPath = QStringLiteral("/badge/issueaudit.htm");
const QString kUndoPath = QStringLiteral("/badge/undo.htm");
const QString kParentAuditPath = QStringLiteral("/badge/parentissue/audit.htm");

// A record of the teacher's history as the platform lists it; badgeCnt above 1 is a merged batch.
inline QJsonObject teacherRecord(int id, int badgeCnt, const QString &remark = QStringLiteral("表现很好"))
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("student"), QJsonObject{{QStringLiteral("sid"), 101001},
                                                    {QStringLiteral("empName"), QStringLiteral("刘佳怡")}}},
            {QStringLiteral("studentCnt"), badgeCnt},
            {QStringLiteral("badge"), QJsonObject{{QStringLiteral("id"), 2},
                                                  {QStringLiteral("name"), QStringLiteral("积极发言")},
                                                  {QStringLiteral("imgUrl"), QString()}}},
            {QStringLiteral("bonuspoint"), 2},
            {QStringLiteral("badgeCnt"), badgeCnt},
            {QStringLiteral("remark"), remark},
            {QStringLiteral("createtime"), QStringLiteral("2024-03-15 10:12:00")},
            {QStringLiteral("status"), 0},
            {QStringLiteral("batchNumber"), QStringLiteral("B%1").arg(id)},
            {QStringLiteral("resId"), 21},
            {QStringLiteral("res"), QJsonArray()}};
}

// A reply of `count` single awards with ids counting down from `firstId`.
inline QByteArray page(int firstId, int count)
{
    QJsonArray records;
    for (int i = 0; i < count; ++i)
        records.append(teacherRecord(firstId - i, 1));
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                     {QStringLiteral("msg"), QString()},
                                     {QStringLiteral("datas"), records}})
        .toJson(QJsonDocument::Compact);
}

inline QByteArray pageOf(const QJsonArray &records)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0},
                                     {QStringLiteral("msg"), QString()},
                                     {QStringLiteral("datas"), records}})
        .toJson(QJsonDocument::Compact);
}

// The centre of a cell in the table's viewport, the hidden check column left out.
inline QPoint cellCentre(MyTableView *table, int row, int column)
{
    int x = 0;
    for (int c = 0; c < column; ++c) {
        if (table->isColumnVisible(c))
            x += table->columnWidth(c);
    }
    const int top =
        table->mHeaderHeight - 1 + row * (table->mRowHeight - 1) - table->verticalScrollBar()->value();
    return QPoint(x + table->columnWidth(column) / 2, top + table->mRowHeight / 2);
}

inline void tapCell(BadgeDetailWindow *window, int row, int column)
{
    const QPoint at = cellCentre(window->table(), row, column);
    MouseInput::press(window->table()->viewport(), at);
    MouseInput::release(window->table()->viewport(), at);
}

inline void tapHeader(BadgeDetailWindow *window, int column)
{
    MyTableView *table = window->table();
    const QPoint at(cellCentre(table, 0, column).x(), table->mHeaderHeight / 2);
    MouseInput::press(table->viewport(), at);
    MouseInput::release(table->viewport(), at);
}

// A tap on a kind's entry: on its text, or on the strip left of the text.
inline void tapKind(BadgeDetailWindow *window, int kind, bool onText)
{
    TypeItem *item = window->typeItems().at(kind);
    QWidget *target = onText ? item->findChild<QWidget *>(QStringLiteral("typeText"))
                             : item->findChild<QWidget *>(QStringLiteral("typeBackground"));
    const QPoint at = onText ? QPoint(target->width() / 2, target->height() / 2)
                             : QPoint(scaledInt(10), target->height() / 2);
    MouseInput::press(target, at);
    MouseInput::release(target, at);
}

// The model's value of a cell, as the table paints it.
inline QVariant cell(BadgeDetailWindow *window, int row, int column)
{
    return window->model()->data(MyModelIndex(row, column, window->model()), Qt::DisplayRole);
}

inline QList<int> operationsOf(BadgeDetailWindow *window, int row)
{
    return {cell(window, row, BadgeDetailViewModel::FirstOperationColumn).toInt(),
            cell(window, row, BadgeDetailViewModel::SecondOperationColumn).toInt(),
            cell(window, row, BadgeDetailViewModel::ThirdOperationColumn).toInt()};
}

// What rows show that an operation could change.
inline QStringList snapshot(const QList<BadgeDetail *> &details)
{
    QStringList rows;
    for (const BadgeDetail *d : details) {
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6/%7/%8")
                    .arg(d->id)
                    .arg(d->bonuspoint)
                    .arg(d->remark)
                    .arg(d->status)
                    .arg(d->mergedCount)
                    .arg(d->operations[0])
                    .arg(d->operations[1])
                    .arg(d->operations[2]);
    }
    return rows;
}

inline QStringList snapshot(BadgeDetailWindow *window)
{
    return snapshot(window->rows());
}

} // namespace windowkit
