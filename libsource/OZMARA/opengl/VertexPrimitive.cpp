#include "VertexPrimitive.h"

#include "GLRender.h"
#include "MdlNodeTriMesh.h"
#include "Part.h"

VertexPrimitive::VertexPrimitive(PartTriMesh* part)
    : m_pMesh(part != nullptr && part->m_pNode != nullptr ? part->m_pNode->AsMdlNodeTriMesh() : nullptr),
      m_pPart(part) {}

VertexPrimitiveAnim::VertexPrimitiveAnim(PartTriMesh* part) : VertexPrimitiveFlat(part) {
    const int vertices = m_pMesh != nullptr ? m_pMesh->m_nVertexCount : 0;
    if (vertices == 0)
        return;
    GLRender::RequestPool(GLRender::kPoolVertexData, vertices * 12, GLRender::kPoolModelUsage, 0, &m_nPositionPool);
    GLRender::RequestPool(GLRender::kPoolVertexData, vertices * 8, GLRender::kPoolModelUsage, 0, &m_nTexCoordPool);
}

VertexPrimitiveAnim::~VertexPrimitiveAnim() {
    GLRender::DeletePool(m_nPositionPool);
    GLRender::DeletePool(m_nTexCoordPool);
}

VertexPrimitiveSkinned::VertexPrimitiveSkinned(PartSkin* part) : VertexPrimitiveFlat(part) {}
