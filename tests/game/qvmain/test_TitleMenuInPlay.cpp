// The title menu in the running client on the demo data: it opens at the
// start, its warp list names the demo modules, and picking "demo" starts
// that module and brings the player into its area.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "CQVGuiMainMenu.h"
#include "CQVGuiManager.h"
#include "NewGameFixture.h"

namespace newgame {
namespace {

TEST_F(NewGame, TitleMenuWarpsIntoTheDemoModule) {
    RecordAdmin();
    m_client->DisplayMainMenu(1);
    auto* menu = dynamic_cast<CQVGuiMainMenu*>(m_client->m_pcInternal->m_pMainMenuPanel);
    ASSERT_NE(menu, nullptr);
    for (int i = 0; i < 8; ++i) {
        Frame();
    }
    ASSERT_EQ(menu->IsReady(), 1);
    menu->OnWarpButtonPressed(nullptr);
    const auto& names = menu->GetModuleNames();
    int demo = -1;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "demo") {
            demo = static_cast<int>(i);
        }
    }
    ASSERT_GE(demo, 0) << "the warp list names the demo module";
    menu->m_cModules.SetSelectedControl(demo, 0);
    menu->OnModulePicked(nullptr);
    EXPECT_EQ(m_client->m_pcInternal->m_pMainMenuPanel, nullptr) << "the menu handed over";
    ASSERT_TRUE(WaitForReply("SServerStatus.ModuleLoaded demo"));
}

}  // namespace
}  // namespace newgame
