// The per-frame steps of parts that move by themselves: texture-coordinate
// scrolling and jitter, dangly-mesh swinging and the glowblade trail. They
// allocate nothing and write straight into the vertex pools.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "COzmScene.h"
#include "GLRender.h"
#include "Gob.h"
#include "MaxTree.h"
#include "MdlNodeMeshKinds.h"
#include "OzmTransform.h"
#include "Part.h"
#include "WinRuntimeExtras.h"

int renderdangly = 1;
float glowbladedelta = 0.01f;
float glowbladesegmentlife = 0.012f;
int glowbladeSegments = 0;

namespace {

constexpr float kDanglyMinStep = 0.0125f;
constexpr float kDanglyMaxStep = 0.035f;
constexpr float kDanglySnapDistance = 5.0f;
constexpr float kDanglyRunaway = 1e10f;
constexpr float kWindScale = 20.0f;
constexpr float kBladeJump = 1.0f;
constexpr float kBladeStillAge = 60.0f;
// Jitter above this many thousandths is taken as none (a damaged value).
constexpr float kMaxJitter = 1000.0f;

Model* PartAnimateOwnerModel(MdlNode* node) {
    return node != nullptr && node->m_pOwner != nullptr ? node->m_pOwner->AsModel() : nullptr;
}

// The model pool's bytes from one vertex field to the same field of the
// last vertex, locked; null when the layout does not fit the pool.
unsigned char* LockVertexField(MdlNodeTriMesh* mesh, int fieldOffset, int fieldBytes, int mode, int* pool) {
    Model* model = PartAnimateOwnerModel(mesh);
    const int count = mesh->m_nVertexCount;
    const int stride = mesh->m_nVertexStride;
    if (model == nullptr || count == 0 || fieldOffset < 0 || stride < fieldBytes)
        return nullptr;
    const long long first = static_cast<long long>(mesh->m_nVertexDataOffset) + fieldOffset;
    // The span stops at the end of the field in the last vertex: 10 vertices of stride 32 and a
    // 12-byte field give 9 * 32 + 12 = 300 bytes. The returned pointer already stands on the
    // field, so callers step by the stride without adding the offset again, and unlock *pool only
    // after a non-null result.
    const long long span = static_cast<long long>(count - 1) * stride + fieldBytes;
    if (first + span > 0x7FFFFFFF)
        return nullptr;
    *pool = model->m_nVertexPool;
    return static_cast<unsigned char*>(
        GLRender::LockPool(*pool, static_cast<int>(first), static_cast<int>(span), mode));
}

float Jittered(float value, float base, int n, float half, float speed) {
    // Draws thousandths from 0 to n - 1 and centres them on zero. With a jitter of 0.5, n is 500
    // and half is 0.25, so one call moves the value by -0.25 to 0.249 times speed before the clamp
    // to base plus or minus half. n must not be 0, because it is the divisor of the remainder.
    value += (static_cast<float>(rand_wincompatible() % n) * 0.001f - half) * speed;
    return std::min(std::max(value, base - half), base + half);
}

void AnimateTexCoords(PartTriMesh* part) {
    MdlNodeTriMesh* mesh = part->m_pNode != nullptr ? part->m_pNode->AsMdlNodeTriMesh() : nullptr;
    if (mesh == nullptr || part->m_nJitterPool == -1 || !mesh->m_bAnimateUV ||
        mesh->m_nOffsetTexCoords[0] == -1 || part->m_pBaseTexCoords == nullptr)
        return;
    const float jitter = mesh->m_fUVJitter;
    // A jitter below 0.001 truncates to 0 and so counts as none; a NaN fails both comparisons and
    // gives 0 too.
    const int n = jitter > 0.0f && jitter < kMaxJitter ? static_cast<int>(1000.0f * jitter) : 0;
    const float half = jitter / 2.0f;
    const int count = mesh->m_nVertexCount;
    // The lock reads as well as writes, because each jittered value starts from the one the last
    // call left in the pool. Eight bytes are the two floats of one vertex.
    float* jittered = static_cast<float*>(
        GLRender::LockPool(part->m_nJitterPool, 0, count * 8, GLRender::kLockRead | GLRender::kLockWrite));
    if (jittered == nullptr)
        return;
    float* base = part->m_pBaseTexCoords;
    for (int i = 0; i < count; ++i) {
        // The scroll is a fixed amount per call, with no time step in it. It comes before the
        // jitter so that the clamp in Jittered works around the moved base and pulls the value
        // along.
        base[2 * i] += mesh->m_fUVDirectionX;
        base[2 * i + 1] += mesh->m_fUVDirectionY;
        if (n != 0) {
            jittered[2 * i] = Jittered(jittered[2 * i], base[2 * i], n, half, mesh->m_fUVJitterSpeed);
            jittered[2 * i + 1] =
                Jittered(jittered[2 * i + 1], base[2 * i + 1], n, half, mesh->m_fUVJitterSpeed);
        }
    }
    int pool = -1;
    if (unsigned char* out =
            LockVertexField(mesh, mesh->m_nOffsetTexCoords[0], 8, GLRender::kLockWrite, &pool)) {
        for (int i = 0; i < count; ++i)
            std::memcpy(out + static_cast<size_t>(i) * mesh->m_nVertexStride, jittered + 2 * i, 8);
        GLRender::UnlockPool(pool);
    }
    GLRender::UnlockPool(part->m_nJitterPool);
}

Vector At(const float* values, int i) {
    return Vector(values[3 * i], values[3 * i + 1], values[3 * i + 2]);
}

void Put(float* values, int i, const Vector& v) {
    values[3 * i] = v.x;
    values[3 * i + 1] = v.y;
    values[3 * i + 2] = v.z;
}

// Kept within limit of the rest value on each axis; a runaway vertex (or
// a coordinate that is not a number) goes back to rest.
Vector Bounded(const Vector& v, const Vector& rest, float limit) {
    Vector out;
    // One runaway axis sends the whole vertex back to rest. A NaN fails this comparison and is
    // caught axis by axis in the second loop. An ordinary value is only clamped: rest 1, limit
    // 0.25 and value 1.5 give 1.25.
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(v[axis] - rest[axis]) > kDanglyRunaway)
            return rest;
    for (int axis = 0; axis < 3; ++axis)
        out[axis] = std::isnan(v[axis]) ? rest[axis]
                                        : std::min(std::max(v[axis], rest[axis] - limit), rest[axis] + limit);
    return out;
}

}  // namespace

void Part::Animate(float dt) {
    for (int i = 0; i < m_pChildren.count; ++i)
        m_pChildren[i]->Animate(dt);
}

void ProceduralAnimateHierarchy(Part* part) {
    if (part == nullptr)
        return;
    if (PartTriMesh* mesh = part->AsPartTriMesh())
        AnimateTexCoords(mesh);
    for (int i = 0; i < part->m_pChildren.count; ++i)
        ProceduralAnimateHierarchy(part->m_pChildren[i]);
}

void PartDanglyMesh::Animate(float dt) {
    if (renderdangly == 0 || currentscene == nullptr)
        return;
    // A frame of 0.1 is swung as 0.035 and one of 0.001 as 0.0125, which bounds how far one spring
    // step can go. The parameter itself is overwritten, so the children are stepped with the
    // clamped time as well.
    dt = std::min(std::max(dt, kDanglyMinStep), kDanglyMaxStep);
    MdlNodeDanglyMesh* node = m_pNode != nullptr ? m_pNode->AsMdlNodeDanglyMesh() : nullptr;
    if (node == nullptr || m_pCurrentPositions == nullptr) {
        Part::Animate(dt);
        return;
    }
    const int count = node->m_nVertexCount;
    Vector position;
    Quaternion orientation;
    GetWorld(position, orientation);
    // A part that moved more than 5 units since the last step shows its rest shape instead of
    // swinging behind the whole jump.
    if (magnitude(position - m_vLastWorldPosition) > kDanglySnapDistance) {
        std::memcpy(m_pCurrentPositions, m_pRestPositions, static_cast<size_t>(count) * 3 * sizeof(float));
    } else {
        // On the first step the remembered transform becomes the present one, so movement is zero
        // and the turn changes nothing.
        if (m_qLastWorldOrientation == Quaternion(0.0f, 0.0f, 0.0f, 0.0f)) {
            m_vLastWorldPosition = position;
            m_qLastWorldOrientation = orientation;
        }
        Vector wind = OzmInverseRotate(orientation, currentscene->GetWindVector(position, dt));
        wind.z *= kWindScale;
        // movement and turn carry a vertex from the part's last frame into its new one, so that it
        // first stays where it was in the world. A part that moved by 1 along x without turning
        // gives a movement of -1 on x, and its vertices trail behind.
        const Vector movement = OzmInverseRotate(m_qLastWorldOrientation, m_vLastWorldPosition - position);
        const Quaternion turn = conjugate(orientation) * m_qLastWorldOrientation;
        const float tightness = node->m_fTightness * 0.5f * dt;
        const float damping = node->m_fPeriod * 1.5f * dt;
        for (int i = 0; i < count; ++i) {
            // A vertex beyond the constraint list counts as 0, and a vertex with 0 is skipped, so
            // it keeps its rest position.
            const float c = i < node->m_pConstraints.count ? node->m_pConstraints[i] : 0.0f;
            if (c == 0.0f)
                continue;
            const Vector rest = At(m_pRestPositions, i);
            Vector v = OzmRotate(turn, At(m_pCurrentPositions, i) + movement);
            Vector velocity = OzmRotate(turn, At(m_pVelocities, i));
            // The spring pulls towards rest and the damping works against the old velocity. Both
            // factors already contain dt, so only the position change below is multiplied by it.
            velocity += (rest - v) * (c * tightness) - velocity * damping;
            Put(m_pVelocities, i, velocity);
            v += velocity * dt;
            // A larger constraint leaves less room: 51 with a displacement of 0.5 allows 0.8 * 0.5
            // = 0.4 on each axis, while 255 allows 0 and Bounded puts the vertex back at rest.
            const float w = (1.0f - c / 255.0f) * node->m_fDisplacement;
            // Wind shifts the position only; the stored velocity does not contain it.
            v.x += wind.x * kWindScale * w;
            v.y += wind.y * kWindScale * w;
            v.z += w * (wind.z * kWindScale);
            Put(m_pCurrentPositions, i, Bounded(v, rest, w));
        }
    }
    int pool = -1;
    if (unsigned char* out =
            LockVertexField(node, node->m_nOffsetPosition, 12, GLRender::kLockWrite, &pool)) {
        for (int i = 0; i < count; ++i)
            std::memcpy(out + static_cast<size_t>(i) * node->m_nVertexStride, m_pCurrentPositions + 3 * i,
                        12);
        GLRender::UnlockPool(pool);
    }
    // Remembered only now, because the loop above needs the previous transform.
    m_vLastWorldPosition = position;
    m_qLastWorldOrientation = orientation;
    Part::Animate(dt);
}

void PartGlowblade::Animate(float dt) {
    if (currentscene != nullptr && currentscene->IsAnimating()) {
        const float step = std::max(dt, glowbladedelta);
        for (int k = 0; k < m_nCount; ++k)
            m_Segments[(m_nTail + k) % kSegments].m_fAge += step;
        // The newest segment is kept whatever its age. With the settings above and short frames, a
        // segment is 0.01 old after one step and 0.02 after two, past the life of 0.012, so a
        // moving blade keeps about two segments.
        while (m_nCount > 1 && m_Segments[m_nTail].m_fAge > glowbladesegmentlife) {
            m_nTail = static_cast<uint16_t>((m_nTail + 1) % kSegments);
            --m_nCount;
        }
    }
    Vector position;
    Quaternion orientation;
    GetWorld(position, orientation);
    // Only the position is compared, so a turn on the spot records nothing by itself. An unmoved
    // blade records again once its oldest segment is older than 60.
    const bool still =
        m_nCount > 0 && position == m_vLastWorldPosition && m_Segments[m_nTail].m_fAge <= kBladeStillAge;
    if (!still) {
        // After a jump of more than 1 the old trail is dropped, so that no segment from before the
        // jump is joined to the new place.
        if (magnitude(position - m_vLastWorldPosition) > kBladeJump) {
            m_nHead = 0;
            m_nTail = 0;
            m_nCount = 0;
        }
        m_vLastWorldPosition = position;
        // A full ring overwrites its newest segment in place.
        const bool full = m_nCount >= kSegments;
        // m_nHead is the next free slot, so the newest segment lies one before it. Adding
        // kSegments first keeps the dividend from going negative: head 0 gives slot 19.
        Segment& head = m_Segments[full ? (m_nHead + kSegments - 1) % kSegments : m_nHead];
        head.m_fAge = 0.0f;
        head.m_vPosition = position;
        head.m_qOrientation = orientation;
        if (!full) {
            m_nHead = static_cast<uint16_t>((m_nHead + 1) % kSegments);
            ++m_nCount;
        }
        glowbladeSegments = m_nCount;
    }
    Part::Animate(dt);
}
