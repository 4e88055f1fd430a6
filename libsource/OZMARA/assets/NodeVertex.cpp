/*
 * Compares and hashes weld keys and narrows them to their kind. Equality and hash walk the same
 * seven vectors, so a change to one needs the same change in the other. The casts rely on the kind
 * tag that the derived constructors set, so the tag must not be altered afterwards.
 */
#include "NodeVertex.h"

#include <cstring>

namespace {

size_t HashFloat(size_t seed, float value) {
    if (value == 0.0f)
        value = 0.0f;  // -0 equals +0
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (seed ^ bits) * 0x100000001B3ull;
}

size_t HashVector(size_t seed, const Vector& v) {
    return HashFloat(HashFloat(HashFloat(seed, v.x), v.y), v.z);
}

}  // namespace

NodeVertexAnim* NodeVertex::AsNodeVertexAnim() {
    return m_nKind == kAnim ? static_cast<NodeVertexAnim*>(this) : nullptr;
}

NodeVertexDangly* NodeVertex::AsNodeVertexDangly() {
    return m_nKind == kDangly ? static_cast<NodeVertexDangly*>(this) : nullptr;
}

bool NodeVertex::SameVectors(const NodeVertex& other) const {
    if (!(m_vPosition == other.m_vPosition) || !(m_vNormal == other.m_vNormal) ||
        !(m_vColor == other.m_vColor))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!(m_vTexCoords[i] == other.m_vTexCoords[i]))
            return false;
    return true;
}

bool NodeVertex::operator==(const NodeVertex& other) const {
    return SameVectors(other);
}

// The constraint weight of a dangly vertex is not mixed in: keys differing only in it share a
// hash, and the dangly operator== tells them apart.
size_t NodeVertex::Hash() const {
    size_t h = 0xCBF29CE484222325ull;
    h = HashVector(h, m_vPosition);
    for (const Vector& t : m_vTexCoords)
        h = HashVector(h, t);
    h = HashVector(h, m_vNormal);
    h = HashVector(h, m_vColor);
    // Float bits of small whole numbers end in zeros: mix the high bits
    // down so that the low bits, which pick a bucket, vary.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}
