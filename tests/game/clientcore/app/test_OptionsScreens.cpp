// The options screens on the demo data's layouts, in a client whose GUI
// calls are installed the production way: the shared conventions, the
// feedback and mouse screens, key mapping over a small key map with live
// input events, and the gameplay screen's difficulty and switches.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "C2DA.h"
#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVGuiInGameGameplay.h"
#include "CQVGuiInGameOptKeyMappings.h"
#include "CQVGuiKeyMapButton.h"
#include "CQVGuiManager.h"
#include "CQVGuiOptionsCheckbox.h"
#include "CQVGuiOptionsFeedback.h"
#include "CQVGuiOptionsMain.h"
#include "CQVGuiOptionsMouse.h"
#include "CQVRules.h"
#include "CQelInput.h"
#include "CQelInputeventDesc2ButtonAxis.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "ClientFrameWorld.h"
#include "DemoGui.h"
#include "OzmGlobals.h"
#include "PVXPaths.h"
#include "ServerWorld.h"
#include "TwoDAWriter.h"

namespace optionsscreentest {
namespace {

using clientframetest::ClientFrameWorld;

constexpr int kW = CQelInput::KEYBOARD_W, kS = CQelInput::KEYBOARD_S, kA = CQelInput::KEYBOARD_A,
              kD = CQelInput::KEYBOARD_D, kQ = CQelInput::KEYBOARD_Q, kE = CQelInput::KEYBOARD_E;

// Action200 and 201 walk (play class), 202 is a mini-game action on the
// same default key as 200, 203 is shown but fixed, 204 is disabled, and
// 280 is a two-key axis of the play class on the mini-game page.
std::string KeyMapTable() {
    qeltest::TwoDATable t;
    t.columns = {"Disabled", "EventType", "Language0", "ICPC", "ICMiniGame", "ReMappable",
                 "ForceDisplay", "SortPos", "ActionStrRef", "DescStrRef", "Page"};
    const std::vector<std::vector<std::string>> rows = {
        {"0", "0", std::to_string(kW), "1", "0", "1", "0", "2", "0", "0", "0"},
        {"0", "0", std::to_string(kS), "1", "0", "1", "0", "1", "0", "0", "0"},
        {"0", "0", std::to_string(kW), "0", "1", "1", "0", "0", "0", "0", "1"},
        {"0", "0", std::to_string(kD), "1", "0", "0", "1", "3", "0", "0", "0"},
        {"1", "0", std::to_string(kA), "1", "0", "1", "0", "4", "0", "0", "0"},
        {"0", "0", std::to_string(kQ), "1", "0", "1", "0", "0", "0", "0", "2"},
        {"0", "0", std::to_string(kE), "1", "0", "1", "0", "1", "0", "0", "2"},
    };
    t.rowLabels = {"Action200", "Action201", "Action202", "Action203", "Action204", "Action280A", "Action280B"};
    t.cells = rows;
    return qeltest::WriteTwoDAText(t);
}

// Every key bindable but Escape.
std::string BindableKeysTable() {
    qeltest::TwoDATable t;
    t.columns = {"Bindable"};
    for (int key = 0; key < 104; ++key) {
        t.rowLabels.push_back("KEY" + std::to_string(key));
        t.cells.push_back({key + CQelInput::KEYBOARD_START == CQelInput::KEYBOARD_ESC ? "0" : "1"});
    }
    return qeltest::WriteTwoDAText(t);
}

std::string DifficultyTable(int rows) {
    std::vector<std::vector<std::string>> cells;
    for (int row = 0; row < rows; ++row) {
        cells.push_back({"Level" + std::to_string(row), "0"});
    }
    return qeltest::WriteTwoDAText(qeltest::NumberedTable({"Label", "NAME"}, cells));
}

void WriteOptionsData(const qeltest::TempDir& data) {
    for (const char* name : {"confirm_p", "optionsmain_p", "optfeedback_p", "optmouse_p", "optgameplay_p",
                             "optkeymapping_p"}) {
        data.WriteFile(std::string(name) + ".gui", demodata::DemoGuiLayoutBytes(name));
    }
    data.WriteFile("keymap.2da", KeyMapTable());
    data.WriteFile("bindablekeys.2da", BindableKeysTable());
    data.WriteFile("difficultyopt.2da", DifficultyTable(4));
}

std::string SettingsText() {
    std::string path;
    EXPECT_TRUE(PVX::TranslatePath(CClientOptions::kSettingsFile, path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class OptionsScreensTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }
    void SetUp() override {
        m_nSavedWidth = g_nScreenWidth;
        m_nSavedHeight = g_nScreenHeight;
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        m_server = std::make_unique<qeltest::ServerWorld>("OPTIONSTEST", qeltest::SurfaceMaterialRows{},
                                                          WriteOptionsData);
        g_pRules->m_p2DArrays->Load2DArrays_Keymap();
        g_pRules->m_p2DArrays->Load2DArrays_BindableKey();
        g_pRules->m_p2DArrays->Load2DArrays_DifficultyOptions();
        m_world = std::make_unique<ClientFrameWorld>();
        CServerQelAppInternal::s_pInternal = m_server->Internal();
        m_world->EnsureGui();
        Manager()->SetSize(800, 600);
        App()->InstallGuiHostCalls();
        g_pQelInput = new CQelInput();
        App()->SetEventDescriptions();
    }
    void TearDown() override {
        delete g_pQelInput;
        g_pQelInput = nullptr;
        CClientQelAppInternal::UninstallGuiHostCalls();
        m_world.reset();
        m_server.reset();
        g_nScreenWidth = m_nSavedWidth;
        g_nScreenHeight = m_nSavedHeight;
    }
    CClientQelAppInternal* App() { return m_world->App(); }
    CQVGuiManager* Manager() { return App()->m_pGuiManager; }
    CClientOptions& Options() { return App()->m_cOptions; }
    template <class Screen>
    Screen* Open() {
        auto* screen = new Screen(Manager());
        Manager()->AddPanel(screen, 3, 0);
        return screen;
    }
    // The screen closed itself: off the modal stack and marked for deletion.
    static bool Closed(const CQVGuiPanel* screen) { return screen->GetFlag(CQVGuiPanel::kDeletePending) != 0; }

    unsigned m_nSavedWidth = 0, m_nSavedHeight = 0;
    std::unique_ptr<qeltest::ServerWorld> m_server;
    std::unique_ptr<ClientFrameWorld> m_world;
};

// ---- Conventions ----

TEST_F(OptionsScreensTest, EveryScreenBindsEveryTagOfItsDemoLayout) {
    std::unique_ptr<CQVGuiOptionsPanel> panels[] = {
        std::make_unique<CQVGuiOptionsMain>(Manager()), std::make_unique<CQVGuiOptionsFeedback>(Manager()),
        std::make_unique<CQVGuiOptionsMouse>(Manager()), std::make_unique<CQVGuiInGameGameplay>(Manager())};
    for (const auto& panel : panels) {
        EXPECT_EQ(panel->GetUnfoundTags(), 0) << panel->GetLayoutName();
    }
    CQVGuiInGameOptKeyMappings keys(Manager());
    EXPECT_EQ(keys.GetUnfoundTags(), 0);
}

TEST_F(OptionsScreensTest, ButtonsWidenToTheirTextAndCheckBoxesCentreTheirBox) {
    CQVGuiOptionsMain menu(Manager());
    for (int width : {10, 2000}) {
        CQVGuiButton& button = menu.m_cGameplay;
        button.SetExtent(CQVGuiExtent(5, 6, width, 20));
        int text = 0, height = 0;
        button.m_cText.GetIdealWidthAndHeight(&text, &height);
        CQVGuiOptionsPanel::ExpandButtonToFitText(&button);
        EXPECT_EQ(button.GetExtent(), CQVGuiExtent(5, 6, std::max(width, 3 * 20 + text), 20)) << width;
    }
    const struct {
        CQVGuiExtent extent;
        CQVGuiExtent box;
    } cases[] = {
        {CQVGuiExtent(10, 100, 300, 40), CQVGuiExtent(10, 109, 25, 25)},
        {CQVGuiExtent(0, 0, 200, 25), CQVGuiExtent(0, 2, 25, 25)},
        {CQVGuiExtent(0, 50, 200, 10), CQVGuiExtent(0, 45, 25, 25)},
    };
    for (const auto& c : cases) {
        CQVGuiOptionsCheckbox box;
        box.SetExtent(c.extent);
        EXPECT_EQ(box.m_cBorder.GetExtent(), c.box);
        EXPECT_EQ(box.m_cHilightSelected.GetExtent(), c.box);
        EXPECT_EQ(box.m_cText.GetExtent().m_nLeft, c.extent.m_nLeft + 30);
        EXPECT_EQ(box.GetExtent(), c.extent);
    }
}

TEST_F(OptionsScreensTest, BackAndCancelCloseTheMenuWithOneSoundAndOneWrite) {
    for (int event : {CQVGuiControl::kEventBack, 46}) {
        Options().m_nDifficultyLevel = static_cast<uint8_t>(event == 46 ? 0 : 2);
        auto* menu = Open<CQVGuiOptionsMain>();
        EXPECT_EQ(menu->GetActiveControl(), &menu->m_cGameplay);
        Manager()->m_nLastGuiSound = -1;
        if (event == CQVGuiControl::kEventBack) {
            menu->m_cBack.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
        } else {
            menu->HandleInputEvent(event, 1);
        }
        EXPECT_TRUE(Closed(menu));
        EXPECT_FALSE(Manager()->IsOnTop(menu));
        EXPECT_EQ(Manager()->m_nLastGuiSound, 0);
        const std::string expected = "Difficulty Level=" + std::to_string(event == 46 ? 0 : 2);
        EXPECT_NE(SettingsText().find(expected), std::string::npos) << event;
        Manager()->RemovePanel(menu);
        delete menu;
    }
}

// ---- Feedback and mouse ----

TEST_F(OptionsScreensTest, FeedbackRowsFlipTheirBitsAndDefaultRestores0x4BE) {
    Options().m_nFeedbackFlags = 0;
    auto* screen = Open<CQVGuiOptionsFeedback>();
    ASSERT_EQ(screen->m_cOptions.GetNumControls(), CQVGuiOptionsFeedback::kRowCount);
    EXPECT_EQ(screen->m_cOptions.GetSelectedIndex(), 0);
    for (int row = 0; row < CQVGuiOptionsFeedback::kRowCount; ++row) {
        CQVGuiButtonToggle* box = screen->m_cOptions.GetControl(row)->AsButtonToggle();
        ASSERT_NE(box, nullptr);
        box->HandleInputEvent(CQVGuiControl::kEventAccept, 1);
        EXPECT_EQ(box->GetSelected(), 1) << row;
        EXPECT_EQ(Options().GetFeedbackFlag(CQVGuiOptionsFeedback::kRows[row].bit), 1) << row;
    }
    // 45 on the focused row: sound 3, mark and option flip together.
    screen->HandleInputEvent(45, 1);
    EXPECT_EQ(Manager()->m_nLastGuiSound, 3);
    EXPECT_EQ(screen->m_cOptions.GetControl(0)->AsButtonToggle()->GetSelected(), 0);
    EXPECT_EQ(Options().GetFeedbackFlag(CClientOptions::FEEDBACK_HIDE_UNEQUIPPABLE), 0);
    Options().SetFeedbackFlag(CClientOptions::FEEDBACK_SMALL_FONTS, 1);
    screen->HandleInputEvent(42, 1);
    EXPECT_EQ(Options().m_nFeedbackFlags & 0x7FFu, 0x4BEu);
    for (int row = 0; row < CQVGuiOptionsFeedback::kRowCount; ++row) {
        EXPECT_EQ(screen->m_cOptions.GetControl(row)->AsButtonToggle()->GetSelected(), row != 0 && row != 6) << row;
    }
    // Down past the last row stays there.
    screen->m_cOptions.SetSelectedControl(CQVGuiOptionsFeedback::kRowCount - 1, 0);
    screen->m_cOptions.HandleInputEvent(CQVGuiControl::kEventDown, 1);
    EXPECT_EQ(screen->m_cOptions.GetSelectedIndex(), CQVGuiOptionsFeedback::kRowCount - 1);
}

TEST_F(OptionsScreensTest, MouseSensitivityTakesTheSliderAndReverseButtonsWritesAtOnce) {
    Options().m_nMouseSensitivity = 44;
    Options().m_bReverseMouseButtons = 0;
    Options().SaveOptions();
    const std::string before = SettingsText();
    auto* screen = Open<CQVGuiOptionsMouse>();
    EXPECT_EQ(screen->m_cSensitivity.GetCurValue(), 44);
    screen->m_cSensitivity.HandleInputEvent(CQVGuiControl::kEventRight, 1);
    EXPECT_EQ(Options().m_nMouseSensitivity, 45);
    screen->m_cReverse.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(Options().m_bReverseMouseButtons, 1);
    EXPECT_NE(SettingsText().find("Reverse Mouse Buttons=1"), std::string::npos);
    screen->m_cReverse.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(SettingsText(), before) << "toggling twice restores the file";
    screen->HandleInputEvent(42, 1);
    EXPECT_EQ(Options().m_nMouseSensitivity, 44);
    EXPECT_EQ(screen->m_cSensitivity.GetCurValue(), 44);
}

// ---- Key mapping ----

class KeyMappingTest : public OptionsScreensTest {
protected:
    CQVGuiKeyMapButton* Row(CQVGuiInGameOptKeyMappings* screen, int id, int type) {
        for (CQVGuiKeyMapButton* row : screen->GetRows()) {
            if (row->m_nActionId == id && row->m_nType == type) {
                return row;
            }
        }
        return nullptr;
    }
    std::vector<int> ShownIds(CQVGuiInGameOptKeyMappings* screen) {
        std::vector<int> ids;
        for (int i = 0; i < screen->m_cList.GetNumControls(); ++i) {
            ids.push_back(static_cast<CQVGuiKeyMapButton*>(screen->m_cList.GetControl(i))->m_nActionId);
        }
        return ids;
    }
};

TEST_F(KeyMappingTest, PagesListTheShownRowsBySortPositionAndWrap) {
    auto* screen = Open<CQVGuiInGameOptKeyMappings>();
    EXPECT_EQ(Row(screen, 204, 0), nullptr) << "a disabled row is not shown";
    EXPECT_EQ(ShownIds(screen), (std::vector<int>{201, 200, 203}));
    EXPECT_EQ(Row(screen, 203, 0)->m_bFixed, 1);
    const int pages[] = {1, 2, 0};
    for (int page : pages) {
        screen->HandleInputEvent(CQVGuiControl::kEventRight, 1);
        EXPECT_EQ(screen->GetPage(), page);
    }
    screen->HandleInputEvent(CQVGuiControl::kEventLeft, 1);
    EXPECT_EQ(screen->GetPage(), 2);
    EXPECT_EQ(ShownIds(screen), (std::vector<int>{280, 280}));
    EXPECT_EQ(Row(screen, 280, CQVGuiKeyMapButton::TYPE_AXIS_A)->m_nBoundKey, kQ);
    EXPECT_EQ(Row(screen, 280, CQVGuiKeyMapButton::TYPE_AXIS_B)->m_nBoundKey, kE);
}

TEST_F(KeyMappingTest, ATakenKeyLeavesOverlappingRowsAndAcceptWritesThem) {
    auto* screen = Open<CQVGuiInGameOptKeyMappings>();
    CQVGuiKeyMapButton* walk = Row(screen, 200, 0);
    CQVGuiKeyMapButton* back = Row(screen, 201, 0);
    CQVGuiKeyMapButton* mini = Row(screen, 202, 0);
    ASSERT_TRUE(walk && back && mini);
    screen->SetCaptureEvent(back);
    EXPECT_EQ(screen->IsCapturing(), 1);
    EXPECT_EQ(back->UpdateEvent(CQelInput::KEYBOARD_ESC), CQVGuiInGameOptKeyMappings::RESULT_REFUSED);
    EXPECT_EQ(back->m_bChanged, 0) << "a key that is not bindable leaves the row waiting";
    EXPECT_EQ(back->UpdateEvent(kW), CQVGuiInGameOptKeyMappings::RESULT_TAKEN);
    EXPECT_EQ(back->CurrentKey(), kW);
    EXPECT_EQ(walk->m_bChanged, 1);
    EXPECT_EQ(walk->CurrentKey(), 0) << "the play-class row loses the key";
    EXPECT_EQ(mini->m_bChanged, 0) << "the mini-game row keeps it";
    EXPECT_EQ(mini->CurrentKey(), kW);
    // The axis's first key may take its second's.
    CQVGuiKeyMapButton* axisA = Row(screen, 280, CQVGuiKeyMapButton::TYPE_AXIS_A);
    EXPECT_EQ(axisA->UpdateEvent(kE), CQVGuiInGameOptKeyMappings::RESULT_TAKEN);
    EXPECT_EQ(Row(screen, 280, CQVGuiKeyMapButton::TYPE_AXIS_B)->CurrentKey(), 0);
    screen->OnAcceptClick(nullptr);
    EXPECT_TRUE(Closed(screen));
    const std::string settings = SettingsText();
    for (const char* line : {"Action201=73", "Action200=0", "Action280A=55", "Action280B=0"}) {
        EXPECT_NE(settings.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(g_pQelInput->GetEvent(201, -1)->m_nControl, kW);
    EXPECT_EQ(g_pQelInput->GetEvent(200, -1)->m_nControl, 0);
    auto* axis = static_cast<CQelInputeventDesc2ButtonAxis*>(g_pQelInput->GetEvent(280, -1));
    EXPECT_EQ(axis->m_nControl2, kE);
    EXPECT_EQ(axis->m_nControl, 0);
}

TEST_F(KeyMappingTest, DefaultsSkipFixedRowsAndCancelWritesNothing) {
    auto* screen = Open<CQVGuiInGameOptKeyMappings>();
    const std::string before = SettingsText();
    CQVGuiKeyMapButton* back = Row(screen, 201, 0);
    CQVGuiKeyMapButton* fixed = Row(screen, 203, 0);
    back->UpdateEvent(kA);
    EXPECT_EQ(back->m_bChanged, 1);
    back->UpdateEvent(kS);
    EXPECT_EQ(back->m_bChanged, 0) << "its bound key again clears the mark";
    back->UpdateEvent(kA);
    fixed->m_bChanged = 1;
    fixed->m_nNewKey = kA;
    screen->HandleInputEvent(42, 1);
    EXPECT_EQ(back->m_bChanged, 0);
    EXPECT_EQ(fixed->m_nNewKey, kA) << "defaults skip fixed rows";
    fixed->onEventClicked(nullptr);
    EXPECT_EQ(screen->IsCapturing(), 0) << "a fixed row ignores clicks";
    back->UpdateEvent(kA);
    screen->HandleInputEvent(CQVGuiControl::kEventBack, 1);
    EXPECT_TRUE(Closed(screen));
    EXPECT_EQ(SettingsText(), before);
    EXPECT_EQ(g_pQelInput->GetEvent(201, -1)->m_nControl, kS);
}

// ---- Gameplay ----

TEST_F(OptionsScreensTest, DifficultyStaysWithinTheOfferedRowsOfAnyTable) {
    C2DA*& table = g_pRules->m_p2DArrays->m_pDifficultyOptionsTable;
    C2DA* loaded = table;
    const struct {
        int rows;
        int highest;
    } cases[] = {{4, 2}, {2, 0}, {1, 0}, {0, 0}};
    for (const auto& c : cases) {
        const std::string text = DifficultyTable(c.rows);
        C2DA small;
        ASSERT_TRUE(small.Load2DArrayFromMemory(text.data(), static_cast<uint32_t>(text.size())));
        table = &small;
        EXPECT_EQ(CQVGuiInGameGameplay::HighestDifficulty(c.rows), c.highest);
        Options().m_nDifficultyLevel = 1;
        CQVGuiInGameGameplay screen(Manager());
        for (int i = 0; i < 5; ++i) {
            screen.m_cDiffRight.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
        }
        EXPECT_EQ(screen.GetDifficulty(), c.highest) << c.rows;
        EXPECT_EQ(Options().m_nDifficultyLevel, c.highest) << c.rows;
        EXPECT_EQ(screen.m_cDiffRight.IsVisible(), 0);
        for (int i = 0; i < 5; ++i) {
            screen.m_cDifficulty.HandleInputEvent(CQVGuiControl::kEventLeft, 1);
        }
        EXPECT_EQ(Options().m_nDifficultyLevel, 0);
        EXPECT_EQ(screen.m_cDiffLeft.IsVisible(), 0);
        table = loaded;
    }
}

TEST_F(OptionsScreensTest, GameplaySwitchesFlipTheirBitsAndDefaultsRestore) {
    Options().m_nGameplayFlags = 0xC0;
    Options().m_nDifficultyLevel = 2;
    auto* screen = Open<CQVGuiInGameGameplay>();
    EXPECT_EQ(screen->GetActiveControl(), &screen->m_cDifficulty);
    for (int bit = 0; bit < CQVGuiInGameGameplay::kSwitchCount; ++bit) {
        screen->m_aSwitches[bit].HandleInputEvent(CQVGuiControl::kEventAccept, 1);
        EXPECT_EQ(Options().GetGameplayFlag(bit), 1) << bit;
        EXPECT_EQ(screen->m_aSwitches[bit].GetSelected(), 1) << bit;
    }
    screen->HandleInputEvent(42, 1);
    EXPECT_EQ(Options().m_nDifficultyLevel, 1);
    EXPECT_EQ(Options().m_nGameplayFlags, 0xC0 | 0x24);
    for (int bit = 0; bit < CQVGuiInGameGameplay::kSwitchCount; ++bit) {
        EXPECT_EQ(screen->m_aSwitches[bit].GetSelected(), bit == 2 || bit == 5) << bit;
    }
    screen->m_cKeyMap.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_NE(dynamic_cast<CQVGuiInGameOptKeyMappings*>(Manager()->GetTopModalPanel()), nullptr);
    Manager()->GetTopModalPanel()->HandleInputEvent(CQVGuiControl::kEventBack, 1);
    screen->m_cMouse.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_NE(dynamic_cast<CQVGuiOptionsMouse*>(Manager()->GetTopModalPanel()), nullptr);
}

}  // namespace
}  // namespace optionsscreentest
