#pragma once
// Pools: blocks of vertex or index bytes known by a 32-bit handle, owned by
// the one pool manager of the run (GLRender::manRef). The manager hides
// whether a pool is system memory (RequestPoolManagerSys) or a GL buffer
// object with a system-memory shadow (RequestPoolManagerVBO). Handles are
// handed out from a stack, so the first request gets 99, the next 98, and
// a deleted handle is the next one handed out; when every slot is taken the
// slot count doubles. Every operation checks that its handle names a live
// pool and ignores it otherwise. Game thread only, with the renderer's
// context current for the buffer-object manager.
#include <cstdint>
#include <vector>

class RequestPoolManager {
public:
    // No pool: the answer to a request of size 0, ignored everywhere.
    static constexpr unsigned kNoPool = 0xFFFFFFFFu;
    // Lock mode that only reads (its unlock uploads nothing).
    static constexpr unsigned kReadOnly = 8;
    static constexpr unsigned kInitialCapacity = 100;

    RequestPoolManager();
    virtual ~RequestPoolManager() = default;
    RequestPoolManager(const RequestPoolManager&) = delete;
    RequestPoolManager& operator=(const RequestPoolManager&) = delete;

    // A new pool of size bytes; type 0 holds vertex data, any other index
    // data. usage is recorded as the first lock mode. kNoPool for size 0 or
    // when the bytes cannot be had.
    virtual unsigned RequestPoolGeneric(int type, unsigned size, unsigned usage) = 0;
    // The pool's bytes from offset for length bytes (0 and 0: all of it);
    // null for a dead handle, a pool already locked or a range outside the
    // pool.
    virtual void* LockPool(unsigned handle, unsigned offset, unsigned length, unsigned mode) = 0;
    virtual void UnlockPool(unsigned handle) = 0;
    // For drawing: the pool's address (system memory) or its buffer name,
    // uploaded first when written since the last draw; 0 for a dead handle.
    virtual uintptr_t GetPool(unsigned handle) = 0;
    // The same for an index pool: the address, or 0 with the buffer bound
    // as the element buffer.
    virtual uintptr_t GetIndexPool(unsigned handle) = 0;
    // A second delete of the same handle is ignored.
    virtual void DeletePool(unsigned handle) = 0;
    // Grows the pool, keeping its bytes; 1 when done (also for the same
    // size), 0 for a dead handle, a smaller size or no memory.
    virtual int ResizePool(unsigned handle, unsigned size) = 0;
    virtual unsigned GetPoolSize(unsigned handle) = 0;
    // The kind asked for: 0 vertex data, 1 index data (0 for a dead handle).
    virtual int GetPoolType(unsigned handle) const = 0;
    virtual void RefreshPool(unsigned handle, int x);
    // Around a change of GL context: buffer objects are dropped and rebuilt
    // from their shadows (the system manager has nothing to do).
    virtual void BackUpPoolManager();
    virtual void RestorePoolManager();

    // Moves every pool of early (the manager that served requests before
    // this one was made) here under the same handle with the same bytes, so
    // handles kept by their owners stay good; early is left empty. For a
    // manager that has made no pool yet.
    void TakeOver(RequestPoolManager& early);

    unsigned GetCapacity() const { return m_nCapacity; }
    // Pools alive now.
    int GetLivePoolCount() const;
    bool IsLive(unsigned handle) const { return handle < m_nCapacity && m_Live[handle] != 0; }
    bool IsLocked(unsigned handle) const { return IsLive(handle) && m_LockedFlags[handle] != 0; }

protected:
    // The next free handle, doubling the slots when none is left; the
    // subclass grows its own per-slot data in GrowSlots first.
    unsigned TakeHandle();
    // Takes this very handle (growing the slots to hold it); false when it
    // is live already.
    bool TakeHandleAt(unsigned handle);
    // A pool of size bytes (bytes, or zeros when null) under handle.
    virtual bool AdoptPool(unsigned handle, int type, const unsigned char* bytes, unsigned size) = 0;
    // Puts a handle back (a failed request or a delete).
    void GiveBackHandle(unsigned handle);
    virtual void GrowSlots(unsigned capacity) = 0;
    // Doubles the slots (the subclass's first); the slots from the old
    // capacity on are new, and none of them is free yet. Returns the old
    // capacity.
    unsigned DoubleSlots();
    // True when [offset, offset + length) lies inside size bytes (length 0:
    // offset must lie inside).
    static bool RangeInside(unsigned offset, unsigned length, unsigned size);

    std::vector<unsigned> m_FreeHandles;  // a stack: popped from the end
    std::vector<int> m_LockedFlags;
    std::vector<unsigned char> m_Live;
    unsigned m_nCapacity = 0;
};
