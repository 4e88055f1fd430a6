// The pool front of the back end: requests and locks through the pool
// manager, and the array pointers that draw from pools.
#include "GLRender.h"

#include "GLRenderTables.h"
#include "MdlNodeMeshKinds.h"
#include "MdlNodeTriMesh.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLExt.h"
#include "OzmGlArrays.h"
#include "OzmSwitches.h"
#include "RequestPoolManagerSys.h"
#include "RequestPoolManagerVBO.h"
#include "VertexProgram.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Pools asked for before detection made the run's manager (models read
// without a context) live here; that manager takes them over, handles and
// bytes, when it is made.
RequestPoolManager& EarlyPools() {
    // Made on first use and never deleted, so it has no destruction order to respect at program
    // exit.
    static RequestPoolManager* pools = new RequestPoolManagerSys;
    return *pools;
}

// The generic attributes of the tangent frame and the skin weights.
const unsigned kTangentAttributes[3] = {12, 13, 14};
const int kTangentStates[3] = {8, 9, 10};  // their client-state indices
const unsigned kWeightAttribute = 1, kBoneIndexAttribute = 4;
// Client-state indices 4 to 11 stand for attributes 1, 3, 4, 5, 12, 13, 14, 15, so index 4 is
// attribute 1 and 6 is attribute 4. Change an attribute and its state index together.
const int kWeightState = 4, kBoneIndexState = 6;

// Where an array pointer at offset into the pool points: the pool's buffer
// bound and the offset, or its address plus the offset.
const void* PoolPointer(unsigned pool, int offset) {
    // The value is a buffer name or a memory address depending on the manager, and uintptr_t is
    // wide enough for both.
    const uintptr_t fetched = GLRender::GetPoolManager()->GetPool(pool);
    if (OzmVertexBufferObjectARBAvailable()) {
        // GL records the bound buffer when the pointer call is made, so this bind has to come
        // before the caller's pointer call.
        OzmGlArrays::BindBuffer(GL_ARRAY_BUFFER_ARB, static_cast<unsigned>(fetched));
        return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
    }
    return reinterpret_cast<const void*>(fetched + static_cast<uintptr_t>(offset));
}

void TexCoordsOnUnit(unsigned unit, int stride, unsigned pool, int offset) {
    // The unit stays selected on return, so callers go back to unit 0 when they are done.
    GLRender::SelectClientTextureStage(unit);
    GLRender::SetTexCoordBuffer(stride, offset, pool, 0);
}

void AttributePointer(unsigned attribute, int size, int stride, unsigned pool, int offset) {
    const void* at = PoolPointer(pool, offset);
    if (usearbvertexprograms)
        OzmGlArrays::AttributePointer(attribute, size, GL_FLOAT, false, stride, at);
}

}  // namespace

RequestPoolManager* GLRender::GetPoolManager() {
    return manRef != nullptr ? manRef : &EarlyPools();
}

void GLRender::InitializeSystemPoolManager() {
    // The first initialiser to run decides the manager; later calls to either one change nothing
    // while manRef is set.
    if (manRef == nullptr) {
        manRef = new RequestPoolManagerSys;
        manRef->TakeOver(EarlyPools());
    }
}

void GLRender::InitializeVertexBufferObjectPoolManager() {
    if (manRef == nullptr) {
        manRef = new RequestPoolManagerVBO;
        manRef->TakeOver(EarlyPools());
    }
}

int GLRender::RequestPool(int type, int size, int usage, int, int* pool) {
    // Zero and negative sizes stop here, since a cast would turn -1 into 4294967295 bytes.
    const unsigned handle = size > 0 ? GetPoolManager()->RequestPoolGeneric(type, static_cast<unsigned>(size),
                                                                            static_cast<unsigned>(usage))
                                     : RequestPoolManager::kNoPool;
    const int id = static_cast<int>(handle);
    // Written on failure too, so the caller's variable then holds -1 and not an old handle.
    if (pool != nullptr)
        *pool = id;
    return id;
}

void* GLRender::LockPool(int pool, int offset, int size, int mode) {
    // Checked before the casts below, which would turn a negative value into a huge unsigned one.
    if (offset < 0 || size < 0)
        return nullptr;
    return GetPoolManager()->LockPool(static_cast<unsigned>(pool), static_cast<unsigned>(offset),
                                      static_cast<unsigned>(size), static_cast<unsigned>(mode));
}

void GLRender::UnlockPool(int pool) {
    GetPoolManager()->UnlockPool(static_cast<unsigned>(pool));
}

int GLRender::ResizePool(int pool, int size) {
    return size >= 0 ? GetPoolManager()->ResizePool(static_cast<unsigned>(pool), static_cast<unsigned>(size)) : 0;
}

void GLRender::DeletePool(int pool) {
    GetPoolManager()->DeletePool(static_cast<unsigned>(pool));
}

void GLRender::SetVertexBuffer(int stride, int offset, unsigned pool, int) {
    const void* at = PoolPointer(pool, offset);
    OzmGlArrays::VertexPointer(3, GL_FLOAT, stride, at);
}

void GLRender::SetNormalBuffer(int stride, int offset, unsigned pool, int) {
    const void* at = PoolPointer(pool, offset);
    OzmGlArrays::NormalPointer(GL_FLOAT, stride, at);
}

void GLRender::SetTexCoordBuffer(int stride, int offset, unsigned pool, int) {
    const void* at = PoolPointer(pool, offset);
    OzmGlArrays::TexCoordPointer(2, GL_FLOAT, stride, at);
}

void GLRender::SetColorBuffer(int stride, int offset, unsigned pool, int) {
    const void* at = PoolPointer(pool, offset);
    OzmGlArrays::ColorPointer(4, GL_UNSIGNED_BYTE, stride, at);
}

void GLRender::SetInterleavedBuffer(int, int flags, unsigned pool, int, MdlNodeTriMesh* mesh, int base) {
    if (mesh == nullptr)
        return;
    // One stride serves all attributes: with base 640, stride 32 and a normal offset of 12, vertex
    // 2 has its normal at byte 640 + 12 + 64 = 716.
    const int stride = mesh->m_nVertexStride;
    // An attribute whose flag is clear keeps the pointer set earlier; this method does not switch
    // the position, normal, colour or texture arrays on or off.
    if (flags & MdlNodeTriMesh::kVertexPosition)
        SetVertexBuffer(stride, base + mesh->m_nOffsetPosition, pool, 0);
    if (flags & MdlNodeTriMesh::kVertexNormal)
        SetNormalBuffer(stride, base + mesh->m_nOffsetNormal, pool, 0);
    if (flags & MdlNodeTriMesh::kVertexColor)
        SetColorBuffer(stride, base + mesh->m_nOffsetColor, pool, 0);
    const int setFlags[4] = {MdlNodeTriMesh::kVertexTexCoord0, MdlNodeTriMesh::kVertexTexCoord1,
                             MdlNodeTriMesh::kVertexTexCoord2, MdlNodeTriMesh::kVertexTexCoord3};
    for (unsigned set = 0; set < 4; ++set)
        if (flags & setFlags[set])
            TexCoordsOnUnit(set, stride, pool, base + mesh->m_nOffsetTexCoords[set]);
    // The loop may leave a higher unit selected, and later texture coordinate calls would then
    // land on it.
    SelectClientTextureStage(0);
    if (!OzmVertexProgramsAvailable())
        return;
    const bool tangents = (flags & MdlNodeTriMesh::kVertexTangentBasis) != 0;
    for (int i = 0; i < 3; ++i) {
        // The three basis vectors lie one after another, three floats each, at bytes 0, 12 and 24
        // from the tangent offset.
        if (tangents)
            AttributePointer(kTangentAttributes[i], 3, stride, pool, base + mesh->m_nOffsetTangentBasis + 12 * i);
        if (tangents)
            EnableClientState(kTangentStates[i]);
        else
            DisableClientState(kTangentStates[i]);
    }
    // Null for a mesh without a skin. Bone indices are read as four floats, just like the weights.
    MdlNodeSkin* skin = mesh->AsMdlNodeSkin();
    if (skin != nullptr) {
        AttributePointer(kWeightAttribute, 4, stride, pool, base + skin->m_nOffsetBoneWeights);
        AttributePointer(kBoneIndexAttribute, 4, stride, pool, base + skin->m_nOffsetBoneIndices);
        EnableClientState(kWeightState);
        EnableClientState(kBoneIndexState);
    } else {
        // Client states carry over between meshes, so arrays left on by a skinned mesh must be
        // switched off here.
        DisableClientState(kWeightState);
        DisableClientState(kBoneIndexState);
    }
}

void GLRender::SetLightmapTexCoordToStage0(int, int, unsigned pool, int, MdlNodeTriMesh* mesh, int base) {
    if (mesh == nullptr)
        return;
    // The sets trade units here: the light map's set 1 goes to unit 0 and set 0 to unit 1.
    TexCoordsOnUnit(0, mesh->m_nVertexStride, pool, base + mesh->m_nOffsetTexCoords[1]);
    TexCoordsOnUnit(1, mesh->m_nVertexStride, pool, base + mesh->m_nOffsetTexCoords[0]);
    SelectClientTextureStage(0);
}

void GLRender::SetDecalTexCoordToStage0(int, int, unsigned pool, int, MdlNodeTriMesh* mesh, int base) {
    if (mesh == nullptr)
        return;
    TexCoordsOnUnit(0, mesh->m_nVertexStride, pool, base + mesh->m_nOffsetTexCoords[0]);
    TexCoordsOnUnit(1, mesh->m_nVertexStride, pool, base + mesh->m_nOffsetTexCoords[1]);
    SelectClientTextureStage(0);
}

void GLRender::DrawElements(int primitive, int count, int first, unsigned pool) {
    // The primitive must be in range because it indexes primTypeTranslationTable below.
    if (primitive < 0 || primitive >= kOzmPrimTypeCount || count <= 0 || first < 0)
        return;
    // Indices take two bytes each, and the sum is done in 64 bits so it cannot wrap. In a 12-byte
    // pool, first 2 with count 4 needs 12 bytes and passes; count 5 needs 14 and draws nothing.
    RequestPoolManager* pools = GetPoolManager();
    // The indices must lie inside the pool.
    if (2ull * (static_cast<unsigned long long>(first) + static_cast<unsigned>(count)) > pools->GetPoolSize(pool))
        return;
    // First is counted in indices, so 6 moves the start by 12 bytes.
    const uintptr_t at = pools->GetIndexPool(pool) + 2u * static_cast<uintptr_t>(first);
    if (g_OzmGlData.DrawElements != nullptr)
        g_OzmGlData.DrawElements(primTypeTranslationTable[primitive], count, GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(at));
}

// Each call requests a new pool, which the caller then has to delete. If the request fails, the
// lock gives null and the invalid handle is returned.
unsigned GLRender::GetFogArraysInfoRef() {
    int pool = -1;
    RequestPool(kPoolVertexData, 16, 2, 0, &pool);
    if (auto* words = static_cast<unsigned char*>(LockPool(pool, 0, 0, kLockWrite))) {
        // Clears the first 12 of the 16 bytes; the last four are not written here.
        for (int i = 0; i < 12; ++i)
            words[i] = 0;
        UnlockPool(pool);
    }
    return static_cast<unsigned>(pool);
}
