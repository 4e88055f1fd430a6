// Quick load from play: the save numbered 0 among the save folders becomes
// the game in progress, only when its archive comes out whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CERFFile.h"
#include "CGuiInGame.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CResGFF.h"
#include "CSaveGameFolder.h"
#include "CSaveGameInfo.h"
#include "DemoGui.h"
#include "LayoutWriter.h"
#include "PVXPathCase.h"
#include "test_CQelResManFixture.h"

namespace {

namespace fs = std::filesystem;

// Turns an alias such as "SAVES:" into the real path, so the tests can reach the same folders
// through std::filesystem.
std::string QuickAlias(const char* alias) {
    std::string path;
    EXPECT_TRUE(CSaveGameFolder::RealPath(CQelString(alias), &path)) << alias;
    return path;
}

void QuickWrite(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    PVXPathCase::Clear();
}

// A file that cannot be opened gives an empty string, so a missing module.ifo shows up as a plain
// mismatch in the comparison.
std::string QuickRead(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class QuickLoad : public qeltest::ResManTest {
protected:
    void SetUp() override {
        qeltest::ResManTest::SetUp();
        m_source = std::make_unique<qeltest::GuiLayoutSource>();
        // The message box needs this layout; one test puts the box on the modal stack, the other
        // has a failure reported.
        ASSERT_TRUE(m_source->Put("confirm_p", demodata::DemoGuiLayoutBytes("confirm_p")));
        m_man.SetSize(800, 600);
        m_saves = QuickAlias("SAVES:");
        // Both folders are emptied first, so that saves left from an earlier run cannot be picked
        // up. QuickWrite then creates the game folder again along with its marker text.
        fs::remove_all(m_saves);
        fs::create_directories(m_saves);
        m_inProgress = QuickAlias("GAMEINPROGRESS:");
        fs::remove_all(m_inProgress);
        QuickWrite(m_inProgress / "module.ifo", "game in progress");
    }
    // A save folder "%06u - name" whose archive holds module.ifo with the
    // text; its path.
    fs::path Save(uint32_t number, const char* name, const std::string& text) {
        CSaveGameInfo info;
        info.m_sSaveGameName = name;
        info.m_nSaveNumber = number;
        info.m_sLastModule = "demo";
        char folder[64];
        // Number 0 and "QUICKSAVE" give "000000 - QUICKSAVE".
        std::snprintf(folder, sizeof folder, "%06u - %s", number, name);
        CResGFF gff;
        CResStruct top;
        std::vector<uint8_t> bytes;
        uint32_t size = 0;
        EXPECT_TRUE(gff.CreateGFFFile(&top, "NFO ", "V2.0"));
        EXPECT_TRUE(info.SaveToGFF(&gff, &top));
        EXPECT_TRUE(gff.WriteGFFData(bytes, size));
        QuickWrite(fs::path(m_saves) / folder / "savenfo.res",
                   std::string(reinterpret_cast<const char*>(bytes.data()), size));
        const std::string scratch = QuickAlias("TEMP:");
        // The scratch folder holds the single module.ifo that is packed below; clearing it keeps
        // the text of an earlier save out.
        fs::remove_all(scratch);
        QuickWrite(fs::path(scratch) / "module.ifo", text);
        CERFFile erf;
        // The name is given without an extension. The archive is then written front to back:
        // header, string table, entry count, the one resource, and Finish to complete it.
        EXPECT_TRUE(erf.Create(CQelString("SAVES:") + CQelString(folder) + CQelString("\\SAVEGAME")));
        erf.SetVersion("MOD V1.0");
        EXPECT_TRUE(erf.WriteHeader());
        EXPECT_TRUE(erf.WriteStringTable());
        EXPECT_TRUE(erf.SetNumEntries(1));
        EXPECT_TRUE(erf.WriteResource(CQelString("TEMP:module.ifo"), nullptr));
        EXPECT_TRUE(erf.Finish());
        PVXPathCase::Clear();
        return fs::path(m_saves) / folder;
    }
    std::string InProgress() { return QuickRead(m_inProgress / "module.ifo"); }
    void TearDown() override {
        m_source.reset();
        qeltest::ResManTest::TearDown();
    }

    std::unique_ptr<qeltest::GuiLayoutSource> m_source;
    CQVGuiManager m_man;
    std::string m_saves;
    fs::path m_inProgress;
};

TEST_F(QuickLoad, LoadsSaveZeroOnlyAndEmptiesTheModalStack) {
    CGuiInGame gui(&m_man);
    gui.InitializeGlobal();
    // Only numbered saves: nothing happens.
    Save(1, "first", "save one");
    Save(2, "second", "save two");
    // Having no save numbered 0 is not a failure: the counter stays at 0 and the game in progress
    // keeps its text.
    gui.DoQuickLoad();
    EXPECT_EQ(InProgress(), "game in progress");
    EXPECT_EQ(gui.m_nQuickLoadFailures, 0);

    // A box is up when the quick save is loaded: it goes.
    Save(0, "QUICKSAVE", "quick save");
    m_man.AddPanel(gui.m_pMessageBox, CQVGuiManager::kAddModal, 0);
    gui.DoQuickLoad();
    EXPECT_EQ(InProgress(), "quick save");
    EXPECT_EQ(m_man.IsModalStackEmpty(), 1);
    EXPECT_EQ(gui.m_nQuickLoadFailures, 0);
    // The count is one higher than the 1 that remains after a failed load, since a successful load
    // keeps it raised.
    EXPECT_EQ(gui.m_nGlobalUnpauseable, 2) << "raised for the load";
    gui.ShutDownGlobal();
}

TEST_F(QuickLoad, AQuickSaveThatCannotBeReadLeavesTheGameInProgress) {
    CGuiInGame gui(&m_man);
    const fs::path folder = Save(0, "QUICKSAVE", "quick save");
    fs::path archive;
    // The archive is found by its extension, because Save passes on only the folder.
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".sav")
            archive = entry.path();
    }
    const std::string whole = QuickRead(archive);
    // Guards the subtraction below, which would wrap around for fewer than four bytes.
    ASSERT_GT(whole.size(), 8u);
    // Only the last four bytes are cut, so the archive still starts correctly and the damage lies
    // at its end. The text in the game folder must not change even then.
    QuickWrite(archive, whole.substr(0, whole.size() - 4));
    gui.DoQuickLoad();
    EXPECT_EQ(InProgress(), "game in progress");
    EXPECT_EQ(gui.m_nQuickLoadFailures, 1);
    ASSERT_EQ(gui.GetMessageBufferSize(), 1u) << "the failure is reported";
    EXPECT_EQ(gui.m_nGlobalUnpauseable, 1) << "lowered again";

    // A save name naming a folder outside the saves is refused.
    EXPECT_EQ(gui.UnpackQuickSaveGame(0, CQelString("..\\QUICKSAVE")), 0);
    // The two calls use a backslash and a slash, so either way of climbing out of the folder is
    // covered. Both must return 0 without touching the game in progress.
    EXPECT_EQ(gui.CopyQuickSaveGameToFutureGame(0, CQelString("../QUICKSAVE")), 0);
    EXPECT_EQ(InProgress(), "game in progress");
}

}  // namespace
