#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CQelString.h"
#include "CRes2DA.h"
#include "CResHelper.h"

// A column of one load of a table, found once by its name (C2DA::GetColumn)
// for readers that read it in many rows. It reads only in the load it was
// found in: a handle of an unknown name, of another table or of an earlier
// load reads as an unknown column does.
struct C2DAColumn {
    int32_t index = -1;
    uint32_t serial = 0;
};

// A two-dimensional table with labelled rows and columns, parsed once from a
// text ("V2.0") or compiled binary ("V2.b") resource. Cell reads convert on
// demand; each read returns 1 when the cell was read and 0 otherwise, and
// always sets its out value (the default value when the row or column is
// unknown).
//
// The text form copies everything it needs. The binary form reads straight
// from the resource bytes, which must outlive the loaded table: through the
// resource manager the table holds a demand on its resource; with
// Load2DArrayFromMemory the caller keeps the bytes alive until unload.
class C2DA : public CResHelper<CRes2DA, 2017> {
public:
    // Binds the table to a resource name (none for a table loaded from
    // memory); request asks for a background load.
    explicit C2DA(const CResRef& name = CResRef(), int request = 0);
    ~C2DA() override;
    C2DA(const C2DA&) = delete;
    C2DA& operator=(const C2DA&) = delete;

    // Demands the resource and parses it. Returns 1 when a table with at
    // least one column was built (also with no rows), 0 when the resource is
    // missing or has no column.
    int Load2DArray();
    // Parses a whole resource image (8-byte header and body) held by the
    // caller. Returns 1 when a table with at least one column was built.
    // With a file name (a modder's tool reading a file) the faults it finds
    // are named in the warnings log as the game names a table's.
    int Load2DArrayFromMemory(const char* data, uint32_t size, const char* fileName = nullptr);
    void Unload2DArray();

    // First row or column whose label equals the text case-insensitively; -1 when none.
    int GetRowIndex(const CQelString& label) const;
    int GetColumnIndex(const CQelString& label) const;
    // The handle of the first column GetColumnIndex finds for the label.
    C2DAColumn GetColumn(const CQelString& label) const;

    int GetINTEntry(int row, int column, int* out) const;
    int GetINTEntry(const CQelString& row, const CQelString& column, int* out) const;
    int GetINTEntry(int row, const CQelString& column, int* out) const;
    int GetINTEntry(const CQelString& row, int column, int* out) const;
    int GetINTEntry(int row, C2DAColumn column, int* out) const;

    int GetFLOATEntry(int row, int column, float* out) const;
    int GetFLOATEntry(const CQelString& row, const CQelString& column, float* out) const;
    int GetFLOATEntry(int row, const CQelString& column, float* out) const;
    int GetFLOATEntry(int row, C2DAColumn column, float* out) const;
    // Returns 1 for every cell that exists, empty ones included (reading 0.0).
    int GetFLOATEntry(const CQelString& row, int column, float* out) const;

    int GetCQelStringEntry(int row, int column, CQelString* out) const;
    int GetCQelStringEntry(const CQelString& row, const CQelString& column, CQelString* out) const;
    int GetCQelStringEntry(int row, const CQelString& column, CQelString* out) const;
    int GetCQelStringEntry(const CQelString& row, int column, CQelString* out) const;
    int GetCQelStringEntry(int row, C2DAColumn column, CQelString* out) const;

    // A column's or row's label as stored (a text table keeps them in lower
    // case); empty out of range.
    CQelString GetColumnLabel(int column) const;
    CQelString GetRowLabel(int row) const;

    int GetNumRows() const { return m_nNumRows; }
    int GetNumColumns() const { return m_nNumColumns; }
    int IsLoaded() const { return m_bLoaded; }
    // Names the load the table holds: no two loads of any tables share it;
    // 0 while unloaded. A reader that keeps values read from the table keeps
    // them while this stays the same.
    uint32_t GetLoadSerial() const { return m_nLoadSerial; }

protected:
    // Parses a table body (the bytes after the 8-byte header).
    int Parse2DArray(const char* body, uint32_t size, int binary);

    CQelString m_sDefault;
    int32_t m_nNumRows;
    int32_t m_nNumColumns;
    int m_bLoaded;
    int m_bBinary;
    // Set while a loaded binary table keeps its demand on the resource.
    int m_bHoldsDemand;
    uint32_t m_nLoadSerial = 0;
    // The text form's first cell its row left out (row * columns + column),
    // or -1 when every row has all its cells.
    int64_t m_nFirstMissingCell = -1;

    // Text form, owned: a copy of the body in which every label (lower-cased)
    // and cell is ended in place, then an empty text and the default value;
    // and the offset in it of every label and of every cell, row by row.
    std::unique_ptr<char[]> m_aText;
    std::vector<uint32_t> m_aRowLabel;
    std::vector<uint32_t> m_aColumnLabel;
    std::vector<uint32_t> m_aCell;
    // Of each axis an open-address table (a power of two, at most half
    // full) of its labels: the first 16 bytes of each folded to lower case
    // in two words, its length and its index (-1 for a free slot), entered
    // in index order at the slot their hash picks, so that a lookup by name
    // meets a label's first index before its later ones, and most labels
    // are matched by comparing three words.
    struct LabelSlot {
        uint64_t lo;
        uint64_t hi;
        uint32_t length;
        int32_t index;
    };
    std::vector<LabelSlot> m_aColumnSlot;
    std::vector<LabelSlot> m_aRowSlot;

    // Binary form: the label part and cell data lie in the resource bytes;
    // label offsets count from the first column label. The sizes bound
    // every read to the body.
    const char* m_pBinaryLabels;
    uint32_t m_nBinaryLabelsSize;
    uint16_t* m_pRowLabelOffsets;
    uint16_t* m_pColumnLabelOffsets;
    const unsigned char* m_pCellOffsets;
    const char* m_pCellData;
    uint32_t m_nCellDataSize;
    // The file a table loaded from memory came from, for its warnings.
    std::string m_sMemoryName;

private:
    // Names the table's file in the warnings log, once, when the loaded
    // table or its header is not what the game reads: no header, no
    // columns, a row without all its cells, a text that ends inside a line
    // (size: the file's, header included).
    // The table's file as the warnings name it ("" for none).
    std::string DataName() const;
    void ReportLoadFault(int header, int parsed, uint32_t size, int endsInsideLine) const;
    // Names a cell that holds text where a number is read.
    void ReportNotANumber(int row, int column, const char* text, uint32_t length) const;
    int ParseText(const char* p, const char* end);
    // Walks one non-blank row line at *cursor: its label, then one token per
    // column; a missing cell reads the default value.
    int ParseBinary(const char* p, const char* end);
    int FindLabel(const CQelString& label, int rows) const;
    // The column's index for a read of the row; -1 for a row out of range.
    int ColumnOfRow(int row, const CQelString& column) const;
    // The handle's column in this load; -1 for a handle of none.
    int ColumnOfHandle(C2DAColumn column) const;
    void HashLabels(std::vector<LabelSlot>& slots, int count, int rows) const;
    int LabelEquals(int index, int rows, const char* text) const;
    // A row's or column's label and its length (binary form: up to its tab).
    const char* LabelText(int index, int rows, uint32_t* length) const;
    // The label as GetColumnLabel (rows 0) or GetRowLabel (rows 1) gives it.
    CQelString LabelString(int index, int rows) const;
    // The cell's text (binary form: bounded by the body), or null for a row or
    // column out of range.
    const char* CellText(int row, int column, uint32_t* length) const;
    int ReadInt(int row, int column, int* out) const;
    int ReadFloat(int row, int column, float* out, int emptyCounts) const;
    int ReadString(int row, int column, CQelString* out) const;
};
