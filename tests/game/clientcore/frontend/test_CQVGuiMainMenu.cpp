#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CQVGuiMainMenu.h"
#include "CQVGuiManager.h"
#include "CSaveGameFolder.h"
#include "DemoGui.h"
#include "LayoutWriter.h"
#include "test_CQelResManFixture.h"

namespace {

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
        ASSERT_TRUE(m_source->Put("mainmenu8x6_p", demodata::DemoGuiLayoutBytes("mainmenu8x6_p")));
        m_man.SetSize(800, 600);
    }
    void TearDown() override {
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
    for (int draw = 0; draw < CQVGuiMainMenu::kDrawsBeforeReady; ++draw) {
        menu->OnWarpButtonPressed(nullptr);
        EXPECT_EQ(menu->GetMode(), CQVGuiMainMenu::MODE_NORMAL) << "draw " << draw;
        menu->Draw(0.0f);
    }
    menu->Draw(0.0f);
    ASSERT_EQ(menu->IsReady(), 1);
    menu->OnWarpButtonPressed(nullptr);
    EXPECT_EQ(menu->GetMode(), CQVGuiMainMenu::MODE_MODULES);
    EXPECT_EQ(menu->m_cModules.GetFlag(CQVGuiControl::kVisible), 1);
    EXPECT_EQ(menu->m_cNewGameButton.GetFlag(CQVGuiControl::kVisible), 0);
    menu->HandleInputEvent(46, 1);
    EXPECT_EQ(menu->GetMode(), CQVGuiMainMenu::MODE_NORMAL);
    EXPECT_EQ(menu->m_cNewGameButton.GetFlag(CQVGuiControl::kVisible), 1);
    EXPECT_EQ(menu->GetActiveControl(), &menu->m_cNewGameButton);
    delete menu;
}

TEST_F(MainMenu, SpaceCheckLeavesNoFolderBehind) {
    std::string saves;
    ASSERT_TRUE(CSaveGameFolder::RealPath(CQelString("SAVES:"), &saves));
    std::filesystem::remove_all(saves);
    uint64_t need = 0, shortfall = 0;
    EXPECT_EQ(CQVGuiMainMenu::HasSpaceForAGame(&need, &shortfall), 1) << "a missing saves folder is made";
    EXPECT_EQ(need, CQVGuiMainMenu::kSpaceWithoutAutosave);
    EXPECT_TRUE(std::filesystem::is_directory(saves));
    EXPECT_TRUE(std::filesystem::is_empty(saves)) << "the probe folder went again";
    std::filesystem::create_directories(saves + "/000001 - AUTOSAVE");
    EXPECT_EQ(CQVGuiMainMenu::HasSpaceForAGame(&need, &shortfall), 1);
    EXPECT_EQ(need, CQVGuiMainMenu::kSpaceWithAutosave);
}

}  // namespace
