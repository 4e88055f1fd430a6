/*
 * Checks how a row of the save list turns a save folder into flags, fields and a title. The
 * fixture first builds a talk table and a token table, then each test writes save folders and
 * hands the bare folder name to LoadData, which fills the row. SetXboxTitle comes after it,
 * because the title is put together from the loaded fields and the talk table's templates.
 * Expected titles therefore follow from the templates in SetUp, and a change there changes them
 * too. The folder name parser is tested apart, without the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CGuiInGame.h"
#include "COzmGUIDraw.h"
#include "CQVGuiSaveLoadEntry.h"
#include "CResGFF.h"
#include "CSaveGameFolder.h"
#include "CSaveGameInfo.h"
#include "PVXPathCase.h"
#include "CServerQelAppServices.h"
#include "CTlkTable.h"
#include "TlkWriter.h"
#include "TwoDAWriter.h"
#include "test_CQelResManFixture.h"

namespace {

// 2031-01-05 13:04:09 as a file time.
constexpr uint64_t kFileTime2031 = (1925384649ULL + 11644473600ULL) * 10000000ULL;

// A "SAVES:" folder beside a talk table whose texts show their tokens.
class SaveEntryTest : public qeltest::ResManTest {
protected:
    // The order matters: both tables are written before the override directory is added and the
    // talk table opened, and g_pTlkTable is set only once the table has opened.
    void SetUp() override {
        qeltest::ResManTest::SetUp();
        std::string saves;
        ASSERT_TRUE(CSaveGameFolder::RealPath(CQelString("SAVES:"), &saves));
        m_saves = saves;
        qeltest::TlkFile talk;
        // The size assumes that kStrTimeStamp is the highest of the four string numbers used
        // below; a higher one would be written past the end of the entries.
        talk.entries.resize(CQVGuiSaveLoadEntry::kStrTimeStamp + 1);
        talk.entries[CQVGuiSaveLoadEntry::kStrAutosave] = qeltest::TlkEntry("auto");
        talk.entries[CQVGuiSaveLoadEntry::kStrQuickSave] = qeltest::TlkEntry("quick");
        // The tokens stand for the save number, its name and its time, in that order, so 5, "my
        // save" and a time give "#5 my save @ " followed by the time.
        talk.entries[CQVGuiSaveLoadEntry::kStrNumberedSave] = qeltest::TlkEntry("#<CUSTOM0> <CUSTOM1> @ <CUSTOM2>");
        // The six tokens are month, day, year, hour, minute and second, which is how "Jan 05 2031
        // 13:04:09" comes about.
        talk.entries[CQVGuiSaveLoadEntry::kStrTimeStamp] =
            qeltest::TlkEntry("<CUSTOM0> <CUSTOM1> <CUSTOM2> <CUSTOM3>:<CUSTOM4>:<CUSTOM5>");
        Write("dialog.tlk", qeltest::WriteTlk(talk));
        qeltest::TwoDATable tokens;
        tokens.columns = {"Token", "Kind"};
        tokens.rowLabels = {"0"};
        tokens.cells = {{"CUSTOM", "5"}};
        Write("override/stringtokens.2da", qeltest::WriteTwoDAText(tokens));
        ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
        ASSERT_EQ(m_talk.OpenFile(CQelString("HD0:dialog")), 1);
        g_pTlkTable = &m_talk;
        m_savedModded = g_cServerQelAppServices.IsGameModded;
        // With the hook answering 0 the running game counts as not modded, which the dimming check
        // for modded saves relies on.
        g_cServerQelAppServices.IsGameModded = [] { return 0; };
    }
    // The hook and the table pointer are globals that outlive the fixture. Without this the next
    // test would call the replaced hook or reach into a destroyed m_talk.
    void TearDown() override {
        g_cServerQelAppServices.IsGameModded = m_savedModded;
        g_pTlkTable = nullptr;
        qeltest::ResManTest::TearDown();
    }
    // A save folder with a summary written by the server's writer.
    void WriteSave(const std::string& folder, const CSaveGameInfo& info) {
        // The summary is built in memory and saved as bytes. The archive beside it is only a short
        // text, so these saves can be listed but not unpacked.
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateGFFFile(&top, "NFO ", "V2.0"));
        ASSERT_TRUE(info.SaveToGFF(&gff, &top));
        std::string bytes;
        ASSERT_TRUE(GffBytes(gff, &bytes));
        WriteSaveFile(folder + "/savenfo.res", bytes);
        WriteSaveFile(folder + "/savegame.sav", "capsule");
    }
    // A file below the real folder of "SAVES:".
    void WriteSaveFile(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path path = std::filesystem::path(m_saves) / relative;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the path lookup is cleared.
        std::ofstream(path, std::ios::binary) << bytes;
        PVXPathCase::Clear();
    }
    // Returns a bool instead of asserting, since gtest's ASSERT macros work only in functions
    // returning void; the caller asserts on the result.
    static bool GffBytes(CResGFF& gff, std::string* out) {
        std::vector<uint8_t> bytes;
        uint32_t size = 0;
        if (!gff.WriteGFFData(bytes, size)) {
            return false;
        }
        // The length is the size reported by the writer, not the length of the vector.
        out->assign(reinterpret_cast<const char*>(bytes.data()), size);
        return true;
    }

    CTlkTable m_talk;
    std::string m_saves;
    int (*m_savedModded)() = nullptr;
};

TEST(SaveEntryFolderName, NumberAndNameOrRefused) {
    // The split is at the first " - ", so "12 - a - b" gives 12 and "a - b". The number must have
    // digits and fit 32 bits: 4294967295 is the last one accepted, 4294967296 is refused.
    const struct {
        const char* folder;
        int ok;
        uint32_t number;
        const char* name;
    } cases[] = {
        {"000005 - my save", 1, 5, "my save"},
        {"000001 - autosave", 1, 1, "autosave"},
        {"12 - a - b", 1, 12, "a - b"},
        {"4294967295 - max", 1, 4294967295u, "max"},
        {"4294967296 - over", 0, 0, ""},
        {"99999999999999999999 - over", 0, 0, ""},
        {"no separator", 0, 0, ""},
        {" - name", 0, 0, ""},
        {"abc - name", 0, 0, ""},
    };
    for (const auto& c : cases) {
        // A starting value that no case uses shows that a refused name leaves the number
        // untouched. The name is not checked after a refusal.
        uint32_t number = 77;
        CQelString name("kept");
        EXPECT_EQ(CQVGuiSaveLoadEntry::ParseFolderName(CQelString(c.folder), &number, &name), c.ok) << c.folder;
        if (c.ok) {
            EXPECT_EQ(number, c.number) << c.folder;
            EXPECT_STREQ(name.CStr(), c.name) << c.folder;
        } else {
            EXPECT_EQ(number, 77u) << c.folder;
        }
    }
}

// A row's folder is the one it was listed from, whatever its number and
// name would make.
TEST_F(SaveEntryTest, GameDirectoryIsTheListedFolder) {
    // Padding the number to six digits would turn "0000005 - x" into "000005 - x" and "12 - short"
    // into "000012 - short", and 2147483648 does not fit a signed int. None of these folders is
    // written here, yet LoadData still returns 1.
    for (const char* folder : {"0000005 - x", "2147483648 - big", "12 - short"}) {
        CQVGuiSaveLoadEntry entry;
        ASSERT_EQ(entry.LoadData(CQelString(folder)), 1) << folder;
        EXPECT_STREQ(entry.GetGameDirectory().CStr(), (std::string("SAVES:") + folder).c_str());
    }
}

TEST_F(SaveEntryTest, SummaryFieldsAndTitle) {
    CSaveGameInfo info;
    info.m_sAreaName = "Dock";
    info.m_sLastModule = "demo";
    info.m_nTimePlayed = 3600;
    info.m_sSaveGameName = "my save";
    // File times count 100 nanosecond steps from 1601: 1925384649 seconds since 1970 plus the
    // 11644473600 between the two epochs, times ten million. The expected clock time is the UTC
    // reading.
    info.m_nTimestamp = kFileTime2031;
    info.m_sPCName = "Aria";
    info.m_nSaveNumber = 5;
    info.m_nStoryHints[3] = 1;
    // Each pair holds a party slot and its portrait. Slot 1 is left out on purpose, to show that
    // portraits are placed by slot and not by their position in the list.
    info.m_lPortraits = {{0, CResRef("po_a")}, {2, CResRef("po_c")}};
    WriteSave("000005 - my save", info);

    CQVGuiSaveLoadEntry entry;
    ASSERT_EQ(entry.LoadData(CQelString("000005 - my save")), 1);
    EXPECT_EQ(entry.m_nFlags, CQVGuiSaveLoadEntry::FLAG_HAS_DATA);
    EXPECT_EQ(entry.m_nSaveNumber, 5u);
    EXPECT_STREQ(entry.m_sAreaName.CStr(), "Dock");
    EXPECT_STREQ(entry.m_sLastModule.CStr(), "demo");
    EXPECT_EQ(entry.m_nTimePlayed, 3600u);
    EXPECT_STREQ(entry.m_sPCName.CStr(), "Aria");
    EXPECT_EQ(entry.m_nStoryHints[3], 1);
    EXPECT_STREQ(entry.GetPlayerPortrait(0).GetResRefStr(), "po_a");
    EXPECT_STREQ(entry.GetPlayerPortrait(1).GetResRefStr(), "") << "an empty party slot";
    EXPECT_STREQ(entry.GetPlayerPortrait(2).GetResRefStr(), "po_c");
    EXPECT_STREQ(entry.GetPlayerPortrait(3).GetResRefStr(), "");
    EXPECT_STREQ(entry.GetGameDirectory().CStr(), "SAVES:000005 - my save");
    EXPECT_STREQ(entry.FormatTimeToString().CStr(), "Jan 05 2031 13:04:09");
    entry.SetXboxTitle(CQelString("000005 - my save"));
    EXPECT_STREQ(entry.GetText().CStr(), "#5 my save @ Jan 05 2031 13:04:09");
}

TEST_F(SaveEntryTest, SpecialSavesCorruptAndOld) {
    CSaveGameInfo info;
    info.m_nTimestamp = kFileTime2031;
    WriteSave("000001 - autosave", info);
    WriteSave("000000 - quicksave", info);
    // An empty file named CORRUPT is enough to mark a save as broken; neither broken folder has a
    // summary.
    WriteSaveFile("000007 - broken/CORRUPT", "");
    WriteSaveFile("000000 - broken/CORRUPT", "");
    WriteSaveFile("000008 - old/savegame.sav", "capsule");
    // A broken or summary-less save with a number other than 0 goes through the numbered template
    // with number 0 and an empty time. "000000 - broken" shows its folder name instead, so the
    // number 0 alone does not make a quick save.
    const struct {
        const char* folder;
        uint16_t flags;
        const char* title;
    } cases[] = {
        {"000001 - autosave", 0x1, "auto\nJan 05 2031 13:04:09"},
        {"000000 - quicksave", 0x1, "quick\nJan 05 2031 13:04:09"},
        {"000007 - broken", 0x3, "#0 Bad @ "},
        {"000000 - broken", 0x3, "000000 - broken\n"},
        {"000008 - old", 0x1, "#0 Old Save Game @ "},
    };
    for (const auto& c : cases) {
        CQVGuiSaveLoadEntry entry;
        ASSERT_EQ(entry.LoadData(CQelString(c.folder)), 1) << c.folder;
        EXPECT_EQ(entry.m_nFlags, c.flags) << c.folder;
        entry.SetXboxTitle(CQelString(c.folder));
        EXPECT_STREQ(entry.GetText().CStr(), c.title) << c.folder;
    }
}

TEST_F(SaveEntryTest, CheatsModsAndMissingContent) {
    // The four values cover both bits in every combination: bit 0 gives FLAG_CHEATS and bit 1
    // FLAG_MODDED. Each round overwrites the same folder.
    for (uint8_t cheats : {0, 1, 2, 3}) {
        CSaveGameInfo info;
        info.m_nCheatUsed = cheats;
        info.m_sSaveGameName = "s";
        WriteSave("000002 - s", info);
        CQVGuiSaveLoadEntry entry;
        ASSERT_EQ(entry.LoadData(CQelString("000002 - s")), 1);
        EXPECT_EQ((entry.m_nFlags & CQVGuiSaveLoadEntry::FLAG_CHEATS) != 0, (cheats & 1) != 0) << int(cheats);
        EXPECT_EQ((entry.m_nFlags & CQVGuiSaveLoadEntry::FLAG_MODDED) != 0, (cheats & 2) != 0) << int(cheats);
        entry.SetXboxTitle(CQelString("000002 - s"));
        const std::string text = entry.GetText().CStr();
        // Searching backwards from position 0 tests for a prefix. The title says #0 although the
        // folder says 2, because the number comes from the summary, where it was never set.
        EXPECT_EQ(text.rfind("[Modded] #0 s", 0) == 0, (cheats & 2) != 0) << text;
        const bool dimmed = entry.m_cText.m_cParams.m_vDefaultColor.x == CGuiInGame::DISABLED_TEXT.x;
        EXPECT_EQ(dimmed, (cheats & 2) != 0) << "the game is not modded now";
    }

    // Content 2 needed: missing while its alias is unset, normal once set.
    CSaveGameInfo info;
    // Bit 1 stands for content 2, whose name sits at index 1 and whose alias is LIVE2: the bits
    // and names count from 0, the aliases from 1.
    info.m_nLiveContent = 0x2;
    info.m_sLive[1] = "Expansion";
    info.m_lPortraits = {{0, CResRef("po_a")}};
    WriteSave("000003 - dlc", info);
    CQVGuiSaveLoadEntry missing;
    ASSERT_EQ(missing.LoadData(CQelString("000003 - dlc")), 1);
    EXPECT_EQ(missing.m_nFlags, CQVGuiSaveLoadEntry::FLAG_HAS_DATA | CQVGuiSaveLoadEntry::FLAG_CONTENT_MISSING);
    EXPECT_STREQ(missing.m_sMissingContent.CStr(), "Expansion");
    EXPECT_STREQ(missing.GetPlayerPortrait(0).GetResRefStr(), "") << "portraits stay empty";
    Alias("LIVE2", Root().Join("live2").c_str());
    // A new entry is loaded from the same folder, so the alias is the only thing that differs
    // between the two results.
    CQVGuiSaveLoadEntry present;
    ASSERT_EQ(present.LoadData(CQelString("000003 - dlc")), 1);
    EXPECT_EQ(present.m_nFlags, CQVGuiSaveLoadEntry::FLAG_HAS_DATA);
    EXPECT_STREQ(present.GetPlayerPortrait(0).GetResRefStr(), "po_a");
}

TEST_F(SaveEntryTest, RowCopyKeepsFieldsAndHandlers) {
    CSaveGameInfo info;
    info.m_sSaveGameName = "copy me";
    info.m_sPCName = "Aria";
    WriteSave("000004 - copy me", info);
    CQVGuiSaveLoadEntry source;
    // Left and width are expected to be kept, but the height of 50 is not: a copied row takes 36
    // scaled by the text size.
    source.SetExtent(CQVGuiExtent(10, 20, 300, 50));
    ASSERT_EQ(source.LoadData(CQelString("000004 - copy me")), 1);
    source.m_nSpaceShortfall = 9;
    source.SetXboxTitle(CQelString("000004 - copy me"));
    static int s_calls = 0;
    // The handlers capture nothing, as they are passed as plain functions; their state comes in
    // through the target pointer.
    source.AddEvent(CQVGuiControl::kEventAccept, &s_calls, [](void* target, CQVGuiControl*) {
        ++*static_cast<int*>(target);
    });
    source.AddEvent(CQVGuiControl::kEventBack, &s_calls, [](void*, CQVGuiControl*) {});
    CQVGuiSaveLoadEntry row(source);
    EXPECT_EQ(row.GetExtent().m_nLeft, 10);
    EXPECT_EQ(row.GetExtent().m_nWidth, 300);
    EXPECT_EQ(row.GetExtent().m_nHeight, static_cast<int>(36 * GetResolutionTextScalar()));
    EXPECT_STREQ(row.m_sSaveName.CStr(), "copy me");
    EXPECT_STREQ(row.m_sPCName.CStr(), "Aria");
    EXPECT_EQ(row.m_nSpaceShortfall, 9u);
    EXPECT_STREQ(row.m_sListedFolder.CStr(), "000004 - copy me");
    EXPECT_STREQ(row.GetText().CStr(), source.GetText().CStr());
    EXPECT_EQ(row.GetEventCount(), 1) << "only the row events travel";
}

}  // namespace
