/*
 * Feeds byte images to a wave resource and checks which it accepts, and what it then reports as
 * its data. Each case goes through Service, which lends a local string's buffer to the resource
 * instead of copying it, so the pointer checks can compare against that same string. Accepted
 * images may sit behind a 470-byte prefix that GetData and GetDataSize leave out.
 */
#include <gtest/gtest.h>

#include <string>

#include "CResWave.h"
#include "WaveWriter.h"

namespace {

using qeltest::LE16;

int Service(CResWave& res, std::string& bytes) {
    res.m_pResource = bytes.data();
    res.m_nSize = static_cast<uint32_t>(bytes.size());
    return res.OnResourceServiced();
}

const std::string kPrefix(470, '\x11');

// The block holds 505 samples in 256 bytes: one in the 4-byte IMA header and two in each of the
// other 252 bytes.
std::string Adpcm() {
    return qeltest::WriteRiffWave({{"fmt ", qeltest::WaveFormat(17, 1, 22050, 4, LE16(2) + LE16(505))},
                                   {"data", std::string(256, '\0')}});
}

TEST(CResWave, AcceptsWaveImagesAndSkipsTheirPrefix) {
    const std::string pcm = qeltest::WritePcmWave(22050, 2, 16, 10);
    struct Case {
        const char* what;
        std::string bytes;
        int prefixed;
    };
    const Case cases[] = {
        {"PCM", pcm, 0},
        {"PCM behind the prefix", kPrefix + pcm, 1},
        // What follows a prefix is left for the player to judge.
        {"unreadable image behind the prefix", kPrefix + "RIFF" + std::string(8, '\0'), 1},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        CResWave res;
        ASSERT_EQ(Service(res, bytes), 1) << c.what;
        EXPECT_EQ(res.m_bPrefixed, c.prefixed) << c.what;
        EXPECT_EQ(res.m_bConverted, 0) << c.what;
        uint32_t skip = c.prefixed ? 470 : 0;
        EXPECT_EQ(res.GetData(), bytes.data() + skip) << c.what;
        EXPECT_EQ(res.GetDataSize(), bytes.size() - skip) << c.what;
        // Servicing again still succeeds and leaves the lent bytes as they were.
        EXPECT_EQ(res.OnResourceServiced(), 1) << c.what;
        EXPECT_EQ(bytes, c.bytes) << c.what;
        // Freeing undoes the skip: a prefixed image's GetData moves back from offset 470 to 0.
        res.OnResourceFreed();
        EXPECT_EQ(res.GetData(), bytes.data()) << c.what;
    }
}

TEST(CResWave, RefusesWhatTheAudioApiCannotDecode) {
    const std::string pcm = qeltest::WritePcmWave(22050, 1, 8, 10);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // ADPCM is refused with or without the prefix. The prefix plus "RIF" is 473 bytes, one short
    // of a whole tag.
    const Case cases[] = {
        {"MP3 behind its header", "QMU V1.0" + std::string(64, '\xFF')},
        {"MP3 header alone", "QMU V1.0"},
        {"IMA ADPCM", Adpcm()},
        {"IMA ADPCM behind the prefix", kPrefix + Adpcm()},
        {"unreadable image", "RIFF" + std::string(8, '\0')},
        {"image cut", pcm.substr(0, 30)},
        {"neither image nor prefix", std::string(600, 'x')},
        {"prefix without an image", kPrefix + "RIF"},
        {"empty", ""},
        {"tag cut", "RI"},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        CResWave res;
        EXPECT_EQ(Service(res, bytes), 0) << c.what;
        EXPECT_EQ(res.m_bPrefixed, 0) << c.what;
        EXPECT_EQ(res.m_bServiced, 0) << c.what;
    }
    CResWave none;
    EXPECT_EQ(none.OnResourceServiced(), 0);
}

}  // namespace
