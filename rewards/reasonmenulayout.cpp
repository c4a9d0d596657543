#include "rewards/reasonmenulayout.h"

#include <algorithm>

namespace {
// Pixels the menu keeps between itself and the bottom of the usable screen or the tile's top.
constexpr int kReasonMenuScreenMargin = 30;
} // namespace

ReasonMenuLayout::ReasonMenuLayout(const QStringList &titles)
{
    for (const QString &title : titles) {
        int breaks = 0;
        mTexts << wrapTitle(title, &breaks);
        mTallest = std::max(mTallest, buttonHeight(breaks));
    }
}

QString ReasonMenuLayout::wrapTitle(const QString &title, int *breaks)
{
    QString text;
    int count = 0;
    for (int i = 0; i < title.size(); ++i) {
        if (i > 0 && i % kCharsPerLine == 0) {
            text += QLatin1Char('\n');
            ++count;
        }
        text += title.at(i);
    }
    if (breaks)
        *breaks = count;
    return text;
}

int ReasonMenuLayout::roomBelow(const Anchor &anchor)
{
    return anchor.usableHeight - anchor.tileBottomLeft.y() - kReasonMenuScreenMargin;
}

ReasonMenuLayout::Placement ReasonMenuLayout::place(const Anchor &anchor, int rowHeight, int gridHeight,
                                                    int gap, int arrowWidth)
{
    Placement p;
    const int room = roomBelow(anchor);
    const int bottom = anchor.tileBottomLeft.y();
    if (room < rowHeight) {
        // Not even one row fits below: the bubble stands over the tile, its arrow pointing down.
        p.above = true;
        const int roomAbove = bottom - anchor.tileHeight - kReasonMenuScreenMargin;
        p.visibleHeight = std::max(0, std::min(gridHeight, roomAbove));
        p.pos = QPoint(anchor.panelX, bottom - p.visibleHeight - anchor.tileHeight - gap);
    } else {
        p.above = false;
        p.visibleHeight = std::min(gridHeight, room);
        p.pos = QPoint(anchor.panelX, bottom - gap);
    }
    p.arrowX = anchor.tileCentreX - arrowWidth / 2 - anchor.panelX;
    return p;
}
