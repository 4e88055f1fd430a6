#include "MdlNodeMeshKinds.h"

#include "GLRender.h"

namespace {

const int kBladePoolBytes[2] = {256, 1600};

}  // namespace

MdlNodeSkin::MdlNodeSkin() : MdlNodeTriMesh(MDLNODE_SKIN_ID) {}
MdlNodeSkin::~MdlNodeSkin() {
    ReleaseOnce();
}
int MdlNodeSkin::InternalParseField(char* line) {
    return MdlNodeTriMesh::InternalParseField(line);
}
void MdlNodeSkin::InternalPostProcess() {
    MdlNodeTriMesh::InternalPostProcess();
}

MdlNodeAnimMesh::MdlNodeAnimMesh() : MdlNodeTriMesh(MDLNODE_ANIM_ID) {}
MdlNodeAnimMesh::~MdlNodeAnimMesh() {
    ReleaseOnce();
}
void MdlNodeAnimMesh::InternalControl(Part* part, float fromTime, float time, float weight) {
    MdlNodeTriMesh::InternalControl(part, fromTime, time, weight);
}
int MdlNodeAnimMesh::InternalParseField(char* line) {
    return MdlNodeTriMesh::InternalParseField(line);
}
void MdlNodeAnimMesh::InternalPostProcess() {
    MdlNodeTriMesh::InternalPostProcess();
}

MdlNodeDanglyMesh::MdlNodeDanglyMesh() : MdlNodeTriMesh(MDLNODE_DANGLY_ID) {}
MdlNodeDanglyMesh::~MdlNodeDanglyMesh() {
    ReleaseOnce();
    delete[] m_pRestPositions;
}
int MdlNodeDanglyMesh::InternalParseField(char* line) {
    return MdlNodeTriMesh::InternalParseField(line);
}
void MdlNodeDanglyMesh::InternalPostProcess() {
    MdlNodeTriMesh::InternalPostProcess();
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
void MdlNodeGlowblade::InternalPostProcess() {
    MdlNodeTriMesh::InternalPostProcess();
}
void MdlNodeGlowblade::InternalDestructor() {
    for (int& pool : m_nPools) {
        GLRender::DeletePool(pool);
        pool = -1;
    }
    MdlNode::InternalDestructor();
}
