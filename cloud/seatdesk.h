#pragma once

#include "cloud/seatstudent.h"

class QPainter;
class QPixmap;
struct SeatGroup;

// One desk of a seat-chart block. It owns its student; its position is relative to the block.
struct SeatDesk
{
    SeatDesk() = default;
    ~SeatDesk();
    SeatDesk(const SeatDesk &) = delete;
    SeatDesk &operator=(const SeatDesk &) = delete;

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The chart wizard's mark for a seat to be left empty; not stored in documents.
    bool space = false;
    // 0 member, 1 team leader; always 0 without a student.
    int role = 0;
    // Null for an empty desk.
    SeatStudent *student = nullptr;
    bool pressed = false;
    bool highlighted = false;
    bool selected = false;
    int dragOffsetX = 0;
    int dragOffsetY = 0;
    bool photoMode = false;
    // The owning block, set by the views when they load a chart.
    SeatGroup *group = nullptr;
    // 1-based number in the group editor.
    int number = 0;

    // Draws the desk in its block's coordinates.
    void paint(QPainter *painter) const;
    // Draws the desk as the desk-template editor shows it: the icon at its left and the text
    // (the desk's number) beside it. A null icon leaves the text where it would be.
    void paintNumbered(QPainter *painter, const QString &text, const QPixmap *icon) const;
};
