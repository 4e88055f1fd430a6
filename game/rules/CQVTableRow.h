#pragma once
#include "C2DA.h"
#include "CQelString.h"

// Cell reads of one table row by column name for the rule loaders. The plain
// forms give what the read delivers even when it fails (0, 0.0, "" or the
// table's default); the Try forms also tell whether the cell was read.
struct CQVTableRow {
    const C2DA& table;
    int row;

    int Int(const char* column) const {
        int value = 0;
        table.GetINTEntry(row, CQelString(column), &value);
        return value;
    }
    int TryInt(const char* column, int* value) const {
        *value = 0;
        return table.GetINTEntry(row, CQelString(column), value);
    }
    float Float(const char* column) const {
        float value = 0.0f;
        table.GetFLOATEntry(row, CQelString(column), &value);
        return value;
    }
    int TryFloat(const char* column, float* value) const {
        *value = 0.0f;
        return table.GetFLOATEntry(row, CQelString(column), value);
    }
    CQelString Text(const char* column) const {
        CQelString value;
        table.GetCQelStringEntry(row, CQelString(column), &value);
        return value;
    }
    int TryText(const char* column, CQelString* value) const {
        return table.GetCQelStringEntry(row, CQelString(column), value);
    }

    // The same reads by a column handle of the table, for walks of many rows.
    int Int(C2DAColumn column) const {
        int value = 0;
        table.GetINTEntry(row, column, &value);
        return value;
    }
    int TryInt(C2DAColumn column, int* value) const {
        *value = 0;
        return table.GetINTEntry(row, column, value);
    }
    CQelString Text(C2DAColumn column) const {
        CQelString value;
        table.GetCQelStringEntry(row, column, &value);
        return value;
    }
};
