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
#include "CClientShellServices.h"
#include "COzmInternal.h"
#include "COzmaraInterface.h"
#include "CQVGuiInGameAutoPause.h"
#include "CQVGuiInGameGameplay.h"
#include "CQVGuiInGameOptions.h"
#include "CQVGuiInGameOptKeyMappings.h"
#include "CQVGuiKeyMapButton.h"
#include "CQVGuiManager.h"
#include "CQVGuiOptionsCheckbox.h"
#include "CQVGuiOptionsFeedback.h"
#include "CQVGuiOptionsMain.h"
#include "CQVGuiOptionsGraphics.h"
#include "CQVGuiOptionsGraphicsAdvanced.h"
#include "CQVGuiOptionsMouse.h"
#include "CQVGuiOptionsResolution.h"
#include "CQVGuiOptionsSound.h"
#include "CQVGuiOptionsSoundAdvanced.h"
#include "CQVRules.h"
#include "CQelInput.h"
#include "CQelInputeventDesc2ButtonAxis.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "ClientFrameWorld.h"
#include "DemoGui.h"
#include "OzmGLExt.h"
#include "OzmGlobals.h"
#include "PVXPaths.h"
#include "ServerWorld.h"
#include "TwoDAWriter.h"

namespace optionsscreentest {
namespace {

using clientframetest::ClientFrameWorld;

// Plain ints, so they can be written into table cells and compared with the controls of input
// events.
constexpr int kW = CQelInput::KEYBOARD_W, kS = CQelInput::KEYBOARD_S, kA = CQelInput::KEYBOARD_A,
              kD = CQelInput::KEYBOARD_D, kQ = CQelInput::KEYBOARD_Q, kE = CQelInput::KEYBOARD_E;

// Action200 and 201 walk (play class), 202 is a mini-game action on the
// same default key as 200, 203 is shown but fixed, 204 is disabled, and
// 280 is a two-key axis of the play class on the mini-game page.
std::string KeyMapTable() {
    qeltest::TwoDATable t;
    // The cells below follow this column order. Action203 has ReMappable 0 and ForceDisplay 1,
    // which makes it visible but fixed. Action201 sorts before Action200 because its SortPos is 1
    // against 2.
    t.columns = {"Disabled",     "EventType", "Language0",    "ICPC",       "ICMiniGame", "ReMappable",
                 "ForceDisplay", "SortPos",   "ActionStrRef", "DescStrRef", "Page"};
    const std::vector<std::vector<std::string>> rows = {
        {"0", "0", std::to_string(kW), "1", "0", "1", "0", "2", "0", "0", "0"},
        {"0", "0", std::to_string(kS), "1", "0", "1", "0", "1", "0", "0", "0"},
        {"0", "0", std::to_string(kW), "0", "1", "1", "0", "0", "0", "0", "1"},
        {"0", "0", std::to_string(kD), "1", "0", "0", "1", "3", "0", "0", "0"},
        {"1", "0", std::to_string(kA), "1", "0", "1", "0", "4", "0", "0", "0"},
        {"0", "0", std::to_string(kQ), "1", "0", "1", "0", "0", "0", "0", "2"},
        {"0", "0", std::to_string(kE), "1", "0", "1", "0", "1", "0", "0", "2"},
    };
    // Labels pair with the rows by position. The A and B endings make two table rows the two
    // halves of one action, 280.
    t.rowLabels = {"Action200", "Action201",  "Action202", "Action203",
                   "Action204", "Action280A", "Action280B"};
    t.cells = rows;
    return qeltest::WriteTwoDAText(t);
}

// Every key bindable but Escape.
std::string BindableKeysTable() {
    qeltest::TwoDATable t;
    t.columns = {"Bindable"};
    // Row n stands for the key code n + KEYBOARD_START, so the Escape row is found by adding the
    // offset, not by comparing n itself.
    for (int key = 0; key < 104; ++key) {
        t.rowLabels.push_back("KEY" + std::to_string(key));
        t.cells.push_back({key + CQelInput::KEYBOARD_START == CQelInput::KEYBOARD_ESC ? "0" : "1"});
    }
    return qeltest::WriteTwoDAText(t);
}

// Builds a table with the given number of rows; 0 gives one with headings only. The gameplay test
// uses it to try tables shorter than the four rows written to the data folder.
std::string DifficultyTable(int rows) {
    std::vector<std::vector<std::string>> cells;
    for (int row = 0; row < rows; ++row) {
        cells.push_back({"Level" + std::to_string(row), "0"});
    }
    return qeltest::WriteTwoDAText(qeltest::NumberedTable({"Label", "NAME"}, cells));
}

// Passed to the server world as its data writer, so the layouts and tables are on disk before
// SetUp loads the tables and the tests build screens from the layouts.
void WriteOptionsData(const qeltest::TempDir& data) {
    for (const char* name : {"confirm_p", "optionsmain_p", "optfeedback_p", "optmouse_p", "optgameplay_p",
                             "optkeymapping_p", "optautopause_p", "optgraphics_p", "optgraphicadv_p",
                             "optresolution_p", "optsound_p", "optsoundadv_p", "optionsingame_p"}) {
        data.WriteFile(std::string(name) + ".gui", demodata::DemoGuiLayoutBytes(name));
    }
    data.WriteFile("keymap.2da", KeyMapTable());
    data.WriteFile("bindablekeys.2da", BindableKeysTable());
    data.WriteFile("difficultyopt.2da", DifficultyTable(4));
}

// Returns the settings file as it is on disk now, byte for byte, so two calls can be compared to
// prove that nothing was written. A file that cannot be opened gives an empty string.
std::string SettingsText() {
    std::string path;
    EXPECT_TRUE(PVX::TranslatePath(CClientOptions::kSettingsFile, path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Shared fixture: a server world with the options data, a client world over it with the GUI host
// calls installed, and a live input object. Tests open screens on the manager, send them events,
// and then look at the options, the settings file or the manager's stack.
class OptionsScreensTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set before SDL_Init, which picks its video driver then; the offscreen driver needs no
        // display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }
    void SetUp() override {
        // The screen size is global state that layouts and the resolution screen depend on, so it
        // is saved here and restored last in TearDown.
        m_nSavedWidth = g_nScreenWidth;
        m_nSavedHeight = g_nScreenHeight;
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        m_server = std::make_unique<qeltest::ServerWorld>("OPTIONSTEST", qeltest::SurfaceMaterialRows{},
                                                          WriteOptionsData);
        // The key map, bindable key and difficulty tables are loaded by hand here, before any
        // screen or input description needs them.
        g_pRules->m_p2DArrays->Load2DArrays_Keymap();
        g_pRules->m_p2DArrays->Load2DArrays_BindableKey();
        g_pRules->m_p2DArrays->Load2DArrays_DifficultyOptions();
        m_world = std::make_unique<ClientFrameWorld>();
        CServerQelAppInternal::s_pInternal = m_server->Internal();
        m_world->EnsureGui();
        // The manager gets the same size as the globals above.
        Manager()->SetSize(800, 600);
        App()->InstallGuiHostCalls();
        // The input object has to exist before the event descriptions are set, as the key tests
        // later look those events up in it.
        g_pQelInput = new CQelInput();
        App()->SetEventDescriptions();
    }
    void TearDown() override {
        // Teardown runs against the order of setup: input and host calls go while the client still
        // exists, then the client, then the server world under it.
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
    // Builds a screen on the heap and adds it to the manager. Extra arguments follow the manager
    // in the constructor call and are passed by value, as in Open<CQVGuiOptionsGraphics>(0).
    template <class Screen, class... Args>
    Screen* Open(Args... args) {
        auto* screen = new Screen(Manager(), args...);
        Manager()->AddPanel(screen, 3, 0);
        return screen;
    }
    // The screen closed itself: off the modal stack and marked for deletion.
    static bool Closed(const CQVGuiPanel* screen) {
        // Reads a flag in the screen itself, so it may be called only while the closed screen is
        // still allocated. Closing marks it and leaves the object in place.
        return screen->GetFlag(CQVGuiPanel::kDeletePending) != 0;
    }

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
        // The layout name tells which screen of the loop failed.
        EXPECT_EQ(panel->GetUnfoundTags(), 0) << panel->GetLayoutName();
    }
    CQVGuiInGameOptKeyMappings keys(Manager());
    EXPECT_EQ(keys.GetUnfoundTags(), 0);
}

TEST_F(OptionsScreensTest, ButtonsWidenToTheirTextAndCheckBoxesCentreTheirBox) {
    CQVGuiOptionsMain menu(Manager());
    // One width far too small for the text and one far larger than needed, to show that a button
    // grows but does not shrink.
    for (int width : {10, 2000}) {
        CQVGuiButton& button = menu.m_cGameplay;
        button.SetExtent(CQVGuiExtent(5, 6, width, 20));
        int text = 0, height = 0;
        button.m_cText.GetIdealWidthAndHeight(&text, &height);
        CQVGuiOptionsPanel::ExpandButtonToFitText(&button);
        // The minimum is the text width plus three times the button's height. At height 20 the
        // 10-wide button becomes 60 plus the text, while 2000 stays when it is the larger.
        // Position and height do not change.
        EXPECT_EQ(button.GetExtent(), CQVGuiExtent(5, 6, std::max(width, 3 * 20 + text), 20)) << width;
    }
    // The 25 x 25 box sits at the left edge, with its top at the extent's top + (height - 25) / 2
    // + 2, the division cutting towards zero. For top 100 and height 40 that is 100 + 7 + 2 = 109;
    // for top 50 and height 10 it is 50 - 7 + 2 = 45, above the control itself.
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
        // The text starts 30 from the left edge: the 25 of the box and a gap of 5.
        EXPECT_EQ(box.m_cText.GetExtent().m_nLeft, c.extent.m_nLeft + 30);
        EXPECT_EQ(box.GetExtent(), c.extent);
    }
}

TEST_F(OptionsScreensTest, BackAndCancelCloseTheMenuWithOneSoundAndOneWrite) {
    for (int event : {CQVGuiControl::kEventBack, 46}) {
        // Each pass uses its own difficulty, 2 for Back and 0 for event 46, so the text found in
        // the file must come from this pass and not from the one before.
        Options().m_nDifficultyLevel = static_cast<uint8_t>(event == 46 ? 0 : 2);
        auto* menu = Open<CQVGuiOptionsMain>();
        EXPECT_EQ(menu->GetActiveControl(), &menu->m_cGameplay);
        // Set to a value no sound in this test has, so that the 0 expected below proves a sound
        // was played.
        Manager()->m_nLastGuiSound = -1;
        if (event == CQVGuiControl::kEventBack) {
            // Back is reached through its button, while event 46 goes straight to the panel. Both
            // paths have to end in the same close.
            menu->m_cBack.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
        } else {
            menu->HandleInputEvent(event, 1);
        }
        EXPECT_TRUE(Closed(menu));
        EXPECT_FALSE(Manager()->IsOnTop(menu));
        EXPECT_EQ(Manager()->m_nLastGuiSound, 0);
        const std::string expected = "Difficulty Level=" + std::to_string(event == 46 ? 0 : 2);
        EXPECT_NE(SettingsText().find(expected), std::string::npos) << event;
        // The test takes the closed menu off the manager and deletes it itself, so the second pass
        // starts without it.
        Manager()->RemovePanel(menu);
        delete menu;
    }
}

// ---- Feedback and mouse ----

TEST_F(OptionsScreensTest, FeedbackRowsFlipTheirBitsAndDefaultRestores0x4BE) {
    // With every bit clear, one accept on each row has to turn its mark and its bit on.
    Options().m_nFeedbackFlags = 0;
    auto* screen = Open<CQVGuiOptionsFeedback>();
    ASSERT_EQ(screen->m_cOptions.GetNumControls(), CQVGuiOptionsFeedback::kRowCount);
    EXPECT_EQ(screen->m_cOptions.GetSelectedIndex(), 0);
    for (int row = 0; row < CQVGuiOptionsFeedback::kRowCount; ++row) {
        CQVGuiButtonToggle* box = screen->m_cOptions.GetControl(row)->AsButtonToggle();
        ASSERT_NE(box, nullptr);
        box->HandleInputEvent(CQVGuiControl::kEventAccept, 1);
        EXPECT_EQ(box->GetSelected(), 1) << row;
        // The row number is not taken as the bit number; kRows gives the bit that belongs to each
        // row.
        EXPECT_EQ(Options().GetFeedbackFlag(CQVGuiOptionsFeedback::kRows[row].bit), 1) << row;
    }
    // 45 on the focused row: sound 3, mark and option flip together.
    screen->HandleInputEvent(45, 1);
    EXPECT_EQ(Manager()->m_nLastGuiSound, 3);
    EXPECT_EQ(screen->m_cOptions.GetControl(0)->AsButtonToggle()->GetSelected(), 0);
    EXPECT_EQ(Options().GetFeedbackFlag(CClientOptions::FEEDBACK_HIDE_UNEQUIPPABLE), 0);
    // Changes one more flag first, so the defaults start from a known setting of it.
    Options().SetFeedbackFlag(CClientOptions::FEEDBACK_SMALL_FONTS, 1);
    screen->HandleInputEvent(42, 1);
    // 0x4BE sets bits 1 to 5, 7 and 10. The mask keeps the low 11 bits only, since bits 11 to 16
    // belong to the auto-pause screen.
    EXPECT_EQ(Options().m_nFeedbackFlags & 0x7FFu, 0x4BEu);
    for (int row = 0; row < CQVGuiOptionsFeedback::kRowCount; ++row) {
        // After the defaults the marks have to follow the bits again: every row is on except rows
        // 0 and 6.
        EXPECT_EQ(screen->m_cOptions.GetControl(row)->AsButtonToggle()->GetSelected(), row != 0 && row != 6)
            << row;
    }
    // Down past the last row stays there.
    screen->m_cOptions.SetSelectedControl(CQVGuiOptionsFeedback::kRowCount - 1, 0);
    screen->m_cOptions.HandleInputEvent(CQVGuiControl::kEventDown, 1);
    EXPECT_EQ(screen->m_cOptions.GetSelectedIndex(), CQVGuiOptionsFeedback::kRowCount - 1);
}

TEST_F(OptionsScreensTest, MouseSensitivityTakesTheSliderAndReverseButtonsWritesAtOnce) {
    Options().m_nMouseSensitivity = 44;
    Options().m_bReverseMouseButtons = 0;
    // Saved first, so the text kept below is a file that already holds sensitivity 44 and
    // unreversed buttons.
    Options().SaveOptions();
    const std::string before = SettingsText();
    auto* screen = Open<CQVGuiOptionsMouse>();
    EXPECT_EQ(screen->m_cSensitivity.GetCurValue(), 44);
    screen->m_cSensitivity.HandleInputEvent(CQVGuiControl::kEventRight, 1);
    // The option follows the slider at once, one step from 44 to 45.
    EXPECT_EQ(Options().m_nMouseSensitivity, 45);
    screen->m_cReverse.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(Options().m_bReverseMouseButtons, 1);
    EXPECT_NE(SettingsText().find("Reverse Mouse Buttons=1"), std::string::npos);
    screen->m_cReverse.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    // The sensitivity option is 45 by now, yet the file equals the one saved with 44. Toggling the
    // buttons therefore writes that setting without carrying the slider's change along.
    EXPECT_EQ(SettingsText(), before) << "toggling twice restores the file";
    // Event 42 asks for the defaults, and both the option and the slider have to return to 44.
    screen->HandleInputEvent(42, 1);
    EXPECT_EQ(Options().m_nMouseSensitivity, 44);
    EXPECT_EQ(screen->m_cSensitivity.GetCurValue(), 44);
}

// ---- Key mapping ----

class KeyMappingTest : public OptionsScreensTest {
protected:
    // Finds a row by action id and type, or gives null. An axis has two rows with one id, so the
    // type is needed to tell them apart; plain actions use type 0. Rows of other pages are found
    // too, such as 202 while page 0 is showing.
    CQVGuiKeyMapButton* Row(CQVGuiInGameOptKeyMappings* screen, int id, int type) {
        for (CQVGuiKeyMapButton* row : screen->GetRows()) {
            if (row->m_nActionId == id && row->m_nType == type) {
                return row;
            }
        }
        return nullptr;
    }
    // Ids in display order, for the current page only. The unchecked cast relies on the list
    // holding nothing but key map buttons.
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
    // Sort positions 1, 2 and 3, not the order of the table. The fixed row 203 is listed, the
    // disabled 204 is not.
    EXPECT_EQ(ShownIds(screen), (std::vector<int>{201, 200, 203}));
    EXPECT_EQ(Row(screen, 203, 0)->m_bFixed, 1);
    // The screen starts on page 0, so three steps right give 1, 2 and back to 0. The step left
    // after them wraps from 0 to 2.
    const int pages[] = {1, 2, 0};
    for (int page : pages) {
        screen->HandleInputEvent(CQVGuiControl::kEventRight, 1);
        EXPECT_EQ(screen->GetPage(), page);
    }
    screen->HandleInputEvent(CQVGuiControl::kEventLeft, 1);
    EXPECT_EQ(screen->GetPage(), 2);
    // The axis fills two rows that share its id; each is bound to its own key, checked below.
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
    // Puts the row for 201 into the state of waiting for a key, which the refused Escape must not
    // end with a change.
    screen->SetCaptureEvent(back);
    EXPECT_EQ(screen->IsCapturing(), 1);
    EXPECT_EQ(back->UpdateEvent(CQelInput::KEYBOARD_ESC), CQVGuiInGameOptKeyMappings::RESULT_REFUSED);
    EXPECT_EQ(back->m_bChanged, 0) << "a key that is not bindable leaves the row waiting";
    // W is the default of both 200 and 202. Only 200 shares the play class with 201, so only 200
    // gives the key up.
    EXPECT_EQ(back->UpdateEvent(kW), CQVGuiInGameOptKeyMappings::RESULT_TAKEN);
    EXPECT_EQ(back->CurrentKey(), kW);
    EXPECT_EQ(walk->m_bChanged, 1);
    // 0 means no key is bound. The change is a pending one, held in the row until the screen is
    // accepted.
    EXPECT_EQ(walk->CurrentKey(), 0) << "the play-class row loses the key";
    EXPECT_EQ(mini->m_bChanged, 0) << "the mini-game row keeps it";
    EXPECT_EQ(mini->CurrentKey(), kW);
    // The axis's first key may take its second's.
    CQVGuiKeyMapButton* axisA = Row(screen, 280, CQVGuiKeyMapButton::TYPE_AXIS_A);
    // E is already the second key of the same axis. The half that loses it becomes unbound, just
    // as another action would.
    EXPECT_EQ(axisA->UpdateEvent(kE), CQVGuiInGameOptKeyMappings::RESULT_TAKEN);
    EXPECT_EQ(Row(screen, 280, CQVGuiKeyMapButton::TYPE_AXIS_B)->CurrentKey(), 0);
    screen->OnAcceptClick(nullptr);
    EXPECT_TRUE(Closed(screen));
    const std::string settings = SettingsText();
    // The file stores key codes as numbers: 73 is W and 55 is E. Rows that lost their key are
    // written as 0, so the loss lasts as well.
    for (const char* line : {"Action201=73", "Action200=0", "Action280A=55", "Action280B=0"}) {
        EXPECT_NE(settings.find(line), std::string::npos) << line;
    }
    // Accepting updates the live input events along with the file.
    EXPECT_EQ(g_pQelInput->GetEvent(201, -1)->m_nControl, kW);
    EXPECT_EQ(g_pQelInput->GetEvent(200, -1)->m_nControl, 0);
    auto* axis = static_cast<CQelInputeventDesc2ButtonAxis*>(g_pQelInput->GetEvent(280, -1));
    // The halves are crossed here: the key of row A is in m_nControl2 and the key of row B in
    // m_nControl.
    EXPECT_EQ(axis->m_nControl2, kE);
    EXPECT_EQ(axis->m_nControl, 0);
}

TEST_F(KeyMappingTest, DefaultsSkipFixedRowsAndCancelWritesNothing) {
    auto* screen = Open<CQVGuiInGameOptKeyMappings>();
    // Taken after the screen opens, so the comparison at the end covers only what the screen
    // itself does.
    const std::string before = SettingsText();
    CQVGuiKeyMapButton* back = Row(screen, 201, 0);
    CQVGuiKeyMapButton* fixed = Row(screen, 203, 0);
    // A is used by the disabled Action204 only, so taking it changes no shown row.
    back->UpdateEvent(kA);
    EXPECT_EQ(back->m_bChanged, 1);
    back->UpdateEvent(kS);
    EXPECT_EQ(back->m_bChanged, 0) << "its bound key again clears the mark";
    back->UpdateEvent(kA);
    // A pending change is forced onto the fixed row by hand. It has to survive the defaults, which
    // shows that they pass the row over instead of resetting it.
    fixed->m_bChanged = 1;
    fixed->m_nNewKey = kA;
    screen->HandleInputEvent(42, 1);
    EXPECT_EQ(back->m_bChanged, 0);
    EXPECT_EQ(fixed->m_nNewKey, kA) << "defaults skip fixed rows";
    fixed->onEventClicked(nullptr);
    EXPECT_EQ(screen->IsCapturing(), 0) << "a fixed row ignores clicks";
    // Leaves a change pending, so that Back has something to throw away.
    back->UpdateEvent(kA);
    screen->HandleInputEvent(CQVGuiControl::kEventBack, 1);
    EXPECT_TRUE(Closed(screen));
    EXPECT_EQ(SettingsText(), before);
    // The live event still has its default key: neither the file nor the input saw the pending A.
    EXPECT_EQ(g_pQelInput->GetEvent(201, -1)->m_nControl, kS);
}

// ---- Gameplay ----

TEST_F(OptionsScreensTest, DifficultyStaysWithinTheOfferedRowsOfAnyTable) {
    // A reference to the pointer itself, so the table the screen reads can be swapped for a small
    // one in each case.
    C2DA*& table = g_pRules->m_p2DArrays->m_pDifficultyOptionsTable;
    C2DA* loaded = table;
    const struct {
        int rows;
        int highest;
    } cases[] = {{4, 2}, {2, 0}, {1, 0}, {0, 0}};
    // The highest level offered is the row count less 2, but not below 0: 4 rows give 2, while 2,
    // 1 and 0 rows give 0.
    for (const auto& c : cases) {
        const std::string text = DifficultyTable(c.rows);
        C2DA small;
        // This assertion comes before the swap, so an early return leaves the loaded table in
        // place.
        ASSERT_TRUE(small.Load2DArrayFromMemory(text.data(), static_cast<uint32_t>(text.size())));
        table = &small;
        EXPECT_EQ(CQVGuiInGameGameplay::HighestDifficulty(c.rows), c.highest);
        // Level 1 lies above the highest level of the shorter tables, so those cases also show
        // that an option out of range is brought back in.
        Options().m_nDifficultyLevel = 1;
        CQVGuiInGameGameplay screen(Manager());
        // Five steps are more than any of these tables offers, so the last ones push against the
        // upper end.
        for (int i = 0; i < 5; ++i) {
            screen.m_cDiffRight.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
        }
        EXPECT_EQ(screen.GetDifficulty(), c.highest) << c.rows;
        EXPECT_EQ(Options().m_nDifficultyLevel, c.highest) << c.rows;
        // An arrow is hidden when there is no further level on its side.
        EXPECT_EQ(screen.m_cDiffRight.IsVisible(), 0);
        for (int i = 0; i < 5; ++i) {
            // The value control also takes left and right events, so the way down is tested
            // without the arrow button.
            screen.m_cDifficulty.HandleInputEvent(CQVGuiControl::kEventLeft, 1);
        }
        EXPECT_EQ(Options().m_nDifficultyLevel, 0);
        EXPECT_EQ(screen.m_cDiffLeft.IsVisible(), 0);
        // The loaded table goes back before the small one is destroyed at the end of this pass.
        table = loaded;
    }
}

TEST_F(OptionsScreensTest, GameplaySwitchesFlipTheirBitsAndDefaultsRestore) {
    // Bits 6 and 7 have no switch on this screen. They are set here to show that neither the
    // switches nor the defaults touch them.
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
    // The defaults set bits 2 and 5, which is 0x24. With the two kept bits the result is 0xE4.
    EXPECT_EQ(Options().m_nGameplayFlags, 0xC0 | 0x24);
    for (int bit = 0; bit < CQVGuiInGameGameplay::kSwitchCount; ++bit) {
        EXPECT_EQ(screen->m_aSwitches[bit].GetSelected(), bit == 2 || bit == 5) << bit;
    }
    screen->m_cKeyMap.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_NE(dynamic_cast<CQVGuiInGameOptKeyMappings*>(Manager()->GetTopModalPanel()), nullptr);
    // The key mapping screen has to close before the next check, so that the mouse screen found on
    // top is the one just opened.
    Manager()->GetTopModalPanel()->HandleInputEvent(CQVGuiControl::kEventBack, 1);
    screen->m_cMouse.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_NE(dynamic_cast<CQVGuiOptionsMouse*>(Manager()->GetTopModalPanel()), nullptr);
}

}  // namespace
}  // namespace optionsscreentest

namespace optionsscreentest {
namespace {

// ---- Graphics, display modes, sound, auto-pause, in-game menu ----

TEST(OptionsRules, GammaAndVolumeSharesTreatAZeroMaximumAsOneHundred) {
    const struct {
        int value, maximum;
        float gamma, share;
    } cases[] = {
        {57, 100, 0.7256f, 0.57f}, {85, 100, 0.23f, 0.85f},  {100, 100, 0.23f, 1.0f},
        {85, 0, 0.23f, 0.85f},     {57, -3, 0.7256f, 0.57f}, {0, 100, 1.7345f, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(CQVGuiOptionsGraphics::GammaFor(c.value, c.maximum), c.gamma, 1e-4f)
            << c.value << "/" << c.maximum;
        EXPECT_NEAR(CQVGuiOptionsSound::SliderShare(c.value, c.maximum), c.share, 1e-6f) << c.value;
    }
}

// Everything not named here stays zero. The defaults describe a 32-bit mode with the default
// output, so a test row names only what makes it different.
DEVMODEA Mode(unsigned width, unsigned height, unsigned hz, unsigned bits = 32, unsigned fixed = 0) {
    DEVMODEA mode{};
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmDisplayFrequency = hz;
    mode.dmBitsPerPel = bits;
    mode.dmDisplayFixedOutput = fixed;
    return mode;
}

TEST(OptionsRules, ListedDisplayModesAndTheirTexts) {
    // The two 600-high modes show that the size passed in matters: 1366 x 600 equals it and is
    // listed, 1024 x 600 is not. The third value alone decides for 1280 x 800. A 50 Hz mode and a
    // 16-bit one are dropped.
    const struct {
        DEVMODEA mode;
        int within;
        const char* text;  // null: not listed
    } cases[] = {
        {Mode(2560, 1440, 30), 1, "2560 x 1440 @ 30 Hz"},
        {Mode(1920, 1080, 50), 1, nullptr},
        {Mode(1280, 800, 60), 1, "1280 x 800 @ 60 Hz"},
        {Mode(1280, 800, 60), 0, nullptr},
        {Mode(1024, 600, 60), 1, nullptr},
        {Mode(1366, 600, 60), 1, "1366 x 600 @ 60 Hz"},
        {Mode(1280, 800, 60, 16), 1, nullptr},
        {Mode(1280, 800, 0, 32, 1), 1, "1280 x 800 (stretched)"},
        {Mode(1280, 800, 1, 32, 0), 1, "1280 x 800 "},
    };
    for (const auto& c : cases) {
        CQelString text;
        const int listed = CQVGuiOptionsResolution::ModeText(c.mode, c.within, 1366, 600, &text);
        // The result is 1 or 0 and is compared with whether the row has a text. The text is
        // checked only for listed modes. A rate of 1 means the hardware default on Windows, so no
        // rate is printed and the space before it remains.
        EXPECT_EQ(listed, c.text != nullptr) << c.mode.dmPelsWidth << "x" << c.mode.dmPelsHeight;
        if (c.text != nullptr) {
            EXPECT_STREQ(text.CStr(), c.text);
        }
    }
}

// Adds hooks for the display screens. Rebuilding the renderer is replaced by a counter, so tests
// can tell whether a screen asked for it without a window being made again.
class OptionsScreens171Test : public OptionsScreensTest {
protected:
    void SetUp() override {
        OptionsScreensTest::SetUp();
        // Saved after the base SetUp has installed the host calls and put back before the base
        // TearDown, so the base fixture sees its own table both times.
        m_savedReInit = g_cClientShellServices.ReInitOzmara;
        s_nReInits = 0;
        g_cClientShellServices.ReInitOzmara = [](unsigned, unsigned, unsigned char, int, int) {
            ++s_nReInits;
        };
    }
    void TearDown() override {
        g_cClientShellServices.ReInitOzmara = m_savedReInit;
        // Reset after every test, though only some of them replace these sources. The hooks are
        // static and would otherwise reach the next test.
        CQVGuiOptionsGraphicsAdvanced::s_pfnAntiAliasSupported = &OzmQueryAntiAliasingMode;
        COzmInternal::SetDisplayModeSource(nullptr);
        // The desktop a test's mode source reported is not the display's.
        COzmaraInterface::ForgetDesktopResolution();
        OptionsScreensTest::TearDown();
    }
    decltype(CClientShellServices::ReInitOzmara) m_savedReInit = nullptr;
    // Static because the replacement function cannot capture the fixture. SetUp sets it back to
    // zero.
    static inline int s_nReInits = 0;
};

TEST_F(OptionsScreens171Test, EveryScreenBindsEveryTagOfItsDemoLayout) {
    // Declared before the array because the advanced screen keeps to this parent, and locals are
    // destroyed in reverse order, so the parent outlives it.
    CQVGuiOptionsGraphics graphics(Manager(), 0);
    std::unique_ptr<CQVGuiOptionsPanel> panels[] = {
        std::make_unique<CQVGuiInGameAutoPause>(Manager()),
        std::make_unique<CQVGuiOptionsSound>(Manager()),
        std::make_unique<CQVGuiOptionsSoundAdvanced>(Manager()),
        std::make_unique<CQVGuiOptionsGraphicsAdvanced>(Manager(), &graphics),
        std::make_unique<CQVGuiOptionsResolution>(Manager()),
        std::make_unique<CQVGuiInGameOptions>(Manager())};
    EXPECT_EQ(graphics.GetUnfoundTags(), 0);
    for (const auto& panel : panels) {
        EXPECT_EQ(panel->GetUnfoundTags(), 0) << panel->GetLayoutName();
    }
}

// Three modes and a duplicate; the list can lose its last two modes. The
// desktop (the current settings) is 1920 x 1080 at 60 Hz.
int g_nListedModes = 4;
// Stands in for the system's mode enumeration: it fills the mode and returns 1, or returns 0 past
// the end, which stops the caller's loop.
BOOL FixedModes(LPCSTR, DWORD index, DEVMODEA* mode) {
    const DEVMODEA modes[] = {Mode(1024, 720, 60), Mode(1024, 768, 60), Mode(1024, 768, 60),
                              Mode(1920, 1080, 50)};
    // Tested before the range check, because this constant is a very large index that would
    // otherwise count as past the end.
    if (index == ENUM_CURRENT_SETTINGS) {
        *mode = Mode(1920, 1080, 60);
        return 1;
    }
    if (index >= static_cast<DWORD>(g_nListedModes)) {
        return 0;
    }
    *mode = modes[index];
    return 1;
}
// 0 is the Windows code for a successful display change, so each switch is accepted without
// touching the real display.
LONG NoChange(DEVMODEA*, DWORD) {
    return 0;
}

TEST_F(OptionsScreens171Test, TheModeListDropsDuplicatesAndWritesOnlyASwitchThatSucceeded) {
    // Static, since only its address is handed over and it stays installed until TearDown, after
    // this function has returned.
    static const OzmDisplayModeSource source{&FixedModes, &NoChange};
    COzmInternal::SetDisplayModeSource(&source);
    // The desktop as the source reports it, whatever an earlier case read.
    COzmaraInterface::ForgetDesktopResolution();
    unsigned desktopWidth = 0, desktopHeight = 0;
    COzmaraInterface::GetDesktopResolution(&desktopWidth, &desktopHeight);
    ASSERT_EQ(desktopWidth, 1920u);
    ASSERT_EQ(desktopHeight, 1080u);
    g_nListedModes = 4;
    // The current size and rate match the second distinct mode, which is why the list opens with
    // index 1 selected.
    g_nScreenWidth = 1024;
    g_nScreenHeight = 768;
    g_nDesiredFullScreenRefreshRate = 60;
    auto* menu = Open<CQVGuiOptionsMain>();
    auto* graphics = new CQVGuiOptionsGraphics(Manager(), 0);
    Manager()->AddPanel(graphics, 3, 0);
    auto* list = new CQVGuiOptionsResolution(Manager());
    Manager()->AddPanel(list, 1, 0);
    ASSERT_EQ(list->m_cModes.GetNumControls(), 2) << "the duplicate and the 50 Hz mode are left out";
    EXPECT_EQ(list->m_cModes.GetSelectedIndex(), 1);
    const std::string before = SettingsText();
    // The chosen mode no longer enumerates: nothing is written, the
    // screens are rebuilt all the same.
    g_nListedModes = 1;
    // Only 1024 x 720 is still enumerated while 1024 x 768 is selected, so the switch fails.
    list->OnResolutionChosen(nullptr);
    EXPECT_EQ(SettingsText(), before);
    EXPECT_TRUE(Closed(list) && Closed(graphics) && Closed(menu));
    // A new graphics screen has taken the place of the three closed ones, even after a failed
    // switch.
    auto* fresh = dynamic_cast<CQVGuiOptionsGraphics*>(Manager()->GetTopModalPanel());
    ASSERT_NE(fresh, nullptr);
    // A mode that switches is written.
    g_nListedModes = 4;
    auto* again = new CQVGuiOptionsResolution(Manager());
    Manager()->AddPanel(again, 1, 0);
    // Index 0 is 1024 x 720. It has the same width as the current mode, so the height shows that
    // the switch took place.
    again->m_cModes.SetSelectedControl(0, 0);
    again->OnResolutionChosen(nullptr);
    EXPECT_EQ(g_nScreenHeight, 720u);
    const std::string settings = SettingsText();
    for (const char* line : {"Width=1024", "Height=720", "RefreshRate=60", "Stretched=0"}) {
        EXPECT_NE(settings.find(line), std::string::npos) << line;
    }
}

TEST_F(OptionsScreens171Test, AntiAliasingStepsOverUnsupportedCountsAndCancelKeepsTheOptions) {
    // Only 4 samples are supported, so one step right from 0 has to land on 4, and one step left
    // from there on 0 again.
    CQVGuiOptionsGraphicsAdvanced::s_pfnAntiAliasSupported = [](int samples) { return samples == 4 ? 1 : 0; };
    Options().m_nAntiAlias = 0;
    auto* graphics = Open<CQVGuiOptionsGraphics>(0);
    auto* screen = new CQVGuiOptionsGraphicsAdvanced(Manager(), graphics);
    Manager()->AddPanel(screen, 3, 0);
    EXPECT_EQ(screen->GetReInitialize(), 0);
    screen->m_cAntiAliasRight.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(screen->GetAntiAlias(), 4);
    Manager()->m_nLastGuiSound = -1;
    // No higher count is supported. The value stays at 4, but the press still plays sound 1 and
    // the right arrow is hidden.
    screen->m_cAntiAliasRight.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(screen->GetAntiAlias(), 4);
    EXPECT_EQ(Manager()->m_nLastGuiSound, 1);
    EXPECT_EQ(screen->m_cAntiAliasRight.IsVisible(), 0);
    screen->m_cAntiAliasLeft.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(screen->GetAntiAlias(), 0);
    // Makes 4 the pending choice again, so Cancel has a change to drop. The option stays 0 and no
    // rebuild is asked for.
    screen->m_cAntiAliasRight.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    screen->m_cCancel.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_TRUE(Closed(screen));
    EXPECT_EQ(Options().m_nAntiAlias, 0);
    EXPECT_EQ(s_nReInits, 0);
}

TEST_F(OptionsScreens171Test, VerticalSyncAloneAppliesWithoutReinitialisingAndTexturesFollowTheTable) {
    Options().m_nVSync = 1;
    Options().m_nTexQual = 0;
    auto* graphics = Open<CQVGuiOptionsGraphics>(0);
    auto* screen = new CQVGuiOptionsGraphicsAdvanced(Manager(), graphics);
    Manager()->AddPanel(screen, 3, 0);
    EXPECT_EQ(screen->m_cTexQual.IsEnabled(), 0) << "no texpacks table: nothing to choose";
    screen->m_cVSync.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    // Back applies the pending choice on this screen, unlike its Cancel button. Vertical sync goes
    // from 1 to 0 without the renderer being rebuilt.
    screen->HandleInputEvent(CQVGuiControl::kEventBack, 1);
    EXPECT_TRUE(Closed(screen));
    EXPECT_EQ(Options().m_nVSync, 0);
    EXPECT_EQ(s_nReInits, 0);
}

TEST_F(OptionsScreens171Test, AdvancedSoundWritesOnlyAChangeAndHidesLevelsItCannotReach) {
    Options().m_nEAXLevel = 0;
    Options().m_bForceSoftware = 0;
    const std::string before = SettingsText();
    auto* screen = Open<CQVGuiOptionsSoundAdvanced>();
    // With neither arrow showing, there is no other level to step to from 0.
    EXPECT_EQ(screen->m_cLevelLeft.IsVisible(), 0);
    EXPECT_EQ(screen->m_cLevelRight.IsVisible(), 0);
    screen->HandleInputEvent(CQVGuiControl::kEventBack, 1);
    EXPECT_EQ(SettingsText(), before) << "no change writes nothing";
    auto* again = Open<CQVGuiOptionsSoundAdvanced>();
    again->m_cSoftware.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    // The choice is held as pending in the screen, and forcing software also disables the level
    // control.
    EXPECT_EQ(again->GetPendingSoftware(), 1);
    EXPECT_EQ(again->m_cLevel.IsEnabled(), 0);
    // Back stores the pending values. Both sound settings are then in the file, including the
    // level that did not change.
    again->HandleInputEvent(CQVGuiControl::kEventBack, 1);
    EXPECT_EQ(Options().m_bForceSoftware, 1);
    const std::string settings = SettingsText();
    EXPECT_NE(settings.find("EAX=0"), std::string::npos);
    EXPECT_NE(settings.find("Force Software=1"), std::string::npos);
}

TEST_F(OptionsScreens171Test, AutoPauseMarksReachTheOptionsOnlyWhenTheScreenCloses) {
    // Clears bits 11 to 16, one for each of the six auto-pause marks, and leaves the feedback bits
    // below them alone.
    Options().m_nFeedbackFlags &= ~(0x3Fu << 11);
    auto* screen = Open<CQVGuiInGameAutoPause>();
    EXPECT_EQ(screen->ShouldFreeMouseOnAdd(), 0);
    screen->m_aBoxes[0].HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    // The mark is set in the screen only; the option bit has to wait until Back closes it.
    EXPECT_EQ(Options().GetFeedbackFlag(11), 0);
    screen->HandleInputEvent(CQVGuiControl::kEventBack, 1);
    EXPECT_EQ(Options().GetFeedbackFlag(11), 1);
    auto* again = Open<CQVGuiInGameAutoPause>();
    again->HandleInputEvent(42, 1);
    // 0x2A has bits 1, 3 and 5 set, which are option bits 12, 14 and 16 after the shift. It is
    // checked before this screen closes, so the defaults go straight to the options. Box 0, set
    // earlier, is cleared by them.
    EXPECT_EQ((Options().m_nFeedbackFlags >> 11) & 0x3Fu, 0x2Au) << "bits 12, 14 and 16";
    for (int k = 0; k < CQVGuiInGameAutoPause::kBoxCount; ++k) {
        EXPECT_EQ(again->m_aBoxes[k].GetSelected(), k % 2) << k;
    }
}

TEST_F(OptionsScreens171Test, TheInGameMenuFocusesSaveFirstThenLoad) {
    CQVGuiInGameOptions menu(Manager());
    // The menu lives on the stack and is added by address, so it has to be removed again before
    // the test returns.
    Manager()->AddPanel(&menu, 0, 0);
    EXPECT_EQ(menu.GetActiveControl(), &menu.m_aButtons[CQVGuiInGameOptions::BUTTON_SAVE]);
    Manager()->RemovePanel(&menu);
    Manager()->AddPanel(&menu, 0, 0);
    // The same object is added a second time: the first showing focused Save, and from then on
    // Load is focused.
    EXPECT_EQ(menu.GetActiveControl(), &menu.m_aButtons[CQVGuiInGameOptions::BUTTON_LOAD]);
    Manager()->RemovePanel(&menu);
}

}  // namespace
}  // namespace optionsscreentest
