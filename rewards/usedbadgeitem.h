#pragma once

#include "foundation/iwidget.h"

#include <QString>

class QFont;
class QLabel;

// One entry of the picker's frequently used page: the badge's picture, the reason's title and
// its points in a small coloured circle. A tap toggles the tile's check; the picker keeps at
// most one tile checked and opens the detail step for it.
class UsedBadgeItem : public IWidget
{
    Q_OBJECT
public:
    // picturePath is the badge's picture file, shown as BadgeItem::addPicture shows it.
    UsedBadgeItem(const QString &title, int points, const QString &picturePath, QWidget *parent = nullptr);

    bool isChecked() const { return mChecked; }
    // Shows or hides the selection frame.
    void setChecked(bool checked);

    // "+" and the number from zero up, "-" and the absolute value below zero.
    static QString pointsText(int points);
    // Blue from zero up, red below.
    static QString pointsColour(int points);
    // Design font size of the circle: smaller as the text grows, so that it stays inside.
    static int pointsFontSize(const QString &text);
    // The largest pixel size from pixelSize down (to 6 at least) at which the text is no wider
    // than width in that font.
    static int fittedPixelSize(const QFont &font, const QString &text, int pixelSize, int width);

public Q_SLOTS:
    void onClicked();

private:
    bool mChecked = false;
    QWidget *mCheckFrame = nullptr;
};
