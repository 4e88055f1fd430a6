#pragma once
// The pool manager over plain system memory: the one used when buffer
// objects are not available, and before any context exists.
#include "RequestPoolManager.h"

class RequestPoolManagerSys : public RequestPoolManager {
public:
    // Largest pool either manager makes (a large model's vertex data fits).
    static constexpr unsigned kMaxPoolBytes = 256u * 1024u * 1024u;

    RequestPoolManagerSys();
    ~RequestPoolManagerSys() override;

    unsigned RequestPoolGeneric(int type, unsigned size, unsigned usage) override;
    void* LockPool(unsigned handle, unsigned offset, unsigned length, unsigned mode) override;
    void UnlockPool(unsigned handle) override;
    uintptr_t GetPool(unsigned handle) override;
    uintptr_t GetIndexPool(unsigned handle) override;
    void DeletePool(unsigned handle) override;
    int ResizePool(unsigned handle, unsigned size) override;
    unsigned GetPoolSize(unsigned handle) override;
    int GetPoolType(unsigned handle) const override;

protected:
    void GrowSlots(unsigned capacity) override;
    bool AdoptPool(unsigned handle, int type, const unsigned char* bytes, unsigned size) override;

private:
    std::vector<unsigned char*> m_Pools;  // owned
    std::vector<unsigned> m_Sizes;
    std::vector<unsigned char> m_Types;
};
