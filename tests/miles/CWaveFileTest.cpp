/*
 * Checks RIFF parsing in CWaveFile through its two entrances, LoadMemory and LoadFile. A table of
 * well-formed and damaged wave images goes to both, since they do not accept the same inputs.
 * Further tests cover ADPCM format fields, a wave embedded in an open file that is reached through
 * a COpenFileRegistry id, and missing input. After a successful load the results are read from the
 * object's public members.
 */
#include "CWaveFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "COpenFileRegistry.h"
#include "TempDir.h"
#include "WaveWriter.h"

using qeltest::LE16;
using qeltest::LE32;
using qeltest::WaveChunk;
using qeltest::WaveFormat;
using qeltest::WriteRiffWave;

namespace {

const std::string kFmt = WaveFormat(1, 2, 22050, 16);
const std::string kData(40, '\x11');
// IMA ADPCM format: extra size 2, 505 samples per block.
const std::string kAdpcmFmt = WaveFormat(17, 1, 22050, 4, LE16(2) + LE16(505));

// One wave image with the outcome of both loaders. The lengths are compared after a successful
// load, so they stay 0 in rows that both refuse.
struct MemoryCase {
    const char* name;
    std::string image;
    bool fileOk;  // the same bytes read from a file
    bool memoryOk;
    uint32_t dataLength;
    uint32_t totalSamples;
};

// The loaders differ on chunk order and RIFF size. Memory takes data before fmt but keeps to the
// RIFF size: 4 + 8 + 16 = 28 ends after the fmt chunk, so data is not reached, while the file
// loader still finds its 40 bytes. In the last row 4 + 24 + 48 + 4 = 80 cuts the 8-byte junk
// header in half, which memory refuses.
std::vector<MemoryCase> Cases() {
    const WaveChunk fmt{"fmt ", kFmt};
    const WaveChunk data{"data", kData};
    std::string plain = WriteRiffWave({fmt, data});
    return {
        {"plain", plain, true, true, 40, 0},
        {"data before fmt", WriteRiffWave({data, fmt}), false, true, 40, 0},
        {"odd chunk padded", WriteRiffWave({{"LIST", "INFOabc"}, fmt, data}), true, true, 40, 0},
        {"odd data last", WriteRiffWave({fmt, {"data", "abc"}}), true, true, 3, 0},
        {"adpcm fact", WriteRiffWave({{"fmt ", kAdpcmFmt}, {"fact", LE32(1234)}, data}), true, true, 40,
         1234},
        {"short fact", WriteRiffWave({{"fmt ", kAdpcmFmt}, {"fact", "ab"}, data}), true, true, 40, 0},
        {"riff size past the end", WriteRiffWave({fmt, data}, true, 0x7FFFFFF0), true, true, 40, 0},
        {"riff size short", WriteRiffWave({fmt, data}, true, 4 + 8 + 16), true, false, 40, 0},
        {"data size past the end", WriteRiffWave({fmt, {"data", kData, 0x10000}}), false, false, 0, 0},
        {"data size huge", WriteRiffWave({fmt, {"data", kData, 0xFFFFFFFF}}), false, false, 0, 0},
        {"fmt size huge", WriteRiffWave({{"fmt ", kFmt, 0xFFFFFFF0}, data}), false, false, 0, 0},
        {"fmt too short", WriteRiffWave({{"fmt ", kFmt.substr(0, 14)}, data}), false, false, 0, 0},
        {"no data", WriteRiffWave({fmt}), false, false, 0, 0},
        {"empty data", WriteRiffWave({fmt, {"data", ""}}), false, true, 0, 0},
        {"no fmt", WriteRiffWave({data}), false, false, 0, 0},
        {"not wave", "RIFF" + LE32(4) + "AVI ", false, false, 0, 0},
        {"truncated header", plain.substr(0, 11), false, false, 0, 0},
        {"truncated data", plain.substr(0, plain.size() - 5), false, false, 0, 0},
        {"trailing bytes", WriteRiffWave({fmt, data, {"junk", ""}}, true, 4 + 24 + 48 + 4), true, false, 40,
         0},
    };
}

TEST(CWaveFile, LoadsFromMemoryAndFile) {
    qeltest::TempDir dir;
    for (const MemoryCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // With 0 the object holds its own buffers; with 1 it points into the caller's image, which
        // must then outlive it.
        for (int borrow = 0; borrow < 2; ++borrow) {
            CWaveFile w;
            HRESULT hr = w.LoadMemory(c.image.data(), c.image.size(), borrow);
            ASSERT_EQ(c.memoryOk ? CWaveFile::kOk : CWaveFile::kFail, hr);
            // Moves on to the next borrow value, so the file check below still runs for images
            // that memory refuses.
            if (!c.memoryOk)
                continue;
            EXPECT_EQ(c.dataLength, w.m_dataLength);
            // Comes from the fact chunk; it is 0 without one, and also when the chunk holds 2
            // bytes instead of 4.
            EXPECT_EQ(c.totalSamples, w.m_totalSamples);
            EXPECT_EQ(22050u, w.m_sampleRate);
            const uint8_t* base = reinterpret_cast<const uint8_t*>(c.image.data());
            bool inImage = w.m_pFormat >= base && w.m_pFormat < base + c.image.size();
            EXPECT_EQ(borrow != 0, inImage);
            EXPECT_EQ(borrow == 0, w.m_bOwnsBuffers != 0);
        }
        ASSERT_TRUE(dir.WriteFile("a.wav", c.image));
        CWaveFile f;
        EXPECT_EQ(c.fileOk ? CWaveFile::kOk : CWaveFile::kFail, f.LoadFile(dir.Join("a.wav").c_str()));
        if (c.fileOk) {
            EXPECT_EQ(c.dataLength, f.m_dataLength);
            EXPECT_EQ(c.totalSamples, f.m_totalSamples);
            // Adding 8 skips the chunk's 4-byte id and 4-byte size to reach the payload.
            EXPECT_EQ(std::string(c.image.data() + c.image.find("data") + 8, c.dataLength),
                      std::string(reinterpret_cast<const char*>(f.m_pData), f.m_dataLength));
        }
    }
}

TEST(CWaveFile, ReadsFormatFields) {
    std::string image = WriteRiffWave({{"fmt ", kAdpcmFmt}, {"data", std::string(1024, '\0')}});
    CWaveFile w;
    ASSERT_EQ(CWaveFile::kOk, w.LoadMemory(image.data(), image.size(), 1));
    EXPECT_EQ(17u, w.m_formatTag);
    EXPECT_EQ(1u, w.m_channels);
    EXPECT_EQ(4u, w.m_bitsPerSample);
    EXPECT_EQ(2u, w.m_extraFormatSize);
    EXPECT_EQ(505u, w.m_samplesPerBlock);
    // 16 basic bytes, the 2-byte extra size and the 2 extra bytes it announces.
    EXPECT_EQ(20u, w.m_formatSize);
    EXPECT_EQ(0, std::memcmp(w.m_adpcmFormat, kAdpcmFmt.data(), 20));
    EXPECT_EQ(image.size(), w.m_fileSize);
}

// A wave stored inside another file, handed over by registry id from the
// file's current position.
TEST(CWaveFile, LoadsFromRegisteredOpenFile) {
    qeltest::TempDir dir;
    const std::string wave = WriteRiffWave({{"fmt ", kFmt}, {"data", kData}});
    // The 470 leading bytes are not a wave, so a load that began at the start of the file would
    // fail.
    ASSERT_TRUE(dir.WriteFile("b.bin", std::string(470, 'x') + wave));
    FILE* f = std::fopen(dir.Join("b.bin").c_str(), "rb");
    ASSERT_NE(nullptr, f);
    long id = COpenFileRegistry::Register(f);
    ASSERT_GT(id, 0);
    struct Row {
        std::string name;
        bool ok;
    };
    const std::string n = std::to_string(id);
    const std::string size = std::to_string(wave.size());
    // A name is four backslashes or slashes, the id, a comma, the byte count and an optional .wav.
    // A count of 30 ends inside the fmt chunk, which spans bytes 12 to 36. Zero, negative or
    // unknown ids, a letter after the id and another extension are refused.
    const Row rows[] = {
        {"\\\\\\\\" + n + "," + size + ".wav", true},
        {"////" + n + "," + size, true},
        {"\\\\\\\\" + n + ",999999999.wav", true},  // the count is bounded by the file
        {"\\\\\\\\" + n + ",30.wav", false},        // too short for the data chunk
        {"\\\\\\\\" + std::to_string(id + 1000) + "," + size + ".wav", false},
        {"\\\\\\\\0," + size + ".wav", false},
        {"\\\\\\\\" + n + "," + size + ".exe", false},
        {"\\\\\\\\-" + n + "," + size, false},
        {"\\\\\\\\" + n + "x," + size, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Loading starts at the current position, which an earlier row may have moved.
        ASSERT_EQ(0, std::fseek(f, 470, SEEK_SET));
        CWaveFile w;
        EXPECT_EQ(r.ok ? CWaveFile::kOk : CWaveFile::kFail, w.LoadFile(r.name.c_str()));
        if (r.ok) {
            EXPECT_EQ(kData.size(), w.m_dataLength);
        }
    }
    // The FILE stays open until the end, so the refusal below comes from the dropped id and not
    // from a closed file.
    COpenFileRegistry::Unregister(id);
    CWaveFile w;
    EXPECT_EQ(CWaveFile::kFail, w.LoadFile(("////" + n + "," + size).c_str()));
    std::fclose(f);
}

TEST(CWaveFile, RefusesMissingInput) {
    CWaveFile w;
    EXPECT_EQ(CWaveFile::kFail, w.LoadMemory(nullptr, 100, 0));
    EXPECT_EQ(CWaveFile::kFail, w.LoadFile(nullptr));
    EXPECT_EQ(CWaveFile::kFail, w.LoadFile("/nonexistent/folder/x.wav"));
}

}  // namespace
