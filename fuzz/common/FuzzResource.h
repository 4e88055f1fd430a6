// Shared by the fuzz harnesses that read what a reader hands back and that
// serve their input to the resource classes the way the resource manager
// does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qelfuzz {

namespace detail {
inline volatile unsigned g_readSink = 0;
}  // namespace detail

// Reads every byte of the block, so a block shorter than claimed shows.
inline void ReadEvery(const void* data, size_t size) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    unsigned sum = 0;
    for (size_t i = 0; p != nullptr && i < size; ++i)
        sum += p[i];
    detail::g_readSink = detail::g_readSink + sum;
}

// A resource of class Res holding the bytes (which must outlive it), as
// the resource manager serves it.
template <typename Res>
Res* ServeResource(std::string& bytes) {
    Res* res = new Res;
    res->m_pResource = bytes.data();
    res->m_nSize = static_cast<uint32_t>(bytes.size());
    res->OnResourceServiced();
    return res;
}

// Frees a resource from ServeResource without freeing the bytes.
template <typename Res>
void FreeResource(Res* res) {
    res->OnResourceFreed();
    res->m_pResource = nullptr;
    delete res;
}

}  // namespace qelfuzz
