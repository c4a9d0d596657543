#pragma once

#include <QString>

class QPixmap;

// One cell of the member page's roster grid.
struct StudentDisplayItem
{
    int sid = 0;
    QString name;
    // The roster's value: 1 male, 0 female.
    int sex = 0;
    // From the pixmap cache; not owned.
    QPixmap *photo = nullptr;
    // The student sits in some team of the wizard.
    bool selected = false;
    // The cell's top-left corner in the grid's content, set by each layout pass.
    int x = 0;
    int y = 0;
};
