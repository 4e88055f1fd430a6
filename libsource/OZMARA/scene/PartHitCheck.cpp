// Hit checks and bounds of parts: segments in the part's frame against
// mesh faces, mesh boxes, box trees and animated faces.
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

// Node visits one box-tree descent may make: a hostile tree that shares
// subtrees could otherwise cost exponential time.
constexpr int kMaxBoxVisits = 1 << 20;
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

// A segment start + t * way, t in [0, 1], with the reciprocals of its
// steps, for the slab tests of a box-tree descent.
struct SlabSegment {
    void Set(const Vector& from, const Vector& to) {
        start = from;
        way = to - from;
        for (int k = 0; k < 3; ++k)
            inverse[k] = way[k] != 0.0f ? 1.0f / way[k] : 0.0f;
    }
    // The same answer as a non-zero BoxIntersect: the segment touches the
    // closed box.
    bool Touches(const Vector& low, const Vector& high) const {
        float enter = 0.0f, leave = 1.0f;
        return Slab(start.x, way.x, inverse[0], low.x, high.x, enter, leave) &&
               Slab(start.y, way.y, inverse[1], low.y, high.y, enter, leave) &&
               Slab(start.z, way.z, inverse[2], low.z, high.z, enter, leave);
    }
    static bool Slab(float from, float step, float inverse, float low, float high, float& enter, float& leave) {
        if (step == 0.0f)
            return from >= low && from <= high;
        float a = (low - from) * inverse;
        float b = (high - from) * inverse;
        if (a > b)
            std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
        return enter <= leave;
    }
    Vector start;
    Vector way;
    float inverse[3];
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
    if (tree == nullptr || tree->m_pAABBRoot == nullptr || tree->m_pVertexPositions == nullptr)
        return 0;
    if (info == nullptr)
        info = &DefaultHitInfo;
    SlabSegment segment;
    segment.Set(start, end);
    const Vector& way = segment.way;
    const int directions = (way.x > 0.0f ? 1 : 8) | (way.y > 0.0f ? 2 : 16) | (way.z > 0.0f ? 4 : 32);
    int hits = 0;
    int visits = 0;
    // Boxes still to visit, the next on top: a small stack on the frame,
    // moved to the heap only for trees deeper than balanced ones get.
    AABB* local[kLocalBoxStack];
    List<AABB*> spilled;
    int depth = 0;
    auto push = [&](AABB* box) {
        __builtin_prefetch(box);
        if (depth < kLocalBoxStack)
            local[depth] = box;
        else if (depth - kLocalBoxStack < spilled.count)
            spilled[depth - kLocalBoxStack] = box;
        else
            spilled.Add(box);
        ++depth;
    };
    push(tree->m_pAABBRoot);
    while (depth > 0 && visits++ < kMaxBoxVisits) {
        --depth;
        AABB* box = depth < kLocalBoxStack ? local[depth] : spilled[depth - kLocalBoxStack];
        const Vector low = scale != 1.0f ? box->m_vMin * scale : box->m_vMin;
        const Vector high = scale != 1.0f ? box->m_vMax * scale : box->m_vMax;
        if (!segment.Touches(low, high))
            continue;
        if (box->m_nFace >= 0) {
            if (BoxTreeFaceHit(tree, box->m_nFace, start, end, info, scale)) {
                ++hits;
                segment.Set(start, end);
            }
            continue;
        }
        // The child on the segment's side goes first: pushed last.
        const bool leftFirst = (box->m_nPlane & directions) != 0;
        AABB* first = leftFirst ? box->m_pLeft : box->m_pRight;
        AABB* second = leftFirst ? box->m_pRight : box->m_pLeft;
        if (second != nullptr)
            push(second);
        if (first != nullptr)
            push(first);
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
