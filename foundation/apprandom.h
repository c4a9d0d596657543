#pragma once

#include <QtGlobal>

// The program's one pseudo-random sequence for draws that the teacher sees (the roll call's
// ticks and picks). The teacher panel seeds it once at start-up; nothing else reseeds it, so
// two draws in one run never repeat a sequence. Tests seed it to get fixed picks. GUI thread
// only.
class AppRandom
{
public:
    static void seed(quint32 seed);
    // The next value of the sequence, in [0, 2^31 - 1]; callers take it modulo their range.
    static int next();
};
