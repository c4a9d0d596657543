#include "foundation/apprandom.h"

#include <QRandomGenerator>

namespace {

QRandomGenerator &appRandomGenerator()
{
    // Unseeded it still gives a fixed sequence, as the C library's generator does before srand.
    static QRandomGenerator generator(1u);
    return generator;
}

} // namespace

void AppRandom::seed(quint32 seed)
{
    appRandomGenerator().seed(seed);
}

int AppRandom::next()
{
    return int(appRandomGenerator().generate() & 0x7fffffffu);
}
