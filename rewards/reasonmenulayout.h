#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

// The arithmetic of a badge's reason menu: button texts and heights, the grid's size and where
// the bubble goes beside the tile it was opened from. Heights are design units until placement,
// which works in screen pixels.
class ReasonMenuLayout
{
public:
    static constexpr int kColumns = 4;
    static constexpr int kCharsPerLine = 6;
    static constexpr int kButtonWidth = 150;
    static constexpr int kButtonHeight = 40;
    static constexpr int kLineHeight = 22;
    // Added to the tallest button for each row of the grid.
    static constexpr int kRowGap = 10;

    explicit ReasonMenuLayout(const QStringList &titles);

    // The title with a line break after every kCharsPerLine characters; none after the last
    // character, so a title never ends in an empty line. breaks, when given, gets their number.
    static QString wrapTitle(const QString &title, int *breaks = nullptr);
    // A button's own height in design units for that many line breaks.
    static int buttonHeight(int breaks) { return kButtonHeight + kLineHeight * breaks; }

    QStringList texts() const { return mTexts; }
    // Every button takes this height: that of the tallest.
    int tallest() const { return mTallest; }
    int rows() const { return (mTexts.size() + kColumns - 1) / kColumns; }

    // Where the bubble goes, all in global screen pixels.
    struct Placement
    {
        // The bubble stands above the tile, its arrow at the bottom.
        bool above = false;
        // Height of the visible part of the grid (it scrolls when the grid is taller).
        int visibleHeight = 0;
        // Top-left corner of the menu window.
        QPoint pos;
        // Left end of the arrow within the menu window.
        int arrowX = 0;
    };
    struct Anchor
    {
        // Bottom-left corner of the tile, its height and the x of its centre.
        QPoint tileBottomLeft;
        int tileHeight = 0;
        int tileCentreX = 0;
        // Left edge of the picker's panel.
        int panelX = 0;
        // Bottom of the usable screen (the task bar excluded).
        int usableHeight = 0;
    };
    // rowHeight and gridHeight are pixels: one row (tallest + gap, scaled) and the whole grid.
    // gap is the scaled distance the menu keeps from the tile, arrowWidth the scaled arrow width.
    static Placement place(const Anchor &anchor, int rowHeight, int gridHeight, int gap, int arrowWidth);
    // Room below the tile before the menu would reach the bottom of the usable screen.
    static int roomBelow(const Anchor &anchor);

private:
    QStringList mTexts;
    int mTallest = kButtonHeight;
};
