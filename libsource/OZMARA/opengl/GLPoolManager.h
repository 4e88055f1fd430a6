#pragma once
// Buffer pools: blocks of vertex or index data the renderer keeps for the
// GL, named by 32-bit ids. GLRender hands every request to the active pool
// manager; GLMemoryPoolManager keeps the pools in memory (the device-free
// manager, used until a GL context provides buffer objects). Game thread
// only.
#include <map>
#include <vector>

class GLPoolManager {
public:
    virtual ~GLPoolManager() {}
    // A new pool of size bytes of type (0 vertex, 1 index) and usage; its id
    // (never -1), or -1 when none can be made.
    virtual int RequestPool(int type, int size, int usage) = 0;
    // The pool's bytes from offset (0 and 0 for the whole pool), or null when
    // the pool does not exist or the range is outside it.
    virtual void* LockPool(int pool, int offset, int size, int mode) = 0;
    virtual void UnlockPool(int pool) = 0;
    // Grows the pool to size bytes, keeping its contents; 0 on failure.
    virtual int ResizePool(int pool, int size) = 0;
    virtual void DeletePool(int pool) = 0;
    // Before a context goes away, and after the next one is made: pools
    // held by the GL are saved and rebuilt (memory pools need neither).
    virtual void BackUpPoolManager() {}
    virtual void RestorePoolManager() {}
};

class GLMemoryPoolManager : public GLPoolManager {
public:
    int RequestPool(int type, int size, int usage) override;
    void* LockPool(int pool, int offset, int size, int mode) override;
    void UnlockPool(int pool) override;
    int ResizePool(int pool, int size) override;
    void DeletePool(int pool) override;

    // Pools alive now, and the size and type of one (-1 when it is absent).
    int GetPoolCount() const { return static_cast<int>(m_cPools.size()); }
    int GetPoolSize(int pool) const;
    int GetPoolType(int pool) const;

private:
    struct Pool {
        int type;
        int usage;
        std::vector<unsigned char> bytes;
    };
    std::map<int, Pool> m_cPools;
    int m_nNextId = 1;
};
