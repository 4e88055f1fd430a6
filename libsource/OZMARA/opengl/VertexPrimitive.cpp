/*
 * Ties a mesh part to the pools its vertices are drawn from. Construction works out the floats per
 * vertex and requests the pools a kind needs; SetupVertexArraysStandard then switches the colour
 * array and calls SetupArrays, which binds the model's interleaved block first and the separate
 * pools after it. The model's pool is looked up through the mesh's owner on each bind, not kept
 * here. A handle of -1 means no pool has been requested.
 */
#include "VertexPrimitive.h"

#include <cstring>

#include "GLRender.h"
#include "GLRenderTables.h"
#include "Material.h"
#include "MaxTree.h"
#include "MdlNodeTriMesh.h"
#include "OzmGLExt.h"
#include "Part.h"
#include "Scene.h"

namespace {

constexpr int kVertexPrimitiveColorArray = 2;

Model* OwnerModel(MdlNodeTriMesh* mesh) {
    return mesh != nullptr && mesh->m_pOwner != nullptr ? mesh->m_pOwner->AsModel() : nullptr;
}

bool HasVertexColours(MdlNodeTriMesh* mesh) {
    return mesh != nullptr && (mesh->m_nVertexFlags & MdlNodeTriMesh::kVertexColor) != 0;
}

// A mesh lit by the static lighting draws with its own colour pool.
bool HasStaticColours(PartTriMesh* part) {
    // Despite its name, this pool is the one SetupArrays binds as the colour buffer; the animated
    // kind's positions live in its own member.
    return part != nullptr && part->m_bOwnsPool && part->m_nPositionPool != -1;
}

}  // namespace

VertexPrimitive::VertexPrimitive(PartTriMesh* part)
    : m_pMesh(part != nullptr && part->m_pNode != nullptr ? part->m_pNode->AsMdlNodeTriMesh() : nullptr),
      m_pPart(part) {}

// The flat constructor sets this handle for bump-mapped meshes; otherwise it is still -1 here.
VertexPrimitive::~VertexPrimitive() {
    GLRender::DeletePool(m_nFogArrayPool);
}

VertexPrimitiveFlat::VertexPrimitiveFlat(PartTriMesh* part) : VertexPrimitive(part) {
    if (m_pMesh == nullptr || m_pMesh->m_nVertexCount == 0) {
        m_nVertexSize = 1;
        return;
    }
    if (m_pMesh->m_bAnimateUV)
        m_nVertexSize += 2;
    // During this constructor the call reaches the flat kind's own step.
    BuildVertexArrays();
    // A mesh with animated coordinates and one texture counts 2 + 6 + 2 = 10 floats, and 19 once
    // the tangent basis below is added.
    m_nVertexSize += 6 + 2u * m_pMesh->m_nTextureCount;
    Material* material = m_pPart != nullptr ? m_pPart->m_pMaterial : nullptr;
    if (material != nullptr && material->HasBumpMap() && m_pMesh->HasTangentBases() &&
        OzmBumpMapAvailable()) {
        m_nFogArrayPool = static_cast<int>(GLRender::GetFogArraysInfoRef());
        m_nVertexSize += 9;
    }
}

void VertexPrimitive::SetupVertexArraysStandard() {
    // Both outcomes set the state explicitly, so a part does not inherit the colour array setting
    // of the one drawn before it.
    if ((HasVertexColours(m_pMesh) || HasStaticColours(m_pPart)) && g_pOnlyGob == nullptr)
        GLRender::EnableClientState(kVertexPrimitiveColorArray);
    else
        GLRender::DisableClientState(kVertexPrimitiveColorArray);
    SetupArrays();
    m_bRebuild = 0;
}

void VertexPrimitive::SetupArrays() {
    Model* model = OwnerModel(m_pMesh);
    if (m_pMesh == nullptr || model == nullptr)
        return;
    const unsigned pool = static_cast<unsigned>(model->m_nVertexPool);
    // Bound before the separate pools: they replace single arrays of this block, and binding it
    // last would undo them.
    GLRender::SetInterleavedBuffer(0, m_pMesh->m_nVertexFlags, pool, 0, m_pMesh,
                                   static_cast<int>(m_pMesh->m_nVertexDataOffset));
    if (HasStaticColours(m_pPart))
        GLRender::SetColorBuffer(4, 0, static_cast<unsigned>(m_pPart->m_nPositionPool), 0);
    // The strides 8 and 12 match the bytes per vertex requested in the animated kind's
    // constructor. Stage 0 is selected first so the coordinates land on the first texture unit.
    if (VertexPrimitiveAnim* anim = AsVertexPrimitiveAnim()) {
        GLRender::SelectClientTextureStage(0);
        GLRender::SetTexCoordBuffer(8, 0, static_cast<unsigned>(anim->m_nTexCoordPool), 0);
        GLRender::SetVertexBuffer(12, 0, static_cast<unsigned>(anim->m_nPositionPool), 0);
    }
}

// Packs the first coordinate pair of each interleaved vertex tightly into the part's own pool. The
// animated, dangly and skinned kinds override this with an empty step, so for them the copy
// happens once, during the flat constructor.
void VertexPrimitiveFlat::BuildVertexArrays() {
    Model* model = OwnerModel(m_pMesh);
    if (m_pMesh == nullptr || !m_pMesh->m_bAnimateUV || m_pPart == nullptr || model == nullptr)
        return;
    const int count = m_pMesh->m_nVertexCount;
    const int stride = m_pMesh->m_nVertexStride;
    const int offset = m_pMesh->m_nOffsetTexCoords[0];
    if (count == 0 || stride < 8 || offset < 0)
        return;
    // Requested on the first call and kept in the part, so later calls refill the same pool.
    if (m_pPart->m_nJitterPool == -1)
        GLRender::RequestPool(GLRender::kPoolVertexData, count * 8, GLRender::kPoolModelUsage, 0,
                              &m_pPart->m_nJitterPool);
    // Worked out in 64 bits so that the sum can be checked before it is narrowed to int. The span
    // ends with the last vertex's pair, not its full stride: 100 vertices of 32 bytes need 99 * 32
    // + 8 = 3176 bytes.
    const long long first = static_cast<long long>(m_pMesh->m_nVertexDataOffset) + offset;
    const long long span = static_cast<long long>(count - 1) * stride + 8;
    if (first + span > 0x7FFFFFFF)
        return;
    auto* to = static_cast<unsigned char*>(
        GLRender::LockPool(m_pPart->m_nJitterPool, 0, count * 8, GLRender::kLockWrite));
    if (to == nullptr)
        return;
    const auto* from = static_cast<const unsigned char*>(GLRender::LockPool(
        model->m_nVertexPool, static_cast<int>(first), static_cast<int>(span), GLRender::kLockRead));
    // If the source cannot be locked nothing is copied, but the destination is still unlocked
    // below.
    if (from != nullptr) {
        for (int i = 0; i < count; ++i)
            std::memcpy(to + 8 * i, from + static_cast<size_t>(i) * stride, 8);
        GLRender::UnlockPool(model->m_nVertexPool);
    }
    GLRender::UnlockPool(m_pPart->m_nJitterPool);
}

VertexPrimitiveAnim::VertexPrimitiveAnim(PartTriMesh* part) : VertexPrimitiveFlat(part) {
    const int vertices = m_pMesh != nullptr ? m_pMesh->m_nVertexCount : 0;
    // Without vertices no pools are requested and both handles stay -1.
    if (vertices != 0) {
        GLRender::RequestPool(GLRender::kPoolVertexData, vertices * 12, GLRender::kPoolModelUsage, 0,
                              &m_nPositionPool);
        GLRender::RequestPool(GLRender::kPoolVertexData, vertices * 8, GLRender::kPoolModelUsage, 0,
                              &m_nTexCoordPool);
    }
    m_bFlat = 0;
}

VertexPrimitiveAnim::~VertexPrimitiveAnim() {
    GLRender::DeletePool(m_nPositionPool);
    GLRender::DeletePool(m_nTexCoordPool);
}

VertexPrimitiveDangly::VertexPrimitiveDangly(PartTriMesh* part) : VertexPrimitiveFlat(part) {
    m_bFlat = 0;
}

VertexPrimitiveSkinned::VertexPrimitiveSkinned(PartSkin* part) : VertexPrimitiveFlat(part) {
    // Comes on top of the flat count: a skinned mesh with two textures has 6 + 4 + 6 = 16 floats.
    m_nVertexSize += 6;
}
