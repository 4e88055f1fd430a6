/*
 * Sets up and tears down the special mesh kinds and plays back vertex animation. Constructors plug
 * kind-specific routines into the function pointers that MdlNodeTriMesh has already filled, so a
 * kind that sets none, such as the blade, keeps the plain ones. Destructors call ReleaseOnce
 * before freeing their own arrays. During control, an animated mesh writes blended samples into
 * the pools of its part's primitive.
 */
#include "MdlNodeMeshKinds.h"

#include <algorithm>

#include "GLRender.h"
#include "Part.h"
#include "VertexPrimitive.h"

namespace {

const int kBladePoolBytes[2] = {256, 1600};

}  // namespace

// The skin's vertices are set up by its first instance (PartSkin).
MdlNodeSkin::MdlNodeSkin() : MdlNodeTriMesh(MDLNODE_SKIN_ID) {
    m_pGenVertices = MdlNodeSkinGenVertices;
}
MdlNodeSkin::~MdlNodeSkin() {
    ReleaseOnce();
}

MdlNodeAnimMesh::MdlNodeAnimMesh() : MdlNodeTriMesh(MDLNODE_ANIM_ID) {
    m_pGenVertices = MdlNodeAnimMeshGenVertices;
    m_pRemoveTemporaryArrays = MdlNodeAnimMeshRemoveTemporaryArrays;
}
MdlNodeAnimMesh::~MdlNodeAnimMesh() {
    ReleaseOnce();
}
namespace {

// Blends the vertex samples at time into a pool of count vertices of
// components floats each: samples of one vertex stand one after another.
void ApplyVertexSamples(const List<Vector>& samples, int count, int components, int pool, float time,
                        float period, float weight) {
    // Whole division: 10 samples for 4 vertices give 2 per vertex and the last two are ignored. No
    // vertices, or fewer samples than vertices, means nothing to apply.
    const int perVertex = count > 0 ? samples.count / count : 0;
    if (perVertex <= 0)
        return;
    const float position = period != 0.0f ? time / period : 0.0f;
    // Checked before the cast, because converting a float outside the range of int is undefined.
    const bool usable = position >= -1.0e9f && position <= 1.0e9f;  // false for NaN
    int sample = usable ? static_cast<int>(position) : 0;
    // Blending needs a following sample. With period 0.5 and time 1.25 the position is 2.5: given
    // 4 samples, 2 and 3 are mixed half and half; given 3, sample 2 is held.
    const bool between = period != 0.0f && sample >= 0 && sample < perVertex - 1;
    const float share = between ? position - static_cast<float>(sample) : 0.0f;
    if (!between)
        sample = std::min(std::max(sample, 0), perVertex - 1);
    const int bytes = count * components * static_cast<int>(sizeof(float));
    float* to = static_cast<float*>(GLRender::LockPool(pool, 0, bytes, GLRender::kLockWrite));
    if (to == nullptr)
        return;
    for (int v = 0; v < count; ++v) {
        // For vertex 2 with 4 samples each, sample 2 lies at index 2 * 4 + 2 = 10 and its
        // successor at 11.
        const Vector& a = samples[v * perVertex + sample];
        Vector value = a;
        if (between) {
            const Vector& b = samples[v * perVertex + sample + 1];
            for (int c = 0; c < 3; ++c)
                value[c] = (1.0f - share) * a[c] + share * b[c];
        }
        for (int c = 0; c < components; ++c) {
            float& field = to[v * components + c];
            // Mixes with what the pool already holds, so weight 1 replaces it. At weight 0.25, a
            // value of 8 over a field of 4 gives 5.
            field = weight * value[c] + (1.0f - weight) * field;
        }
    }
    GLRender::UnlockPool(pool);
}

}  // namespace

void MdlNodeAnimMesh::InternalControl(Part* part, float fromTime, float time, float weight) {
    PartTriMesh* mesh = part != nullptr ? part->AsPartTriMesh() : nullptr;
    if (VertexPrimitiveAnim* source = mesh != nullptr && mesh->m_pPrimitive != nullptr
                                          ? mesh->m_pPrimitive->AsVertexPrimitiveAnim()
                                          : nullptr) {
        ApplyVertexSamples(m_pAnimVerts, m_nVertexCount, 3, source->m_nPositionPool, time, m_fSamplePeriod,
                           weight);
        // Two components are written per texture coordinate, so the z of the stored samples is
        // dropped.
        ApplyVertexSamples(m_pAnimTexCoords, m_nVertexCount, 2, source->m_nTexCoordPool, time, m_fSamplePeriod,
                           weight);
    }
    MdlNodeTriMesh::InternalControl(part, fromTime, time, weight);
}

MdlNodeDanglyMesh::MdlNodeDanglyMesh() : MdlNodeTriMesh(MDLNODE_DANGLY_ID) {
    m_pGenVertices = MdlNodeDanglyMeshGenVertices;
}
MdlNodeDanglyMesh::~MdlNodeDanglyMesh() {
    ReleaseOnce();
    delete[] m_pRestPositions;
}

MdlNodeGlowblade::MdlNodeGlowblade() : MdlNodeTriMesh(MDLNODE_GLOWBLADE_ID) {
    for (int i = 0; i < 2; ++i)
        GLRender::RequestPool(GLRender::kPoolVertexData, kBladePoolBytes[i], GLRender::kPoolModelUsage, 0,
                              &m_nPools[i]);
}
MdlNodeGlowblade::~MdlNodeGlowblade() {
    ReleaseOnce();
    delete[] m_pBladePositions;
    delete[] m_pBladeTexCoords;
    delete[] m_pBladeNormals;
}
void MdlNodeGlowblade::InternalDestructor() {
    for (int& pool : m_nPools) {
        GLRender::DeletePool(pool);
        // Back to the field's starting value, so a deleted pool's number is not used again.
        pool = -1;
    }
    MdlNode::InternalDestructor();
}
