/*
 * Checks the life of a single resource: how holders share it, how demands and releases are
 * counted, and how its buffer is charged to the manager's memory and given back. Demand loads the
 * data and asks the resource to accept it; the last Release keeps the bytes on a list for reuse
 * until FreeChunk needs the room. Files are written before OVERRIDE: is added, because the folder
 * is listed at that moment.
 */
#include <gtest/gtest.h>

#include <string>

#include "CResHelper.h"
#include "test_CQelResManFixture.h"

namespace {

using qeltest::Attach;
using qeltest::TestRes;

const unsigned short kResTga = 3;

class CResTest : public qeltest::ResManTest {};

// Two helpers given the same name in different case must end up with one object, which goes away
// when the last of them lets go. The helpers are on the heap so that the test can choose when each
// one ends.
TEST_F(CResTest, HoldersShareOneObjectUntilTheLastLetsGo) {
    Write("override/door.tga", "door bytes");
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    auto* first = new CResHelper<TestRes, kResTga>();
    auto* second = new CResHelper<TestRes, kResTga>();
    first->SetResRef(CResRef("DOOR"));
    second->SetResRef(CResRef("door"));
    ASSERT_NE(first->m_pRes, nullptr);
    EXPECT_EQ(first->m_pRes, second->m_pRes);
    EXPECT_EQ(first->m_pRes->m_nRefs, 2u);
    // The length is given because the buffer holds just the file's 10 bytes and need not end in a
    // zero.
    EXPECT_EQ(std::string(static_cast<char*>(first->m_pRes->Demand()), 10), "door bytes");
    first->m_pRes->Release();

    delete first;
    EXPECT_EQ(second->m_pRes->m_nRefs, 1u);
    CRes* shared = m_man->GetResObject(CResRef("door"), kResTga);
    EXPECT_EQ(shared, second->m_pRes);
    // Gives back what GetResObject handed out, so that second is the last holder again.
    m_man->ReleaseResObject(shared);

    second->SetResRef(CResRef());
    EXPECT_EQ(second->m_pRes, nullptr);
    EXPECT_EQ(m_man->GetResObject(CResRef("door"), kResTga), nullptr);
    delete second;

    CResHelper<TestRes, kResTga> unknown;
    // A name without a source still gets an object, so callers see a non-null pointer whose Demand
    // returns null.
    unknown.SetResRef(CResRef("nosuch"), 1);
    ASSERT_NE(unknown.m_pRes, nullptr);
    EXPECT_EQ(unknown.m_pRes->m_nID, CRes::kNoId);
    EXPECT_EQ(unknown.m_pRes->Demand(), nullptr);
}

TEST_F(CResTest, ReleaseCountsDownThenReportsNoDemand) {
    Write("override/a.tga", "aaaa");
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    TestRes* res = Attach("a", kResTga);
    // Two demands cause one read, but each needs its own Release. The first Release here returns 2
    // and the last 0; one more, with nothing left to release, returns 0xFFFFFFFF.
    ASSERT_NE(res->Demand(), nullptr);
    ASSERT_NE(res->Demand(), nullptr);
    EXPECT_EQ(res->m_nServiced, 1);
    EXPECT_EQ(res->Release(), 2u);
    EXPECT_EQ(res->Release(), 0u);
    EXPECT_TRUE(res->m_nStatus & CRes::kReleased);
    EXPECT_EQ(m_man->m_pReleaseHead, res);
    EXPECT_EQ(res->Release(), 0xFFFFFFFFu);
    EXPECT_EQ(m_man->Release(nullptr), 0xFFFFFFFFu);

    // Taken back from the release list without a new read.
    ASSERT_NE(res->Demand(), nullptr);
    EXPECT_EQ(res->m_nServiced, 1);
    EXPECT_EQ(m_man->m_pReleaseHead, nullptr);
    // Marked while demanded: freed at the last release instead of listed.
    res->Dump();
    EXPECT_EQ(res->Release(), 0u);
    EXPECT_EQ(res->GetData(), nullptr);
    EXPECT_EQ(res->m_nFreed, 1);
    delete res;
}

TEST_F(CResTest, RefusedDataIsNotLoadedAndIsFreed) {
    Write("override/bad.tga", "xx");
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    TestRes* res = Attach("bad", kResTga);
    res->m_bAccept = 0;
    // Taken before the load, so the comparison below shows that the refused buffer was given back
    // in full.
    int32_t before = m_man->m_nMemoryLeft;
    EXPECT_EQ(res->Demand(), nullptr);
    EXPECT_EQ(res->m_nStatus & CRes::kLoaded, 0u);
    EXPECT_EQ(res->GetData(), nullptr);
    EXPECT_EQ(m_man->m_nMemoryLeft, before);
    delete res;
}

TEST_F(CResTest, FreeChunkFreesTheMostRecentlyReleasedFirst) {
    // r0 to r4 have 400,000 bytes each, and r5 has 2 * 400,000 + 100,000 = 900,000.
    const uint32_t kSize = 400000;
    for (int i = 0; i < 6; ++i) {
        Write("override/r" + std::to_string(i) + ".tga",
              std::string(i == 5 ? 2 * kSize + 100000 : kSize, 'x'));
    }
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    TestRes* res[6];
    for (int i = 0; i < 6; ++i) {
        res[i] = Attach(("r" + std::to_string(i)).c_str(), kResTga);
    }
    // Released in rising order, so r4 is the most recent and the first to be freed.
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(res[i]->Demand(), nullptr);
        res[i]->Release();
    }
    // Too little left for the 900,000 bytes of r5: one chunk is freed, from
    // r4 down until more than 1,048,575 bytes came back (r4, r3, r2).
    m_man->m_nMemoryLeft = 100000;
    // r4 and r3 give 800,000 bytes, still under the limit; r2 brings it to 1,200,000 and stops the
    // freeing, so r0 and r1 keep their data.
    ASSERT_NE(res[5]->Demand(), nullptr);
    const bool kept[5] = {true, true, false, false, false};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(res[i]->GetData() != nullptr, kept[i]) << i;
        EXPECT_EQ(res[i]->m_nFreed, kept[i] ? 0 : 1) << i;
    }
    EXPECT_EQ(m_man->m_nMemoryLeft, 100000 + 3 * 400000 - 900000);
    // This chunk takes the remaining r1 and r0 and runs out before the limit, which still counts
    // as success. The next call finds nothing released and returns 0, as r5 is still demanded.
    EXPECT_EQ(m_man->FreeChunk(), 1);
    EXPECT_EQ(res[0]->GetData(), nullptr);
    EXPECT_EQ(m_man->FreeChunk(), 0);
    for (TestRes* r : res) {
        delete r;
    }
}

TEST_F(CResTest, RoomFlagsAndRawReads) {
    Write("override/t.tga", "0123456789");
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    // Round 0 asks for no extra room, round 1 for header room and round 2 for trailing room; the
    // bytes seen must be the same in all three.
    for (int flags = 0; flags < 3; ++flags) {
        TestRes* res = Attach("t", kResTga);
        res->m_bAllocHeaderData = flags == 1;
        res->m_bAllocTrailingData = flags == 2;
        char head[4] = {};
        // Reads into the caller's buffer without loading the resource, so GetData stays null.
        EXPECT_EQ(res->ReadRaw(4, head), 1);
        EXPECT_EQ(std::string(head, 4), "0123");
        EXPECT_EQ(res->GetData(), nullptr);
        ASSERT_NE(res->Demand(), nullptr);
        EXPECT_EQ(res->Bytes(), "0123456789");
        res->Release();
        CResRef name;
        unsigned short type = 0;
        EXPECT_EQ(res->GetResRef(name, type), 1);
        EXPECT_TRUE(name == "t");
        EXPECT_EQ(type, kResTga);
        m_man->ReleaseResObject(res);
        delete res;
    }
    // Extra room must be given back in the same amount as it was charged, or the total would be
    // off after the three rounds.
    EXPECT_EQ(m_man->m_nMemoryLeft, m_man->m_nTotalMemory);
}

}  // namespace
