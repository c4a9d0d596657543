#pragma once

#include <QtGlobal>

#include <limits>

// Sums of numbers the platform sends (points, counts): added in 64 bits and held at the ends of the
// int range, so that a hostile or broken reply can make a total large but never wrap it around.
inline int saturatedAdd(int a, int b)
{
    const qint64 sum = qint64(a) + qint64(b);
    return int(qBound<qint64>(std::numeric_limits<int>::min(), sum, std::numeric_limits<int>::max()));
}

inline void addSaturated(int &total, int value)
{
    total = saturatedAdd(total, value);
}
