/*
 * Backs each pool with a GL buffer object and, from its first lock on, a system-memory shadow that
 * callers read and write. A writing unlock only marks the pool dirty; the bytes reach the GL when
 * GetPool or GetIndexPool next fetches it for drawing. Around a context change the buffers are
 * deleted and later rebuilt from the shadows, while handles stay the same.
 */
#include "RequestPoolManagerVBO.h"

#include <cstring>
#include <new>

#include "OzmGLData.h"
#include "OzmGlArrays.h"
#include "RequestPoolManagerSys.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Through the renderer's array record, which turns off the arrays that
// read a buffer before it is deleted or its storage changes size.
void Bind(unsigned target, unsigned name) {
    OzmGlArrays::BindBuffer(target, name);
}

void Data(unsigned target, unsigned size, const void* data) {
    OzmGlArrays::BufferData(target, static_cast<std::ptrdiff_t>(size), data, GL_DYNAMIC_DRAW_ARB);
}

void Delete(unsigned name) {
    OzmGlArrays::DeleteBuffer(name);
}

}  // namespace

RequestPoolManagerVBO::RequestPoolManagerVBO() {
    // The base constructor sizes only its own arrays, and a virtual call from there would not
    // reach this class, so the first slots are made here.
    GrowSlots(kInitialCapacity);
}

RequestPoolManagerVBO::~RequestPoolManagerVBO() {
    for (unsigned h = 0; h < m_nCapacity; ++h) {
        Delete(m_Names[h]);
        delete[] m_Shadows[h];
    }
}

void RequestPoolManagerVBO::GrowSlots(unsigned capacity) {
    m_LockModes.resize(capacity, 0);
    m_Names.resize(capacity, 0);
    m_Targets.resize(capacity, GL_ARRAY_BUFFER_ARB);
    m_Sizes.resize(capacity, 0);
    m_Shadows.resize(capacity, nullptr);
    m_LockOffsets.resize(capacity, 0);
    m_LockLengths.resize(capacity, 0);
    m_Dirty.resize(capacity, true);
}

// Leaves the new buffer bound to target, which ResizePool relies on for its copy. Null data
// reserves storage with undefined contents. Without GenBuffersARB the name stays 0.
unsigned RequestPoolManagerVBO::NewBuffer(unsigned target, unsigned size, const void* data) {
    unsigned name = 0;
    if (g_OzmGlData.GenBuffersARB != nullptr)
        g_OzmGlData.GenBuffersARB(1, &name);
    Bind(target, name);
    Data(target, size, data);
    return name;
}

unsigned RequestPoolManagerVBO::RequestPoolGeneric(int type, unsigned size, unsigned usage) {
    if (size == 0 || size > RequestPoolManagerSys::kMaxPoolBytes)
        return kNoPool;
    const unsigned handle = TakeHandle();
    m_LockModes[handle] = usage;
    m_Sizes[handle] = size;
    m_Targets[handle] = type == 0 ? GL_ARRAY_BUFFER_ARB : GL_ELEMENT_ARRAY_BUFFER_ARB;
    m_LockOffsets[handle] = 0;
    m_LockLengths[handle] = 0;
    m_Dirty[handle] = true;
    // Only storage is made; the shadow waits for the first lock, so a pool that is never locked
    // costs no system memory.
    m_Names[handle] = NewBuffer(m_Targets[handle], size, nullptr);
    return handle;
}

void* RequestPoolManagerVBO::LockPool(unsigned handle, unsigned offset, unsigned length, unsigned mode) {
    if (!IsLive(handle) || m_LockedFlags[handle] != 0)
        return nullptr;
    const unsigned size = m_Sizes[handle];
    if (!RangeInside(offset, length, size))
        return nullptr;
    // The first lock creates a zeroed shadow for the whole pool, even when only a part is locked,
    // so later offsets index the same block.
    if (m_Shadows[handle] == nullptr) {
        m_Shadows[handle] = new (std::nothrow) unsigned char[size]();
        if (m_Shadows[handle] == nullptr)
            return nullptr;
    }
    Bind(m_Targets[handle], m_Names[handle]);
    m_LockModes[handle] = mode;
    m_LockedFlags[handle] = 1;
    m_LockOffsets[handle] = offset;
    // Offset 0 with length 0 means the whole pool, so the full size is recorded. In a pool of 64
    // bytes, (0, 0) records 64 and (16, 0) records 0.
    m_LockLengths[handle] = offset == 0 && length == 0 ? size : length;
    return m_Shadows[handle] + offset;
}

void RequestPoolManagerVBO::UnlockPool(unsigned handle) {
    if (!IsLive(handle) || m_LockedFlags[handle] == 0)
        return;
    m_LockedFlags[handle] = 0;
    Bind(m_Targets[handle], m_Names[handle]);
    // A read-only lock leaves the mark as it was, so an earlier write that has not been uploaded
    // yet is still pending.
    if (m_LockModes[handle] != kReadOnly)
        m_Dirty[handle] = true;
}

// The upload goes to the pool's own target, so an index pool fetched here
// never overwrites whatever buffer the element binding holds.
void RequestPoolManagerVBO::Upload(unsigned handle) {
    // Repeated draws of an unchanged pool stop here, without a bind or an upload.
    if (!m_Dirty[handle])
        return;
    m_Dirty[handle] = false;
    if (m_Shadows[handle] == nullptr)
        return;
    Bind(m_Targets[handle], m_Names[handle]);
    // The upload covers the whole pool, whatever range was locked.
    Data(m_Targets[handle], m_Sizes[handle], m_Shadows[handle]);
}

uintptr_t RequestPoolManagerVBO::GetPool(unsigned handle) {
    if (!IsLive(handle))
        return 0;
    Upload(handle);
    return m_Names[handle];
}

uintptr_t RequestPoolManagerVBO::GetIndexPool(unsigned handle) {
    if (!IsLive(handle))
        return 0;
    // The bind happens even when nothing is dirty, because the draw call reads its indices from
    // the bound element buffer; the 0 returned is then an offset into it.
    Bind(GL_ELEMENT_ARRAY_BUFFER_ARB, m_Names[handle]);
    if (m_Dirty[handle] && m_Shadows[handle] != nullptr) {
        m_Dirty[handle] = false;
        Data(GL_ELEMENT_ARRAY_BUFFER_ARB, m_Sizes[handle], m_Shadows[handle]);
    }
    return 0;
}

void RequestPoolManagerVBO::DeletePool(unsigned handle) {
    if (!IsLive(handle))
        return;
    // The buffer goes while its name is still recorded. Clearing the name and the shadow
    // afterwards means the next pool given this handle starts with neither.
    Delete(m_Names[handle]);
    m_Names[handle] = 0;
    m_Sizes[handle] = 0;
    delete[] m_Shadows[handle];
    m_Shadows[handle] = nullptr;
    GiveBackHandle(handle);
}

int RequestPoolManagerVBO::ResizePool(unsigned handle, unsigned size) {
    // A locked pool is refused because its caller still holds a pointer into the shadow that would
    // be freed.
    if (!IsLive(handle) || m_LockedFlags[handle] != 0 || size < m_Sizes[handle] ||
        size > RequestPoolManagerSys::kMaxPoolBytes)
        return 0;
    const unsigned old = m_Sizes[handle];
    if (size == old)
        return 1;
    const unsigned target = m_Targets[handle];
    const unsigned oldName = m_Names[handle];
    if (m_Shadows[handle] != nullptr) {
        unsigned char* grown = new (std::nothrow) unsigned char[size]();
        // Giving up here leaves the pool as it was, since nothing has been replaced yet.
        if (grown == nullptr)
            return 0;
        std::memcpy(grown, m_Shadows[handle], old);
        delete[] m_Shadows[handle];
        m_Shadows[handle] = grown;
        // The new buffer is created without data, so the mark makes the next fetch upload the
        // grown shadow, old bytes first and zeros after.
        m_Dirty[handle] = true;
        m_Names[handle] = NewBuffer(target, size, nullptr);
    } else {
        // Never locked: the old buffer's bytes are read back from the GL.
        std::vector<unsigned char> kept;
        int held = 0;
        // The size query and the mapping act on the bound buffer, so the old one must be bound
        // first.
        Bind(target, oldName);
        if (oldName != 0 && g_OzmGlData.GetBufferParameterivARB != nullptr)
            g_OzmGlData.GetBufferParameterivARB(target, GL_BUFFER_SIZE_ARB, &held);
        if (held > 0 && g_OzmGlData.MapBufferARB != nullptr && g_OzmGlData.UnmapBufferARB != nullptr) {
            if (const void* bytes = g_OzmGlData.MapBufferARB(target, GL_READ_ONLY_ARB)) {
                // The smaller of the two sizes is copied: if the GL reports 64 bytes for a pool of
                // 100, only 64 are read.
                const unsigned n = static_cast<unsigned>(held) < old ? static_cast<unsigned>(held) : old;
                kept.assign(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + n);
            }
            g_OzmGlData.UnmapBufferARB(target);
        }
        m_Names[handle] = NewBuffer(target, size, nullptr);
        // NewBuffer left the new buffer bound, so the kept bytes land at its start; the storage
        // beyond them stays undefined.
        if (!kept.empty() && g_OzmGlData.BufferSubDataARB != nullptr)
            g_OzmGlData.BufferSubDataARB(target, 0, static_cast<std::ptrdiff_t>(kept.size()), kept.data());
    }
    // The old buffer is deleted only now, after its bytes have been read and the slot holds the
    // new name.
    Delete(oldName);
    m_Sizes[handle] = size;
    return 1;
}

unsigned RequestPoolManagerVBO::GetPoolSize(unsigned handle) {
    return IsLive(handle) ? m_Sizes[handle] : 0;
}

int RequestPoolManagerVBO::GetPoolType(unsigned handle) const {
    // The type is not stored on its own but read back from the target chosen when the pool was
    // made.
    return IsLive(handle) && m_Targets[handle] == GL_ELEMENT_ARRAY_BUFFER_ARB ? 1 : 0;
}

// The bytes become the pool's shadow as well, so a change of context can
// rebuild its buffer.
bool RequestPoolManagerVBO::AdoptPool(unsigned handle, int type, const unsigned char* bytes, unsigned size) {
    if (size == 0 || size > RequestPoolManagerSys::kMaxPoolBytes)
        return false;
    unsigned char* shadow = new (std::nothrow) unsigned char[size]();
    if (shadow == nullptr)
        return false;
    // The shadow is allocated before the handle is claimed, so either failure leaves the slots
    // without a half-made pool.
    if (!TakeHandleAt(handle)) {
        delete[] shadow;
        return false;
    }
    if (bytes != nullptr)
        std::memcpy(shadow, bytes, size);
    m_LockModes[handle] = 0;
    m_Sizes[handle] = size;
    m_Targets[handle] = type == 0 ? GL_ARRAY_BUFFER_ARB : GL_ELEMENT_ARRAY_BUFFER_ARB;
    m_LockOffsets[handle] = 0;
    m_LockLengths[handle] = 0;
    delete[] m_Shadows[handle];
    m_Shadows[handle] = shadow;
    // Not dirty, because NewBuffer below uploads the shadow at once.
    m_Dirty[handle] = false;
    m_Names[handle] = NewBuffer(m_Targets[handle], size, shadow);
    return true;
}

// A second backup before the restore keeps the first one's marks.
void RequestPoolManagerVBO::BackUpPoolManager() {
    // Growing keeps earlier marks and adds zeros for new slots. In a repeated backup the names are
    // already 0, so those slots are skipped and their marks survive.
    m_BackupSizes.resize(m_nCapacity, 0);
    m_BackupPresent.resize(m_nCapacity, 0);
    for (unsigned h = 0; h < m_nCapacity; ++h) {
        const unsigned name = m_Names[h];
        int held = 0;
        if (name != 0) {
            // The pool's own size stands in when the GL cannot be asked.
            held = static_cast<int>(m_Sizes[h]);
            Bind(m_Targets[h], name);
            if (g_OzmGlData.GetBufferParameterivARB != nullptr)
                g_OzmGlData.GetBufferParameterivARB(m_Targets[h], GL_BUFFER_SIZE_ARB, &held);
            Delete(name);
            m_Names[h] = 0;
        }
        if (name != 0) {
            m_BackupSizes[h] = held > 0 ? static_cast<unsigned>(held) : 0;
            m_BackupPresent[h] = 1;
        }
    }
}

// The shadow is never larger than the pool, so the buffer is made at the
// pool's size (the backed-up size is the GL's word for the same).
void RequestPoolManagerVBO::RestorePoolManager() {
    // Slots added since the backup have no marks, so the loop ends at the shorter of the two
    // counts.
    const size_t slots = m_BackupPresent.size() < m_nCapacity ? m_BackupPresent.size() : m_nCapacity;
    for (size_t h = 0; h < slots; ++h) {
        // Passes over pools deleted since the backup, and handles that were reused and already own
        // a new buffer; making another would lose the name of the first.
        if (m_BackupPresent[h] == 0 || !IsLive(static_cast<unsigned>(h)) || m_Names[h] != 0)
            continue;
        // A pool without a shadow gets storage of the right size but undefined contents.
        m_Names[h] = NewBuffer(m_Targets[h], m_Sizes[h], m_Shadows[h]);
    }
    // With the marks cleared, a second restore does nothing and the next backup starts from zeros.
    m_BackupPresent.clear();
    m_BackupSizes.clear();
}
