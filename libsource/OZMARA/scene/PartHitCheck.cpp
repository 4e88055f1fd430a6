// Hit checks and bounds of parts: segments in the part's frame against
// mesh faces, mesh boxes, box trees and animated faces.
#include <xmmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
// A descent keeps at most one waiting box for each level it has gone down, so 64 slots serve a
// tree 64 levels deep without the heap.
constexpr int kLocalBoxStack = 64;

// Null for a part without a node, and callers also test for null from a node that is not a mesh.
MdlNodeTriMesh* HitMeshNode(Part* part) {
    return part->m_pNode != nullptr ? part->m_pNode->AsMdlNodeTriMesh() : nullptr;
}

// Positions are packed three floats to a vertex, so index 2 reads floats 6, 7 and 8. The index is
// widened before the multiplication, which keeps the offset from overflowing an int.
Vector CornerAt(const float* positions, int index, float scale) {
    const float* p = positions + 3 * static_cast<size_t>(index);
    return Vector(p[0] * scale, p[1] * scale, p[2] * scale);
}

// The face's three corners scaled; false when an index is outside the
// vertex array.
bool FaceCorners(const float* positions, int vertexCount, const MaxFace& face, float scale, Vector* corners) {
    // A bad second or third index leaves the earlier corners already written, so callers must drop
    // the whole face when this returns false.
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
    // The margin is added after scaling, so it has the same size whatever the scale of the mesh.
    low -= g_HitCheckBoxExpansion;
    high += g_HitCheckBoxExpansion;
    Vector entry;
    const int code = BoxIntersect(start, end, low, high, &entry);
    if (code == 0)
        return 0;
    // Code -1 names no side, so no normal is set and end stays where it was. With m_nKeepEnd set,
    // the output of an earlier hit is not cleared, and Part::HitCheck does not count this part as
    // hit.
    if (code == -1) {
        if (info->m_nKeepEnd == 0)
            info->ClearOutput();
    } else {
        end = entry;
        info->ClearOutput();
        // Codes come in pairs per axis, the odd one for the side facing the negative direction.
        // Code 5 gives axis (5 - 1) / 2 = 2 and a z of -1; code 2 gives axis 0 and an x of +1.
        const int axis = (code - 1) / 2;
        Vector normal;
        normal[axis] = code % 2 == 1 ? -1.0f : 1.0f;
        info->m_vHitNormal = normal;
    }
    info->m_vHitPoint = end;
    return code;
}

// A segment start + t * way, t in [0, 1], with the reciprocals of its
// steps, for the slab tests of a box-tree descent. The three axes are tested
// side by side; the fourth lane never decides.
struct SlabSegment {
    // Stores what Touches needs to turn a plane coordinate into t. From x = 2 to x = 6 the step is
    // 4 and the reciprocal 0.25, so a plane at x = 3 is met at t = (3 - 2) * 0.25 = 0.25. It must
    // be called again whenever end moves.
    void Set(const Vector& from, const Vector& to) {
        alignas(16) float s[4] = {from.x, from.y, from.z, 0.0f};
        alignas(16) float inv[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // The fourth lane is marked flat from the start, so whatever it loads is replaced by the
        // open interval in Touches.
        alignas(16) uint32_t flatLanes[4] = {0, 0, 0, ~0u};
        for (int k = 0; k < 3; ++k) {
            const float step = to[k] - from[k];
            // A step of zero has no reciprocal; the axis is flagged and its reciprocal stays 0,
            // and Touches compares positions there instead of times.
            if (step == 0.0f)
                flatLanes[k] = ~0u;
            else
                inv[k] = 1.0f / step;
        }
        start = _mm_load_ps(s);
        inverse = _mm_load_ps(inv);
        flat = _mm_load_ps(reinterpret_cast<const float*>(flatLanes));
        // The fourth lane is left out here, since its permanent flag would force the flat test on
        // every segment.
        anyFlat = (flatLanes[0] | flatLanes[1] | flatLanes[2]) != 0;
    }
    // The same answer as a non-zero BoxIntersect: the segment touches the
    // closed box. Both pointers must have a fourth readable float.
    __attribute__((always_inline)) bool Touches(const float* low4, const float* high4) const {
        const __m128 low = _mm_loadu_ps(low4);
        const __m128 high = _mm_loadu_ps(high4);
        if (anyFlat) {
            // A segment level with an axis must lie inside that slab.
            const __m128 outside = _mm_or_ps(_mm_cmplt_ps(start, low), _mm_cmpgt_ps(start, high));
            // Mask 7 keeps x, y and z. The fourth lane may hold bytes that are not part of the
            // box's corner and must not reject it.
            if ((_mm_movemask_ps(_mm_and_ps(outside, flat)) & 7) != 0)
                return false;
        }
        // Times at which the segment meets the low and high planes. Their order depends on the
        // direction of the step, so the smaller is taken as entry and the larger as exit. A
        // product in the fourth lane may even be NaN, which is why the mask replaces it after the
        // min and max.
        const __m128 a = _mm_mul_ps(_mm_sub_ps(low, start), inverse);
        const __m128 b = _mm_mul_ps(_mm_sub_ps(high, start), inverse);
        // Flat lanes (and the fourth) leave the interval open.
        __m128 enter = _mm_or_ps(_mm_andnot_ps(flat, _mm_min_ps(a, b)), _mm_and_ps(flat, _mm_set1_ps(-1.0f)));
        // The fillers -1 and 2 lie outside 0 to 1, so the clamps below override them and a flat
        // axis does not narrow the interval.
        __m128 leave = _mm_or_ps(_mm_andnot_ps(flat, _mm_max_ps(a, b)), _mm_and_ps(flat, _mm_set1_ps(2.0f)));
        // The first shuffle swaps neighbours, the second swaps halves, so lane 0 ends up with the
        // largest of the four entries. Lanes 0.2, 0.5, -1, -1 give 0.5 at once, and the second
        // step keeps it. The exits are reduced the same way to their smallest.
        enter = _mm_max_ps(enter, _mm_shuffle_ps(enter, enter, _MM_SHUFFLE(2, 3, 0, 1)));
        enter = _mm_max_ps(enter, _mm_shuffle_ps(enter, enter, _MM_SHUFFLE(1, 0, 3, 2)));
        leave = _mm_min_ps(leave, _mm_shuffle_ps(leave, leave, _MM_SHUFFLE(2, 3, 0, 1)));
        leave = _mm_min_ps(leave, _mm_shuffle_ps(leave, leave, _MM_SHUFFLE(1, 0, 3, 2)));
        // Clamping to 0 and 1 limits the line to the segment. The box is touched when the last
        // entry comes no later than the first exit: 0.5 against 0.7 touches, 0.5 against 0.4
        // misses, and equal times count as a touch.
        enter = _mm_max_ss(enter, _mm_setzero_ps());
        leave = _mm_min_ss(leave, _mm_set_ss(1.0f));
        return _mm_comile_ss(enter, leave) != 0;
    }
    __m128 start;
    __m128 inverse;
    __m128 flat;
    bool anyFlat;
};

// A box of the tree at the hit check's scale. The box's corners are read
// four floats at a time: the maximum is followed by the child pointers.
inline __attribute__((always_inline)) bool BoxTouched(const SlabSegment& segment, const AABB* box, float scale) {
    static_assert(offsetof(AABB, m_vMax) + 16 <= sizeof(AABB), "the box's maximum needs a fourth float after it");
    if (scale == 1.0f)
        return segment.Touches(&box->m_vMin.x, &box->m_vMax.x);
    // Scaled corners need copies of their own, with a fourth float because Touches loads four. At
    // scale 1 the box is read in place and the copies are saved.
    const float low[4] = {box->m_vMin.x * scale, box->m_vMin.y * scale, box->m_vMin.z * scale, 0.0f};
    const float high[4] = {box->m_vMax.x * scale, box->m_vMax.y * scale, box->m_vMax.z * scale, 0.0f};
    return segment.Touches(low, high);
}

// Boxes still to visit, the next on top: a small stack on the frame, moved
// to the heap only for trees deeper than balanced ones get.
class BoxStack {
public:
    // The spill list does not shrink when boxes are popped. A box at depth 64 goes to spilled slot
    // 0: the first time it is added, later it overwrites the stale entry there, so the list grows
    // just when a new greatest depth is reached.
    void Push(AABB* box) {
        if (m_nDepth < kLocalBoxStack)
            m_pLocal[m_nDepth] = box;
        else if (m_nDepth - kLocalBoxStack < m_pSpilled.count)
            m_pSpilled[m_nDepth - kLocalBoxStack] = box;
        else
            m_pSpilled.Add(box);
        ++m_nDepth;
    }
    AABB* Pop() {
        // The stack must not be empty: there is no check, and the depth would become -1. The
        // descent asks Empty first.
        --m_nDepth;
        return m_nDepth < kLocalBoxStack ? m_pLocal[m_nDepth] : m_pSpilled[m_nDepth - kLocalBoxStack];
    }
    bool Empty() const { return m_nDepth == 0; }

private:
    // Left uninitialised; slots at or above m_nDepth hold nothing meaningful.
    AABB* m_pLocal[kLocalBoxStack];
    List<AABB*> m_pSpilled;
    int m_nDepth = 0;
};

// Leaf test of a box-tree descent.
bool BoxTreeFaceHit(MdlNodeTriMesh* mesh, int faceIndex, const Vector& start, Vector& end, CHitInfo* info,
                    float scale) {
    if (faceIndex >= mesh->m_pFaces.count)
        return false;
    const MaxFace& face = mesh->m_pFaces[faceIndex];
    // Surface ids select one of 32 mask bits: id 3 tests bit value 8, and id 35 shares that bit
    // because 35 & 31 is 3. The test comes before the corners are fetched, so masked faces cost
    // little.
    if ((info->m_nSurfaceMask & (1 << (face.m_nSurfaceId & 31))) == 0)
        return false;
    Vector corners[3];
    if (!FaceCorners(mesh->m_pVertexPositions, mesh->m_nVertexCount, face, scale, corners))
        return false;
    // Scaling the corners about the origin moves the face's plane by the same factor and leaves
    // its normal as it is.
    const float distance = face.m_fPlaneDistance * scale;
    Vector crossing;
    if (!polyhit(corners, 3, face.m_vNormal, distance, start, end, &crossing))
        return false;
    // Shortening the caller's segment is what makes the nearest face win: a later face is tested
    // just up to this crossing. The caller has to rebuild its SlabSegment afterwards.
    end = crossing;
    info->ClearOutput();
    info->m_vHitNormal = face.m_vNormal;
    // Reported as a mask bit, not as the id, in the same form as m_nSurfaceMask. The unsigned 1
    // keeps the shift for id 31 well defined.
    info->m_nHitSurface = static_cast<int>(1u << (face.m_nSurfaceId & 31));
    info->m_nHitFace = faceIndex;
    info->m_vHitPoint = end;
    // This copy stays in the frame of the part that was hit, while Part::HitCheck rewrites
    // m_vHitPoint in each parent's frame on the way up.
    info->m_vLocalHitPoint = end;
    return true;
}

}  // namespace

// Tests this part and then its children, in the part's frame. The result is the part with the
// nearest hit, or null, in which case hit is left untouched. start and end are copies, so the
// caller's segment changes just through hit.
Part* Part::HitCheck(Vector start, Vector end, Vector* hit, CHitInfo* info, float scale) {
    if (info == nullptr)
        info = &DefaultHitInfo;
    // The segment is moved and rotated but not divided by the scale, so its length stays true. The
    // accumulated scale is handed down instead and applied to corners, planes and boxes.
    const float s = m_fScale * scale;
    const Vector offset = s == 1.0f ? m_vPosition : m_vPosition * s;
    start = OzmInverseRotate(m_qOrientation, start - offset);
    end = OzmInverseRotate(m_qOrientation, end - offset);
    Part* result = nullptr;
    // end is passed both as the segment's end and as the output, so a hit here shortens the
    // segment the children are tested against.
    const int geometry = HitCheckGeom(start, end, &end, info, s);
    if (geometry != 0 && (info->m_nKeepEnd == 0 || geometry != -1)) {
        result = this;
        info->m_pHitPartName = Name();
    }
    // A child writes end back in this part's frame, and just when it hits. Since it was tested on
    // the shortened segment, its hit replaces an earlier one without comparing distances.
    for (int i = 0; i < m_pChildren.count; ++i)
        if (Part* deeper = m_pChildren[i]->HitCheck(start, end, &end, info, s))
            result = deeper;
    if (result == nullptr)
        return nullptr;
    // From here the result is carried to the parent's frame, undoing the step at the top in
    // reverse order: rotate, then add the offset. The normal is a direction and is rotated without
    // the offset.
    end = OzmRotate(m_qOrientation, end) + offset;
    info->m_vHitNormal = OzmRotate(m_qOrientation, info->m_vHitNormal);
    info->m_vHitPoint = end;
    if (hit != nullptr)
        *hit = end;
    return result;
}

// A part without geometry reports no hit, yet HitCheck still goes on to its children.
int Part::HitCheckGeom(const Vector&, Vector&, Vector*, CHitInfo*, float) {
    return 0;
}

int PartTriMesh::HitCheckGeom(const Vector& start, Vector& end, Vector* hit, CHitInfo* info, float scale) {
    MdlNodeTriMesh* mesh = HitMeshNode(this);
    if (mesh == nullptr || mesh->AsMdlNodeGlowblade() != nullptr || mesh->m_nVertexCount == 0)
        return 0;
    if (info == nullptr)
        info = &DefaultHitInfo;
    // Box mode comes before the test for positions because it needs nothing but the stored bounds.
    if (info->m_nBoxMode != 0)
        return MeshBoxHit(mesh, start, end, info, scale);
    if (mesh->m_pVertexPositions == nullptr)
        return 0;
    // A cheap rejection, so that a segment clear of the bounds skips the walk over the faces.
    if (BoxIntersect(start, end, mesh->m_vBoundingMin * scale, mesh->m_vBoundingMax * scale) == 0)
        return 0;
    bool any = false;
    Vector corners[3];
    // Faces are tried in order and end moves to each crossing, so the last face accepted is the
    // nearest. A face with an index out of range is skipped and the rest still count.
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
    // Unlike a box-tree hit, this one fills in no face normal, face index or surface, just the
    // point.
    if (hit != nullptr) {
        info->ClearOutput();
        info->m_vHitNormal = Vector();
        info->m_vHitPoint = end;
        info->m_vLocalHitPoint = end;
        *hit = end;
    }
    return 1;
}

// Faces of an animated mesh move, so the corners come from the vertex pool and the polyhit form
// without a stored plane is used. The result goes out through end and hit alone.
int PartAnimMesh::HitCheckGeom(const Vector& start, Vector& end, Vector* hit, CHitInfo*, float scale) {
    MdlNodeTriMesh* mesh = HitMeshNode(this);
    VertexPrimitiveAnim* source = m_pPrimitive != nullptr ? m_pPrimitive->AsVertexPrimitiveAnim() : nullptr;
    if (mesh == nullptr || source == nullptr || mesh->m_nVertexCount == 0 || source->m_nPositionPool == -1)
        return 0;
    const int count = mesh->m_nVertexCount;
    // Twelve bytes are three floats per vertex, so 100 vertices lock 1200 bytes.
    const float* positions = static_cast<const float*>(
        GLRender::LockPool(source->m_nPositionPool, 0, count * 12, GLRender::kLockRead));
    // A failed lock returns without unlocking. Beyond this point no path may return before
    // UnlockPool.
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

// Returns the number of times the segment was shortened, not just 1. The count is never negative,
// so HitCheck cannot take it for the -1 of box mode.
int PartAABB::HitCheckGeom(const Vector& start, Vector& end, Vector* hit, CHitInfo* info, float scale) {
    MdlNodeAABB* tree = m_pNode != nullptr ? m_pNode->AsMdlNodeAABB() : nullptr;
    if (tree == nullptr || tree->m_pAABBRoot == nullptr || tree->m_pVertexPositions == nullptr)
        return 0;
    if (info == nullptr)
        info = &DefaultHitInfo;
    SlabSegment segment;
    segment.Set(start, end);
    const Vector way = end - start;
    // One bit per axis: 1, 2, 4 for a rising x, y, z and 8, 16, 32 otherwise, a zero step
    // included. A way of (2, -1, 0) gives 1 | 16 | 32 = 49.
    const int directions = (way.x > 0.0f ? 1 : 8) | (way.y > 0.0f ? 2 : 16) | (way.z > 0.0f ? 4 : 32);
    int hits = 0;
    // Running into the visit limit is not an error: the loop ends and the hits found so far stand.
    int visits = 0;
    BoxStack pending;
    AABB* box = BoxTouched(segment, tree->m_pAABBRoot, scale) ? tree->m_pAABBRoot : nullptr;
    // Each box reached here touches the segment: a leaf is tested, an inner
    // box goes on with its nearer touched child and keeps the other for later.
    while (visits++ < kMaxBoxVisits) {
        if (box == nullptr) {
            if (pending.Empty())
                break;
            box = pending.Pop();
            // A hit since this box was kept may have shortened the segment.
            if (hits != 0 && !BoxTouched(segment, box, scale)) {
                box = nullptr;
                continue;
            }
        }
        // A face index of zero or more marks a leaf; a negative one marks an inner box whose
        // children are followed.
        if (box->m_nFace >= 0) {
            if (BoxTreeFaceHit(tree, box->m_nFace, start, end, info, scale)) {
                ++hits;
                // The slab times are relative to the segment's length, so they are stale once end
                // has moved. directions is kept, because shortening does not turn the segment
                // round.
                segment.Set(start, end);
            }
            box = nullptr;
            continue;
        }
        // The left child goes first when its plane bit is among the segment's directions: plane 1
        // with a rising x goes left, with a falling x right. The order affects speed alone, since
        // an early near hit lets more boxes be dropped.
        const bool leftFirst = (box->m_nPlane & directions) != 0;
        AABB* nearer = leftFirst ? box->m_pLeft : box->m_pRight;
        AABB* farther = leftFirst ? box->m_pRight : box->m_pLeft;
        // Both tests run before either answer is looked at.
        const bool nearTouched = nearer != nullptr && BoxTouched(segment, nearer, scale);
        const bool farTouched = farther != nullptr && BoxTouched(segment, farther, scale);
        nearer = nearTouched ? nearer : nullptr;
        farther = farTouched ? farther : nullptr;
        // farther may be null as well; the next round then takes a waiting box or ends the loop.
        if (nearer == nullptr) {
            box = farther;
            continue;
        }
        if (farther != nullptr)
            pending.Push(farther);
        box = nearer;
    }
    if (hits != 0 && hit != nullptr)
        *hit = end;
    return hits;
}

// Grows minimum and maximum to take in this subtree, in the object's frame. They are not reset
// here, so the caller must seed them. Corners are reached through the faces, so a vertex that no
// face uses does not count.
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
                // GetWorld gives the part's place in the world, so the object's own position and
                // rotation are taken off again.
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
    // The larger sphere already holds the smaller one. Equal centres end here too, which keeps d =
    // 0 out of the division below.
    if (large >= small + d || d == 0.0f) {
        if (!firstLarger) {
            centre = otherCentre;
            radius = otherRadius;
        }
        return;
    }
    // The new sphere spans both far ends. Radius 1 at x = 0 and radius 2 at x = 5 give (1 + 2 + 5)
    // / 2 = 4, and the centre moves by (4 - 1) / 5 of the way to x = 3, covering -1 to 7.
    const float merged = (radius + otherRadius + d) / 2.0f;
    centre = centre + (otherCentre - centre) * ((merged - radius) / d);
    radius = merged;
}

}  // namespace

// The sphere is in the part's own frame and starts as a point at its origin, so the origin stays
// covered: a child of radius 1 at distance 3 gives radius 2, not 1.
void Part::GetMinimumSphere(Vector& centre, float& radius) {
    centre = Vector();
    radius = 0.0f;
    if (PartEmitter* emitter = AsPartEmitter()) {
        const Model* model = m_pGob != nullptr ? m_pGob->m_pModel : nullptr;
        if (model != nullptr && (model->m_nClassBits & 0x1) != 0)
            radius = emitter->m_fRadius;
    }
    // Relies on TreeSetGeometryFlags having run. Without geometry below, the sphere keeps just the
    // emitter's radius or zero, unless the global switch forces the walk.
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
    // Has to come first, because the base method resets centre and radius before merging the
    // children.
    Part::GetMinimumSphere(centre, radius);
    if (MdlNodeTriMesh* mesh = HitMeshNode(this))
        MergeSpheres(centre, radius, mesh->m_vAveragePoint, mesh->m_fRadius, true);
}
