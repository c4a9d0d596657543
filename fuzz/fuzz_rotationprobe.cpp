// ffprobe's answer on how a video is turned, whose text comes from the video file's own data (its
// tags may hold any text): only a finite display-matrix rotation of the stream's side data turns
// the picture, always within a turn.
// Input: ffprobe's JSON answer.

#include "fuzzkit.h"

#include "common/rotationprobe.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzkit::application();
    const QByteArray json(reinterpret_cast<const char *>(data), int(size));
    const RotationProbe::Result turn = RotationProbe::parse(json);
    FUZZ_CHECK(turn.orientation > -360 && turn.orientation < 360);
    FUZZ_CHECK(turn.hasDisplayMatrix || turn.orientation == 0);
    FUZZ_CHECK(std::isfinite(turn.matrixAngle));
    return 0;
}
