/*
 * Builds small resource images on disk, adds them to the manager through the IMGTEST alias and
 * checks which bytes come back, also for duplicate names, damaged files and an image rebuilt while
 * in use. A test writes its image before it adds it, then demands resources through objects the
 * fixture holds. At tear-down those objects go first and the image tables after them, because a
 * demanded object can point straight into an image's memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQelKeyTable.h"
#include "CQelResourceImageFile.h"
#include "RimWriter.h"
#include "test_CQelResManFixture.h"

namespace {

const unsigned short kType = 2002;

class ResourceImageTest : public qeltest::ResManTest {
protected:
    void SetUp() override {
        ResManTest::SetUp();
        Alias("IMGTEST", Root().Join("rims").c_str());
    }
    void TearDown() override {
        for (qeltest::TestRes* res : m_held) {
            while (res->GetDemands() > 0) {
                res->Release();
            }
            m_man->ReleaseResObject(res);
            delete res;
        }
        // Each pass takes the head off the list, so the count falls to zero and the loop ends.
        // Once off the list, a table is destroyed and deleted here.
        while (m_man->m_lResourceImages.Count() > 0) {
            CQelKeyTable* table = m_man->m_lResourceImages.RemoveHead();
            table->DestroyTable();
            delete table;
        }
        ResManTest::TearDown();
    }
    void WriteImage(const std::string& file, const std::vector<qeltest::RimEntry>& entries) {
        Write("rims/" + file, qeltest::WriteRimFile(entries));
    }
    // A held object of (name, kType); released and deleted at tear-down.
    qeltest::TestRes* Hold(const char* name) {
        m_held.push_back(qeltest::Attach(name, kType));
        return m_held.back();
    }
    // The bytes are copied into a string before the release, so the result does not depend on the
    // resource staying in memory.
    std::string Serve(const char* name) {
        qeltest::TestRes* res = Hold(name);
        std::string out = res->Demand() != nullptr ? res->Bytes() : "<none>";
        res->Release();
        return out;
    }
    // Needs at least one image in the manager: it takes the table at the head of the list and
    // casts that table's first archive.
    CQelResourceImageFile* Image() {
        CQelKeyTable* table = m_man->m_lResourceImages.GetAtPos(m_man->m_lResourceImages.GetHeadPos());
        return static_cast<CQelResourceImageFile*>(table->m_ppArchives[0]);
    }

    std::vector<qeltest::TestRes*> m_held;
};

TEST_F(ResourceImageTest, RsvHidesRimOfTheSameName) {
    WriteImage("global.rim", {{"a", kType, "from rim"}});
    WriteImage("global.rsv", {{"a", kType, "from rsv"}});
    ASSERT_EQ(m_man->AddResourceImageFile("IMGTEST:global"), 1);
    EXPECT_EQ(Serve("a"), "from rsv");
}

TEST_F(ResourceImageTest, ServedFromImageMemoryWithoutBudget) {
    WriteImage("x.rim", {{"ten", kType, "0123456789"}});
    ASSERT_EQ(m_man->AddResourceImageFile("IMGTEST:x"), 1);
    int32_t before = m_man->m_nMemoryLeft;
    qeltest::TestRes* res = Hold("ten");
    ASSERT_NE(res->Demand(), nullptr);
    // Equal pointers show that the demand handed out the image's own memory and made no copy,
    // which is why the budget does not move.
    EXPECT_EQ(res->GetData(), Image()->GetResource(res->m_nID));
    EXPECT_EQ(res->Bytes(), "0123456789");
    EXPECT_EQ(m_man->m_nMemoryLeft, before);
    res->Release();
    m_man->FreeChunk();
    EXPECT_EQ(m_man->m_nMemoryLeft, before);
}

TEST_F(ResourceImageTest, ReadRawSucceedsOnlyWhenAllBytesWereThere) {
    WriteImage("x.rim", {{"ten", kType, "0123456789"}});
    ASSERT_EQ(m_man->AddResourceImageFile("IMGTEST:x"), 1);
    qeltest::TestRes* res = Hold("ten");
    char buffer[16] = {};
    // Asking for 16 of 10 bytes reports failure, yet the 10 that exist are in the buffer. Asking
    // for 8 of 10 succeeds.
    EXPECT_EQ(res->ReadRaw(16, buffer), 0);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    char eight[8] = {};
    EXPECT_EQ(res->ReadRaw(8, eight), 1);
    EXPECT_EQ(std::string(eight, 8), "01234567");
}

TEST_F(ResourceImageTest, FirstDuplicateWinsAndIdPicksTheEntry) {
    // "a" and "A" count as one name. "c" is the entry at index 3 but carries id 2, so it yields
    // the data at index 2.
    WriteImage(
        "x.rim",
        {{"a", kType, "first"}, {"A", kType, "second"}, {"b", kType, "entry 2"}, {"c", kType, "entry 3", 2}});
    ASSERT_EQ(m_man->AddResourceImageFile("IMGTEST:x"), 1);
    EXPECT_EQ(Serve("a"), "first");
    EXPECT_EQ(Serve("c"), "entry 2");
}

TEST_F(ResourceImageTest, DamagedImagesAreRefusedOrServeOnlyWhatLiesInside) {
    const std::string good = qeltest::WriteRimFile({{"a", kType, "alpha"}, {"b", kType, "beta"}});
    const size_t entry0 = 120;
    // Offsets 12 and 16 lie in the header, the others in the first entry, so only "a" suffers
    // there and "beta" is still served. With 32-byte entries, a count of 0x08000000 makes 2^32
    // bytes, which is 0 in 32-bit arithmetic.
    const qeltest::DamagedFile kCases[] = {
        {"shorter than its header", SIZE_MAX, 10, 0, "<none>", "<none>"},
        {"no entries", 12, 0, 0, "<none>", "<none>"},
        {"entry table past end", 16, 0xFFFFFFF0, 0, "<none>", "<none>"},
        {"entry count past end", 12, 0x08000000, 0, "<none>", "<none>"},
        {"data offset past end", entry0 + 24, 0xFFFFFFF0, 1, "<none>", "beta"},
        {"data size past end", entry0 + 28, 0x7FFFFFFF, 1, "<none>", "beta"},
        {"id past table", entry0 + 20, 9, 1, "<none>", "beta"},
    };
    int row = 0;
    for (const auto& c : kCases) {
        const std::string bytes = qeltest::Damaged(good, c);
        // A name of its own for each row, d0 to d6, keeps a row from being a rebuild of an earlier
        // image.
        std::string name = "d" + std::to_string(row++);
        Write("rims/" + name + ".rim", bytes);
        EXPECT_EQ(m_man->AddResourceImageFile(("IMGTEST:" + name).c_str()), c.built) << c.what;
        EXPECT_EQ(Serve("a"), c.a) << c.what;
        EXPECT_EQ(Serve("b"), c.b) << c.what;
    }
}

// Re-adding an image rebuilds it from the new file: data still demanded stays
// readable until released, everything else is served from the new image.
TEST_F(ResourceImageTest, RebuildDetachesResourcesFromTheOldImage) {
    WriteImage("mod.rim", {{"a", kType, "old a"}, {"b", kType, "old b"}});
    ASSERT_EQ(m_man->AddResourceImageFile("IMGTEST:mod"), 1);
    // Only this object is still demanded when the image is added again; the other has dropped its
    // demand and so must not keep the old bytes.
    qeltest::TestRes* held = Hold("a");
    qeltest::TestRes* released = Hold("b");
    ASSERT_NE(held->Demand(), nullptr);
    ASSERT_NE(released->Demand(), nullptr);
    released->Release();

    WriteImage("mod.rim", {{"a", kType, "new a"}, {"b", kType, "new b"}});
    ASSERT_EQ(m_man->AddResourceImageFile("IMGTEST:mod"), 1);
    EXPECT_EQ(held->Bytes(), "old a");
    ASSERT_NE(released->Demand(), nullptr);
    EXPECT_EQ(released->Bytes(), "new b");
    // Giving up the last demand lets go of the old data, so the next demand reads the rebuilt
    // image.
    held->Release();
    ASSERT_NE(held->Demand(), nullptr);
    EXPECT_EQ(held->Bytes(), "new a");
}

}  // namespace
