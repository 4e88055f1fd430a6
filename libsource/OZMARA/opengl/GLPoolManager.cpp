/*
 * Keeps each pool as a zero-filled byte vector in a map under its id. A lock hands out a pointer
 * straight into that vector, with no copy and no lock count, so unlocking has nothing to do. The
 * pointer holds only until the pool is grown or deleted.
 */
#include "GLPoolManager.h"

#include <cstddef>

namespace {

// Largest pool the memory manager makes (a model's vertex data fits).
const int kMaxPoolBytes = 256 * 1024 * 1024;

}  // namespace

int GLMemoryPoolManager::RequestPool(int type, int size, int usage) {
    if (size < 0 || size > kMaxPoolBytes)
        return -1;
    if (m_nNextId <= 0)
        m_nNextId = 1;
    const int id = m_nNextId++;
    m_cPools[id] = Pool{type, usage, std::vector<unsigned char>(static_cast<size_t>(size), 0)};
    return id;
}

void* GLMemoryPoolManager::LockPool(int pool, int offset, int size, int) {
    auto it = m_cPools.find(pool);
    if (it == m_cPools.end() || offset < 0 || size < 0)
        return nullptr;
    const size_t total = it->second.bytes.size();
    // Comparing size with what remains after offset avoids a sum: in a 100-byte pool, offset 60
    // leaves room for 40.
    if (static_cast<size_t>(offset) > total ||
        static_cast<size_t>(size) > total - static_cast<size_t>(offset))
        return nullptr;
    return it->second.bytes.data() + offset;
}

void GLMemoryPoolManager::UnlockPool(int) {}

int GLMemoryPoolManager::ResizePool(int pool, int size) {
    auto it = m_cPools.find(pool);
    if (it == m_cPools.end() || size < 0 || size > kMaxPoolBytes)
        return 0;
    // A smaller size keeps the pool as it is and still counts as success.
    if (static_cast<size_t>(size) > it->second.bytes.size())
        it->second.bytes.resize(static_cast<size_t>(size), 0);
    return 1;
}

void GLMemoryPoolManager::DeletePool(int pool) {
    m_cPools.erase(pool);
}

int GLMemoryPoolManager::GetPoolSize(int pool) const {
    auto it = m_cPools.find(pool);
    return it != m_cPools.end() ? static_cast<int>(it->second.bytes.size()) : -1;
}

int GLMemoryPoolManager::GetPoolType(int pool) const {
    auto it = m_cPools.find(pool);
    return it != m_cPools.end() ? it->second.type : -1;
}
