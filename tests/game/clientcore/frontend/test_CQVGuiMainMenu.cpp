/*
 * Checks the title menu: how it merges module names, when its buttons start to answer, how its
 * resource image comes and goes, how it measures disk space and which background earns an
 * achievement. The merge is a plain function and runs without a fixture. The other tests share one
 * that serves the menu's layout from the demo data and sizes a GUI manager to 800 by 600. They
 * build menus on the heap against that manager without adding them as panels, so each test deletes
 * its own. Global hooks and request bits carry over from step to step, which makes the order of
 * building, input and deletion matter.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CQVCCreatureStatsServices.h"
#include "CQVGuiMainMenu.h"
#include "CQVGuiManager.h"
#include "CSaveGameFolder.h"
#include "DemoGui.h"
#include "LayoutWriter.h"
#include "PVXPathCase.h"
#include "RimWriter.h"
#include "CQelResMan.h"
#include "CResRef.h"
#include "test_CQelResManFixture.h"

namespace {

// Plain strings let the test framework compare the lists and print them on a failure.
std::vector<std::string> Strings(const std::vector<CQelString>& names) {
    std::vector<std::string> out;
    for (const CQelString& name : names) {
        out.push_back(name.CStr());
    }
    return out;
}

std::vector<CQelString> Names(std::initializer_list<const char*> names) {
    std::vector<CQelString> out;
    for (const char* name : names) {
        out.push_back(CQelString(name));
    }
    return out;
}

// A name found in both lists comes out once, as "b" does. Names ending in "_s" are left out, but
// "m_sx" stays because the ending has to be last. Sixteen characters are accepted and seventeen
// are not, and "~x" is dropped too.
TEST(MainMenuModules, MergeListsEachModuleOnce) {
    const struct {
        std::vector<CQelString> rims;
        std::vector<CQelString> mods;
        std::vector<std::string> merged;
    } cases[] = {
        {Names({"a", "b", "b_s", "d"}), Names({"b", "c"}), {"a", "b", "c", "d"}},
        {Names({}), Names({"x", "zzzzzzzzz", "~x"}), {"x", "zzzzzzzzz"}},
        {Names({"zzzzzzzzzzzzzzzz"}), Names({}), {"zzzzzzzzzzzzzzzz"}},
        {Names({"a_s"}), Names({"a_s", "m_sx"}), {"m_sx"}},
        {Names({"name_of_seventeen"}), Names({"ok"}), {"ok"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Strings(CQVGuiMainMenu::MergeModuleNames(c.rims, c.mods)), c.merged);
    }
}

class MainMenu : public qeltest::ResManTest {
protected:
    void SetUp() override {
        qeltest::ResManTest::SetUp();
        m_source = std::make_unique<qeltest::GuiLayoutSource>();
        // A fatal failure here skips the test body, so no menu is built without its layout.
        ASSERT_TRUE(m_source->Put("mainmenu8x6_p", demodata::DemoGuiLayoutBytes("mainmenu8x6_p")));
        m_man.SetSize(800, 600);
    }
    void TearDown() override {
        // The reverse of SetUp: the layout source goes before the resource fixture it was set up
        // on.
        m_source.reset();
        qeltest::ResManTest::TearDown();
    }
    std::unique_ptr<qeltest::GuiLayoutSource> m_source;
    CQVGuiManager m_man;
};

TEST_F(MainMenu, ButtonsWaitForFiveDrawsAndTheWarpListComesAndGoes) {
    auto* menu = new CQVGuiMainMenu(&m_man);
    EXPECT_EQ(menu->m_cWarpButton.GetFlag(CQVGuiControl::kVisible), 0);
    EXPECT_EQ(menu->m_cModules.GetFlag(CQVGuiControl::kVisible), 0);
    EXPECT_EQ(menu->GetActiveControl(), &menu->m_cNewGameButton);
    // The press comes before the draw in each round, so the last refused press has
    // kDrawsBeforeReady - 1 draws behind it.
    for (int draw = 0; draw < CQVGuiMainMenu::kDrawsBeforeReady; ++draw) {
        menu->OnWarpButtonPressed(nullptr);
        EXPECT_EQ(menu->GetMode(), CQVGuiMainMenu::MODE_NORMAL) << "draw " << draw;
        menu->Draw(0.0f);
    }
    // One draw more than the constant; the menu has to be ready by now.
    menu->Draw(0.0f);
    ASSERT_EQ(menu->IsReady(), 1);
    menu->OnWarpButtonPressed(nullptr);
    EXPECT_EQ(menu->GetMode(), CQVGuiMainMenu::MODE_MODULES);
    EXPECT_EQ(menu->m_cModules.GetFlag(CQVGuiControl::kVisible), 1);
    EXPECT_EQ(menu->m_cNewGameButton.GetFlag(CQVGuiControl::kVisible), 0);
    // This input leaves the module list as a cancel would: the normal buttons return and the new
    // game button is active again.
    menu->HandleInputEvent(46, 1);
    EXPECT_EQ(menu->GetMode(), CQVGuiMainMenu::MODE_NORMAL);
    EXPECT_EQ(menu->m_cNewGameButton.GetFlag(CQVGuiControl::kVisible), 1);
    EXPECT_EQ(menu->GetActiveControl(), &menu->m_cNewGameButton);
    delete menu;
}

// The title menu's resource image: a new menu adds it and drops a removal
// request left from an earlier one; the menu's end asks for its removal,
// which the GUI serves (a GUI scene's end, the manager's next input
// handling) once nothing of the menu is drawn.
TEST_F(MainMenu, ItsImageGoesWhenTheGuiServesTheMenusRequest) {
    std::string rims;
    ASSERT_TRUE(CSaveGameFolder::RealPath(CQelString("RIMS:"), &rims));
    std::filesystem::create_directories(rims);
    // The temporary stream closes at the end of the statement, so the archive is complete on disk
    // before the menu opens it.
    std::ofstream(std::filesystem::path(rims) / "mainmenu.rim", std::ios::binary)
        << qeltest::WriteRimFile({{"mm_backdrop", 2017, "2DA V2.b"}});
    // The file was written directly to disk, so remembered path look-ups are dropped before the
    // menu searches for it.
    PVXPathCase::Clear();
    unsigned kind = 0;
    // Plants a leftover request. If the constructor did not clear it, the input below would take
    // away the image the new menu is using.
    g_pQelResMan->m_nImageUnloadRequests = CQelResMan::kUnloadMainMenuImage;
    auto* menu = new CQVGuiMainMenu(&m_man);
    ASSERT_EQ(g_pQelResMan->Exists(CResRef("mm_backdrop"), 2017, &kind), 1) << "the image is a source";
    m_man.HandleInputEvent(41, 1);
    EXPECT_EQ(g_pQelResMan->Exists(CResRef("mm_backdrop"), 2017, &kind), 1) << "an old request takes nothing";
    // Deleting the menu just sets the request; the image goes with the input handled next.
    delete menu;
    m_man.HandleInputEvent(41, 1);
    EXPECT_EQ(g_pQelResMan->Exists(CResRef("mm_backdrop"), 2017, &kind), 0);
    EXPECT_EQ(g_pQelResMan->m_nImageUnloadRequests, 0u);
    // A request for character generation's image is served the same way.
    g_pQelResMan->m_nImageUnloadRequests = CQelResMan::kUnloadCharGenImage;
    // No character generation image was added here, so what is checked is that the request bit
    // gets cleared.
    m_man.HandleInputEvent(41, 1);
    EXPECT_EQ(g_pQelResMan->m_nImageUnloadRequests, 0u);
}

TEST_F(MainMenu, SpaceCheckLeavesNoFolderBehind) {
    std::string saves;
    ASSERT_TRUE(CSaveGameFolder::RealPath(CQelString("SAVES:"), &saves));
    // Without the folder, the check has to create it before it can probe for space.
    std::filesystem::remove_all(saves);
    uint64_t need = 0, shortfall = 0;
    EXPECT_EQ(CQVGuiMainMenu::HasSpaceForAGame(&need, &shortfall), 1) << "a missing saves folder is made";
    EXPECT_EQ(need, CQVGuiMainMenu::kSpaceWithoutAutosave);
    EXPECT_TRUE(std::filesystem::is_directory(saves));
    EXPECT_TRUE(std::filesystem::is_empty(saves)) << "the probe folder went again";
    // An existing autosave folder changes the space asked for, so the same call now reports the
    // other constant.
    std::filesystem::create_directories(saves + "/000001 - AUTOSAVE");
    EXPECT_EQ(CQVGuiMainMenu::HasSpaceForAGame(&need, &shortfall), 1);
    EXPECT_EQ(need, CQVGuiMainMenu::kSpaceWithAutosave);
}

// A function's static list, because the hook below captures nothing and can reach it by name.
std::vector<int>& MenuUnlocked() {
    static std::vector<int> unlocked;
    return unlocked;
}

// The background that shows the player's likeness earns the platform
// achievement when the menu is built; the other backgrounds earn nothing.
TEST_F(MainMenu, TheLikenessBackgroundUnlocksItsAchievement) {
    CClientQelApp client;
    // Connects the menu to this client, so the background set in its options below reaches the
    // menu's constructor.
    client.m_pcInternal->InstallGuiHostCalls();
    auto saved = g_cQVCCreatureStatsServices.UnlockAchievement;
    g_cQVCCreatureStatsServices.UnlockAchievement = [](int id) { MenuUnlocked().push_back(id); };
    const struct {
        int background;
        std::vector<int> unlocked;
    } cases[] = {{0, {}}, {3, {}}, {4, {52}}, {5, {}}};
    for (const auto& c : cases) {
        MenuUnlocked().clear();
        client.m_pcInternal->m_cOptions.m_nCurVornLord = static_cast<uint8_t>(c.background);
        delete new CQVGuiMainMenu(&m_man);
        EXPECT_EQ(MenuUnlocked(), c.unlocked) << "background " << c.background;
    }
    // The hook is put back before the host calls are uninstalled, the reverse of the order above.
    g_cQVCCreatureStatsServices.UnlockAchievement = saved;
    CClientQelAppInternal::UninstallGuiHostCalls();
}

}  // namespace
