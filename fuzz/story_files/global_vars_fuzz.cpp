// Reads the input as saved global variables ("GVT " GFF) both by name and in
// slot order over a small catalogue, or, when it begins "2DA ", as the
// catalogue itself; then reads every declared value and writes the table.
#include <cstdint>
#include <cstring>

#include "../common/FuzzServerObjects.h"
#include "C2DA.h"
#include "CQVGlobalVariableTable.h"

namespace {

void Declare(CQVGlobalVariableTable& table) {
    table.Declare("Flag", CQVGlobalVariableTable::TYPE_BOOLEAN);
    table.Declare("Count", CQVGlobalVariableTable::TYPE_NUMBER);
    table.Declare("Home", CQVGlobalVariableTable::TYPE_LOCATION);
    table.Declare("Title", CQVGlobalVariableTable::TYPE_STRING);
}

void Exercise(CQVGlobalVariableTable& table) {
    for (const char* name : {"Flag", "Count", "Home", "Title", "s0", "b1"}) {
        int flag = 0;
        char number = 0;
        CScriptLocation location;
        CQelString text;
        table.GetValueBoolean(CQelString(name), flag);
        table.GetValueNumber(CQelString(name), number);
        table.GetValueLocation(CQelString(name), location);
        table.GetValueString(CQelString(name), text);
    }
    qeltest::WriteGffBytes("GVT ", [&](CResGFF& gff, CResStruct& top) { table.WriteFields(&gff, &top, 1); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 4 && std::memcmp(data, "2DA ", 4) == 0) {
        C2DA catalogue;
        if (catalogue.Load2DArrayFromMemory(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size))) {
            CQVGlobalVariableTable table;
            table.DeclareCatalogue(catalogue);
            Exercise(table);
        }
        return 0;
    }
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    CQVGlobalVariableTable byName;
    Declare(byName);
    byName.ReadTableWithCatalogue(&gff, top);
    Exercise(byName);
    CQVGlobalVariableTable bySlot;
    Declare(bySlot);
    bySlot.ReadTableWithoutCatalogue(&gff, top);
    Exercise(bySlot);
    return 0;
}
