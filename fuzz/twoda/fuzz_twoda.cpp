#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "C2DA.h"
#include "TwoDAReference.h"

namespace {

void Fail(const char* what, int row, int column) {
    std::fprintf(stderr, "text table differs from its reading byte by byte: %s at %d, %d\n", what, row,
                 column);
    std::abort();
}

// The first index of each label, as a look-up by name finds it.
int FirstOf(const std::vector<std::string>& labels, size_t index) {
    for (size_t i = 0; i < index; ++i) {
        if (labels[i] == labels[index]) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(index);
}

// A text table reads as the plain reading of its bytes: the same labels and
// cells, whichever way the table's reader took through each row.
void CompareWithReference(const C2DA& table, const char* data, uint32_t size) {
    if (size < 8 || std::memcmp(data, "2DA V2.0", 8) != 0) {
        return;
    }
    TwoDAReference reference;
    reference.Read(data, size);
    if (reference.loaded != (table.IsLoaded() != 0)) {
        Fail("loaded", -1, -1);
    }
    if (table.GetNumColumns() != static_cast<int>(reference.columns.size()) ||
        table.GetNumRows() != static_cast<int>(reference.rows.size())) {
        Fail("size", table.GetNumRows(), table.GetNumColumns());
    }
    const int columns = table.GetNumColumns();
    for (int c = 0; c < columns && c < 256; ++c) {
        if (table.GetColumnIndex(reference.columns[c].c_str()) != FirstOf(reference.columns, c)) {
            Fail("column label", -1, c);
        }
    }
    std::unordered_map<std::string, int> firstRow;
    long compared = 0;
    for (int r = 0; r < table.GetNumRows() && compared < 65536; ++r) {
        auto known = firstRow.emplace(reference.rows[r], r);
        if (table.GetRowIndex(reference.rows[r].c_str()) != known.first->second) {
            Fail("row label", r, -1);
        }
        for (int c = 0; c < columns && compared < 65536; ++c, ++compared) {
            CQelString text;
            table.GetCQelStringEntry(r, c, &text);
            if (reference.cells[static_cast<size_t>(r) * columns + c] != text.CStr()) {
                Fail("cell", r, c);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    C2DA table;
    if (!table.Load2DArrayFromMemory(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size))) {
        return 0;
    }
    CompareWithReference(table, reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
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
