/*
 * Does the handle bookkeeping for both pool managers: a stack of free handles, a live mark and a
 * lock flag per slot, and growth by doubling. A subclass stores the pool's data under the handle
 * it takes here and gives the handle back when the pool is deleted.
 */
#include "RequestPoolManager.h"

#include <algorithm>

RequestPoolManager::RequestPoolManager()
    : m_LockedFlags(kInitialCapacity, 0), m_Live(kInitialCapacity, 0), m_nCapacity(kInitialCapacity) {
    m_FreeHandles.reserve(kInitialCapacity);
    for (unsigned h = 0; h < kInitialCapacity; ++h)
        m_FreeHandles.push_back(h);
}

void RequestPoolManager::RefreshPool(unsigned, int) {}

void RequestPoolManager::BackUpPoolManager() {}

void RequestPoolManager::RestorePoolManager() {}

int RequestPoolManager::GetLivePoolCount() const {
    return static_cast<int>(m_nCapacity - m_FreeHandles.size());
}

unsigned RequestPoolManager::DoubleSlots() {
    const unsigned old = m_nCapacity;
    const unsigned grown = old * 2;
    // The subclass grows first, so its arrays already cover the new handles when the capacity
    // rises.
    GrowSlots(grown);
    m_LockedFlags.resize(grown, 0);
    m_Live.resize(grown, 0);
    m_nCapacity = grown;
    return old;
}

unsigned RequestPoolManager::TakeHandle() {
    if (m_FreeHandles.empty()) {
        // Slot `old` serves this request; old+1 .. 2*old-1 go on the stack
        // in increasing order, so the one after is 2*old-1.
        const unsigned old = DoubleSlots();
        for (unsigned h = old + 1; h < m_nCapacity; ++h)
            m_FreeHandles.push_back(h);
        m_Live[old] = 1;
        return old;
    }
    const unsigned handle = m_FreeHandles.back();
    m_FreeHandles.pop_back();
    m_Live[handle] = 1;
    m_LockedFlags[handle] = 0;
    return handle;
}

bool RequestPoolManager::TakeHandleAt(unsigned handle) {
    if (handle == kNoPool)
        return false;
    while (handle >= m_nCapacity) {
        // Unlike TakeHandle, this frees the old-capacity slot too, as the wanted handle may be
        // that one. Handle 250 takes two doublings, 100 to 200 to 400.
        for (unsigned h = DoubleSlots(); h < m_nCapacity; ++h)
            m_FreeHandles.push_back(h);
    }
    const auto free = std::find(m_FreeHandles.begin(), m_FreeHandles.end(), handle);
    if (free == m_FreeHandles.end())
        return false;
    m_FreeHandles.erase(free);
    m_Live[handle] = 1;
    m_LockedFlags[handle] = 0;
    return true;
}

void RequestPoolManager::TakeOver(RequestPoolManager& early) {
    for (unsigned h = 0; h < early.GetCapacity(); ++h) {
        const unsigned size = early.GetPoolSize(h);
        // A live pool has at least one byte, so size 0 marks a dead handle.
        if (size == 0)
            continue;
        // A pool still locked there moves without its bytes.
        const void* bytes = early.LockPool(h, 0, 0, kReadOnly);
        AdoptPool(h, early.GetPoolType(h), static_cast<const unsigned char*>(bytes), size);
        // The delete must follow the adoption, which copies from the early pool's memory.
        early.DeletePool(h);
    }
}

void RequestPoolManager::GiveBackHandle(unsigned handle) {
    m_Live[handle] = 0;
    m_LockedFlags[handle] = 0;
    m_FreeHandles.push_back(handle);
}

bool RequestPoolManager::RangeInside(unsigned offset, unsigned length, unsigned size) {
    // Summed in 64 bits: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32 bits and seem
    // to fit.
    const uint64_t end = static_cast<uint64_t>(offset) + length;
    return offset < size && end <= size;
}
