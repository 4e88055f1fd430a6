#include <cstddef>
#include <cstdint>

#include "C2DA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    C2DA table;
    if (!table.Load2DArrayFromMemory(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size))) {
        return 0;
    }
    // Read every cell (plus one past each edge) through each kind of read.
    for (int r = -1; r <= table.GetNumRows() && r < 64; ++r) {
        for (int c = -1; c <= table.GetNumColumns() && c < 64; ++c) {
            int i;
            float f;
            CQelString s;
            table.GetINTEntry(r, c, &i);
            table.GetFLOATEntry(r, c, &f);
            table.GetCQelStringEntry(r, c, &s);
        }
    }
    int i;
    table.GetINTEntry("1", "label", &i);
    // Column handles, found and not found, in every row and one past each end.
    const C2DAColumn handles[] = {table.GetColumn("label"), table.GetColumn("cost"), table.GetColumn("")};
    for (const C2DAColumn& handle : handles) {
        for (int r = -1; r <= table.GetNumRows() && r < 64; ++r) {
            float f;
            CQelString s;
            table.GetINTEntry(r, handle, &i);
            table.GetFLOATEntry(r, handle, &f);
            table.GetCQelStringEntry(r, handle, &s);
        }
    }
    return 0;
}
