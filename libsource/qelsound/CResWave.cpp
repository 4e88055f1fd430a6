/*
 * Prepares a loaded wave resource for playing. OnResourceServiced recognises the image by its tags
 * and, for compressed kinds it knows, replaces it with a decoded copy. GetData and GetDataSize
 * then hide the prefix of an undecoded image, so they give the right range only after servicing.
 * OnResourceFreed drops a decoded copy and clears the state for the next load.
 */
#include "CResWave.h"

#include <cstring>

#include "CQelResMan.h"
#include "MilesAPI.h"

namespace {

const uint32_t kFormatIMAADPCM = 17;

bool HasTag(const uint8_t* data, uint32_t size, uint32_t at, const char* tag) {
    // Testing size first keeps size - 4 from wrapping; at + 4 is not used because it could wrap.
    return size >= 4 && at <= size - 4 && std::memcmp(data + at, tag, 4) == 0;
}

}  // namespace

CResWave::CResWave() : m_bConverted(0), m_bPrefixed(0), m_bServiced(0), m_nConvertedSize(0) {}

CResWave::~CResWave() {
    OnResourceFreed();
}

int CResWave::OnResourceFreed() {
    if (m_bConverted) {
        // A decoded copy came from the audio API and goes back to it; data as read is left alone
        // here.
        AIL_mem_free_lock(m_pResource);
        m_pResource = nullptr;
    }
    m_bConverted = 0;
    m_bPrefixed = 0;
    m_bServiced = 0;
    m_nConvertedSize = 0;
    return 1;
}

void* CResWave::GetData() {
    // A decoded copy is used from its first byte, even if m_bPrefixed is still set from the image
    // it replaced.
    if (m_pResource != nullptr && m_bPrefixed && !m_bConverted) {
        return static_cast<uint8_t*>(m_pResource) + kPrefixSize;
    }
    return m_pResource;
}

uint32_t CResWave::GetDataSize() const {
    if (m_pResource != nullptr && m_bPrefixed && !m_bConverted) {
        return m_nSize - kPrefixSize;
    }
    return m_nSize;
}

// The decoded image becomes the resource's data in place of what was read.
int CResWave::TakeConverted(void* decoded, uint32_t size) {
    if (decoded == nullptr) {
        return 0;
    }
    // The image as read is released while m_pResource still points to it.
    g_pQelResMan->FreeResourceData(this);
    m_pResource = decoded;
    m_nSize = size;
    m_nConvertedSize = size;
    m_bConverted = 1;
    return 1;
}

int CResWave::OnResourceServiced() {
    if (m_pResource == nullptr) {
        return 0;
    }
    if (m_bServiced) {
        return 1;
    }
    const uint8_t* data = static_cast<const uint8_t*>(m_pResource);
    uint32_t size = m_nSize;
    void* decoded = nullptr;
    U32 decodedSize = 0;
    AILSOUNDINFO info;
    if (HasTag(data, size, 0, "QMU ") && HasTag(data, size, 4, "V1.0")) {
        if (!AIL_decompress_ASI(data + 8, size - 8, ".mp3", &decoded, &decodedSize, nullptr) ||
            !TakeConverted(decoded, decodedSize)) {
            return 0;
        }
    } else if (HasTag(data, size, 0, "RIFF")) {
        if (!AIL_WAV_info(data, &info, size)) {
            return 0;
        }
        // Decoding reads the image in data, so it has to finish before TakeConverted frees that
        // image. Other formats stay as read.
        if (static_cast<uint32_t>(info.format) == kFormatIMAADPCM &&
            (!AIL_decompress_ADPCM(&info, &decoded, &decodedSize) || !TakeConverted(decoded, decodedSize))) {
            return 0;
        }
    } else if (HasTag(data, size, kPrefixSize, "RIFF")) {
        // A prefixed image that the audio API cannot read stays as it is.
        m_bPrefixed = 1;
        if (AIL_WAV_info(data + kPrefixSize, &info, size - kPrefixSize) &&
            static_cast<uint32_t>(info.format) == kFormatIMAADPCM) {
            if (!AIL_decompress_ADPCM(&info, &decoded, &decodedSize) ||
                !TakeConverted(decoded, decodedSize)) {
                m_bPrefixed = 0;
                return 0;
            }
        }
    } else {
        return 0;
    }
    // Set only on success, so a failed service can be tried again.
    m_bServiced = 1;
    return 1;
}
