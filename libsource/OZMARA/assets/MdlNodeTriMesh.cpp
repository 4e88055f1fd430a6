#include "MdlNodeTriMesh.h"

#include <algorithm>
#include <cstring>

#include "GLRender.h"
#include "MdlNodeMeshKinds.h"
#include "NodeVertex.h"

Vector defaultdiffuse(0.8f, 0.8f, 0.8f);
Vector defaultambient(0.2f, 0.2f, 0.2f);

MdlNodeTriMesh::MdlNodeTriMesh() : MdlNodeTriMesh(MDLNODE_TRIMESH_ID) {}

MdlNodeTriMesh::MdlNodeTriMesh(uint16_t kind) : MdlNode(kind) {
    SetMeshDefaults();
    m_pGenVertices = MdlNodeTriMeshGenVertices;
    m_pRemoveTemporaryArrays = MdlNodeTriMeshRemoveTemporaryArrays;
}

void MdlNodeTriMesh::SetMeshDefaults() {
    m_vDiffuse = defaultdiffuse;
    m_vAmbient = defaultambient;
    std::memset(m_szTextureName0, 0, sizeof(m_szTextureName0));
    std::memset(m_szTextureName1, 0, sizeof(m_szTextureName1));
}

MdlNodeTriMesh::~MdlNodeTriMesh() {
    ReleaseOnce();
    delete m_pPostProcess;
    GLRender::DeletePool(m_nLeftOverPool);
    for (int i = 0; i < m_pVertexIndicesPools.count; ++i)
        GLRender::DeletePool(m_pVertexIndicesPools[i]);
    for (int i = 0; i < m_pVertexIndices.count; ++i)
        delete[] m_pVertexIndices[i];
    delete[] m_pVertexPositions;
}

void MdlNodeTriMesh::InternalControl(Part* part, float fromTime, float time, float weight) {
    MdlNode::InternalControl(part, fromTime, time, weight);
}

MdlNodeAABB::MdlNodeAABB() : MdlNodeTriMesh(MDLNODE_AABB_ID) {
    m_bRender = 0;
    m_bShadow = 0;
}

namespace {

void DeleteAABBTree(AABB* box) {
    // Iterative, so that a degenerate (list-shaped) tree cannot exhaust the
    // stack.
    List<AABB*> pending;
    if (box != nullptr)
        pending.Add(box);
    while (pending.count > 0) {
        AABB* next = pending[--pending.count];
        if (next->m_pLeft != nullptr)
            pending.Add(next->m_pLeft);
        if (next->m_pRight != nullptr)
            pending.Add(next->m_pRight);
        delete next;
    }
}

}  // namespace

MdlNodeAABB::~MdlNodeAABB() {
    ReleaseOnce();
    DeleteAABBTree(m_pAABBRoot);
}

const PackedBox* MdlNodeAABB::PackedBoxes(int* count) {
    if (m_pAABBRoot == nullptr) {
        *count = 0;
        return nullptr;
    }
    if (m_pPackedRoot != m_pAABBRoot || m_cPackedBoxes.empty()) {
        // A tree over n faces holds 2n - 1 boxes; the slack admits trees
        // whose leaves repeat a face.
        const size_t limit = std::min<size_t>(size_t{1} << 20, 4 * static_cast<size_t>(m_pFaces.count) + 64);
        struct Pending {
            const AABB* box;
            int parent;  // -1 for the root
            bool right;
        };
        std::vector<Pending> pending{{m_pAABBRoot, -1, false}};
        m_cPackedBoxes.clear();
        while (!pending.empty() && m_cPackedBoxes.size() < limit) {
            const Pending next = pending.back();
            pending.pop_back();
            const int index = static_cast<int>(m_cPackedBoxes.size());
            const AABB* box = next.box;
            const bool leaf = box->m_nFace >= 0;
            PackedBox packed{{box->m_vMin.x, box->m_vMin.y, box->m_vMin.z},
                             leaf ? box->m_nFace : 0,
                             {box->m_vMax.x, box->m_vMax.y, box->m_vMax.z},
                             (box->m_nPlane & PackedBox::kPlaneBits) | (leaf ? PackedBox::kLeaf : 0)};
            m_cPackedBoxes.push_back(packed);
            if (next.parent >= 0) {
                PackedBox& parent = m_cPackedBoxes[static_cast<size_t>(next.parent)];
                if (next.right) {
                    parent.m_nLink = index;
                    parent.m_nBits |= PackedBox::kHasRight;
                } else {
                    parent.m_nBits |= PackedBox::kHasLeft;
                }
            }
            if (leaf)
                continue;
            // The first child is taken next, so it lands right after its parent.
            if (box->m_pRight != nullptr)
                pending.push_back({box->m_pRight, index, true});
            if (box->m_pLeft != nullptr)
                pending.push_back({box->m_pLeft, index, false});
        }
        m_pPackedRoot = m_pAABBRoot;
    }
    *count = static_cast<int>(m_cPackedBoxes.size());
    return m_cPackedBoxes.data();
}
