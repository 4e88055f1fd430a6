#pragma once
// The binary model reader's arena and address map. Every model read from
// the binary form lives in one memory block: its tree records, nodes, boxes,
// names and raw arrays are taken from the block in reading order and freed
// together. Each block also maps the file records it converted to the memory
// records built from them, so that a record reached twice is converted once.
// Game thread only; one read uses the active block at a time (a nested read
// pushes its own).
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

class MaxTree;
class MdlNode;
struct AABB;

// Turns file records into memory records; the reader of the block's model
// provides it.
class BlockRecordConverter {
public:
    virtual ~BlockRecordConverter() {}
    virtual MaxTree* ConvertTree(const unsigned char* record) = 0;
    virtual MdlNode* ConvertNode(const unsigned char* record) = 0;
    virtual AABB* ConvertBox(const unsigned char* record) = 0;
};

class MemoryBlock64 {
public:
    explicit MemoryBlock64(uint32_t id, size_t size);
    ~MemoryBlock64();
    MemoryBlock64(const MemoryBlock64&) = delete;
    MemoryBlock64& operator=(const MemoryBlock64&) = delete;

    uint32_t m_nId;
    unsigned char* m_pBuffer;
    size_t m_nTake = 0;  // the take position
    size_t m_nEnd;
    BlockRecordConverter* m_pConverter = nullptr;
    std::unordered_map<const void*, MaxTree*> m_cTrees;
    std::unordered_map<const void*, MdlNode*> m_cNodes;
    std::unordered_map<const void*, AABB*> m_cBoxes;
    // Objects built in the block, in construction order, with their
    // destroyers.
    std::vector<std::pair<void*, void (*)(void*)>> m_cObjects;
};

class PointerMap {
public:
    // Every take is rounded up to this many bytes.
    static constexpr size_t kAlignment = 16;
    static size_t Aligned(size_t bytes) { return (bytes + kAlignment - 1) & ~(kAlignment - 1); }

    static PointerMap s_pointerMap;

    // A new block of size bytes; its id (ids count from 1).
    uint32_t AllocateMemoryBlock(size_t size);
    void PushActiveBlock(uint32_t id);
    void PopActiveBlock();
    MemoryBlock64* GetActiveBlock();
    void SetConverter(BlockRecordConverter* converter);

    // The active block's take position, advanced by n bytes (rounded up);
    // null when no block is active or the block cannot hold n more bytes.
    void* TakeBlockMemory(size_t n);

    // The memory record of a file record, converted on the first request
    // within the active block; null when it does not convert.
    MaxTree* CreateMaxTreeNode(const unsigned char* record);
    MdlNode* CreateMdlNode(const unsigned char* record);
    AABB* CreateAABB(const unsigned char* record);

    // Builds an object in the active block, remembered for its destruction;
    // null when the block is full.
    template <typename T, typename... Args>
    T* Construct(Args&&... args) {
        void* at = TakeBlockMemory(sizeof(T));
        if (at == nullptr)
            return nullptr;
        T* object = new (at) T(std::forward<Args>(args)...);
        GetActiveBlock()->m_cObjects.emplace_back(object, &DestroyInBlock<T>);
        return object;
    }

    // Frees the block whose buffer starts at address: releases the outside
    // resources its trees still hold, destroys its objects last to first and
    // frees its memory and maps. Nothing when no block starts there.
    void DestroyMemoryBlock(const void* address);
    // The block whose buffer starts at address, or null.
    const MemoryBlock64* FindBlock(const void* address) const;
    // Blocks alive now.
    int GetBlockCount() const { return static_cast<int>(m_cBlocks.size()); }

private:
    template <typename T>
    static void DestroyInBlock(void* object);

    std::map<uint32_t, std::unique_ptr<MemoryBlock64>> m_cBlocks;
    std::vector<uint32_t> m_cActive;
    uint32_t m_nNextId = 1;
};

class Model;
class Animation;
class MdlNodeLight;
class MdlNodeEmitter;
class MdlNodeReference;
class MdlNodeTriMesh;
class MdlNodeSkin;
class MdlNodeDanglyMesh;
class MdlNodeAABB;
class MdlNodeGlowblade;

// Lets go of everything of an object that points into its block, so that
// its destructor frees only what it owns on the heap (one form per class
// built in a block).
void DetachFromBlock(MaxTree* tree);
void DetachFromBlock(Model* model);
void DetachFromBlock(Animation* animation);
void DetachFromBlock(MdlNode* node);
void DetachFromBlock(MdlNodeLight* node);
void DetachFromBlock(MdlNodeEmitter* node);
void DetachFromBlock(MdlNodeReference* node);
void DetachFromBlock(MdlNodeTriMesh* node);
void DetachFromBlock(MdlNodeSkin* node);
void DetachFromBlock(MdlNodeDanglyMesh* node);
void DetachFromBlock(MdlNodeAABB* node);
void DetachFromBlock(MdlNodeGlowblade* node);
void DetachFromBlock(AABB* box);

template <typename T>
void PointerMap::DestroyInBlock(void* object) {
    T* typed = static_cast<T*>(object);
    DetachFromBlock(typed);
    typed->~T();
}
