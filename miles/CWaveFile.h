#pragma once
// A RIFF WAVE sound read from a file, from a registered open file (see
// COpenFileRegistry) or from an image in memory: its format fields and the
// "fmt ", "fact" and "data" chunks. Chunk sizes are never trusted beyond the
// bytes actually there. Odd-sized chunks are followed by a pad byte.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PVXWinTypes.h"

class CWaveFile {
public:
    static constexpr HRESULT kOk = 0;
    static constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005);
    static constexpr uint32_t kFormatPCM = 1;
    static constexpr uint32_t kFormatIMAADPCM = 17;

    CWaveFile();
    ~CWaveFile();
    CWaveFile(const CWaveFile&) = delete;
    CWaveFile& operator=(const CWaveFile&) = delete;

    // path: a native path or an open-file pseudo path. The chunks are read
    // in file order: "fmt ", an optional "fact", then "data".
    HRESULT LoadFile(const char* path);
    // image: size bytes holding a RIFF WAVE file; chunks in any order.
    // borrow 1: the chunk pointers point into the image, which must outlive
    // this object; 0: they point to own copies.
    HRESULT LoadMemory(const void* image, size_t size, int borrow);

    uint32_t m_fileSize;  // bytes of the RIFF file (within what was given)
    uint32_t m_formatTag;
    uint32_t m_sampleRate;
    uint32_t m_bitsPerSample;
    uint32_t m_channels;
    uint32_t m_avgBytesPerSec;
    uint32_t m_blockSize;
    uint32_t m_extraFormatSize;  // 0 when the format chunk is too short to hold it
    uint32_t m_samplesPerBlock;  // IMA ADPCM only
    uint32_t m_totalSamples;     // IMA ADPCM only: from the "fact" chunk
    const uint8_t* m_pFormat;
    uint32_t m_formatSize;
    const uint8_t* m_pData;
    uint32_t m_dataLength;
    const uint8_t* m_pFact;  // null without a "fact" chunk
    uint32_t m_factSize;
    int m_bOwnsBuffers;  // the chunk pointers point into the vectors below
    uint8_t m_adpcmFormat[20];

private:
    void Clear();
    int ParseFormat();
    void TakeFact();
    void Keep(const uint8_t* chunk, uint32_t size, int borrow, std::vector<uint8_t>& own, const uint8_t*& ptr,
              uint32_t& length);
    HRESULT ReadChunks(struct MMIOHandle_Mac* h, uint64_t fileSize);

    std::vector<uint8_t> m_formatBuf;
    std::vector<uint8_t> m_dataBuf;
    std::vector<uint8_t> m_factBuf;
};
