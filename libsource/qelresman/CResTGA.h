#pragma once
#include <cstdint>

#include "CRes.h"

// A TGA image (resource type 3). Once its data arrives the pixels are found,
// run-length encoding expanded, and true-colour pixels turned from the stored
// blue-green-red order into red-green-blue. Rows stay in the order stored.
// Colour-mapped pixels are delivered as their indices and 16-bit pixels as
// stored; the colour map is not made available.
class CResTGA : public CRes {
public:
    CResTGA();
    ~CResTGA() override;

    int OnResourceFreed() override;
    int OnResourceServiced() override;

    // From the header; 0 when there is none.
    int GetTGAAttrib(int& width, int& height, int& depth) const;
    void* GetTGADataPtr() const { return m_pPixels; }
    uint32_t GetTGASize() const { return m_nPixelSize; }

    int m_bColourMapped;
    int m_bRunLength;
    // m_pPixels is a buffer of this object (freed with the resource's data).
    int m_bOwnsPixels;
    int m_bServiced;
    uint32_t m_nPixelSize;
    uint32_t m_nEncodedSize;
    const uint8_t* m_pHeader;
    // The bytes after the header and the image id.
    const uint8_t* m_pData;
    uint8_t* m_pPixels;

private:
    int Refuse();
    // Refuses pixels that do not fill the size the header gives, naming the
    // file, the size and what it holds in the warnings log.
    int RefuseSize(uint64_t needed, uint32_t held);
    int TakeRawPixels(uint8_t* pixels, uint32_t size, uint64_t needed);
    int TakeRunLengthPixels(const uint8_t* in, uint32_t inSize, uint64_t needed, uint32_t unit);
};
