#pragma once
// One keyed controller of a model node, the same 16 bytes in memory and in
// the binary model file. Its key times and values sit in the node's
// controller data.
#include <cstdint>

#include "Quaternion.h"
#include "Vector.h"

class MdlNode;
class Part;

struct NewController {
    // Value kinds (low four bits of the columns) and the Bezier mark.
    static constexpr uint8_t kFloat = 1;
    static constexpr uint8_t kCompressedQuaternion = 2;
    static constexpr uint8_t kVector = 3;
    static constexpr uint8_t kQuaternion = 4;
    static constexpr uint8_t kBezier = 0x10;
    // Codes of the common rows.
    static constexpr uint32_t kPosition = 8;
    static constexpr uint32_t kOrientation = 20;
    static constexpr uint32_t kScale = 36;

    int ValueKind() const { return m_nColumns & 0x0F; }
    bool IsBezier() const { return (m_nColumns & kBezier) != 0; }
    // The table code, whether resolved or not.
    uint32_t Code() const { return m_nType & 0xFFFF; }
    // Whether the key times and values lie inside the node's float list.
    bool KeysInRange(const MdlNode* node) const;

    // The first key whose time is at least time (the key count after the
    // last; 0 for a NaN time), and the share of the way from the key before
    // it (1 outside the keys).
    void GetKeyIndexAndAlpha(float time, const MdlNode* node, int* index, float* alpha) const;
    // Samples of the controller's own kind; false (output untouched) for
    // another kind or keys outside the node's list.
    bool GetFloatValue(float time, const MdlNode* node, float* value) const;
    bool GetVectorValue(float time, const MdlNode* node, Vector* value) const;
    bool GetQuaternionValue(float time, const MdlNode* node, Quaternion* value) const;
    // The quaternion of key max(location - 1, 0).
    bool GetQuaternionFromIndexLocation(int location, const MdlNode* node, Quaternion* value) const;
    // Writes the sample at time into the part's field, blended by weight
    // with the sample at fromTime, or with the field's content when
    // fromTime is below -95.
    void Control(Part* part, MdlNode* node, float fromTime, float time, float weight);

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
// The code of a keyword (ignoring case) in a table, or 0.
uint32_t ControllerCode(int table, const char* keyword);
// Values per key of a code in a table (1 unless the table gives more).
int ControllerValues(int table, uint32_t code);
// Resolves a controller read from the binary form for the node kind, once.
void ResolveController(NewController& controller, int kind);

// A compressed quaternion key: 11 bits x, 11 bits y, 10 bits z.
Quaternion DecompressQuaternion(uint32_t word);

// Multiplies every vector a position controller yields (1 unless playback
// scales the run).
extern float position_scale_factor;
// The frame's time step, set by the client application each frame.
extern float DeltaT;

// The record a "ReportKey" event carries.
struct KeyReport {
    float m_fDeltaTime;
    Vector* m_pPosition;
    Quaternion* m_pOrientation;
    unsigned char m_bVector;
};

// The keys a traced run passed from one time to another, reported to the
// part's object; nothing while the traced run plays backwards.
void ReportKeys(NewController& controller, Part* part, MdlNode* node, float from, float to);
void ReportKey(NewController& controller, Part* part, MdlNode* node, int key, float delta);
