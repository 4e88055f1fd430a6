#pragma once
#include <cstdint>

// Handle of one struct of a CResGFF: its index in the struct array. The
// top-level struct is index 0. A plain value owned by the caller.
struct CResStruct {
    uint32_t m_nStructIndex = 0;
};
