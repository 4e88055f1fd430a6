// Reads the input as a saved party table ("PT  " GFF) into a table with no
// server around it, then writes the table again.
#include <cstdint>

#include "../common/FuzzServerObjects.h"
#include "CQVPartyTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    CQVPartyTable table;
    table.ReadTableInfo(&gff, &top);
    table.GetNextPC();
    table.GetPCFirstName();
    table.GetPCLastName();
    qeltest::WriteGffBytes("PT  ", [&](CResGFF& out, CResStruct& outTop) { table.WriteTableInfo(&out, &outTop); });
    return 0;
}
