#include "CResGFFFieldIDHash.h"

#include <mutex>

uint32_t CResGFFFieldIDHash::m_nCRC32[256];

void CResGFFFieldIDHash::Initialize() {
    // Once per process: a second manager must not rewrite the table under a
    // reader on the loader thread.
    static std::once_flag once;
    std::call_once(once, [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int round = 0; round < 8; ++round) {
                c = (c & 1u) != 0 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            }
            m_nCRC32[i] = c;
        }
    });
}

uint32_t CResGFFFieldIDHash::Hash(const char* text, uint32_t maxLength) {
    uint32_t hash = 0;
    if (text == nullptr) {
        return hash;
    }
    for (uint32_t i = 0; i < maxLength && text[i] != 0; ++i) {
        hash = (hash >> 8) ^ m_nCRC32[(static_cast<uint8_t>(text[i]) ^ hash) & 0xFFu];
    }
    return hash;
}
