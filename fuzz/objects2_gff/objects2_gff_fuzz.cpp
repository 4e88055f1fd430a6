// Loads the input as a GFF and reads a waypoint and a sound object from its
// top struct, then writes both back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../common/FuzzServerObjects.h"
#include "CQVSSoundObject.h"
#include "CQVSWaypoint.h"
#include "GffWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    CQVSWaypoint waypoint(1);
    waypoint.LoadWaypoint(&gff, &top);
    CQVSSoundObject sound(2);
    sound.Load(&gff, &top);
    std::vector<uint8_t> body;
    sound.PackIntoMessage(body);
    qeltest::WriteGffBytes("TST ", [&](CResGFF& out, CResStruct& outTop) {
        waypoint.SaveWaypoint(&out, &outTop);
        sound.Save(&out, &outTop);
    });
    return 0;
}
