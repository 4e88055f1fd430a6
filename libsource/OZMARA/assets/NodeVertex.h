#pragma once
// The key by which the corners of a keyword-read mesh are welded into
// render vertices: corners with equal keys become one vertex. Equality is
// exact, component by component, with no tolerance.
#include <cstdint>
#include <cstddef>

#include "List.h"
#include "Vector.h"

class NodeVertexAnim;
class NodeVertexDangly;

class NodeVertex {
public:
    static constexpr uint8_t kPlain = 0;
    static constexpr uint8_t kAnim = 1;
    static constexpr uint8_t kDangly = 2;
    // Presence bits of the texture coordinate sets.
    static constexpr uint8_t kSet0 = 0x01;

    NodeVertex() = default;
    virtual ~NodeVertex() = default;
    NodeVertex(const NodeVertex&) = delete;
    NodeVertex& operator=(const NodeVertex&) = delete;

    NodeVertexAnim* AsNodeVertexAnim();
    NodeVertexDangly* AsNodeVertexDangly();

    // The seven vectors compare exactly (the unused third texture
    // component too); the kinds add their own fields.
    bool operator==(const NodeVertex& other) const;
    // A hash of what operator== compares, equal for equal vertices (a
    // negative zero hashes as a positive one).
    size_t Hash() const;

    Vector m_vPosition;
    Vector m_vTexCoords[4];
    Vector m_vNormal;
    Vector m_vColor{1.0f, 1.0f, 1.0f};
    uint8_t m_nPresence = 0;
    uint8_t m_nKind = kPlain;

protected:
    bool SameVectors(const NodeVertex& other) const;
};

// A vertex of a vertex-animated mesh with its samples.
class NodeVertexAnim : public NodeVertex {
public:
    NodeVertexAnim() { m_nKind = kAnim; }
    // The same seven vectors; the sample lists are not compared.
    bool operator==(const NodeVertexAnim& other) const { return SameVectors(other); }

    List<Vector> m_pPositions;
    List<Vector> m_pTexCoords;
    List<Vector> m_pNormals;
};

// A vertex of a dangly mesh with its constraint weight.
class NodeVertexDangly : public NodeVertex {
public:
    NodeVertexDangly() { m_nKind = kDangly; }
    bool operator==(const NodeVertexDangly& other) const {
        return SameVectors(other) && m_fConstraint == other.m_fConstraint;
    }

    float m_fConstraint = 0.0f;
};
