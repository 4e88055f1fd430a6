/*
 * Hands out memory for binary model reads and remembers which file record became which memory
 * record. AllocateMemoryBlock makes a block but does not activate it; PushActiveBlock does, and
 * SetConverter, TakeBlockMemory and the Create methods then work on the block at the top of the
 * stack. DestroyMemoryBlock undoes a read in a fixed order: the resources listed by the trees,
 * then the objects, which are detached from the block before their destructors run, then the
 * memory.
 */
#include "PointerMap.h"

#include <cstdlib>

#include "GLRender.h"
#include "MaxTree.h"
#include "MdlNodeEmitter.h"
#include "MdlNodeLight.h"
#include "MdlNodeMeshKinds.h"

PointerMap PointerMap::s_pointerMap;

// aligned_alloc wants a multiple of the alignment, hence the rounding, but m_nEnd keeps the
// unrounded size. A block of 20 bytes therefore refuses a take of 20, which needs 32, so a block's
// size has to be summed from aligned takes.
MemoryBlock64::MemoryBlock64(uint32_t id, size_t size)
    : m_nId(id),
      m_pBuffer(static_cast<unsigned char*>(std::aligned_alloc(PointerMap::kAlignment,
                                                               PointerMap::Aligned(size > 0 ? size : 1)))),
      m_nEnd(m_pBuffer != nullptr ? size : 0) {}

MemoryBlock64::~MemoryBlock64() {
    std::free(m_pBuffer);
}

uint32_t PointerMap::AllocateMemoryBlock(size_t size) {
    const uint32_t id = m_nNextId++;
    // Id 0 is kept free because DestroyMemoryBlock writes it into the active stack in place of a
    // block that is gone.
    if (m_nNextId == 0)
        m_nNextId = 1;
    m_cBlocks[id] = std::make_unique<MemoryBlock64>(id, size);
    return id;
}

void PointerMap::PushActiveBlock(uint32_t id) {
    m_cActive.push_back(id);
}

void PointerMap::PopActiveBlock() {
    if (!m_cActive.empty())
        m_cActive.pop_back();
}

MemoryBlock64* PointerMap::GetActiveBlock() {
    if (m_cActive.empty())
        return nullptr;
    // The result is also null when the top block has been destroyed; blocks lower in the stack are
    // not tried.
    auto it = m_cBlocks.find(m_cActive.back());
    return it != m_cBlocks.end() ? it->second.get() : nullptr;
}

void PointerMap::SetConverter(BlockRecordConverter* converter) {
    if (MemoryBlock64* block = GetActiveBlock())
        block->m_pConverter = converter;
}

void* PointerMap::TakeBlockMemory(size_t n) {
    MemoryBlock64* block = GetActiveBlock();
    if (block == nullptr || block->m_pBuffer == nullptr)
        return nullptr;
    const size_t bytes = Aligned(n);
    // The first test catches a size so large that rounding wraps it to a small one. The second
    // subtracts instead of adding, so it cannot overflow.
    if (bytes < n || bytes > block->m_nEnd - block->m_nTake)
        return nullptr;
    void* at = block->m_pBuffer + block->m_nTake;
    block->m_nTake += bytes;
    return at;
}

MaxTree* PointerMap::CreateMaxTreeNode(const unsigned char* record) {
    MemoryBlock64* block = GetActiveBlock();
    if (block == nullptr || block->m_pConverter == nullptr || record == nullptr)
        return nullptr;
    auto it = block->m_cTrees.find(record);
    if (it != block->m_cTrees.end())
        return it->second;
    MaxTree* tree = block->m_pConverter->ConvertTree(record);
    // Only a success is stored, so a record that failed is converted again on the next request.
    if (tree != nullptr)
        block->m_cTrees[record] = tree;
    return tree;
}

MdlNode* PointerMap::CreateMdlNode(const unsigned char* record) {
    MemoryBlock64* block = GetActiveBlock();
    if (block == nullptr || block->m_pConverter == nullptr || record == nullptr)
        return nullptr;
    auto it = block->m_cNodes.find(record);
    if (it != block->m_cNodes.end())
        return it->second;
    MdlNode* node = block->m_pConverter->ConvertNode(record);
    if (node != nullptr)
        block->m_cNodes[record] = node;
    return node;
}

AABB* PointerMap::CreateAABB(const unsigned char* record) {
    MemoryBlock64* block = GetActiveBlock();
    if (block == nullptr || block->m_pConverter == nullptr || record == nullptr)
        return nullptr;
    auto it = block->m_cBoxes.find(record);
    if (it != block->m_cBoxes.end())
        return it->second;
    AABB* box = block->m_pConverter->ConvertBox(record);
    if (box != nullptr)
        block->m_cBoxes[record] = box;
    return box;
}

const MemoryBlock64* PointerMap::FindBlock(const void* address) const {
    for (const auto& entry : m_cBlocks)
        if (address != nullptr && entry.second->m_pBuffer == address)
            return entry.second.get();
    return nullptr;
}

void PointerMap::DestroyMemoryBlock(const void* address) {
    if (address == nullptr)
        return;
    for (auto it = m_cBlocks.begin(); it != m_cBlocks.end(); ++it) {
        MemoryBlock64* block = it->second.get();
        if (block->m_pBuffer != address)
            continue;
        // Pools and textures still listed by a tree (an animation's meshes,
        // or a read that stopped half-way) go back first.
        for (auto& tree : block->m_cTrees)
            tree.second->FreeTheFreeList();
        // Runs in reverse order of construction, so an object goes before the earlier ones it may
        // refer to.
        for (size_t i = block->m_cObjects.size(); i > 0; --i)
            block->m_cObjects[i - 1].second(block->m_cObjects[i - 1].first);
        // The entries are overwritten and not removed, so that later pops still match their
        // pushes.
        for (uint32_t& active : m_cActive)
            if (active == block->m_nId)
                active = 0;
        m_cBlocks.erase(it);
        return;
    }
}

// Nothing to let go of, but DestroyInBlock needs a form for the type.
void DetachFromBlock(MaxTree*) {}

void DetachFromBlock(Model* model) {
    model->m_pAnimations.Reset();
    model->m_pNames.Reset();
    model->m_nVertexPool = -1;  // released with the token list
}

void DetachFromBlock(Animation*) {}

void DetachFromBlock(MdlNode* node) {
    // The resources were released through the tree; the children live in
    // the block.
    node->m_nTypeFlags = 0;
    node->m_pChildren.Reset();
}

void DetachFromBlock(MdlNodeLight* node) {
    DetachFromBlock(static_cast<MdlNode*>(node));
    node->m_pFlareTextureNames.Reset();
}

void DetachFromBlock(MdlNodeEmitter* node) {
    DetachFromBlock(static_cast<MdlNode*>(node));
}

void DetachFromBlock(MdlNodeReference* node) {
    DetachFromBlock(static_cast<MdlNode*>(node));
}

// The forms for the mesh subclasses call this first and then clear just the pointers they add.
void DetachFromBlock(MdlNodeTriMesh* node) {
    DetachFromBlock(static_cast<MdlNode*>(node));
    node->m_pPostProcess = nullptr;
    node->m_nLeftOverPool = -1;  // index pools go with the token list
    node->m_pVertexIndicesPools.Reset();
    node->m_pVertexIndices.Reset();
    node->m_pVertexPositions = nullptr;
}

void DetachFromBlock(MdlNodeSkin* node) {
    DetachFromBlock(static_cast<MdlNodeTriMesh*>(node));
}

void DetachFromBlock(MdlNodeDanglyMesh* node) {
    DetachFromBlock(static_cast<MdlNodeTriMesh*>(node));
    node->m_pRestPositions = nullptr;
}

// The boxes live in the block, so the node's destructor must not reach them.
void DetachFromBlock(MdlNodeAABB* node) {
    DetachFromBlock(static_cast<MdlNodeTriMesh*>(node));
    node->m_pAABBRoot = nullptr;
}

void DetachFromBlock(MdlNodeGlowblade* node) {
    // A read that stopped before the model was complete has not released
    // the blade's pools through the tree.
    for (int& pool : node->m_nPools) {
        GLRender::DeletePool(pool);
        // Leaves no old pool id behind for the destructor that follows.
        pool = -1;
    }
    DetachFromBlock(static_cast<MdlNodeTriMesh*>(node));
    node->m_pBladePositions = nullptr;
    node->m_pBladeTexCoords = nullptr;
    node->m_pBladeNormals = nullptr;
}

void DetachFromBlock(AABB*) {}
