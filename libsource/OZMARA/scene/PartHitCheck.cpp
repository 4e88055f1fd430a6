// Hit checks and bounds of parts: segments in the part's frame against
// mesh faces, mesh boxes, box trees and animated faces.
#include <xmmintrin.h>

#include <algorithm>
#include <utility>

#include "CHitInfo.h"
#include "GLRender.h"
#include "Gob.h"
#include "Intersect.h"
#include "MaxTree.h"
#include "MdlNodeMeshKinds.h"
#include "OzmTransform.h"
#include "Part.h"
#include "VertexPrimitive.h"

namespace {

constexpr int kLocalBoxStack = 64;

MdlNodeTriMesh* HitMeshNode(Part* part) {
    return part->m_pNode != nullptr ? part->m_pNode->AsMdlNodeTriMesh() : nullptr;
}

Vector CornerAt(const float* positions, int index, float scale) {
    const float* p = positions + 3 * static_cast<size_t>(index);
    return Vector(p[0] * scale, p[1] * scale, p[2] * scale);
}

// The face's three corners scaled; false when an index is outside the
// vertex array.
bool FaceCorners(const float* positions, int vertexCount, const MaxFace& face, float scale, Vector* corners) {
    for (int c = 0; c < 3; ++c) {
        const int index = face.m_nVertexIndices[c];
        if (index >= vertexCount)
            return false;
        corners[c] = CornerAt(positions, index, scale);
    }
    return true;
}

int MeshBoxHit(MdlNodeTriMesh* mesh, const Vector& start, Vector& end, CHitInfo* info, float scale) {
    Vector low = mesh->m_vBoundingMin;
    Vector high = mesh->m_vBoundingMax;
    if (scale != 1.0f) {
        low *= scale;
        high *= scale;
    }
    low -= g_HitCheckBoxExpansion;
    high += g_HitCheckBoxExpansion;
    Vector entry;
    const int code = BoxIntersect(start, end, low, high, &entry);
    if (code == 0)
        return 0;
    if (code == -1) {
        if (info->m_nKeepEnd == 0)
            info->ClearOutput();
    } else {
        end = entry;
        info->ClearOutput();
        const int axis = (code - 1) / 2;
        Vector normal;
        normal[axis] = code % 2 == 1 ? -1.0f : 1.0f;
        info->m_vHitNormal = normal;
    }
    info->m_vHitPoint = end;
    return code;
}

// A segment start + t * way, t in [0, 1], set up for the slab tests of a
// box-tree descent: per axis the reciprocal of its step (in the first three
// lanes; the fourth is not looked at).
struct SlabSegment {
    void Set(const Vector& from, const Vector& to) {
        const Vector way = to - from;
        float inverses[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        anyFlat = false;
        for (int k = 0; k < 3; ++k) {
            flat[k] = way[k] == 0.0f;
            anyFlat = anyFlat || flat[k];
            inverses[k] = flat[k] ? 0.0f : 1.0f / way[k];
        }
        start = _mm_setr_ps(from.x, from.y, from.z, 0.0f);
        inverse = _mm_loadu_ps(inverses);
    }
    // The same answer as a non-zero BoxIntersect: the segment touches the
    // closed box between low and high.
    bool Touches(__m128 low, __m128 high) const {
        if (anyFlat)
            return TouchesAlongAxes(low, high);
        const __m128 a = _mm_mul_ps(_mm_sub_ps(low, start), inverse);
        const __m128 b = _mm_mul_ps(_mm_sub_ps(high, start), inverse);
        const __m128 near = _mm_min_ps(a, b);
        const __m128 far = _mm_max_ps(a, b);
        __m128 enter = _mm_max_ss(near, _mm_shuffle_ps(near, near, _MM_SHUFFLE(1, 1, 1, 1)));
        enter = _mm_max_ss(enter, _mm_movehl_ps(near, near));
        enter = _mm_max_ss(enter, _mm_setzero_ps());
        __m128 leave = _mm_min_ss(far, _mm_shuffle_ps(far, far, _MM_SHUFFLE(1, 1, 1, 1)));
        leave = _mm_min_ss(leave, _mm_movehl_ps(far, far));
        leave = _mm_min_ss(leave, _mm_set_ss(1.0f));
        return _mm_comile_ss(enter, leave) != 0;
    }
    // The same for a segment without a step along some axis: on those it
    // must lie between the bounds.
    bool TouchesAlongAxes(__m128 low, __m128 high) const {
        float from[4], lows[4], highs[4], inverses[4];
        _mm_storeu_ps(from, start);
        _mm_storeu_ps(lows, low);
        _mm_storeu_ps(highs, high);
        _mm_storeu_ps(inverses, inverse);
        float enter = 0.0f, leave = 1.0f;
        for (int k = 0; k < 3; ++k) {
            if (flat[k]) {
                if (from[k] < lows[k] || from[k] > highs[k])
                    return false;
                continue;
            }
            const float a = (lows[k] - from[k]) * inverses[k];
            const float b = (highs[k] - from[k]) * inverses[k];
            enter = std::max(enter, std::min(a, b));
            leave = std::min(leave, std::max(a, b));
        }
        return enter <= leave;
    }
    __m128 start;
    __m128 inverse;
    bool flat[3];
    bool anyFlat;
};

// Leaf test of a box-tree descent.
bool BoxTreeFaceHit(MdlNodeTriMesh* mesh, int faceIndex, const Vector& start, Vector& end, CHitInfo* info,
                    float scale) {
    if (faceIndex >= mesh->m_pFaces.count)
        return false;
    const MaxFace& face = mesh->m_pFaces[faceIndex];
    if ((info->m_nSurfaceMask & (1 << (face.m_nSurfaceId & 31))) == 0)
        return false;
    Vector corners[3];
    if (!FaceCorners(mesh->m_pVertexPositions, mesh->m_nVertexCount, face, scale, corners))
        return false;
    const float distance = face.m_fPlaneDistance * scale;
    Vector crossing;
    if (!polyhit(corners, 3, face.m_vNormal, distance, start, end, &crossing))
        return false;
    end = crossing;
    info->ClearOutput();
    info->m_vHitNormal = face.m_vNormal;
    info->m_nHitSurface = static_cast<int>(1u << (face.m_nSurfaceId & 31));
    info->m_nHitFace = faceIndex;
    info->m_vHitPoint = end;
    info->m_vLocalHitPoint = end;
    return true;
}

}  // namespace

Part* Part::HitCheck(Vector start, Vector end, Vector* hit, CHitInfo* info, float scale) {
    if (info == nullptr)
        info = &DefaultHitInfo;
    const float s = m_fScale * scale;
    const Vector offset = s == 1.0f ? m_vPosition : m_vPosition * s;
    start = OzmInverseRotate(m_qOrientation, start - offset);
    end = OzmInverseRotate(m_qOrientation, end - offset);
    Part* result = nullptr;
    const int geometry = HitCheckGeom(start, end, &end, info, s);
    if (geometry != 0 && (info->m_nKeepEnd == 0 || geometry != -1)) {
        result = this;
        info->m_pHitPartName = Name();
    }
    for (int i = 0; i < m_pChildren.count; ++i)
        if (Part* deeper = m_pChildren[i]->HitCheck(start, end, &end, info, s))
            result = deeper;
    if (result == nullptr)
        return nullptr;
    end = OzmRotate(m_qOrientation, end) + offset;
    info->m_vHitNormal = OzmRotate(m_qOrientation, info->m_vHitNormal);
    info->m_vHitPoint = end;
    if (hit != nullptr)
        *hit = end;
    return result;
}

int Part::HitCheckGeom(const Vector&, Vector&, Vector*, CHitInfo*, float) {
    return 0;
}

int PartTriMesh::HitCheckGeom(const Vector& start, Vector& end, Vector* hit, CHitInfo* info, float scale) {
    MdlNodeTriMesh* mesh = HitMeshNode(this);
    if (mesh == nullptr || mesh->AsMdlNodeGlowblade() != nullptr || mesh->m_nVertexCount == 0)
        return 0;
    if (info == nullptr)
        info = &DefaultHitInfo;
    if (info->m_nBoxMode != 0)
        return MeshBoxHit(mesh, start, end, info, scale);
    if (mesh->m_pVertexPositions == nullptr)
        return 0;
    if (BoxIntersect(start, end, mesh->m_vBoundingMin * scale, mesh->m_vBoundingMax * scale) == 0)
        return 0;
    bool any = false;
    Vector corners[3];
    for (int i = 0; i < mesh->m_pFaces.count; ++i) {
        const MaxFace& face = mesh->m_pFaces[i];
        if (!FaceCorners(mesh->m_pVertexPositions, mesh->m_nVertexCount, face, scale, corners))
            continue;
        const float distance = face.m_fPlaneDistance * scale;
        Vector crossing;
        if (polyhit(corners, 3, face.m_vNormal, distance, start, end, &crossing)) {
            end = crossing;
            any = true;
        }
    }
    if (!any)
        return 0;
    if (hit != nullptr) {
        info->ClearOutput();
        info->m_vHitNormal = Vector();
        info->m_vHitPoint = end;
        info->m_vLocalHitPoint = end;
        *hit = end;
    }
    return 1;
}

int PartAnimMesh::HitCheckGeom(const Vector& start, Vector& end, Vector* hit, CHitInfo*, float scale) {
    MdlNodeTriMesh* mesh = HitMeshNode(this);
    VertexPrimitiveAnim* source = m_pPrimitive != nullptr ? m_pPrimitive->AsVertexPrimitiveAnim() : nullptr;
    if (mesh == nullptr || source == nullptr || mesh->m_nVertexCount == 0 || source->m_nPositionPool == -1)
        return 0;
    const int count = mesh->m_nVertexCount;
    const float* positions = static_cast<const float*>(
        GLRender::LockPool(source->m_nPositionPool, 0, count * 12, GLRender::kLockRead));
    if (positions == nullptr)
        return 0;
    bool any = false;
    Vector corners[3];
    for (int i = 0; i < mesh->m_pFaces.count; ++i) {
        if (!FaceCorners(positions, count, mesh->m_pFaces[i], scale, corners))
            continue;
        Vector crossing;
        if (polyhit(corners, 3, start, end, &crossing, nullptr)) {
            end = crossing;
            any = true;
        }
    }
    GLRender::UnlockPool(source->m_nPositionPool);
    if (any && hit != nullptr)
        *hit = end;
    return any ? 1 : 0;
}

int PartAABB::HitCheckGeom(const Vector& start, Vector& end, Vector* hit, CHitInfo* info, float scale) {
    MdlNodeAABB* tree = m_pNode != nullptr ? m_pNode->AsMdlNodeAABB() : nullptr;
    if (tree == nullptr || tree->m_pVertexPositions == nullptr)
        return 0;
    int count = 0;
    const PackedBox* boxes = tree->PackedBoxes(&count);
    if (boxes == nullptr)
        return 0;
    if (info == nullptr)
        info = &DefaultHitInfo;
    SlabSegment segment;
    segment.Set(start, end);
    const Vector way = end - start;
    const int directions = (way.x > 0.0f ? 1 : 8) | (way.y > 0.0f ? 2 : 16) | (way.z > 0.0f ? 4 : 32);
    // A box's corners at the part's scale, the low one first. The fourth
    // lane of each load holds the box's link or flags, never looked at.
    const __m128 scaling = _mm_set1_ps(scale);
    auto touches = [&](int index) {
        __m128 low = _mm_loadu_ps(boxes[index].m_fMin);
        __m128 high = _mm_loadu_ps(boxes[index].m_fMax);
        if (scale != 1.0f) {
            const __m128 a = _mm_mul_ps(low, scaling);
            const __m128 b = _mm_mul_ps(high, scaling);
            low = _mm_min_ps(a, b);
            high = _mm_max_ps(a, b);
        }
        return segment.Touches(low, high);
    };
    int hits = 0;
    // Touched boxes still to visit, the next on top: a small stack on the
    // frame, moved to the heap only for trees deeper than balanced ones get.
    int local[kLocalBoxStack];
    List<int> spilled;
    int depth = 0;
    auto push = [&](int box) {
        if (depth < kLocalBoxStack)
            local[depth] = box;
        else if (depth - kLocalBoxStack < spilled.count)
            spilled[depth - kLocalBoxStack] = box;
        else
            spilled.Add(box);
        ++depth;
    };
    if (touches(0))
        push(0);
    while (depth > 0) {
        --depth;
        int index = depth < kLocalBoxStack ? local[depth] : spilled[depth - kLocalBoxStack];
        // Down the tree through touched boxes, the child on the segment's
        // side first, the other one kept for later.
        for (;;) {
            const PackedBox& box = boxes[index];
            if ((box.m_nBits & PackedBox::kLeaf) != 0) {
                if (BoxTreeFaceHit(tree, box.m_nLink, start, end, info, scale)) {
                    ++hits;
                    segment.Set(start, end);
                }
                break;
            }
            const int left = (box.m_nBits & PackedBox::kHasLeft) != 0 && touches(index + 1) ? index + 1 : -1;
            const int right = (box.m_nBits & PackedBox::kHasRight) != 0 && touches(box.m_nLink) ? box.m_nLink : -1;
            const bool leftFirst = (box.m_nBits & directions & PackedBox::kPlaneBits) != 0;
            const int first = leftFirst ? left : right;
            const int second = leftFirst ? right : left;
            if (second >= 0 && first >= 0)
                push(second);
            index = first >= 0 ? first : second;
            if (index < 0)
                break;
        }
    }
    if (hits != 0 && hit != nullptr)
        *hit = end;
    return hits;
}

void Part::GetMinimumBoundingBox(Vector& minimum, Vector& maximum, float scale) {
    const float s = scale * m_fScale;
    MdlNodeTriMesh* mesh = AsPartTriMesh() != nullptr ? HitMeshNode(this) : nullptr;
    if (mesh != nullptr && mesh->AsMdlNodeGlowblade() == nullptr && mesh->m_nVertexCount != 0 &&
        mesh->m_pVertexPositions != nullptr && m_pGob != nullptr) {
        Vector worldPosition;
        Quaternion worldOrientation;
        GetWorld(worldPosition, worldOrientation);
        const Vector objectPosition = m_pGob->GetPosition();
        const Quaternion objectOrientation = m_pGob->GetOrientation();
        Vector corners[3];
        for (int i = 0; i < mesh->m_pFaces.count; ++i) {
            if (!FaceCorners(mesh->m_pVertexPositions, mesh->m_nVertexCount, mesh->m_pFaces[i], s, corners))
                continue;
            for (const Vector& corner : corners) {
                const Vector world = OzmRotate(worldOrientation, corner) + worldPosition;
                const Vector local = OzmInverseRotate(objectOrientation, world - objectPosition);
                minimum = VectorMin(minimum, local);
                maximum = VectorMax(maximum, local);
            }
        }
    }
    for (int i = 0; i < m_pChildren.count; ++i)
        m_pChildren[i]->GetMinimumBoundingBox(minimum, maximum, s);
}

namespace {

// The smallest sphere round both; on equal radii with one inside the other
// the first is kept unless preferSecond.
void MergeSpheres(Vector& centre, float& radius, const Vector& otherCentre, float otherRadius,
                  bool preferSecond) {
    const float d = magnitude(otherCentre - centre);
    const bool firstLarger = radius > otherRadius || (radius == otherRadius && !preferSecond);
    const float large = firstLarger ? radius : otherRadius;
    const float small = firstLarger ? otherRadius : radius;
    if (large >= small + d || d == 0.0f) {
        if (!firstLarger) {
            centre = otherCentre;
            radius = otherRadius;
        }
        return;
    }
    const float merged = (radius + otherRadius + d) / 2.0f;
    centre = centre + (otherCentre - centre) * ((merged - radius) / d);
    radius = merged;
}

}  // namespace

void Part::GetMinimumSphere(Vector& centre, float& radius) {
    centre = Vector();
    radius = 0.0f;
    if (PartEmitter* emitter = AsPartEmitter()) {
        const Model* model = m_pGob != nullptr ? m_pGob->m_pModel : nullptr;
        if (model != nullptr && (model->m_nClassBits & 0x1) != 0)
            radius = emitter->m_fRadius;
    }
    if (!m_bSubtreeHasGeometry && alwaysdominspheres == 0)
        return;
    for (int i = 0; i < m_pChildren.count; ++i) {
        Part* child = m_pChildren[i];
        Vector childCentre;
        float childRadius = 0.0f;
        child->GetMinimumSphere(childCentre, childRadius);
        childCentre = OzmRotate(child->m_qOrientation, childCentre) + child->m_vPosition;
        MergeSpheres(centre, radius, childCentre, childRadius, false);
    }
}

void PartTriMesh::GetMinimumSphere(Vector& centre, float& radius) {
    Part::GetMinimumSphere(centre, radius);
    if (MdlNodeTriMesh* mesh = HitMeshNode(this))
        MergeSpheres(centre, radius, mesh->m_vAveragePoint, mesh->m_fRadius, true);
}
