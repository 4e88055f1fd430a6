/*
 * Demands a lip-sync resource, checks its header and points at the key array inside the resource's
 * own bytes, so no key is copied. The accessors decode one key at a time through that pointer,
 * which is good only while the data stays in memory.
 */
#include "CLIP.h"

#include <cstring>

namespace {

const char kLipMagic[8] = {'L', 'I', 'P', ' ', 'V', '1', '.', '0'};
const uint32_t kHeaderSize = 16;
const uint32_t kKeySize = 5;

uint32_t ReadU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

float ReadF32(const unsigned char* p) {
    uint32_t bits = ReadU32(p);
    float value;
    // Copying the bits avoids the aliasing and alignment trouble of a pointer cast.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

}  // namespace

CLIP::CLIP() : m_bLoaded(0), m_nNumKeys(0), m_fAnimLength(0.0f), m_pKeys(nullptr) {}

CLIP::~CLIP() {
    UnloadLip();
}

int CLIP::LoadLip(const CResRef& name) {
    UnloadLip();
    SetResRef(name, 0);
    if (m_pRes == nullptr || m_pRes->Demand() == nullptr) {
        return 0;
    }
    if (!ParseLip(m_pRes->GetLIPDataPtr(), m_pRes->GetLIPSize())) {
        // Gives back the demand here because m_bLoaded is still 0, so UnloadLip would skip the
        // release.
        m_pRes->Release();
        return 0;
    }
    m_bLoaded = 1;
    return 1;
}

int CLIP::ParseLip(const void* bytes, uint32_t size) {
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    // The size test precedes the subtraction so it cannot wrap. Dividing avoids overflowing count
    // × 5: 31 bytes leave 15, room for 3 keys, so a count of 4 is refused.
    if (data == nullptr || size < kHeaderSize || std::memcmp(data, kLipMagic, sizeof(kLipMagic)) != 0 ||
        ReadU32(data + 12) > (size - kHeaderSize) / kKeySize) {
        return 0;
    }
    m_fAnimLength = ReadF32(data + 8);
    m_nNumKeys = ReadU32(data + 12);
    m_pKeys = data + kHeaderSize;
    return 1;
}

int CLIP::UnloadLip() {
    if (!m_bLoaded) {
        return 0;
    }
    m_bLoaded = 0;
    m_pKeys = nullptr;
    return static_cast<int>(m_pRes->Release());
}

unsigned char CLIP::GetVisemeIndex(int i) const {
    if (m_pKeys == nullptr || i < 0 || static_cast<uint32_t>(i) >= m_nNumKeys) {
        return 0;
    }
    return m_pKeys[static_cast<uint32_t>(i) * kKeySize + 4];
}

float CLIP::GetTimeIndex(int i) const {
    if (m_pKeys == nullptr || i < 0 || static_cast<uint32_t>(i) >= m_nNumKeys) {
        return 0.0f;
    }
    return ReadF32(m_pKeys + static_cast<uint32_t>(i) * kKeySize);
}
