// Mesh post-processing: a keyword-read mesh's raw lists become welded render
// vertices in the model's vertex pool, faces with planes and neighbours,
// index pools, tangent bases, bounds and surface area.
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "GLRender.h"
#include "Material.h"
#include "MaxTree.h"
#include "MdlNodeMeshKinds.h"
#include "NodeVertex.h"
#include "OzmStripify.h"

// Turns the raw lists of one mesh into its final form in a fixed order: bad faces are dropped and
// corner normals computed, equal corners are welded, then neighbours, index pools, vertex records
// and tangent bases are built from the result. The steps share the node's temporary record, in
// which m_pFaceSource ties each node face to the face as read, so both lists must change together.
// Function pointers in the node choose the vertex kind for welding and the final clean-up. The
// vertices go into one pool shared by all meshes of the model, each mesh appending its block.
int enabletristrips = 0;
// Counted in indices, not triangles: a strip of 4 indices, two triangles, is too short and joins
// the left-over triangles.
int minstripsize = 5;

namespace {

// Render vertices are indexed with 16 bits.
constexpr int kMaxRenderVertices = 0xFFFF;
// The position of the record after a mesh's last vertex.
constexpr float kEndRecordPosition = 10000000.0f;

bool InRange(int index, int count) {
    return index >= 0 && index < count;
}

// Tests the range before the cast, which would be undefined outside it; NaN gives -1 too, and
// DropInvalidFaces rejects that index.
int FloatToIndex(float value) {
    return value >= -2147483648.0f && value < 2147483648.0f ? static_cast<int>(value) : -1;
}

// Null when the node has no owner; callers stop then, as there is no vertex pool to write to.
Model* OwnerModel(MdlNode* node) {
    return node->m_pOwner != nullptr ? node->m_pOwner->AsModel() : nullptr;
}

// Faces whose indices name no position, or no texture coordinate of a set
// that has any, are dropped before anything reads through them.
void DropInvalidFaces(MdlNodeTriMesh_PostProcess& pp) {
    // Moves the valid faces forward in place and keeps their order. kept never passes f, so no
    // face is overwritten before it is read.
    int kept = 0;
    for (int f = 0; f < pp.m_pFaces.count; ++f) {
        const MaxFace_PostProcess& face = pp.m_pFaces[f];
        bool valid = true;
        for (int j = 0; j < 3; ++j) {
            valid = valid && InRange(face.m_nPositions[j], pp.m_pPositions.count);
            // Indices of a set without coordinates are not tested, because FillCorner does not
            // read them either.
            for (int set = 0; set < 4; ++set)
                if (pp.m_pTexCoords[set].count > 0)
                    valid = valid && InRange(face.m_nTexCoords[set][j], pp.m_pTexCoords[set].count);
        }
        if (valid)
            pp.m_pFaces[kept++] = face;
    }
    if (kept != pp.m_pFaces.count)
        std::fprintf(stderr, "mesh: %d face(s) with indices out of range dropped\n",
                     pp.m_pFaces.count - kept);
    pp.m_pFaces.count = kept;
}

// The faces at each position, in face order, each face once: a compact
// table (first entry of each position, then the entries).
struct FacesAtPosition {
    // The faces at position v are the entries from first[v] up to, but not including, first[v +
    // 1]; one extra element closes the last position.
    std::vector<int> first;
    std::vector<int> faces;

    // Counts, sums up, then fills. Faces (0,1,2) and (2,1,3) give counts 1, 2, 2, 1, so first
    // becomes 0, 1, 3, 5, 6, and position 1 owns entries 1 and 2, faces 0 and 1. Position indices
    // must already be in range.
    explicit FacesAtPosition(const MdlNodeTriMesh_PostProcess& pp) : first(pp.m_pPositions.count + 1, 0) {
        for (int f = 0; f < pp.m_pFaces.count; ++f)
            for (int j = 0; j < 3; ++j)
                if (IsFirstCorner(pp.m_pFaces[f], j))
                    ++first[pp.m_pFaces[f].m_nPositions[j] + 1];
        for (size_t v = 1; v < first.size(); ++v)
            first[v] += first[v - 1];
        faces.resize(first.back());
        // Separate write positions, so that first keeps the start of each range.
        std::vector<int> fill(first.begin(), first.end() - 1);
        // Faces are visited in rising order, so each range is sorted; ProcessVerts relies on this
        // to meet earlier faces first.
        for (int f = 0; f < pp.m_pFaces.count; ++f)
            for (int j = 0; j < 3; ++j)
                if (IsFirstCorner(pp.m_pFaces[f], j))
                    faces[fill[pp.m_pFaces[f].m_nPositions[j]]++] = f;
    }
    // Whether corner j is the first of the face at its position.
    static bool IsFirstCorner(const MaxFace_PostProcess& face, int j) {
        // A face such as (4,4,7) must be listed once at position 4, or its normal would be added
        // twice there.
        for (int k = 0; k < j; ++k)
            if (face.m_nPositions[k] == face.m_nPositions[j])
                return false;
        return true;
    }
};

// Welded vertices by hash, each bucket in welding order, so that a lookup
// finds the first equal vertex as a walk over all of them would.
class WeldTable {
public:
    // The size is a power of two, at least 16 and at least twice the expected number, so that a
    // mask of the low bits picks the bucket: 30 corners give 64 buckets.
    explicit WeldTable(int expected) {
        size_t size = 16;
        while (size < static_cast<size_t>(expected) * 2)
            size *= 2;
        m_mask = size - 1;
        m_head.assign(size, -1);
        m_tail.assign(size, -1);
    }
    // The index of the first welded vertex equal to vertex (which is then
    // deleted), else vertex appended.
    template <typename Kind>
    int FindOrAdd(Kind* vertex, List<NodeVertex*>& welded) {
        // Takes over the vertex: it is either deleted here or owned by welded afterwards. Equal
        // vertices must have equal hashes, or they land in different buckets and are not merged.
        const size_t bucket = vertex->Hash() & m_mask;
        // The cast holds because one mesh welds a single vertex kind.
        for (int i = m_head[bucket]; i != -1; i = m_next[i])
            if (*static_cast<Kind*>(welded[i]) == *vertex) {
                delete vertex;
                return i;
            }
        const int index = welded.count;
        welded.Add(vertex);
        // m_next runs parallel to welded, so the list must be empty when a new table starts;
        // WeldCorners sees to that.
        m_next.push_back(-1);
        if (m_tail[bucket] == -1)
            m_head[bucket] = index;
        else
            m_next[m_tail[bucket]] = index;
        // New entries go to the end of the chain, which keeps the lowest index in front.
        m_tail[bucket] = index;
        return index;
    }

private:
    size_t m_mask = 0;
    std::vector<int> m_head;
    std::vector<int> m_tail;
    // The next vertex of the same bucket for each welded vertex, -1 at the end of the chain.
    std::vector<int> m_next;
};

// The plain fields of the vertex at corner j of read face f.
void FillCorner(const MdlNodeTriMesh_PostProcess& pp, const MaxFace_PostProcess& face, int j,
                NodeVertex& vertex, bool withColor) {
    const int v = face.m_nPositions[j];
    vertex.m_vPosition = pp.m_pPositions[v];
    for (int set = 0; set < 4; ++set)
        if (pp.m_pTexCoords[set].count > 0) {
            vertex.m_vTexCoords[set] = pp.m_pTexCoords[set][face.m_nTexCoords[set][j]];
            // The presence bits depend on the mesh's lists, not on the corner, so every vertex of
            // a mesh has the same ones. BuildRenderVertices uses this and looks at the first
            // vertex alone.
            vertex.m_nPresence |= static_cast<uint8_t>(NodeVertex::kSet0 << set);
        }
    if (InRange(face.m_nNormals[j], pp.m_pNormals.count))
        vertex.m_vNormal = pp.m_pNormals[face.m_nNormals[j]];
    // Colours are indexed by position. A position past the end of the list keeps the vertex's
    // initial colour.
    if (withColor && v < pp.m_pColors.count)
        vertex.m_vColor = pp.m_pColors[v];
}

// Welds every corner with the vertex kind make() builds, then gives the
// node its faces.
template <typename Kind, typename Make>
void WeldCorners(MdlNodeTriMesh* node, Make make) {
    MdlNodeTriMesh_PostProcess& pp = *node->PostProcessRecord();
    // Results of an earlier run go first, since the new table numbers vertices from 0.
    pp.DeleteWelded();
    pp.m_pFaceSource.Reset();
    node->m_pFaces.Reset();
    // Three corners per face is the most that can remain if nothing merges.
    WeldTable table(pp.m_pFaces.count * 3);
    for (int f = 0; f < pp.m_pFaces.count; ++f) {
        const MaxFace_PostProcess& read = pp.m_pFaces[f];
        MaxFace face{};
        face.m_nSurfaceId = read.m_nSurfaceId;
        for (int j = 0; j < 3; ++j) {
            face.m_nAdjacentFaces[j] = -1;
            Kind* vertex = make(read, j);
            // An index above 65535 would be cut by this cast, but the count test after the loop
            // then discards all faces.
            face.m_nVertexIndices[j] = static_cast<uint16_t>(table.FindOrAdd(vertex, pp.m_pWelded));
        }
        node->m_pFaces.Add(face);
        pp.m_pFaceSource.Add(f);
    }
    // With at most 65535 vertices the highest index is 65534 and the count itself still fits
    // m_nVertexCount. Past the limit everything is emptied, and the later steps run over empty
    // lists.
    if (pp.m_pWelded.count > kMaxRenderVertices) {
        std::fprintf(stderr, "mesh: %d vertices, more than 16-bit indices reach; not rendered\n",
                     pp.m_pWelded.count);
        pp.DeleteWelded();
        pp.m_pFaceSource.Reset();
        node->m_pFaces.Reset();
    }
}

// Drops faces in which two corners became the same vertex. Vertices are not removed, so the
// remaining indices stay valid.
void RemoveDegenerateFaces(MdlNodeTriMesh* node) {
    MdlNodeTriMesh_PostProcess& pp = *node->m_pPostProcess;
    int kept = 0;
    for (int i = 0; i < node->m_pFaces.count; ++i) {
        const uint16_t* w = node->m_pFaces[i].m_nVertexIndices;
        if (w[0] == w[1] || w[1] == w[2] || w[0] == w[2])
            continue;
        node->m_pFaces[kept] = node->m_pFaces[i];
        // Moved together with the face; otherwise the later steps would read the positions and
        // smoothing bits of another face.
        pp.m_pFaceSource[kept] = pp.m_pFaceSource[i];
        ++kept;
    }
    node->m_pFaces.count = kept;
    pp.m_pFaceSource.count = kept;
}

// Fills a new GL index pool with the indices as 16-bit values; its id.
int IndexPool(const uint32_t* indices, uint32_t count) {
    // Two bytes per index, so 300 indices ask for 600 bytes. The values fit because WeldCorners
    // limits the vertex count.
    int pool = -1;
    GLRender::RequestPool(GLRender::kPoolIndexData, static_cast<int>(count * 2), GLRender::kPoolModelUsage, 0,
                          &pool);
    if (uint16_t* to = static_cast<uint16_t*>(GLRender::LockPool(pool, 0, 0, GLRender::kLockWrite))) {
        for (uint32_t i = 0; i < count; ++i)
            to[i] = static_cast<uint16_t>(indices[i]);
        GLRender::UnlockPool(pool);
    }
    return pool;
}

// Short strips become triangles with their winding kept.
void StripToTriangles(const List<int>& strip, List<uint32_t>& out) {
    if (strip.count < 3)
        return;
    for (int k = 2; k < strip.count; ++k) {
        // Every second triangle of a strip runs the other way round, so odd ones are read
        // backwards. The strip 5, 6, 7, 8 gives 5, 6, 7 and then 8, 7, 6.
        const int order[3] = {k & 1 ? k : k - 2, k - 1, k & 1 ? k - 2 : k};
        const int a = strip[order[0]], b = strip[order[1]], c = strip[order[2]];
        if (a == b || b == c || a == c)
            continue;  // a joint of the strip, not a triangle
        for (int j : order)
            out.Add(static_cast<uint32_t>(strip[j]));
    }
}

void AddIndexList(MdlNodeTriMesh* node, const List<uint32_t>& indices) {
    if (indices.count == 0)
        return;
    // A host copy that the node owns until BuildVertexIndices has uploaded it. Its pointer, count
    // and offset share one place in three parallel lists; an empty list adds none of them.
    uint32_t* host = new uint32_t[static_cast<size_t>(indices.count)];
    std::memcpy(host, indices.items, sizeof(uint32_t) * static_cast<size_t>(indices.count));
    node->m_pVertexIndices.Add(host);
    node->m_pVertexIndicesCount.Add(static_cast<uint32_t>(indices.count));
    node->m_pVertexIndicesOffset.Add(0);
}

void ClearIndexLists(MdlNodeTriMesh* node) {
    // The list holds plain pointers, so the arrays have to be deleted before the list is freed.
    for (int i = 0; i < node->m_pVertexIndices.count; ++i)
        delete[] node->m_pVertexIndices[i];
    node->m_pVertexIndices.Free();
    for (int i = 0; i < node->m_pVertexIndicesPools.count; ++i)
        GLRender::DeletePool(node->m_pVertexIndicesPools[i]);
    node->m_pVertexIndicesPools.Reset();
    node->m_pVertexIndicesCount.Reset();
    node->m_pVertexIndicesOffset.Reset();
    node->m_pLeftOverFaces.Reset();
    GLRender::DeletePool(node->m_nLeftOverPool);
    // Back to -1, so that the next clearing does not name the deleted pool again.
    node->m_nLeftOverPool = -1;
    node->m_nLeftOverCount = 0;
}

void PositionBits(const Vector& p, uint64_t* key) {
    uint32_t b[3];
    for (int i = 0; i < 3; ++i) {
        // Zero and minus zero compare equal but have different bits; both become plain zero so
        // that they give the same key.
        float c = p[i] == 0.0f ? 0.0f : p[i];
        std::memcpy(&b[i], &c, 4);
    }
    // x and y share the first word and z fills the second, so different bits always give different
    // keys.
    key[0] = (static_cast<uint64_t>(b[0]) << 32) | b[1];
    key[1] = b[2];
}

struct PositionKey {
    uint64_t a, b;
    bool operator==(const PositionKey& o) const { return a == o.a && b == o.b; }
};
struct PositionKeyHash {
    // The hash may collide; the comparison of both words decides.
    size_t operator()(const PositionKey& k) const { return std::hash<uint64_t>()(k.a * 31 + k.b); }
};

PositionKey KeyOf(const Vector& p) {
    uint64_t key[2];
    PositionBits(p, key);
    return PositionKey{key[0], key[1]};
}

}  // namespace

MdlNodeTriMesh_PostProcess::~MdlNodeTriMesh_PostProcess() {
    DeleteWelded();
}

// The list owns its vertices. It is emptied afterwards, so the destructor can call this again
// after an earlier clearing.
void MdlNodeTriMesh_PostProcess::DeleteWelded() {
    for (int i = 0; i < m_pWelded.count; ++i)
        delete m_pWelded[i];
    m_pWelded.Free();
}

// The plain functions from here on match the node's two function pointers. Each one calls the
// version belonging to its mesh kind, as the base methods are not virtual.
void MdlNodeTriMeshGenVertices(MdlNodeTriMesh* node) {
    node->InternalGenVertices();
}
// A node of another kind is left alone and so ends up without welded vertices.
void MdlNodeDanglyMeshGenVertices(MdlNodeTriMesh* node) {
    if (MdlNodeDanglyMesh* dangly = node->AsMdlNodeDanglyMesh())
        dangly->InternalGenVertices();
}
void MdlNodeSkinGenVertices(MdlNodeTriMesh* node) {
    if (MdlNodeSkin* skin = node->AsMdlNodeSkin())
        skin->InternalGenVertices();
}
void MdlNodeAnimMeshGenVertices(MdlNodeTriMesh* node) {
    if (MdlNodeAnimMesh* anim = node->AsMdlNodeAnimMesh())
        anim->InternalGenVertices();
}
void MdlNodeTriMeshRemoveTemporaryArrays(MdlNodeTriMesh* node) {
    node->InternalRemoveTemporaryArrays();
}
// Needed so that the sample lists are freed as well as the temporary record.
void MdlNodeAnimMeshRemoveTemporaryArrays(MdlNodeTriMesh* node) {
    if (MdlNodeAnimMesh* anim = node->AsMdlNodeAnimMesh())
        anim->InternalRemoveTemporaryArrays();
}

void MdlNodeTriMesh::ProcessVerts() {
    MdlNodeTriMesh_PostProcess& pp = *PostProcessRecord();
    List<MaxFace_PostProcess>& faces = pp.m_pFaces;
    // A light-mapped mesh without indices of its own for set 1 uses those of set 0. They go
    // through the same float list as indices read from text, so the next loop handles both.
    if (pp.m_pTexIndices[0].count == 0 && m_bLightmapped)
        for (int f = 0; f < faces.count; ++f) {
            const int* t = faces[f].m_nTexCoords[0];
            pp.m_pTexIndices[0].Add(
                Vector(static_cast<float>(t[0]), static_cast<float>(t[1]), static_cast<float>(t[2])));
        }
    for (int set = 1; set < 4; ++set) {
        const List<Vector>& explicitIndices = pp.m_pTexIndices[set - 1];
        // The list may be shorter than the faces: with 2 entries for 5 faces, faces 2 to 4 keep
        // the set 0 indices that ReadFace gave them.
        for (int f = 0; f < faces.count && f < explicitIndices.count; ++f)
            for (int j = 0; j < 3; ++j)
                faces[f].m_nTexCoords[set][j] = FloatToIndex(explicitIndices[f][j]);
    }
    // Comes after the index lists are applied, because those are numbered by face as read and
    // dropping faces shifts the numbers. Everything below may use the indices unchecked.
    DropInvalidFaces(pp);

    // Corner normals: the sum of the face normals around the corner's
    // position within its smoothing groups, shared with an earlier face of
    // exactly the same groups.
    std::vector<Vector> faceNormals(faces.count);
    for (int f = 0; f < faces.count; ++f) {
        const int* v = faces[f].m_nPositions;
        const Vector& p0 = pp.m_pPositions[v[0]];
        const Vector& p1 = pp.m_pPositions[v[1]];
        const Vector& p2 = pp.m_pPositions[v[2]];
        // Left at its full length, twice the face's area, so larger faces weigh more in the sum. A
        // face without area adds nothing.
        faceNormals[f] = cross(p1 - p0, p2 - p1);
    }
    const FacesAtPosition around(pp);
    pp.m_pNormals.Reset();
    for (int f = 0; f < faces.count; ++f) {
        const uint32_t s = faces[f].m_nSmoothing;
        for (int j = 0; j < 3; ++j) {
            const int v = faces[f].m_nPositions[j];
            int normal = -1;
            Vector sum;
            for (int at = around.first[v]; at < around.first[v + 1]; ++at) {
                const int l = around.faces[at];
                // Faces join when they share at least one smoothing bit; the face itself always
                // counts. Groups 1 and 3 share bit 1, so each adds the other's normal.
                if (l != f && (faces[l].m_nSmoothing & s) == 0)
                    continue;
                sum += faceNormals[l];
                // Exactly equal groups at one position give the same sum, so the earlier face's
                // normal is reused and the partial sum dropped. Groups 1 and 3 are not equal and
                // keep separate normals.
                if (l < f && faces[l].m_nSmoothing == s) {
                    for (int k = 2; k >= 0; --k)
                        if (faces[l].m_nPositions[k] == v) {
                            normal = faces[l].m_nNormals[k];
                            break;
                        }
                    break;
                }
            }
            // A sum of zero length has no direction, so it is stored as it is instead of being
            // divided by its length.
            if (!(sum.x == 0.0f && sum.y == 0.0f && sum.z == 0.0f))
                sum.Normalize();
            if (normal == -1) {
                pp.m_pNormals.Add(sum);
                normal = pp.m_pNormals.count - 1;
            }
            faces[f].m_nNormals[j] = normal;
        }
    }

    Vector average;
    for (int i = 0; i < pp.m_pPositions.count; ++i) {
        const Vector& p = pp.m_pPositions[i];
        // Bounds only widen, so a box read from "bmin" and "bmax" is never made smaller. All
        // positions count, also those that no face uses.
        m_vBoundingMin = VectorMin(m_vBoundingMin, p);
        m_vBoundingMax = VectorMax(m_vBoundingMax, p);
        average += p;
    }
    if (pp.m_pPositions.count > 0)
        average = average / static_cast<float>(pp.m_pPositions.count);
    m_vAveragePoint = average;
    for (int i = 0; i < pp.m_pPositions.count; ++i) {
        // Measured from the average point, not the middle of the box; a larger radius already set
        // stays.
        const float distance = magnitude(pp.m_pPositions[i] - average);
        if (distance > m_fRadius)
            m_fRadius = distance;
    }
}

void MdlNodeTriMesh::InternalGenVertices() {
    MdlNodeTriMesh_PostProcess& pp = *PostProcessRecord();
    const bool withColor = pp.m_pColors.count > 0;
    WeldCorners<NodeVertex>(this, [&](const MaxFace_PostProcess& face, int j) {
        NodeVertex* vertex = new NodeVertex;
        FillCorner(pp, face, j, *vertex, withColor);
        return vertex;
    });
    // The leaves of a box tree name faces by number, so that kind keeps its degenerate faces;
    // removing one would shift all the numbers after it.
    if (AsMdlNodeAABB() == nullptr)
        RemoveDegenerateFaces(this);
}

void MdlNodeDanglyMesh::InternalGenVertices() {
    MdlNodeTriMesh_PostProcess& pp = *PostProcessRecord();
    WeldCorners<NodeVertexDangly>(this, [&](const MaxFace_PostProcess& face, int j) {
        NodeVertexDangly* vertex = new NodeVertexDangly;
        FillCorner(pp, face, j, *vertex, false);
        const int v = face.m_nPositions[j];
        // The constraint is read by position here; positions beyond the list get 0.
        vertex->m_fConstraint = v < m_pConstraints.count ? m_pConstraints[v] : 0.0f;
        return vertex;
    });
    // Replaced only after welding, which still reads the old list. It now has one value per render
    // vertex: 8 positions welded into 24 vertices leave 24 constraints.
    m_pConstraints.Reset();
    for (int i = 0; i < pp.m_pWelded.count; ++i)
        m_pConstraints.Add(pp.m_pWelded[i]->AsNodeVertexDangly()->m_fConstraint);
}

void MdlNodeSkin::InternalGenVertices() {
    MdlNodeTriMesh_PostProcess& pp = *PostProcessRecord();
    WeldCorners<NodeVertex>(this, [&](const MaxFace_PostProcess& face, int j) {
        NodeVertex* vertex = new NodeVertex;
        FillCorner(pp, face, j, *vertex, false);
        return vertex;
    });
    // Vertices are numbered in order of first appearance, so the first
    // corner met of each names its source vertex.
    SkinVertexWeight none{};
    for (int k = 0; k < 4; ++k)
        std::strcpy(none.m_szBones[k], "ROOT");
    List<SkinVertexWeight> welded;
    for (int i = 0; i < pp.m_pWelded.count; ++i)
        welded.Add(none);
    List<bool> seen;
    for (int i = 0; i < pp.m_pWelded.count; ++i)
        seen.Add(false);
    for (int i = 0; i < m_pFaces.count; ++i) {
        // Goes through m_pFaceSource because the weights are indexed by position, which a node
        // face no longer holds.
        const MaxFace_PostProcess& read = pp.m_pFaces[pp.m_pFaceSource[i]];
        for (int j = 0; j < 3; ++j) {
            const int w = m_pFaces[i].m_nVertexIndices[j];
            const int v = read.m_nPositions[j];
            // Later corners of the same vertex are skipped, so the first one decides the weights.
            if (w >= welded.count || seen[w])
                continue;
            seen[w] = true;
            if (InRange(v, m_pWeights.count))
                welded[w] = m_pWeights[v];
        }
    }
    // From here the list is indexed by render vertex instead of position.
    m_pWeights.Free();
    for (int i = 0; i < welded.count; ++i)
        m_pWeights.Add(welded[i]);
}

void MdlNodeAnimMesh::InternalGenVertices() {
    MdlNodeTriMesh_PostProcess& pp = *PostProcessRecord();
    const int positions = pp.m_pPositions.count;
    const int set0 = pp.m_pTexCoords[0].count;
    const int normals = pp.m_pNormals.count;
    // Only whole samples count: 250 animated positions over 100 make 2 samples and the last 50 are
    // not used. This also keeps every index below inside the list.
    m_nPositionSamples = positions > 0 ? m_pAnimVerts.count / positions : 0;
    m_nTexCoordSamples = set0 > 0 ? m_pAnimTexCoords.count / set0 : 0;
    const bool withColor = pp.m_pColors.count > 0;
    WeldCorners<NodeVertexAnim>(this, [&](const MaxFace_PostProcess& face, int j) {
        NodeVertexAnim* vertex = new NodeVertexAnim;
        FillCorner(pp, face, j, *vertex, withColor);
        const int v = face.m_nPositions[j];
        const int n = face.m_nNormals[j];
        for (int k = 0; k < m_nPositionSamples; ++k) {
            vertex->m_pPositions.Add(m_pAnimVerts[v + k * positions]);
            // Nothing animates the normals yet: each sample keeps the
            // corner's own.
            const long at = static_cast<long>(n) + static_cast<long>(k) * normals;
            vertex->m_pNormals.Add(InRange(n, normals) && at < m_pAnimNormals.count ? m_pAnimNormals[at]
                                                                                    : vertex->m_vNormal);
        }
        // Without coordinates in set 0 the face's texture indices were never checked, so they must
        // not be used.
        if (set0 > 0)
            for (int k = 0; k < m_nTexCoordSamples; ++k)
                vertex->m_pTexCoords.Add(m_pAnimTexCoords[face.m_nTexCoords[0][j] + k * set0]);
        return vertex;
    });
}

void MdlNodeTriMesh::BuildNeighborLists() {
    MdlNodeTriMesh_PostProcess& pp = *PostProcessRecord();
    // Edges by position index, either winding: the two lowest faces on each.
    std::unordered_map<uint64_t, std::pair<int, int>> edges;
    edges.reserve(static_cast<size_t>(m_pFaces.count) * 3);
    // The smaller index fills the upper half, so the edges 3 to 7 and 7 to 3 give one key.
    auto key = [](int a, int b) {
        const uint32_t lo = static_cast<uint32_t>(a < b ? a : b), hi = static_cast<uint32_t>(a < b ? b : a);
        return (static_cast<uint64_t>(lo) << 32) | hi;
    };
    for (int i = 0; i < m_pFaces.count; ++i) {
        // Position indices are used, not welded ones, so faces on both sides of a texture seam or
        // hard edge still count as neighbours.
        const int* v = pp.m_pFaces[pp.m_pFaceSource[i]].m_nPositions;
        for (int j = 0; j < 3; ++j) {
            auto [it, added] = edges.try_emplace(key(v[j], v[(j + 1) % 3]), i, -1);
            // Comparing with the first face keeps a face with repeated positions from becoming its
            // own neighbour. A third face on the edge is not recorded.
            if (!added && it->second.first != i && it->second.second == -1)
                it->second.second = i;
        }
    }
    for (int i = 0; i < m_pFaces.count; ++i) {
        MaxFace& face = m_pFaces[i];
        const int* v = pp.m_pFaces[pp.m_pFaceSource[i]].m_nPositions;
        const Vector& p0 = pp.m_pPositions[v[0]];
        face.m_vNormal = NormalOf(p0, pp.m_pPositions[v[1]], pp.m_pPositions[v[2]]);
        // Chosen so that dot(normal, p) + distance is 0 for every point p on the face's plane.
        face.m_fPlaneDistance = -dot(face.m_vNormal, p0);
        for (int j = 0; j < 3; ++j) {
            // The first loop entered every edge, so at() always finds it.
            const auto& on = edges.at(key(v[j], v[(j + 1) % 3]));
            const int other = on.first != i ? on.first : on.second;
            // Neighbours are signed 16-bit numbers. -1 means none and also stands for a face
            // number above 32767.
            face.m_nAdjacentFaces[j] = static_cast<int16_t>(other >= 0 && other <= 0x7FFF ? other : -1);
        }
    }
}

void MdlNodeTriMesh::BuildVertexIndices() {
    // Lists read from text or left from an earlier run go before new ones are added.
    ClearIndexLists(this);
    List<uint32_t> corners;
    for (int i = 0; i < m_pFaces.count; ++i)
        for (int j = 0; j < 3; ++j)
            corners.Add(m_pFaces[i].m_nVertexIndices[j]);
    if (!enabletristrips) {
        AddIndexList(this, corners);
        m_nPrimitiveType = kTriangleList;
    } else {
        List<int> input;
        for (int i = 0; i < corners.count; ++i)
            input.Add(static_cast<int>(corners[i]));
        List<List<int>> strips;
        OzmStripify(input, strips);
        // The last entry of strips is not a strip but a plain triangle list, so this loop stops
        // before it and the loop below adds its indices unchanged.
        for (int s = 0; s + 1 < strips.count; ++s) {
            if (strips[s].count < minstripsize) {
                StripToTriangles(strips[s], m_pLeftOverFaces);
                continue;
            }
            List<uint32_t> strip;
            for (int k = 0; k < strips[s].count; ++k)
                strip.Add(static_cast<uint32_t>(strips[s][k]));
            AddIndexList(this, strip);
        }
        if (strips.count > 0)
            for (int k = 0; k < strips[strips.count - 1].count; ++k)
                m_pLeftOverFaces.Add(static_cast<uint32_t>(strips[strips.count - 1][k]));
        m_nPrimitiveType = kTriangleStrip;
        if (m_pLeftOverFaces.count > 0) {
            m_nLeftOverCount = static_cast<uint32_t>(m_pLeftOverFaces.count);
            // Left-over triangles get a pool of their own because the other pools now hold strips.
            // Only that pool and its count remain; the host list is freed.
            m_nLeftOverPool = IndexPool(m_pLeftOverFaces.items, m_nLeftOverCount);
        }
        m_pLeftOverFaces.Free();
    }
    for (int i = 0; i < m_pVertexIndices.count; ++i) {
        m_pVertexIndicesPools.Add(IndexPool(m_pVertexIndices[i], m_pVertexIndicesCount[i]));
        // After the upload the host copy is not needed. Counts and offsets stay, one for each
        // pool.
        delete[] m_pVertexIndices[i];
    }
    m_pVertexIndices.Free();
}

// Fixes the layout, reserves a block at the end of the model's pool and writes the vertices into
// it. m_nVertexCount must already equal the number of welded vertices.
bool MdlNodeTriMesh::BuildRenderVertices(bool withMaterial, int extraBytes) {
    MdlNodeTriMesh_PostProcess& pp = *PostProcessRecord();
    Model* model = OwnerModel(this);
    if (pp.m_pWelded.count == 0 || pp.m_pWelded.count != m_nVertexCount || model == nullptr)
        return false;
    const uint8_t presence = pp.m_pWelded[0]->m_nPresence;
    m_nVertexFlags = kVertexPosition | kVertexNormal;
    m_nOffsetPosition = 0;
    m_nOffsetNormal = 12;
    m_nTextureCount = 0;
    int offset = 24;
    // Position and normal take the first 24 bytes and each set present adds 8. With sets 0 and 1
    // the offsets are 24 and 32, a tangent basis follows at 40, and the stride is 76.
    for (int set = 0; set < 4; ++set) {
        m_nOffsetTexCoords[set] = -1;
        if (presence & (NodeVertex::kSet0 << set)) {
            m_nVertexFlags |= kVertexTexCoord0 << set;
            ++m_nTextureCount;
            m_nOffsetTexCoords[set] = offset;
            offset += 8;
        }
    }
    m_nOffsetTangentBasis = -1;
    if (withMaterial) {
        Material material;
        material.InitializeTextures(m_szTextureName0, nullptr, nullptr, nullptr);
        // Three vectors of 12 bytes each are reserved only for a material with a bump map but no
        // normal map. The space stays zero until CalculateTangentSpaceBasis fills it.
        if (material.HasBumpMap() && !material.HasNormalMap()) {
            m_nVertexFlags |= kVertexTangentBasis;
            m_nOffsetTangentBasis = offset;
            offset += 36;
        }
    }
    m_nVertexStride = offset + (extraBytes > 0 ? extraBytes : 0);
    const long long used = model->m_nVertexDataSize;
    const long long start = used + used % 16;
    // One record more than there are vertices. The sum is made in 64 bits, so the limit can be
    // tested before the cast to int.
    const long long end = start + static_cast<long long>(m_nVertexStride) * (pp.m_pWelded.count + 1);
    if (end > 0x7FFFFFFF || !GLRender::ResizePool(model->m_nVertexPool, static_cast<int>(end)))
        return false;
    // Set only once the pool has grown, so a failed resize leaves the model's size as it was.
    model->m_nVertexDataSize = static_cast<int>(end);
    m_nVertexDataOffset = static_cast<uint32_t>(start);
    unsigned char* to = static_cast<unsigned char*>(GLRender::LockPool(
        model->m_nVertexPool, static_cast<int>(start), static_cast<int>(end - start), GLRender::kLockWrite));
    if (to == nullptr)
        return false;
    delete[] m_pVertexPositions;
    // The host copy of the positions also has one entry more; that one stays zero, unlike the
    // closing record in the pool.
    m_pVertexPositions = new float[3 * (static_cast<size_t>(m_nVertexCount) + 1)]();
    std::memset(to, 0, static_cast<size_t>(end - start));
    // Runs one past the last vertex: the closing record gets only the far-off position, the rest
    // of it stays zero.
    for (int i = 0; i <= m_nVertexCount; ++i) {
        unsigned char* record = to + static_cast<size_t>(i) * m_nVertexStride;
        Vector position(kEndRecordPosition, kEndRecordPosition, kEndRecordPosition);
        if (i < m_nVertexCount) {
            const NodeVertex& v = *pp.m_pWelded[i];
            for (int set = 0; set < 4; ++set)
                if (m_nOffsetTexCoords[set] >= 0)
                    std::memcpy(record + m_nOffsetTexCoords[set], &v.m_vTexCoords[set], 8);
            std::memcpy(record + m_nOffsetNormal, &v.m_vNormal, 12);
            position = v.m_vPosition;
            std::memcpy(m_pVertexPositions + 3 * i, &position, 12);
        }
        std::memcpy(record + m_nOffsetPosition, &position, 12);
    }
    GLRender::UnlockPool(model->m_nVertexPool);
    return true;
}

void MdlNodeTriMesh::CalculateTangentSpaceBasis() {
    MdlNodeTriMesh_PostProcess& pp = *PostProcessRecord();
    Model* model = OwnerModel(this);
    // Works only after BuildRenderVertices has laid out a tangent basis, and while the welded
    // vertices still exist.
    if (model == nullptr || m_nOffsetTangentBasis < 0 || pp.m_pWelded.count != m_nVertexCount)
        return;
    const int faces = m_pFaces.count;
    std::vector<Vector> S(faces), T(faces), N(faces);
    for (int n = 0; n < faces; ++n) {
        const uint16_t* w = m_pFaces[n].m_nVertexIndices;
        const NodeVertex& a = *pp.m_pWelded[w[0]];
        const NodeVertex& b = *pp.m_pWelded[w[1]];
        const NodeVertex& c = *pp.m_pWelded[w[2]];
        const Vector e1 = b.m_vPosition - a.m_vPosition, e2 = c.m_vPosition - a.m_vPosition;
        const float s1 = b.m_vTexCoords[0].x - a.m_vTexCoords[0].x,
                    s2 = c.m_vTexCoords[0].x - a.m_vTexCoords[0].x;
        const float t1 = b.m_vTexCoords[0].y - a.m_vTexCoords[0].y,
                    t2 = c.m_vTexCoords[0].y - a.m_vTexCoords[0].y;
        // The factors cancel the change in the first texture coordinate along S and in the second
        // along T. With edges (1,0,0) and (0,1,0) and matching texture steps (1,0) and (0,1), S is
        // (0,1,0), T is (-1,0,0) and N is (0,0,1).
        S[n] = normalize(s1 * e2 - s2 * e1);
        T[n] = normalize(t1 * e2 - t2 * e1);
        N[n] = cross(S[n], T[n]);
        const MaxFace_PostProcess& read = pp.m_pFaces[pp.m_pFaceSource[n]];
        // A mirrored texture turns N against the corner normal. T is negated with N, so that N
        // remains the cross product of S and T.
        if (dot(N[n], pp.m_pNormals[read.m_nNormals[0]]) < 0.0f) {
            T[n] = -T[n];
            N[n] = -N[n];
        }
    }
    // Corners by the exact position of their welded vertex.
    std::unordered_map<PositionKey, std::vector<int>, PositionKeyHash> at;
    for (int n = 0; n < faces; ++n)
        for (int j = 0; j < 3; ++j)
            at[KeyOf(pp.m_pWelded[m_pFaces[n].m_nVertexIndices[j]]->m_vPosition)].push_back(n);
    unsigned char* pool = static_cast<unsigned char*>(
        GLRender::LockPool(model->m_nVertexPool, static_cast<int>(m_nVertexDataOffset),
                           m_nVertexStride * (m_nVertexCount + 1), GLRender::kLockWrite));
    if (pool == nullptr)
        return;
    for (int n = 0; n < faces; ++n) {
        const uint32_t groups = pp.m_pFaces[pp.m_pFaceSource[n]].m_nSmoothing;
        for (int j = 0; j < 3; ++j) {
            const int w = m_pFaces[n].m_nVertexIndices[j];
            const Vector& p = pp.m_pWelded[w]->m_vPosition;
            // Starts with the face's own vectors, so a face without smoothing groups keeps exactly
            // these.
            Vector sums[3] = {S[n], T[n], N[n]};
            for (int l : at[KeyOf(p)]) {
                if (l == n || (pp.m_pFaces[pp.m_pFaceSource[l]].m_nSmoothing & groups) == 0)
                    continue;
                sums[0] += S[l];
                sums[1] += T[l];
                sums[2] += N[l];
            }
            float basis[9];
            for (int k = 0; k < 3; ++k) {
                const Vector unit = normalize(sums[k]);
                std::memcpy(basis + 3 * k, &unit, 12);
            }
            // Corners that share a vertex write to the same record, so the basis from the last
            // such face remains.
            std::memcpy(pool + static_cast<size_t>(w) * m_nVertexStride + m_nOffsetTangentBasis, basis,
                        sizeof basis);
        }
    }
    GLRender::UnlockPool(model->m_nVertexPool);
}

void MdlNodeTriMesh::ComputeLocalSurfaceArea(List<MaxFace>& faces, float& area) {
    area = 0.0f;
    // The positions are written by BuildRenderVertices, so the area is 0 for a mesh without render
    // vertices.
    if (m_pVertexPositions == nullptr)
        return;
    auto position = [this](int i) {
        return Vector(m_pVertexPositions[3 * i], m_pVertexPositions[3 * i + 1],
                      m_pVertexPositions[3 * i + 2]);
    };
    for (int i = 0; i < faces.count; ++i) {
        const uint16_t* w = faces[i].m_nVertexIndices;
        if (w[0] >= m_nVertexCount || w[1] >= m_nVertexCount || w[2] >= m_nVertexCount)
            continue;
        const Vector p0 = position(w[0]);
        // The length of the cross product is twice the triangle's area: legs of 3 and 4 at a right
        // angle give 12, and half of it is 6.
        area += 0.5f * magnitude(cross(position(w[1]) - p0, position(w[2]) - p0));
    }
}

void MdlNodeTriMesh::InternalRemoveTemporaryArrays() {
    delete m_pPostProcess;
    m_pPostProcess = nullptr;
}

void MdlNodeAnimMesh::InternalRemoveTemporaryArrays() {
    m_pAnimVerts.Free();
    m_pAnimTexCoords.Free();
    m_pAnimNormals.Free();
    MdlNodeTriMesh::InternalRemoveTemporaryArrays();
}

void MdlNodeTriMesh::InternalPostProcess() {
    // A vertex count above 0 means the mesh has been processed, so a second call does nothing.
    if (m_nVertexCount > 0)
        return;
    if (m_szTextureName0[0] == '\0')
        std::strcpy(m_szTextureName0, "NULL");
    if (std::strlen(m_szTextureName1) > 16)
        m_szTextureName1[16] = '\0';
    ProcessVerts();
    // ProcessVerts has made the record if there was none, so the pointer is not null here.
    if (m_pPostProcess->m_pFaces.count > 0) {
        if (m_pGenVertices != nullptr)
            m_pGenVertices(this);
        // Must come before BuildRenderVertices, which compares the two counts. The cast loses
        // nothing, since WeldCorners empties any list above 65535.
        m_nVertexCount = static_cast<uint16_t>(m_pPostProcess->m_pWelded.count);
        BuildNeighborLists();
        BuildVertexIndices();
        // Tangent bases are written into the block just made, so they need both a successful build
        // and a reserved place.
        if (BuildRenderVertices(true) && HasTangentBases())
            CalculateTangentSpaceBasis();
    }
    ComputeLocalSurfaceArea(m_pFaces, m_fSurfaceArea);
    // Last, because the steps above read the temporary record that this deletes.
    if (m_pRemoveTemporaryArrays != nullptr)
        m_pRemoveTemporaryArrays(this);
}
