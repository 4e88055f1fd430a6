// Post-processing of the mesh kinds beyond the plain mesh: skins, dangly
// meshes and energy blades; and the seams between the meshes of a skinned
// model.
#include <cstdio>
#include <cstring>

#include "GLRender.h"
#include "MaxTree.h"
#include "MdlNodeMeshKinds.h"
#include "NodeVertex.h"

// Vertices are not generated here, so the post-process data is kept apart from the texture index
// lists. Those are freed even if the node already had vertices and ProcessVerts was skipped.
void MdlNodeSkin::InternalPostProcess() {
    if (m_nVertexCount == 0)
        ProcessVerts();
    if (m_pPostProcess != nullptr)
        for (List<Vector>& indices : m_pPostProcess->m_pTexIndices)
            indices.Free();
}

void MdlNodeAnimMesh::InternalPostProcess() {}

void MdlNodeDanglyMesh::InternalPostProcess() {
    // A vertex count above zero means the mesh is already built, so a second call does nothing.
    if (m_nVertexCount > 0)
        return;
    ProcessVerts();
    if (m_pPostProcess->m_pFaces.count > 0) {
        m_pGenVertices(this);
        // Taken from the welded list, so it must follow generation and precede the build steps.
        // The field has 16 bits and can count up to 65535 vertices.
        m_nVertexCount = static_cast<uint16_t>(m_pPostProcess->m_pWelded.count);
        BuildNeighborLists();
        BuildVertexIndices();
        if (BuildRenderVertices(false)) {
            delete[] m_pRestPositions;
            m_pRestPositions = new float[3 * static_cast<size_t>(m_nVertexCount)];
            // A separate copy, so the rest shape stays available whatever later happens to
            // m_pVertexPositions.
            std::memcpy(m_pRestPositions, m_pVertexPositions, sizeof(float) * 3 * m_nVertexCount);
        }
    }
    // Comes last because the steps above read the temporary arrays, and runs for a mesh without
    // faces too.
    m_pRemoveTemporaryArrays(this);
}

namespace {

// The piece index a colour channel stands for: channel × 255 rounded.
int PieceIndex(float channel) {
    const float scaled = channel * 255.0f + 0.5f;
    // A channel of 3/255 gives about 3.5 and so index 3. Negative, too large or NaN channels give
    // -1, which matches no piece slot.
    return scaled >= 0.0f && scaled < 256.0f ? static_cast<int>(scaled) : -1;
}

}  // namespace

// The blade's 176 vertices: the front piece (8 vertices, found by the red
// channel of their colour), 20 front segments copying its first four, the
// back piece (blue channel) and 20 back segments copying its first four.
void MdlNodeGlowblade::BuildBladeVertices() {
    const int count = (NUM_FRONT_SEGMENTS + NUM_BACK_SEGMENTS) * NUM_SEGMENT_VERTS + 2 * NUM_PIECE_VERTS;
    const List<NodeVertex*>& welded = m_pPostProcess->m_pWelded;
    // Replaces the welded count with the fixed blade count, which also makes InternalPostProcess
    // return early next time.
    m_nVertexCount = static_cast<uint16_t>(count);
    delete[] m_pBladePositions;
    delete[] m_pBladeNormals;
    delete[] m_pBladeTexCoords;
    delete[] m_pVertexPositions;
    m_pBladePositions = new float[3 * count]();
    m_pBladeNormals = new float[3 * count]();
    m_pBladeTexCoords = new float[2 * count]();
    // One vertex longer than the others; the extra one stays zero like the rest of the fresh array
    // until written.
    m_pVertexPositions = new float[3 * (count + 1)]();
    // The arrays are replaced on each call but this count grows, so the function must run once per
    // node; the guard in InternalPostProcess sees to that.
    ++m_nTextureCount;
    // Fills one slot in all four arrays at once, which keeps them in step. Positions go to both
    // position arrays, and 8 bytes of the texture coordinate are taken, leaving out its z.
    auto put = [this](int slot, const Vector& p, const Vector& n, const Vector& t) {
        std::memcpy(m_pBladePositions + 3 * slot, &p, 12);
        std::memcpy(m_pBladeNormals + 3 * slot, &n, 12);
        std::memcpy(m_pBladeTexCoords + 2 * slot, &t, 8);
        std::memcpy(m_pVertexPositions + 3 * slot, &p, 12);
    };
    auto copy = [&put, this](int to, int from) {
        put(to,
            Vector(m_pBladePositions[3 * from], m_pBladePositions[3 * from + 1],
                   m_pBladePositions[3 * from + 2]),
            Vector(m_pBladeNormals[3 * from], m_pBladeNormals[3 * from + 1], m_pBladeNormals[3 * from + 2]),
            Vector(m_pBladeTexCoords[2 * from], m_pBladeTexCoords[2 * from + 1], 0.0f));
    };
    // 8 + 20 * 4 = 88, the first slot after the front half.
    const int backFirst = NUM_PIECE_VERTS + NUM_FRONT_SEGMENTS * NUM_SEGMENT_VERTS;
    for (int side = 0; side < 2; ++side) {
        const int first = side == 0 ? 0 : backFirst;
        int missing = 0;
        for (int k = 0; k < NUM_PIECE_VERTS; ++k) {
            const NodeVertex* found = nullptr;
            // Stops at the first match, so among welded vertices with the same index the earliest
            // supplies position, normal and texture coordinates.
            for (int i = 0; i < welded.count && found == nullptr; ++i) {
                const Vector& c = welded[i]->m_vColor;
                if (PieceIndex(side == 0 ? c.x : c.z) == k)
                    found = welded[i];
            }
            if (found != nullptr)
                put(first + k, found->m_vPosition, found->m_vNormal, found->m_vTexCoords[0]);
            else
                ++missing;  // the slot stays zero
        }
        if (missing > 0)
            std::fprintf(stderr, "blade: %d %s piece vertices have no colour index; left at zero\n", missing,
                         side == 0 ? "front" : "back");
        const int segments = side == 0 ? NUM_FRONT_SEGMENTS : NUM_BACK_SEGMENTS;
        for (int m = 0; m < segments; ++m)
            for (int j = 0; j < NUM_SEGMENT_VERTS; ++j)
                copy(first + NUM_PIECE_VERTS + NUM_SEGMENT_VERTS * m + j, first + j);
    }
    m_nVertexStride = 0;
}

void MdlNodeGlowblade::InternalPostProcess() {
    if (m_nVertexCount > 0)
        return;
    ProcessVerts();
    // The welded list made here is what BuildBladeVertices searches, so the temporary arrays may
    // go only after it has finished.
    m_pGenVertices(this);
    BuildBladeVertices();
    m_pRemoveTemporaryArrays(this);
}

// Gathers the rendered meshes below this node, plain ones included, and returns how many are
// skins. An explicit stack replaces recursion; pushing children from last to first makes them come
// off in their listed order, each followed by its own descendants.
int MdlNode::CreateSkinNodeList(List<MdlNodeTriMesh*>& list) {
    int skins = 0;
    List<MdlNode*> pending;
    for (int i = m_pChildren.count - 1; i >= 0; --i)
        pending.Add(m_pChildren[i]);
    while (pending.count > 0) {
        MdlNode* node = pending[--pending.count];
        // Skips the blade together with everything below it, since its children are not pushed.
        if (node->AsMdlNodeGlowblade() != nullptr)
            continue;
        MdlNodeTriMesh* mesh = node->AsMdlNodeTriMesh();
        // A mesh that is not rendered is left out, but its children are still visited.
        if (mesh != nullptr && mesh->m_bRender) {
            list.Add(mesh);
            if (node->AsMdlNodeSkin() != nullptr)
                ++skins;
        }
        for (int i = node->m_pChildren.count - 1; i >= 0; --i)
            pending.Add(node->m_pChildren[i]);
    }
    return skins;
}

namespace {

struct RootTransform {
    Quaternion rotation;
    Vector translation;
};

// From the node's own space to its tree's root.
RootTransform ToRoot(MdlNode* node) {
    RootTransform t;
    for (MdlNode* at = node; at != nullptr; at = at->m_pParent) {
        const Quaternion& q = at->m_qOrientation;
        // A unit quaternion with w of 1 or -1 turns nothing, so the products can be skipped; the
        // position must be added regardless.
        const bool identity = quaternionidentityoptimization && (q.w == 1.0f || q.w == -1.0f);
        if (!identity) {
            // Rotation before translation, one parent at a time. A node at (1,0,0) whose parent
            // sits at (0,5,0), turned 90 degrees about z, ends at (0,6,0).
            t.translation = q * t.translation;
            t.rotation = q * t.rotation;
        }
        t.translation += at->m_vPosition;
    }
    return t;
}

struct SeamMesh {
    MdlNodeTriMesh* mesh;
    RootTransform toRoot;
    unsigned char* vertices;  // in the locked pool
};

Vector ReadVector(const unsigned char* at) {
    Vector v;
    // Copies bytes because a vertex record is raw memory, whose alignment for a Vector is not
    // given.
    std::memcpy(&v, at, 12);
    return v;
}

Vector PositionOf(const SeamMesh& m, int i) {
    const unsigned char* record = m.vertices + static_cast<size_t>(i) * m.mesh->m_nVertexStride;
    return m.toRoot.rotation * ReadVector(record + m.mesh->m_nOffsetPosition) + m.toRoot.translation;
}

Vector NormalOfVertex(const SeamMesh& m, int i) {
    const unsigned char* record = m.vertices + static_cast<size_t>(i) * m.mesh->m_nVertexStride;
    // A normal is a direction, so it is rotated but not translated.
    return m.toRoot.rotation * ReadVector(record + m.mesh->m_nOffsetNormal);
}

bool Near(const Vector& a, const Vector& b) {
    const Vector d = a - b;
    // Compares per axis with strict limits, so the tolerance is a small box around the point; NaN
    // in a coordinate counts as not near.
    return d.x > -0.001f && d.x < 0.001f && d.y > -0.001f && d.y < 0.001f && d.z > -0.001f && d.z < 0.001f;
}

}  // namespace

// Averages the normals of vertices from different meshes that meet at one point, so shading runs
// smoothly across the joints. Positions are compared in root space, since meshes have their own
// transforms. Models marked binary and trees without a rendered skin are left untouched.
void MdlNode::ProcessSkinSeams(Part*) {
    MaxTree* tree = m_pOwner;
    Model* model = tree != nullptr ? tree->AsModel() : nullptr;
    if (model == nullptr || (tree->m_nKind & MaxTree::MAXTREE_BINARY_BIT))
        return;
    List<MdlNodeTriMesh*> meshes;
    if (CreateSkinNodeList(meshes) == 0)
        return;
    unsigned char* pool = static_cast<unsigned char*>(
        GLRender::LockPool(model->m_nVertexPool, 0, model->m_nVertexDataSize, GLRender::kLockWrite));
    if (pool == nullptr)
        return;
    List<SeamMesh> seams;
    for (int i = 0; i < meshes.count; ++i) {
        MdlNodeTriMesh* mesh = meshes[i];
        // Widened to long long so that a large stride times count cannot overflow before the
        // bounds test. Offset 4096 with 100 vertices of 32 bytes ends at 7296.
        const long long end = static_cast<long long>(mesh->m_nVertexDataOffset) +
                              static_cast<long long>(mesh->m_nVertexStride) * mesh->m_nVertexCount;
        // Only meshes whose render vertices lie in the pool take part.
        if (mesh->m_nVertexCount == 0 || mesh->m_nVertexStride < 24 || mesh->m_nOffsetNormal < 0 ||
            end > model->m_nVertexDataSize)
            continue;
        seams.Add(SeamMesh{mesh, ToRoot(mesh), pool + mesh->m_nVertexDataOffset});
    }
    List<std::pair<int, int>> group;
    // The last mesh need not start a group, as its matches were already found from the earlier
    // ones.
    for (int i = 0; i + 1 < seams.count; ++i) {
        for (int v = 0; v < seams[i].mesh->m_nVertexCount; ++v) {
            const Vector position = PositionOf(seams[i], v);
            Vector sum = NormalOfVertex(seams[i], v);
            group.Reset();
            group.Add({i, v});
            for (int j = 0; j < seams.count; ++j) {
                // Vertices of the same mesh are not grouped, so hard edges within it keep their
                // separate normals.
                if (j == i)
                    continue;
                for (int w = 0; w < seams[j].mesh->m_nVertexCount; ++w)
                    if (Near(PositionOf(seams[j], w), position)) {
                        sum += NormalOfVertex(seams[j], w);
                        group.Add({j, w});
                    }
            }
            // A group of one is the vertex alone, whose normal stays as it is.
            if (group.count < 2)
                continue;
            // Normals (1,0,0) and (0,1,0) average to (0.5,0.5,0), which becomes about
            // (0.707,0.707,0).
            const Vector normal = normalize(sum / static_cast<float>(group.count));
            for (int g = 0; g < group.count; ++g) {
                const SeamMesh& m = seams[group[g].first];
                // The conjugate undoes a unit rotation, turning the shared root-space normal back
                // into the space this mesh stores.
                const Vector local = conjugate(m.toRoot.rotation) * normal;
                std::memcpy(m.vertices + static_cast<size_t>(group[g].second) * m.mesh->m_nVertexStride +
                                m.mesh->m_nOffsetNormal,
                            &local, 12);
            }
        }
    }
    GLRender::UnlockPool(model->m_nVertexPool);
}
