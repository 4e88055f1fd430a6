// Loads the input as a GFF and reads a waypoint and a sound object from its
// top struct, then writes both back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "CQVSSoundObject.h"
#include "CQVSWaypoint.h"
#include "CResGFF.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 16)) {
        return 0;
    }
    CResGFF gff;
    char fileType[5] = {char(data[0]), char(data[1]), char(data[2]), char(data[3]), 0};
    if (!gff.LoadGFFFromMemory(fileType, data, static_cast<uint32_t>(size))) {
        return 0;
    }
    CResStruct top;
    if (!gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    CQVSWaypoint waypoint(1);
    waypoint.LoadWaypoint(&gff, &top);
    CQVSSoundObject sound(2);
    sound.Load(&gff, &top);
    std::vector<uint8_t> body;
    sound.PackIntoMessage(body);

    CResGFF out;
    CResStruct outTop;
    out.CreateGFFFile(&outTop, "TST ", "V2.0");
    waypoint.SaveWaypoint(&out, &outTop);
    sound.Save(&out, &outTop);
    std::vector<uint8_t> bytes;
    uint32_t total = 0;
    out.WriteGFFData(bytes, total);
    return 0;
}
