#pragma once
#include <cstdint>

#include "CQelString.h"
#include "CTlkTable.h"

// The text of a string reference in the global talk table, fetched male
// (which leaves the table's fetch gender male); empty while no talk table
// exists.
inline CQelString TlkText(int32_t stringRef) {
    return g_pTlkTable != nullptr ? g_pTlkTable->GetSimpleString(static_cast<uint32_t>(stringRef))
                                  : CQelString();
}
