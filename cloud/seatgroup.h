#pragma once

#include "cloud/seatdesk.h"

#include <QList>
#include <QString>

class QPainter;

// One team's block of desks in a seat chart. It owns its desks (and through them their
// students); charts are lists of blocks that their holder frees with freeSeatGroup.
struct SeatGroup
{
    SeatGroup() = default;
    ~SeatGroup();
    SeatGroup(const SeatGroup &) = delete;
    SeatGroup &operator=(const SeatGroup &) = delete;

    // The team this block stands for; 0 when the platform has not stored the team yet.
    int teamId = 0;
    QString name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Owned, in seat order.
    QList<SeatDesk *> desks;
    bool pressed = false;
    bool dragging = false;
    bool checked = false;
    bool checkable = false;
    int dragOffsetX = 0;
    int dragOffsetY = 0;
    bool showScore = false;
    // The team's points in the current lesson.
    int score = 0;

    // Draws the block in framed form (name strip at the bottom) with its desks; the painter is
    // already at the content origin.
    void paint(QPainter *painter) const;
};
