/*
 * Translates controller codes between their numeric form, their keywords and the number of values
 * per key. The same number means different things on different node kinds, so a lookup first needs
 * a table: GetOffset64 derives it from the node kind, while the keyword and value functions take
 * it from the caller. ResolveController uses GetOffset64 to replace a marked file code in place
 * with the packed table and code, or with kDrivesNothing.
 */
#include "NewController.h"

#include <strings.h>

#include <iterator>

#include "MdlNode.h"

namespace {

// One row of a table. A code must be unique within its table, since the search stops at the first
// match, but it may recur in other tables.
struct CodeEntry {
    uint32_t code;
    const char* keyword;
    int values;
};

// These codes must stay below 76, because TableOf sends only smaller codes here whatever the node
// kind.
const CodeEntry kCommon[] = {{8, "position", 3}, {20, "orientation", 4}, {36, "scale", 1}};
const CodeEntry kLight[] = {{76, "color", 3},
                            {88, "radius", 1},
                            {96, "shadowradius", 1},
                            {100, "verticaldisplacement", 1},
                            {140, "multiplier", 1}};
// Code 100 takes three values here but one in the light and emitter tables, so a value count has
// no meaning without its table.
const CodeEntry kMesh[] = {{100, "selfillumcolor", 3}, {132, "alpha", 1}};
const CodeEntry kEmitter[] = {{80, "alphaEnd", 1},
                              {84, "alphaStart", 1},
                              {88, "birthrate", 1},
                              {92, "bounce_co", 1},
                              {96, "combinetime", 1},
                              {100, "drag", 1},
                              {104, "fps", 1},
                              {108, "frameEnd", 1},
                              {112, "frameStart", 1},
                              {116, "grav", 1},
                              {120, "lifeExp", 1},
                              {124, "mass", 1},
                              {128, "p2p_bezier2", 1},
                              {132, "p2p_bezier3", 1},
                              {136, "particleRot", 1},
                              {140, "randvel", 1},
                              {144, "sizeStart", 1},
                              {148, "sizeEnd", 1},
                              {152, "sizeStart_y", 1},
                              {156, "sizeEnd_y", 1},
                              {160, "spread", 1},
                              {164, "threshold", 1},
                              {168, "velocity", 1},
                              {172, "xsize", 1},
                              {176, "ysize", 1},
                              {180, "blurlength", 1},
                              {184, "lightningDelay", 1},
                              {188, "lightningRadius", 1},
                              {192, "lightningScale", 1},
                              {196, "lightningSubDiv", 1},
                              {200, "lightningZigzag", 1},
                              {216, "alphaMid", 1},
                              {220, "percentStart", 1},
                              {224, "percentMid", 1},
                              {228, "percentEnd", 1},
                              {232, "sizeMid", 1},
                              {236, "sizeMid_y", 1},
                              {240, "m_fRandomBirthRate", 1},
                              {252, "targetsize", 1},
                              {256, "numcontrolpts", 1},
                              {260, "controlptradius", 1},
                              {264, "controlptdelay", 1},
                              {268, "tangentspread", 1},
                              {272, "tangentlength", 1},
                              {284, "colorMid", 3},
                              {380, "colorEnd", 3},
                              {392, "colorStart", 3},
                              {502, "detonate", 1}};

// The array reference lets the compiler deduce the row count, so a new row needs no other change.
// The returned pointer refers to a static table and stays valid.
template <size_t N>
const CodeEntry* Find(const CodeEntry (&table)[N], uint32_t code) {
    for (const CodeEntry& entry : table)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

const CodeEntry* FindIn(int table, uint32_t code) {
    switch (table) {
        case kControllerTableCommon:
            return Find(kCommon, code);
        case kControllerTableLight:
            return Find(kLight, code);
        case kControllerTableMesh:
            return Find(kMesh, code);
        case kControllerTableEmitter:
            return Find(kEmitter, code);
        default:
            return nullptr;
    }
}

int TableOf(uint32_t code, int kind) {
    // Tested before the kind, since the light, mesh and emitter tables have no rows for position,
    // orientation or scale.
    if (code < 76)
        return kControllerTableCommon;
    switch (kind) {
        case MdlNode::MDLNODE_LIGHT_ID:
            return kControllerTableLight;
        case MdlNode::MDLNODE_EMITTER_ID:
            return kControllerTableEmitter;
        case MdlNode::MDLNODE_TRIMESH_ID:
        case MdlNode::MDLNODE_SKIN_ID:
        case MdlNode::MDLNODE_ANIM_ID:
        case MdlNode::MDLNODE_DANGLY_ID:
        case MdlNode::MDLNODE_AABB_ID:
        case MdlNode::MDLNODE_GLOWBLADE_ID:
            return kControllerTableMesh;
        default:
            // Other kinds have no codes of their own. The common table holds nothing from 76 up,
            // so GetOffset64 then yields kDrivesNothing.
            return kControllerTableCommon;
    }
}

}  // namespace

uint32_t GetOffset64(uint32_t code, int kind) {
    const int table = TableOf(code, kind);
    if (FindIn(table, code) == nullptr)
        return NewController::kDrivesNothing;
    // Code 100 (0x64) becomes 0x20064 on a light, 0x30064 on a mesh and 0x40064 on an emitter.
    // Codes must fit in 16 bits, so that the table number stays separate and Code() can recover
    // the original.
    return (static_cast<uint32_t>(table) << 16) | code;
}

const char* ControllerKeyword(int table, uint32_t code) {
    const CodeEntry* entry = FindIn(table, code);
    return entry != nullptr ? entry->keyword : nullptr;
}

uint32_t ControllerCode(int table, const char* keyword) {
    const CodeEntry* first = nullptr;
    size_t count = 0;
    // The tables are arrays of different lengths, so each is reduced to a pointer and a count for
    // one shared loop. An unknown table leaves the count at 0 and the result at 0.
    switch (table) {
        case kControllerTableCommon:
            first = kCommon, count = std::size(kCommon);
            break;
        case kControllerTableLight:
            first = kLight, count = std::size(kLight);
            break;
        case kControllerTableMesh:
            first = kMesh, count = std::size(kMesh);
            break;
        case kControllerTableEmitter:
            first = kEmitter, count = std::size(kEmitter);
            break;
        default:
            break;
    }
    for (size_t i = 0; i < count && keyword != nullptr; ++i)
        if (strcasecmp(first[i].keyword, keyword) == 0)
            return first[i].code;
    // No table has a row with code 0, so 0 can stand for not found. For example, "ALPHA" gives 132
    // in the mesh table and 0 in the light table.
    return 0;
}

int ControllerValues(int table, uint32_t code) {
    const CodeEntry* entry = FindIn(table, code);
    return entry != nullptr ? entry->values : 1;
}

void ResolveController(NewController& controller, int kind) {
    // Resolved codes have no mark bits, as the table number reaches only bit 18, so a second call
    // leaves them alone. kDrivesNothing does contain the mark bits and needs its own test, or it
    // would be looked up again on each call.
    if ((controller.m_nType & NewController::kUnresolvedMark) == 0 ||
        controller.m_nType == NewController::kDrivesNothing)
        return;
    // On an emitter 0xF000064 loses its mark, leaving 0x64, and is stored as 0x40064. The kind
    // must be that of the owning node, because the result is not worked out again.
    controller.m_nType = GetOffset64(controller.m_nType & ~NewController::kUnresolvedMark, kind);
}
