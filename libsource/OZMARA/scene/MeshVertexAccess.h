#pragma once
// Locked access to one mesh node's vertices in its model's vertex pool:
// the node's block of vertex count x stride bytes is locked as one range,
// so a node whose layout points outside its pool locks nothing. Game
// thread only; one lock of a pool at a time.
#include <cstring>

#include "GLRender.h"
#include "MaxTree.h"
#include "MdlNodeTriMesh.h"
#include "Vector.h"

class MeshVertexAccess {
public:
    MeshVertexAccess(MdlNodeTriMesh* node, int mode) {
        Model* model = node != nullptr && node->m_pOwner != nullptr ? node->m_pOwner->AsModel() : nullptr;
        if (model == nullptr || node->m_nVertexCount == 0 || node->m_nVertexStride <= 0)
            return;
        const long long bytes = static_cast<long long>(node->m_nVertexCount) * node->m_nVertexStride;
        if (static_cast<long long>(node->m_nVertexDataOffset) + bytes > 0x7FFFFFFF)
            return;
        m_pBytes = static_cast<unsigned char*>(GLRender::LockPool(
            model->m_nVertexPool, static_cast<int>(node->m_nVertexDataOffset), static_cast<int>(bytes), mode));
        if (m_pBytes != nullptr) {
            m_nPool = model->m_nVertexPool;
            m_nStride = node->m_nVertexStride;
        }
    }
    ~MeshVertexAccess() {
        if (m_pBytes != nullptr)
            GLRender::UnlockPool(m_nPool);
    }
    MeshVertexAccess(const MeshVertexAccess&) = delete;
    MeshVertexAccess& operator=(const MeshVertexAccess&) = delete;

    bool Locked() const { return m_pBytes != nullptr; }
    // Whether an attribute of size bytes at offset fits inside a vertex.
    bool Fits(int offset, int size) const { return offset >= 0 && offset + size <= m_nStride; }
    // The attribute's bytes in vertex i (the caller checked Fits and i).
    const unsigned char* At(int i, int offset) const {
        return m_pBytes + static_cast<long long>(i) * m_nStride + offset;
    }
    Vector VectorAt(int i, int offset) const {
        float v[3];
        std::memcpy(v, At(i, offset), sizeof v);
        return Vector(v[0], v[1], v[2]);
    }

private:
    unsigned char* m_pBytes = nullptr;
    int m_nPool = -1;
    int m_nStride = 0;
};
