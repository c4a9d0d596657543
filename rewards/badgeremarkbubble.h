#pragma once

#include <QRect>
#include <QString>

class QWidget;

// The bubble that shows a badge award's remark whole under its cell of the history table: the
// badge's name and the remark, wrapped to the bubble's width, its arrow on the cell's centre.
class BadgeRemarkBubble
{
public:
    // Opens the bubble (a child of `parent`, which it goes with) under `cell`, a rectangle of
    // `viewport`.
    static void open(QWidget *parent, const QWidget &viewport, const QRect &cell, const QString &title,
                     const QString &remark);
    // Title and remark as the bubble's rich text shows them: escaped, so that "<" or "&" in a
    // remark shows as written, with its line breaks kept.
    static QString richText(const QString &title, const QString &remark);
};
