/*
 * Keeps each pool as one heap block and hands out its address both for locking and for drawing.
 * Because GL arrays may point straight into a block, each path that frees one first has
 * OzmGlArrays forget that memory. Handles and live marks come from the base class; the arrays here
 * are indexed by the same handle.
 */
#include "RequestPoolManagerSys.h"

#include <cstring>
#include <new>

#include "OzmGlArrays.h"

RequestPoolManagerSys::RequestPoolManagerSys()
    : m_Pools(kInitialCapacity, nullptr), m_Sizes(kInitialCapacity, 0), m_Types(kInitialCapacity, 0) {}

// The pools still held go with the manager (a full shutdown): the arrays
// that point into them are turned off first, as for a pool deleted alone.
RequestPoolManagerSys::~RequestPoolManagerSys() {
    for (size_t handle = 0; handle < m_Pools.size(); ++handle) {
        OzmGlArrays::ForgetClientMemory(m_Pools[handle], m_Sizes[handle]);
        delete[] m_Pools[handle];
    }
}

void RequestPoolManagerSys::GrowSlots(unsigned capacity) {
    m_Pools.resize(capacity, nullptr);
    m_Sizes.resize(capacity, 0);
    m_Types.resize(capacity, 0);
}

unsigned RequestPoolManagerSys::RequestPoolGeneric(int type, unsigned size, unsigned) {
    if (size == 0 || size > kMaxPoolBytes)
        return kNoPool;
    // The block is zeroed and obtained before a handle is taken, so running out of memory uses up
    // no slot.
    unsigned char* bytes = new (std::nothrow) unsigned char[size]();
    if (bytes == nullptr)
        return kNoPool;
    // Taking a handle may grow the arrays, so it comes before they are indexed.
    const unsigned handle = TakeHandle();
    m_Pools[handle] = bytes;
    m_Sizes[handle] = size;
    m_Types[handle] = type == 0 ? 0 : 1;
    return handle;
}

bool RequestPoolManagerSys::AdoptPool(unsigned handle, int type, const unsigned char* bytes, unsigned size) {
    if (size == 0 || size > kMaxPoolBytes)
        return false;
    unsigned char* block = new (std::nothrow) unsigned char[size]();
    if (block == nullptr)
        return false;
    // Refused when the handle is already live; the live pool keeps its block and the new one is
    // freed.
    if (!TakeHandleAt(handle)) {
        delete[] block;
        return false;
    }
    if (bytes != nullptr)
        std::memcpy(block, bytes, size);
    m_Pools[handle] = block;
    m_Sizes[handle] = size;
    m_Types[handle] = type == 0 ? 0 : 1;
    return true;
}

void* RequestPoolManagerSys::LockPool(unsigned handle, unsigned offset, unsigned length, unsigned) {
    // The live test comes first because it also keeps the handle within the arrays.
    if (!IsLive(handle) || m_LockedFlags[handle] != 0 || !RangeInside(offset, length, m_Sizes[handle]))
        return nullptr;
    m_LockedFlags[handle] = 1;
    return m_Pools[handle] + offset;
}

void RequestPoolManagerSys::UnlockPool(unsigned handle) {
    if (IsLive(handle))
        m_LockedFlags[handle] = 0;
}

uintptr_t RequestPoolManagerSys::GetPool(unsigned handle) {
    return IsLive(handle) ? reinterpret_cast<uintptr_t>(m_Pools[handle]) : 0;
}

uintptr_t RequestPoolManagerSys::GetIndexPool(unsigned handle) {
    return GetPool(handle);
}

void RequestPoolManagerSys::DeletePool(unsigned handle) {
    if (!IsLive(handle))
        return;
    // Needs the old address and size, so it runs before both are cleared.
    OzmGlArrays::ForgetClientMemory(m_Pools[handle], m_Sizes[handle]);
    delete[] m_Pools[handle];
    m_Pools[handle] = nullptr;
    m_Sizes[handle] = 0;
    GiveBackHandle(handle);
}

int RequestPoolManagerSys::ResizePool(unsigned handle, unsigned size) {
    // A locked pool keeps its block: the caller still writes into it.
    if (!IsLive(handle) || m_LockedFlags[handle] != 0 || size < m_Sizes[handle] || size > kMaxPoolBytes)
        return 0;
    if (size == m_Sizes[handle])
        return 1;
    // The whole new block starts as zeros, so growing from 100 to 150 bytes keeps the first 100
    // and leaves 50 zero bytes.
    unsigned char* grown = new (std::nothrow) unsigned char[size]();
    if (grown == nullptr)
        return 0;
    std::memcpy(grown, m_Pools[handle], m_Sizes[handle]);
    OzmGlArrays::ForgetClientMemory(m_Pools[handle], m_Sizes[handle]);
    delete[] m_Pools[handle];
    // The pool's address changes here, so a pointer from an earlier GetPool or LockPool is stale
    // after a resize.
    m_Pools[handle] = grown;
    m_Sizes[handle] = size;
    return 1;
}

unsigned RequestPoolManagerSys::GetPoolSize(unsigned handle) {
    return IsLive(handle) ? m_Sizes[handle] : 0;
}

int RequestPoolManagerSys::GetPoolType(unsigned handle) const {
    return IsLive(handle) ? m_Types[handle] : 0;
}
