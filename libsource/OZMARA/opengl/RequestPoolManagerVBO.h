#pragma once
// The pool manager over GL buffer objects. From its first lock on, a pool's
// shadow copy in system memory is the master copy of its bytes: writes land
// there, and the whole copy is uploaded when a written pool is next fetched
// for drawing, so many small writes cost one upload. After a change of
// context the buffers are rebuilt from the shadows.
#include "RequestPoolManager.h"

class RequestPoolManagerVBO : public RequestPoolManager {
public:
    RequestPoolManagerVBO();
    ~RequestPoolManagerVBO() override;

    unsigned RequestPoolGeneric(int type, unsigned size, unsigned usage) override;
    void* LockPool(unsigned handle, unsigned offset, unsigned length, unsigned mode) override;
    void UnlockPool(unsigned handle) override;
    uintptr_t GetPool(unsigned handle) override;
    uintptr_t GetIndexPool(unsigned handle) override;
    void DeletePool(unsigned handle) override;
    int ResizePool(unsigned handle, unsigned size) override;
    unsigned GetPoolSize(unsigned handle) override;
    int GetPoolType(unsigned handle) const override;
    void BackUpPoolManager() override;
    void RestorePoolManager() override;

    // What a test may look at: the buffer name, the shadow copy (null until
    // the first lock), the recorded lock range and whether the shadow holds
    // bytes not yet uploaded.
    unsigned GetBufferName(unsigned handle) const { return IsLive(handle) ? m_Names[handle] : 0; }
    const unsigned char* GetShadow(unsigned handle) const { return IsLive(handle) ? m_Shadows[handle] : nullptr; }
    unsigned GetLockOffset(unsigned handle) const { return IsLive(handle) ? m_LockOffsets[handle] : 0; }
    unsigned GetLockLength(unsigned handle) const { return IsLive(handle) ? m_LockLengths[handle] : 0; }
    bool IsDirty(unsigned handle) const { return IsLive(handle) && m_Dirty[handle]; }

protected:
    void GrowSlots(unsigned capacity) override;
    bool AdoptPool(unsigned handle, int type, const unsigned char* bytes, unsigned size) override;

private:
    // Sends the shadow to the buffer when it holds unsent bytes.
    void Upload(unsigned handle);
    unsigned NewBuffer(unsigned target, unsigned size, const void* data);

    std::vector<unsigned> m_LockModes;
    std::vector<unsigned> m_Names;
    std::vector<unsigned char> m_BackupPresent;  // filled by BackUpPoolManager only
    std::vector<unsigned> m_BackupSizes;
    std::vector<unsigned> m_Targets;
    std::vector<unsigned> m_Sizes;
    std::vector<unsigned char*> m_Shadows;  // owned
    std::vector<unsigned> m_LockOffsets;
    std::vector<unsigned> m_LockLengths;
    std::vector<bool> m_Dirty;
};
