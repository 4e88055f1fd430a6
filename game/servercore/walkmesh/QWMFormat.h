#pragma once
#include <cstdint>
#include <cstring>

#include "Vector.h"

// The binary walkmesh file: a 136-byte header of little-endian fields, then
// the blocks it locates (offsets count from the start of the file). Values
// are read and written byte by byte, so neither alignment nor the host's
// byte order matters.
namespace QWMFormat {

constexpr char kTag[8] = {'Q', 'W', 'M', ' ', 'V', '1', '.', '0'};
constexpr uint32_t kHeaderSize = 136;
constexpr uint32_t kNodeSize = 44;

// Byte offsets of the header fields.
enum : uint32_t {
    kWorldFlag = 8,
    kUse1 = 12,
    kUse2 = 24,
    kUse1World = 36,
    kUse2World = 48,
    kMeshOffset = 60,
    kVertexCount = 72,
    kVertexOffset = 76,
    kTriangleCount = 80,
    kIndexOffset = 84,
    kMaterialOffset = 88,
    kNormalOffset = 92,
    kPlaneOffset = 96,
    kNodeCount = 100,
    kNodeOffset = 104,
    kRootIndex = 108,
    kWalkableCount = 112,
    kAdjacencyOffset = 116,
    kEdgeCount = 120,
    kEdgeOffset = 124,
    kPerimeterCount = 128,
    kPerimeterOffset = 132,
};

inline uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline int32_t GetI32(const uint8_t* p) {
    return static_cast<int32_t>(GetU32(p));
}
inline float GetF32(const uint8_t* p) {
    uint32_t bits = GetU32(p);
    float v;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}
inline Vector GetVector(const uint8_t* p) {
    return Vector(GetF32(p), GetF32(p + 4), GetF32(p + 8));
}

inline void PutU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline void PutI32(uint8_t* p, int32_t v) {
    PutU32(p, static_cast<uint32_t>(v));
}
inline void PutF32(uint8_t* p, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    PutU32(p, bits);
}
inline void PutVector(uint8_t* p, const Vector& v) {
    PutF32(p, v.x);
    PutF32(p + 4, v.y);
    PutF32(p + 8, v.z);
}

// True when count elements of elementSize bytes starting at offset lie inside
// a file of fileSize bytes. An empty block is always inside.
inline bool BlockInside(uint32_t fileSize, uint32_t offset, uint32_t count, uint32_t elementSize) {
    if (count == 0) {
        return true;
    }
    uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint64_t>(count) * elementSize;
    return end <= fileSize;
}

}  // namespace QWMFormat
