// Reads the input as a saved faction file ("FAC " GFF) into a faction
// manager the way a module load does, with and without its cell list, reads
// every cell and writes the file again.
#include <cstdint>

#include "../common/FuzzServerObjects.h"
#include "CFactionManager.h"
#include "GffWriter.h"

namespace {

void Load(CResGFF& gff, CResStruct& top, int withCells) {
    CFactionManager manager;
    CResList list;
    if (!gff.GetList(&list, &top, "FactionList")) {
        return;
    }
    manager.LoadFactionsFromSaveGame(&gff, &list);
    const int cells = withCells && gff.GetList(&list, &top, "RepList");
    manager.LoadReputationsFromSaveGame(&gff, cells ? &list : nullptr);
    const int n = manager.GetNumNPCFactions();
    for (int row = -1; row <= n + 1; ++row) {
        for (int column = -1; column <= n + 1; ++column) {
            manager.GetNPCFactionReputation(column, row);
        }
    }
    qeltest::WriteGffBytes("FAC ", [&](CResGFF& out, CResStruct& outTop) {
        CResList outList;
        out.AddList(&outList, &outTop, "FactionList");
        manager.SaveFactions(&out, &outList);
        out.AddList(&outList, &outTop, "RepList");
        manager.SaveReputations(&out, &outList);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    Load(gff, top, 1);
    Load(gff, top, 0);
    return 0;
}
