#pragma once

#include <QString>

// One entry of the honour roll (id, caption, picture address) or of the teacher index (its
// version in `id`, an empty `type`, the address of a teacher detail file in `url`).
struct BoardEntry
{
    QString id;
    QString type;
    QString url;
};
