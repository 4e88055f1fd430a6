// Writes seed files for the trigger and placeable fuzz target: a trap trigger
// with a square outline, a transition, and a placeable with an item list.
#include <cstdio>
#include <string>
#include <vector>

#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CResGFF.h"
#include "CResStruct.h"

namespace {

bool Write(const std::string& path, CResGFF& gff) {
    std::vector<uint8_t> bytes;
    uint32_t total = 0;
    if (!gff.WriteGFFData(bytes, total)) {
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

bool WriteTrigger(const std::string& path, int type) {
    CQVSTrigger trigger(1);
    const Vector square[4] = {Vector(0, 0, 0), Vector(4, 0, 0), Vector(4, 4, 0), Vector(0, 4, 0)};
    trigger.SetPolygon(square, 4);
    trigger.m_bTrap = type == 2;
    trigger.m_bAreaTransition = type == 1;
    trigger.m_sLinkedToModule = "mod_b";
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "UTT ", "V2.0");
    trigger.SaveTrigger(&gff, &top);
    return Write(path, gff);
}

bool WritePlaceable(const std::string& path) {
    CQVSPlaceable placeable(2);
    placeable.m_bHasInventory = 1;
    placeable.m_lItems.Add(0x100);
    placeable.m_lItems.Add(0x101);
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "UTP ", "V2.0");
    placeable.SavePlaceable(&gff, &top);
    placeable.m_lItems.SetSize(0);
    return Write(path, gff);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    bool ok = WriteTrigger(folder + "/trap.utt", 2) && WriteTrigger(folder + "/transition.utt", 1) &&
              WritePlaceable(folder + "/container.utp");
    return ok ? 0 : 1;
}
