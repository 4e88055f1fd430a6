#pragma once
#include <cstdint>

// Handle of a list field of a CResGFF: the struct that owns the field and the
// field's label (16 characters, zero-padded, no terminator when full). Every
// list operation finds the field again by this label: the position in the
// owner where GetList or AddList found it is looked at first and taken only
// when the field there carries the label, is a list and is the one a search
// would find; else the owner's fields are searched.
struct CResList {
    uint32_t m_nStructIndex = 0;
    char m_pLabel[16] = {};
    uint32_t m_nPosition = UINT32_MAX;
};
