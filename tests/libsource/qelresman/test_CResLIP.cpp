/*
 * Checks how CLIP parses a block of lip data and how it holds the resource it came from. The parse
 * tests build bytes with WriteLip and pass them straight to ParseLip, while the load test goes
 * through files, the resource manager and the demand count. The same three keys in kKeys serve
 * both.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CLIP.h"
#include "LipLytWriter.h"
#include "test_CQelResManFixture.h"

namespace {

using qeltest::LipKey;
using qeltest::WriteLip;

// The times are exact in binary, so they can be compared with EXPECT_EQ, and 0xFE shows that a
// viseme byte is read as unsigned.
const std::vector<LipKey> kKeys = {{0.0f, 3}, {0.25f, 7}, {1.5f, 0xFE}};

TEST(CLIPParse, KeysAreReadUnalignedAtSixteenPlusFiveI) {
    std::string data = WriteLip(2.5f, kKeys);
    CLIP lip;
    ASSERT_EQ(lip.ParseLip(data.data(), static_cast<uint32_t>(data.size())), 1);
    EXPECT_EQ(lip.GetNumVisemes(), 3u);
    EXPECT_FLOAT_EQ(lip.GetAnimLength(), 2.5f);
    for (int i = 0; i < 3; ++i) {
        // Key 1 starts at byte 16 + 5 = 21, which is no multiple of 4, so the float is copied out
        // instead of read through a pointer.
        float stored;
        std::memcpy(&stored, data.data() + 16 + 5 * i, 4);
        EXPECT_EQ(lip.GetTimeIndex(i), stored) << i;
        EXPECT_EQ(lip.GetTimeIndex(i), kKeys[i].time) << i;
        EXPECT_EQ(lip.GetVisemeIndex(i), static_cast<unsigned char>(data[20 + 5 * i])) << i;
        EXPECT_EQ(lip.GetVisemeIndex(i), kKeys[i].viseme) << i;
    }
    for (int outside : {3, 4, -1}) {
        EXPECT_EQ(lip.GetVisemeIndex(outside), 0) << outside;
        EXPECT_EQ(lip.GetTimeIndex(outside), 0.0f) << outside;
    }
}

TEST(CLIPParse, ZeroKeysLoadWithCountZero) {
    std::string data = WriteLip(1.0f, {});
    CLIP lip;
    ASSERT_EQ(lip.ParseLip(data.data(), static_cast<uint32_t>(data.size())), 1);
    EXPECT_EQ(lip.GetNumVisemes(), 0u);
    EXPECT_EQ(lip.GetVisemeIndex(0), 0);
    EXPECT_EQ(lip.GetTimeIndex(0), 0.0f);
}

TEST(CLIPParse, BadDataIsRefused) {
    const std::string good = WriteLip(1.0f, kKeys);
    // The good data is 16 + 3 * 5 = 31 bytes. With the huge count, 16 + 5 * 0xFFFFFFFF wraps to 11
    // in 32 bits, which would seem to fit.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"header cut short", good.substr(0, 15)},
        {"last key cut short", good.substr(0, good.size() - 1)},
        {"count beyond the data", WriteLip(1.0f, kKeys, 4)},
        {"huge count", WriteLip(1.0f, kKeys, 0xFFFFFFFF)},
    };
    for (int i = 0; i < 8; ++i) {
        std::string bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x20);
        cases.emplace_back("magic byte " + std::to_string(i), bad);
    }
    for (const auto& [what, data] : cases) {
        CLIP lip;
        EXPECT_EQ(lip.ParseLip(data.data(), static_cast<uint32_t>(data.size())), 0) << what;
        EXPECT_EQ(lip.GetNumVisemes(), 0u) << what;
    }
}

class CLIPLoadTest : public qeltest::ResManTest {};

TEST_F(CLIPLoadTest, LoadHoldsTheDemandUntilUnload) {
    Write("override/talk.lip", WriteLip(2.0f, kKeys));
    Write("override/bad.lip", "LIP V2.0" + std::string(8, '\0'));
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);

    CLIP lip;
    EXPECT_EQ(lip.LoadLip(CResRef("missing")), 0);
    EXPECT_EQ(lip.UnloadLip(), 0);

    // The bad file is found but not parsed, so m_pRes is set while its demand has already been
    // given back.
    EXPECT_EQ(lip.LoadLip(CResRef("bad")), 0);
    ASSERT_NE(lip.m_pRes, nullptr);
    EXPECT_EQ(lip.m_pRes->GetDemands(), 0);

    ASSERT_EQ(lip.LoadLip(CResRef("TALK")), 1);
    EXPECT_EQ(lip.GetNumVisemes(), 3u);
    EXPECT_EQ(lip.GetVisemeIndex(1), 7);
    EXPECT_EQ(lip.m_pRes->GetDemands(), 1);
    // Loading again (also under another name) lets go of the earlier demand.
    ASSERT_EQ(lip.LoadLip(CResRef("talk")), 1);
    EXPECT_EQ(lip.m_pRes->GetDemands(), 1);
    EXPECT_EQ(lip.UnloadLip(), 0);
    EXPECT_EQ(lip.m_pRes->GetDemands(), 0);
    EXPECT_EQ(lip.UnloadLip(), 0);
}

}  // namespace
