/*
 * Keeps a script resource's record of its loaded bytes: servicing notes pointer and size and takes
 * a fresh serial, freeing clears all four fields so that the next service records anew, and the
 * header check works on bytes alone, without an object.
 */
#include "CResJCS.h"

namespace {

// Game thread only, as every resource callback.
uint32_t g_nLastLoadSerial = 0;

}  // namespace

CResJCS::CResJCS() : m_bServiced(0), m_nLoadSerial(0), m_nJCSSize(0), m_pJCSData(nullptr) {}

int CResJCS::OnResourceFreed() {
    m_bServiced = 0;
    m_nLoadSerial = 0;
    m_nJCSSize = 0;
    m_pJCSData = nullptr;
    return 1;
}

int CResJCS::OnResourceServiced() {
    if (m_pResource == nullptr) {
        return 0;
    }
    // A second service with no free in between keeps the serial, so the same bytes keep their
    // identity.
    if (m_bServiced) {
        return 1;
    }
    m_nJCSSize = m_nSize;
    m_pJCSData = m_pResource;
    m_bServiced = 1;
    // 0 stays "no data": the counter skips it when it wraps.
    if (++g_nLastLoadSerial == 0) {
        ++g_nLastLoadSerial;
    }
    m_nLoadSerial = g_nLastLoadSerial;
    return 1;
}

namespace {

int VersionDigit(uint8_t c) {
    return (c >= '1' && c <= '9') ? c - '0' : 0;
}

}  // namespace

int CResJCS::CheckHeader(const void* data, uint32_t size) {
    if (data == nullptr || size < kHeaderSize) {
        return 0;
    }
    const uint8_t* b = static_cast<const uint8_t*>(data);
    if (b[0] != 'J' || b[1] != 'C' || b[2] != 'S' || b[3] != ' ' || b[4] != 'V' || b[6] != '.') {
        return 0;
    }
    if (VersionDigit(b[5]) * 10 + VersionDigit(b[7]) != 10) {
        return 0;
    }
    return b[8] == 'B' ? 1 : 0;
}
