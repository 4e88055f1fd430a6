/*
 * Loads a RIFF WAVE sound into format fields and three chunk pointers, either through the mmio
 * calls or by walking an image in memory. Both loaders begin by clearing the object, so it can be
 * used again and old pointers end there. The file path fills the own buffers and then parses the
 * format; the memory path parses each chunk as it meets it and either borrows or copies the bytes.
 * A failed load can leave some fields filled, so the result has to be checked before they are
 * used.
 */
#include "CWaveFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "COpenFileRegistry.h"
#include "MMSystem_Mac.h"

namespace {

const uint32_t kMinFormatBytes = 16;

// Put together byte by byte as little-endian, so p needs no alignment.
uint32_t U16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
}

uint32_t WaveFileU32(const uint8_t* p) {
    return U16(p) | (U16(p + 2) << 16);
}

bool Is(const uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

// Bytes from the current position to the end of an open file; -1 when unknown.
int64_t BytesLeft(FILE* f) {
    struct stat st;
    off_t at = ftello(f);
    // Only a regular file has a meaningful st_size; a pipe or a directory gives -1.
    if (at < 0 || fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size > at ? static_cast<int64_t>(st.st_size - at) : 0;
}

// Reads a chunk's data whole; its size must fit in what the file holds.
bool ReadWhole(HMMIO h, const MMCKINFO& ck, uint64_t fileSize, std::vector<uint8_t>& out) {
    // Checked before the resize, so that a damaged size field cannot ask for a huge buffer. The
    // second limit keeps the cast to LONG positive. fileSize is the whole file and not what is
    // left of it, so a chunk cut short is caught by the count mmioRead returns.
    if (ck.cksize > fileSize || ck.cksize > 0x7FFFFFFF)
        return false;
    out.resize(ck.cksize);
    if (ck.cksize == 0)
        return true;
    LONG n = mmioRead(h, reinterpret_cast<HPSTR>(out.data()), static_cast<LONG>(ck.cksize));
    return n == static_cast<LONG>(ck.cksize);
}

}  // namespace

CWaveFile::CWaveFile() {
    Clear();
}

CWaveFile::~CWaveFile() = default;

void CWaveFile::Clear() {
    m_fileSize = m_formatTag = m_sampleRate = m_bitsPerSample = m_channels = 0;
    m_avgBytesPerSec = m_blockSize = m_extraFormatSize = m_samplesPerBlock = m_totalSamples = 0;
    m_pFormat = m_pData = m_pFact = nullptr;
    m_formatSize = m_dataLength = m_factSize = 0;
    m_bOwnsBuffers = 1;
    std::memset(m_adpcmFormat, 0, sizeof m_adpcmFormat);
    m_formatBuf.clear();
    m_dataBuf.clear();
    m_factBuf.clear();
}

int CWaveFile::ParseFormat() {
    const uint8_t* f = m_pFormat;
    // The fixed fields take up bytes 0 to 15; the reads below rely on this test.
    if (!f || m_formatSize < kMinFormatBytes)
        return 0;
    m_formatTag = U16(f);
    m_channels = U16(f + 2);
    m_sampleRate = WaveFileU32(f + 4);
    m_avgBytesPerSec = WaveFileU32(f + 8);
    m_blockSize = U16(f + 12);
    m_bitsPerSample = U16(f + 14);
    // The extra size sits at bytes 16 and 17, which a plain 16-byte PCM format chunk does not
    // have.
    m_extraFormatSize = m_formatSize >= 18 ? U16(f + 16) : 0;
    if (m_formatTag == kFormatIMAADPCM) {
        std::memset(m_adpcmFormat, 0, sizeof m_adpcmFormat);
        // A chunk shorter than 20 bytes leaves the rest of the array zero; a longer one is cut.
        std::memcpy(m_adpcmFormat, f, m_formatSize < 20 ? m_formatSize : 20);
        if (m_extraFormatSize >= 2 && m_formatSize >= 20)
            m_samplesPerBlock = U16(f + 18);
    }
    return 1;
}

void CWaveFile::TakeFact() {
    // Needs m_formatTag, so ParseFormat has to run first.
    if (m_formatTag == kFormatIMAADPCM && m_pFact && m_factSize >= 4)
        m_totalSamples = WaveFileU32(m_pFact);
}

HRESULT CWaveFile::ReadChunks(HMMIO h, uint64_t fileSize) {
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) != 0)
        return kFail;
    MMCKINFO fmt{};
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    if (mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK) != 0 || !ReadWhole(h, fmt, fileSize, m_formatBuf))
        return kFail;
    m_pFormat = m_formatBuf.data();
    m_formatSize = static_cast<uint32_t>(m_formatBuf.size());
    if (mmioAscend(h, &fmt, 0) != 0)
        return kFail;
    MMCKINFO fact{};
    fact.ckid = mmioFOURCC('f', 'a', 'c', 't');
    if (mmioDescend(h, &fact, &riff, MMIO_FINDCHUNK) == 0) {
        if (!ReadWhole(h, fact, fileSize, m_factBuf) || mmioAscend(h, &fact, 0) != 0)
            return kFail;
        m_pFact = m_factBuf.data();
        // The failed search for "fact" has moved the file position. Ascending from "fmt " once
        // more puts it back just behind that chunk, where the search for "data" has to start.
        m_factSize = static_cast<uint32_t>(m_factBuf.size());
    } else if (mmioAscend(h, &fmt, 0) != 0) {
        return kFail;
    }
    MMCKINFO data{};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    if (mmioDescend(h, &data, &riff, MMIO_FINDCHUNK) != 0 || data.cksize == 0 ||
        !ReadWhole(h, data, fileSize, m_dataBuf))
        return kFail;
    m_pData = m_dataBuf.data();
    m_dataLength = static_cast<uint32_t>(m_dataBuf.size());
    if (!ParseFormat())
        return kFail;
    TakeFact();
    return kOk;
}

HRESULT CWaveFile::LoadFile(const char* path) {
    Clear();
    if (!path)
        return kFail;
    HMMIO h = nullptr;
    int64_t fileSize = 0;
    long id = 0;
    long bytes = 0;
    if (COpenFileRegistry::IsPseudoPath(path)) {
        FILE* f =
            COpenFileRegistry::ParsePseudoPath(path, &id, &bytes) ? COpenFileRegistry::Lookup(id) : nullptr;
        if (!f)
            return kFail;
        int64_t left = BytesLeft(f);
        // The count in the name is an upper limit: with 5000 in the name and 3000 bytes left, 3000
        // is used. When the rest is unknown (-1), the name's count stands.
        fileSize = left >= 0 && left < bytes ? left : bytes;
        h = mmioOpenAlreadyOpenedFile(f, MMIO_READ);
    } else {
        // Opened here only to measure the size; mmioOpenA opens the path again for reading.
        FILE* f = std::fopen(path, "rb");
        if (!f)
            return kFail;
        fileSize = BytesLeft(f);
        std::fclose(f);
        // m_fileSize has 32 bits, so larger files are refused along with those of unknown size.
        if (fileSize < 0 || fileSize > 0xFFFFFFFFll)
            return kFail;
        h = mmioOpenA(const_cast<LPSTR>(path), nullptr, MMIO_READ);
    }
    if (!h)
        return kFail;
    m_fileSize = static_cast<uint32_t>(fileSize);
    HRESULT hr = ReadChunks(h, static_cast<uint64_t>(fileSize));
    mmioClose(h, 0);
    return hr;
}

// Sets one chunk's pointer and length. A second chunk of the same kind replaces the first, so the
// last one in the image counts.
void CWaveFile::Keep(const uint8_t* chunk, uint32_t size, int borrow, std::vector<uint8_t>& own,
                     const uint8_t*& ptr, uint32_t& length) {
    if (borrow) {
        ptr = chunk;
    } else {
        own.assign(chunk, chunk + size);
        ptr = own.data();
    }
    length = size;
}

HRESULT CWaveFile::LoadMemory(const void* image, size_t size, int borrow) {
    Clear();
    const uint8_t* p = static_cast<const uint8_t*>(image);
    if (!p || size < 12 || !Is(p, "RIFF") || !Is(p + 8, "WAVE"))
        return kFail;
    m_bOwnsBuffers = borrow ? 0 : 1;
    // The RIFF size is only believed as far as the image goes.
    uint64_t end = static_cast<uint64_t>(WaveFileU32(p + 4)) + 8;
    // A size field of 36 gives an end of 44; an image of only 40 bytes lowers it to 40.
    if (end > size)
        end = size;
    m_fileSize = static_cast<uint32_t>(end);
    bool haveFormat = false;
    bool haveData = false;
    uint64_t at = 12;
    while (at < end && end - at >= 8) {
        const uint8_t* ck = p + at;
        uint32_t ckSize = WaveFileU32(ck + 4);
        // Measured against the image and not against end, so a chunk may run past the stated RIFF
        // size as long as its bytes are there. The subtraction cannot wrap, since the loop
        // condition leaves at least 8 bytes.
        if (ckSize > size - (at + 8))
            return kFail;
        const uint8_t* body = ck + 8;
        if (Is(ck, "fmt ")) {
            Keep(body, ckSize, borrow, m_formatBuf, m_pFormat, m_formatSize);
            if (!ParseFormat())
                return kFail;
            haveFormat = true;
        } else if (Is(ck, "data")) {
            Keep(body, ckSize, borrow, m_dataBuf, m_pData, m_dataLength);
            haveData = true;
        } else if (Is(ck, "fact")) {
            Keep(body, ckSize, borrow, m_factBuf, m_pFact, m_factSize);
            TakeFact();
        }
        // A chunk of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + static_cast<uint64_t>(ckSize) + (ckSize & 1);
    }
    // at may pass end by the pad byte when the last odd chunk lacks one, hence >=. One to seven
    // stray bytes at the end stop the loop early and fail the load.
    return at >= end && haveFormat && haveData ? kOk : kFail;
}
