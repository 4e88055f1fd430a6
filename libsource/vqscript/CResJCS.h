#pragma once
#include <cstdint>

#include "CRes.h"

// A compiled script (resource type 2010): records where its data is once it
// arrives. The machine reads the byte code out of it and lets it go.
class CResJCS : public CRes {
public:
    static constexpr unsigned short kResType = 2010;
    // "JCS V1.0", 'B' and four size bytes that nobody reads.
    static constexpr uint32_t kHeaderSize = 13;

    CResJCS();

    int OnResourceFreed() override;
    // 0 without data, else records the data (once) and returns 1.
    int OnResourceServiced() override;

    void* GetJCSDataPtr() const { return m_pJCSData; }
    uint32_t GetJCSSize() const { return m_nJCSSize; }

    // 1 when the first bytes of a compiled script carry an accepted header:
    // "JCS V", a version of exactly 1.0 (a byte counts as a digit only when
    // it is '1' to '9', so a major 1 with any other minor byte passes) and
    // 'B'. Shorter than the header: 0.
    static int CheckHeader(const void* data, uint32_t size);

    // Numbers each arrival of data, across all script resources, so that a
    // (resource, serial) pair names one version of one script's bytes: a
    // reload after the data was freed or dumped gets a new serial.
    uint32_t GetLoadSerial() const { return m_nLoadSerial; }

    int m_bServiced;
    uint32_t m_nLoadSerial;
    uint32_t m_nJCSSize;
    void* m_pJCSData;
};
