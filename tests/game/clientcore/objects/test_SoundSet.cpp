// Sound sets: the SSF reader and writer, a sound set bound to its resource,
// the list of sound sets from the rule tables, and a creature's sound set.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CQVCCreature.h"
#include "CQVCCreatureServices.h"
#include "CQelAliasList.h"
#include "CResSSF.h"
#include "CSoundSet.h"
#include "CSoundSetList.h"
#include "TempDir.h"
#include "TwinWorld.h"
#include "STR_RES.h"
#include "TwoDAWriter.h"

namespace {

// Fills the caller's array and returns it as file bytes. Index i holds 5000 + i, except index 4,
// which has no entry. Readers count from 1, so entry 1 gives 5000, entry 5 is missing and entry 28
// gives 5027.
std::vector<uint8_t> Sample(uint32_t (&entries)[CResSSF::kNumEntries]) {
    for (int i = 0; i < CResSSF::kNumEntries; ++i) {
        entries[i] = i == 4 ? CResSSF::kNoEntry : 5000u + static_cast<uint32_t>(i);
    }
    return CResSSF::Write(entries);
}

TEST(CResSSF, EntriesOneToTwentyEightResolve) {
    uint32_t entries[CResSSF::kNumEntries];
    const std::vector<uint8_t> bytes = Sample(entries);
    // A header of 12 bytes, then 28 entries of 4 bytes: 124 bytes in all.
    ASSERT_EQ(bytes.size(), 12u + 112u);
    for (int entry = 1; entry <= CResSSF::kNumEntries; ++entry) {
        uint32_t strref = 0;
        const int found = CResSSF::GetEntry(bytes.data(), bytes.size(), entry, strref);
        EXPECT_EQ(found, entry != 5) << entry;
        if (found) {
            EXPECT_EQ(strref, 5000u + static_cast<uint32_t>(entry - 1));
        }
    }
    // 77 is a marker: a refused entry number must leave the caller's value as it was.
    uint32_t strref = 77;
    for (int entry : {0, 29, -1, static_cast<int>(0xFFFFFFFF)}) {
        EXPECT_EQ(CResSSF::GetEntry(bytes.data(), bytes.size(), entry, strref), 0) << entry;
    }
    EXPECT_EQ(strref, 77u);
}

// Exact-size heap copies, so the sanitizers see any read past the end.
TEST(CResSSF, HostileDataReadsNothingOutside) {
    uint32_t entries[CResSSF::kNumEntries];
    const std::vector<uint8_t> good = Sample(entries);
    auto read = [](std::vector<uint8_t> bytes, int entry) {
        std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // a length of 0.
        if (!bytes.empty())
            std::memcpy(copy.get(), bytes.data(), bytes.size());
        uint32_t strref = 0;
        return CResSSF::GetEntry(copy.get(), bytes.size(), entry, strref);
    };
    // The whole table has to fit, not just the entry asked for. Entry 1 ends at byte 16, yet a
    // file of 40 bytes is refused, and so is one that lacks only its last byte.
    for (size_t size : {size_t(0), size_t(8), size_t(11), size_t(12), size_t(40), good.size() - 1}) {
        EXPECT_EQ(read(std::vector<uint8_t>(good.begin(), good.begin() + size), 1), 0) << size;
    }
    // Bytes 8 to 11 hold the table's offset. With 13 the table would end at 125, one byte past the
    // file. 0xFFFFFFF0 plus 112 wraps to 96 in 32 bits, so a 32-bit sum would wrongly look small
    // enough.
    for (uint32_t offset : {0xFFFFFFF0u, 0xFFFFFFFFu, 13u, 0x80000000u}) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + 8, &offset, 4);
        EXPECT_EQ(read(bytes, 28), 0) << offset;
    }
    // A table that starts at the very start still lies inside.
    std::vector<uint8_t> early = good;
    const uint32_t zero = 0;
    // With offset 0 the table ends at 112, inside the 124 bytes. Entry 1 is then read from the
    // header, so only the return value is checked.
    std::memcpy(early.data() + 8, &zero, 4);
    EXPECT_EQ(read(early, 1), 1);
}

// Serves a sound set and its table from a temporary directory. The second table, soundsettype.2da,
// is left out until a test calls AddTypes, so its absence can be tested too.
class SoundSetFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world = std::make_unique<twintest::TwinWorld>();
        uint32_t entries[CResSSF::kNumEntries];
        const std::vector<uint8_t> bytes = Sample(entries);
        m_cData.WriteFile("c_voice.ssf", std::string(bytes.begin(), bytes.end()));
        qeltest::TwoDATable sets;
        sets.columns = {"LABEL", "RESREF", "STRREF", "GENDER"};
        sets.rowLabels = {"0", "1"};
        // Row 0 names the sound set written above. Row 1 has no resource, as **** marks an empty
        // cell in a 2DA.
        sets.cells = {{"voice", "c_voice", "123", "1"}, {"none", "****", "****", "0"}};
        m_cData.WriteFile("soundset.2da", qeltest::WriteTwoDAText(sets));
        g_pQelBase->m_pcAliasList->Add("SOUNDSETTEST", m_cData.Path().c_str());
        g_pQelResMan->AddResourceDirectory("SOUNDSETTEST:");
        // The services are global and a test replaces one of them, so a copy is kept for TearDown.
        m_saved = g_cQVCCreatureServices;
    }
    void TearDown() override {
        g_cQVCCreatureServices = m_saved;
        m_world.reset();
    }
    // The directory was added before this file existed, so the resource manager has to read the
    // directory again to find it.
    void AddTypes() {
        qeltest::TwoDATable types;
        types.columns = {"LABEL"};
        types.rowLabels = {"0"};
        types.cells = {{"x"}};
        m_cData.WriteFile("soundsettype.2da", qeltest::WriteTwoDAText(types));
        g_pQelResMan->UpdateResourceDirectory("SOUNDSETTEST:");
    }

    std::unique_ptr<twintest::TwinWorld> m_world;
    qeltest::TempDir m_cData;
    CQVCCreatureServices m_saved;
};

TEST_F(SoundSetFolderTest, ListNeedsBothTables) {
    {
        // This list was built while the types table was missing and stays empty. The test builds a
        // new one after AddTypes.
        CSoundSetList list;
        EXPECT_EQ(list.GetNumSoundSets(), 0);
        EXPECT_FALSE(list.GetSoundSet(0).IsValid());
    }
    AddTypes();
    CSoundSetList list;
    ASSERT_EQ(list.GetNumSoundSets(), 2);
    EXPECT_EQ(list.GetSoundSet(0), CResRef("c_voice"));
    EXPECT_EQ(list.m_pStrrefs[0], 123u);
    EXPECT_EQ(list.m_pGenders[0], 1);
    EXPECT_FALSE(list.GetSoundSet(1).IsValid());
    // Index 2 is one past the last row and gives an invalid name, just as the empty cell of row 1
    // does.
    EXPECT_FALSE(list.GetSoundSet(2).IsValid());
}

TEST_F(SoundSetFolderTest, SoundSetReadsItsResourceWhileDemanded) {
    CSoundSet set(CResRef("c_voice"));
    uint32_t strref = 0;
    // Before Demand the resource is not loaded, so even an entry that exists is not found.
    EXPECT_EQ(set.GetStrref(1, strref), 0);
    ASSERT_EQ(set.Demand(), 1);
    EXPECT_EQ(set.GetStrref(1, strref), 1);
    EXPECT_EQ(strref, 5000u);
    EXPECT_EQ(set.GetStrref(5, strref), 0);
    EXPECT_EQ(set.GetStrref(29, strref), 0);
    set.Release();
    CSoundSet missing(CResRef("c_nothing"));
    EXPECT_EQ(missing.Demand(), 0);
    // A demand still held goes with the set.
    CSoundSet held(CResRef("c_voice"));
    EXPECT_EQ(held.Demand(), 1);
}

TEST_F(SoundSetFolderTest, CreatureKeepsItsSoundSetByNumber) {
    AddTypes();
    CSoundSetList list;
    // The service is a plain function pointer, so the lambda cannot capture the local list and
    // reaches it through this static pointer.
    static CSoundSetList* s_list = nullptr;
    s_list = &list;
    g_cQVCCreatureServices.GetSoundSetResRef = [](uint16_t index) { return s_list->GetSoundSet(index); };
    auto* creature = new CQVCCreature();
    m_world->Enter(creature, 1);
    creature->SetSoundSet(0);
    CSoundSet* first = creature->m_pSoundSet;
    ASSERT_NE(first, nullptr);
    creature->SetSoundSet(0);
    // Setting the same number again keeps the same object instead of building a new one.
    EXPECT_EQ(creature->m_pSoundSet, first);
    // The list has rows 0 and 1 only. Number 2 gives an invalid name, which drops the creature's
    // sound set, and the strres lookup below then finds nothing.
    creature->SetSoundSet(2);
    EXPECT_EQ(creature->m_pSoundSet, nullptr);
    STR_RES result;
    EXPECT_EQ(creature->GetSoundSetStrres(1, result), 0);
}

}  // namespace
