#pragma once

#include <QString>

// One tile of the teacher panel, or the status strip's small collapse button, as ListButton
// shows it. The creator owns it and keeps it alive as long as the tile that shows it.
struct MenuEntry
{
    enum Style {
        LargeTile = 1,    // a tile of the panel's column
        InlineButton = 2, // the small button beside the strip's class row
    };

    // The feature the tile opens (TMainWindow::openFeature).
    int id = 0;
    QString title;
    // Resource path of the picture.
    QString icon;
    // Picture while pressed; empty: the picture stays.
    QString pressedIcon;
    int style = LargeTile;
};
