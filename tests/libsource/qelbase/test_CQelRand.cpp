/*
 * Pins the output of the generator and of its key pool to known values. Each test builds a
 * CQelRand, reaches through m_pInternal to overwrite the state words or the pool, and then draws.
 * The overwrite comes after construction, so that nothing the constructor put there can influence
 * the expected values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "CQelRand.h"
#include "CQelRandInternal.h"

namespace {

const uint32_t kInitial[4] = {0x1745D12D, 0x249248ED, 0x333332F9, 0x383EF9FA};

TEST(CQelRand, GoldenSequencesAfterReSeed) {
    struct Case {
        uint32_t seeds[4];
        uint32_t expect[5];
    };
    const Case cases[] = {
        // Only the first seed is above its threshold.
        {{12345, 67890, 1000000, 999}, {0x00513d98, 0x52639ebe, 0xcd4bfdeb, 0x7c4c933b, 0x4c73c5b3}},
        // All at their thresholds: the initial states go on, one draw dropped.
        {{2048, 131072, 2097152, 1024}, {0x7b19d0bd, 0x8036b0ca, 0x2a031e3d, 0x412a3d39, 0xac5f5c16}},
        {{2049, 131073, 2097153, 1025}, {0x0414d082, 0x45204a20, 0x24310cc2, 0x51850c01, 0x92101134}},
    };
    for (const Case& c : cases) {
        CQelRand rand;
        CQelRandInternal& in = *rand.m_pInternal;
        EXPECT_EQ(in.m_bSeeded, 1);
        // A seed that is not above its threshold leaves its state word alone, so the words have to
        // be known before ReSeed() runs.
        std::memcpy(in.m_z, kInitial, sizeof(kInitial));
        in.ReSeed(c.seeds[0], c.seeds[1], c.seeds[2], c.seeds[3]);
        for (uint32_t expect : c.expect) {
            EXPECT_EQ(rand.Rand(), expect) << c.seeds[0];
        }
    }
}

TEST(CQelRand, PoolFoldsWrapsAndTakesTheKeyBack) {
    struct Case {
        unsigned short n;
        std::vector<unsigned char> expectFirst;
    };
    // The pool holds its own indices, and its blocks of n bytes are XORed together: with n = 48
    // the first byte is 0 ^ 48 ^ 96 = 80.
    const Case cases[] = {
        {48, {80, 81}},              // two blocks, then 32 leftover bytes
        {5, {85, 127, 85, 51, 76}},  // 25 blocks, then 3 leftover bytes
    };
    for (const Case& c : cases) {
        CQelRand rand;
        CQelRandInternal& in = *rand.m_pInternal;
        for (int i = 0; i < CQelRandInternal::kPoolSize; ++i) {
            in.m_pool[i] = static_cast<unsigned char>(i);
        }
        // 48 bytes written back from here run to 127 and on from 0 to 39, leaving the position at
        // 40.
        in.m_nPoolPos = 120;
        CQelString key = in.GetString(c.n);
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(key.CStr());
        for (size_t j = 0; j < c.expectFirst.size(); ++j) {
            EXPECT_EQ(bytes[j], c.expectFirst[j]) << c.n << " byte " << j;
        }
        // Written back at the pool position, wrapping past the end.
        EXPECT_EQ(in.m_nPoolPos, (120 + c.n) % 128);
        EXPECT_EQ(in.m_pool[120], bytes[0]);
        EXPECT_EQ(in.m_pool[(120 + c.n - 1) % 128], bytes[c.n - 1]);
    }
}

TEST(CQelRand, ZeroBytesOfAKeyAreReplaced) {
    CQelRand rand;
    CQelRandInternal& in = *rand.m_pInternal;
    std::memset(in.m_pool, 0, sizeof(in.m_pool));
    // Folding zeros gives zeros, and a zero byte would end the C string early, so a length of 128
    // shows that each one was replaced.
    CQelString key = in.GetString(128);
    EXPECT_EQ(std::strlen(key.CStr()), 128u);
    for (int j = 0; j < 128; ++j) {
        unsigned char b = static_cast<unsigned char>(key.CStr()[j]);
        EXPECT_GE(b, 1);
        EXPECT_LE(b, 250);
    }
}

}  // namespace
