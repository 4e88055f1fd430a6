#pragma once
// One keyed controller of a model node, the same 16 bytes in memory and in
// the binary model file. Its key times and values sit in the node's
// controller data.
#include <cstdint>

struct NewController {
    // A code read from the binary form still holds its file code with these
    // bits set; it is resolved for the node's kind the first time it runs.
    static constexpr uint32_t kUnresolvedMark = 0xF000000;
    // The resolved code of a controller that drives nothing.
    static constexpr uint32_t kDrivesNothing = 0xFFFFFFFF;

    uint32_t m_nType;
    int16_t m_nBase;  // 16 position, 28 orientation, else none (normally -1)
    uint16_t m_nKeys;
    uint16_t m_nTimeIndex;
    uint16_t m_nDataIndex;
    uint8_t m_nColumns;  // low four bits: values per key; higher bits flags
    uint8_t m_pad[3];
};
static_assert(sizeof(NewController) == 16, "a controller record is 16 bytes");

// Node kinds as the controller code tables group them.
enum ControllerTable {
    kControllerTableCommon = 1,
    kControllerTableLight,
    kControllerTableMesh,
    kControllerTableEmitter
};

// The part property a controller code drives on a node of the type word
// kind: (table << 16) | code, or kDrivesNothing when the kind does not take
// the code. Codes below 76 belong to every kind.
uint32_t GetOffset64(uint32_t code, int kind);
// The keyword of a code in a table, or null.
const char* ControllerKeyword(int table, uint32_t code);
// Values per key of a code in a table (1 unless the table gives more).
int ControllerValues(int table, uint32_t code);
// Resolves a controller read from the binary form for the node kind, once.
void ResolveController(NewController& controller, int kind);
