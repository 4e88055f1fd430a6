/*
 * Sets up and frees the per-object data of mesh, dangly and glowblade parts. The mesh constructor
 * takes the fog flag from the owning model and, for a mesh with animated texture coordinates,
 * copies the base coordinates out of the model's vertex pool and seeds a jitter pool with them.
 * The dangly constructor runs on top of it and adds its rest and current positions, velocities and
 * a pool. A constructor that lacks its node data returns early and leaves the array pointers null,
 * which the animation steps test before they work.
 */
#include "Part.h"

#include <cstring>

#include "GLRender.h"
#include "Material.h"
#include "MaxTree.h"
#include "MdlNodeMeshKinds.h"
#include "VertexPrimitive.h"

int PartTriMesh::m_nNextPartID = 0;
bool PartTriMesh::m_bMaterialHasChanged = true;

namespace {

MdlNodeTriMesh* MeshOf(MdlNode* node) {
    return node != nullptr ? node->AsMdlNodeTriMesh() : nullptr;
}

// Every vertex's first texture coordinates from the owning model's vertex
// pool, or null when the layout or the pool cannot give them.
float* CopyBaseTexCoords(MdlNodeTriMesh* mesh) {
    Model* model = mesh->m_pOwner != nullptr ? mesh->m_pOwner->AsModel() : nullptr;
    const int count = mesh->m_nVertexCount;
    const int stride = mesh->m_nVertexStride;
    const int offset = mesh->m_nOffsetTexCoords[0];
    // The span below uses count - 1, so a count of 0 has to stop here; a stride under 8 could not
    // hold two floats.
    if (model == nullptr || count == 0 || stride < 8 || offset < 0)
        return nullptr;
    const long long first = static_cast<long long>(mesh->m_nVertexDataOffset) + offset;
    // The span ends with the last vertex's two floats, not with its full stride: 3 vertices of
    // stride 32 give 2 * 32 + 8 = 72 bytes. The sum is kept in 64 bits so that the test below sees
    // an overflow before the casts to int.
    const long long span = static_cast<long long>(count - 1) * stride + 2 * sizeof(float);
    if (first + span > 0x7FFFFFFF)
        return nullptr;
    const unsigned char* bytes = static_cast<const unsigned char*>(GLRender::LockPool(
        model->m_nVertexPool, static_cast<int>(first), static_cast<int>(span), GLRender::kLockRead));
    if (bytes == nullptr)
        return nullptr;
    float* copy = new float[static_cast<size_t>(count) * 2];
    for (int i = 0; i < count; ++i)
        std::memcpy(copy + 2 * i, bytes + static_cast<size_t>(i) * stride, 2 * sizeof(float));
    GLRender::UnlockPool(model->m_nVertexPool);
    return copy;
}

}  // namespace

// The id is taken and the material made before any early return, so a part whose node is no mesh
// has both as well.
PartTriMesh::PartTriMesh(MdlNode* node) : Part(node), m_pMaterial(new Material), m_nPartID(m_nNextPartID++) {
    MdlNodeTriMesh* mesh = MeshOf(node);
    if (mesh == nullptr)
        return;
    Model* model = mesh->m_pOwner != nullptr ? mesh->m_pOwner->AsModel() : nullptr;
    m_bFog = model != nullptr ? model->m_bFog : 1;
    if (mesh->m_bAnimateUV)
        m_pBaseTexCoords = CopyBaseTexCoords(mesh);
    if (m_pBaseTexCoords == nullptr)
        return;
    // The jittered coordinates start at the base ones.
    const int bytes = mesh->m_nVertexCount * 2 * static_cast<int>(sizeof(float));
    GLRender::RequestPool(GLRender::kPoolVertexData, bytes, GLRender::kPoolModelUsage, 0, &m_nJitterPool);
    if (void* pool = GLRender::LockPool(m_nJitterPool, 0, bytes, GLRender::kLockWrite)) {
        std::memcpy(pool, m_pBaseTexCoords, static_cast<size_t>(bytes));
        GLRender::UnlockPool(m_nJitterPool);
    }
}

PartTriMesh::~PartTriMesh() {
    GLRender::DeletePool(m_nPositionPool);
    GLRender::DeletePool(m_nTexCoordPool);
    GLRender::DeletePool(m_nJitterPool);
    delete[] m_pBaseTexCoords;
    delete m_pPrimitive;
    delete m_pMaterial;
}

PartDanglyMesh::PartDanglyMesh(MdlNode* node) : PartTriMesh(node), m_qLastWorldOrientation(0.0f, 0.0f, 0.0f, 0.0f) {
    MdlNodeDanglyMesh* dangly = node != nullptr ? node->AsMdlNodeDanglyMesh() : nullptr;
    // All three arrays stay null together, so Animate can test m_pCurrentPositions alone.
    if (dangly == nullptr || dangly->m_pRestPositions == nullptr || dangly->m_nVertexCount == 0)
        return;
    const size_t floats = static_cast<size_t>(dangly->m_nVertexCount) * 3;
    m_pRestPositions = new float[floats];
    std::memcpy(m_pRestPositions, dangly->m_pRestPositions, floats * sizeof(float));
    m_pCurrentPositions = new float[floats];
    std::memcpy(m_pCurrentPositions, m_pRestPositions, floats * sizeof(float));
    // The trailing parentheses zero the velocities; without them the first step would add
    // indeterminate values to the positions.
    m_pVelocities = new float[floats]();
    const int bytes = static_cast<int>(floats * sizeof(float));
    GLRender::RequestPool(GLRender::kPoolVertexData, bytes, GLRender::kPoolModelUsage, 0, &m_nDanglyPool);
    if (void* pool = GLRender::LockPool(m_nDanglyPool, 0, bytes, GLRender::kLockWrite)) {
        std::memcpy(pool, m_pRestPositions, static_cast<size_t>(bytes));
        GLRender::UnlockPool(m_nDanglyPool);
    }
}

PartDanglyMesh::~PartDanglyMesh() {
    delete[] m_pRestPositions;
    delete[] m_pCurrentPositions;
    delete[] m_pVelocities;
    GLRender::DeletePool(m_nDanglyPool);
}

PartGlowblade::~PartGlowblade() {
    m_nHead = 0;
    m_nTail = 0;
    m_nCount = 0;
}

