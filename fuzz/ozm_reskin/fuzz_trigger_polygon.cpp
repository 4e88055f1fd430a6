// Hostile game data for the renderer's periphery: the bytes as trigger
// corners (triangulated, highlighted and hit-tested), as a texture
// parameter text searched for its blending, and as a debug post.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CHitInfo.h"
#include "Gob.h"
#include "PartTrigger.h"
#include "PostedString.h"

namespace {

volatile int gSink = 0;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t count = size / sizeof(Vector) < 512 ? size / sizeof(Vector) : 512;
    std::vector<Vector> corners(count);
    if (count > 0)
        std::memcpy(static_cast<void*>(corners.data()), data, count * sizeof(Vector));
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (PartTrigger* trigger =
            OzmPartTriggerCreate(nullptr, corners.data(), static_cast<int>(count), 1, colour, nullptr)) {
        trigger->SetHighlighted(true, size > 0 ? static_cast<float>(data[0]) : 1.0f, false);
        CHitInfo info(0, -1, 0);
        Vector end(corners[0].x, corners[0].y, -1000.0f);
        Vector hit;
        gSink = gSink + trigger->HitCheckGeom(Vector(corners[0].x, corners[0].y, 1000.0f), end, &hit, &info, 1.0f) +
                trigger->m_pTriangles.count;
        delete trigger;
    }
    int pair[2];
    FindTextureBlending(data, static_cast<int>(size), pair);
    gSink = gSink + pair[0] + pair[1];
    std::string text(reinterpret_cast<const char*>(data), size);
    OzmPostString(text.data(), static_cast<int>(size % 40), static_cast<int>(size % 3), 0.0f);
    OzmStringsFree();
    return 0;
}
