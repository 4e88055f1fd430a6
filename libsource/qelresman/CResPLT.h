#pragma once
#include <cstddef>
#include <cstdint>

#include "CRes.h"

// A layered texture (type 6): "PLT ", version, a third attribute, the
// run-length flag, width and height (32-bit each), then two-byte pixels
// (colour index, layer), raw or run-length coded. Pixels that do not fill
// width x height are refused.
class CResPLT : public CRes {
public:
    static constexpr uint32_t kHeaderSize = 24;

    CResPLT();
    ~CResPLT() override;

    int OnResourceFreed() override;
    int OnResourceServiced() override;

    // 1, or 0 before service.
    int GetPLTAttrib(unsigned* width, unsigned* height, unsigned* third) const;
    const uint8_t* GetPLTDataPtr() const { return m_pPixels; }
    // Decodes the coded pixels into a block of their own; 0 when the coding
    // ends early or runs past the image.
    int ReadRLEPLT();
    // A control byte c gives n = (c & 0x7F) + 1; with the high bit the next
    // byte repeats n times, else the next n bytes are copied. Fills exactly
    // outSize bytes; 0 when the input ends first or a run passes the end.
    static int DecodeRLE(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);

    int m_bServiced;
    int m_bOwnsDecoded;
    const uint8_t* m_pHeader;
    const uint8_t* m_pPixels;
    uint32_t m_nRawLength;
    uint32_t m_nDecodedLength;
};
