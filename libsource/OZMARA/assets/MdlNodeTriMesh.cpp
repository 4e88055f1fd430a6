/*
 * Gives mesh nodes their default state and frees what they own, both for the plain mesh and for
 * the box-tree kind built on it. The constructor taking a kind is the common path: it sets
 * colours, names and the plain generation routines, which derived constructors may then replace.
 */
#include "MdlNodeTriMesh.h"

#include <cstring>

#include "GLRender.h"
#include "MdlNodeMeshKinds.h"
#include "NodeVertex.h"

// Copied into each mesh at construction, so changing these globals affects meshes made later, not
// existing ones.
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
    // Must run before the deletions below, while the mesh's pools and arrays still exist.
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
    // Also keeps this kind out of CreateSkinNodeList, which takes rendered meshes.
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
        // The children are queued before the box is deleted, as its pointers cannot be read
        // afterwards. A box must have a single parent, or it would be deleted twice.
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
