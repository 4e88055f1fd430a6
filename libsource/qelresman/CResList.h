#pragma once
#include <cstdint>

// Handle of a list field of a CResGFF: the struct that owns the field and the
// field's label (16 characters, zero-padded, no terminator when full). Every
// list operation finds the field again by this label.
struct CResList {
    uint32_t m_nStructIndex = 0;
    char m_pLabel[16] = {};
};
