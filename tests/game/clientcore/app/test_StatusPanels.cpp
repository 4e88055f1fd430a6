// The status summary, death display, tutorial box, bark bubble and
// area-transition prompt on the demo data's layouts, in a client whose GUI
// calls are installed the production way, over a talk table whose texts
// show their tokens.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCTrigger.h"
#include "CQVGlobalVariableTable.h"
#include "CQVGuiBarkBubble.h"
#include "CQVGuiDeathDisplay.h"
#include "CQVGuiInGameAreaTransition.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiSaveLoad.h"
#include "CQVGuiStatusSummary.h"
#include "CQVGuiTutorialBox.h"
#include "CQVParty.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVTlkTable.h"
#include "CServerQelAppInternal.h"
#include "CStatusSummary.h"
#include "CTwoDimArrays.h"
#include "ClientFrameWorld.h"
#include "DemoGui.h"
#include "OzmGlobals.h"
#include "ServerWorld.h"
#include "TlkWriter.h"

namespace statuspaneltest {
namespace {

using clientframetest::ClientFrameWorld;

// The object id these tests pass when there is no speaker, trigger or other object to name.
constexpr uint64_t kNone = 0x7F000000;

// Fills the server world's data directory with the layouts, the tutorial table and the talk table.
// It is handed to the ServerWorld constructor, so the files are there before SetUp loads the
// tutorial table and opens the talk table.
void WriteStatusData(const qeltest::TempDir& data) {
    for (const char* name : {"confirm_p", "barkbubble_p", "areatrans_p", "statussummary_p", "gameover_p"})
        data.WriteFile(std::string(name) + ".gui", demodata::DemoGuiLayoutBytes(name));
    // Row 0: three pages and a controller-button icon in mixed case; row 1:
    // no first page; row 2: one page and an icon of its own.
    data.WriteFile("tutorial.2da", "2DA V2.0\n\n   Message_PC0 Message_PC1 Message_PC2 Icon\n"
                                   "0  100 101 102 xButton\n"
                                   "1  **** 101 **** ****\n"
                                   "2  103 **** **** tut_icon\n");
    qeltest::TlkFile file;
    // The table is sized past the highest entry used, 42491. Entries that are not filled in keep
    // their default, so a text a test does not care about has no wording of its own.
    file.entries.resize(42500);
    for (uint32_t page : {100u, 101u, 102u, 103u})
        file.entries[page] = qeltest::TlkEntry("page " + std::to_string(page));
    file.entries[42491] = qeltest::TlkEntry("not this character's save");
    data.WriteFile("dialog.tlk", qeltest::WriteTlk(file));
}

// The HUD as the in-game GUI forwards to it: the flashing notices.
class FlashRecorder : public CGuiInGameHud {
public:
    // There is no HUD panel behind this recorder, so it returns null; apart from the flashes, the
    // other calls are accepted and dropped.
    CQVGuiPanel* GetHudPanel() override { return nullptr; }
    void SetTarget(uint64_t, int) override {}
    void SetCombatMessage(uint64_t) override {}
    void AddFloatyText(uint64_t, const CQelString&, const Vector&, float) override {}
    void ShowFlashingStatus(int type) override { flashes.push_back(type); }
    void ShowHudMessage(uint32_t, float) override {}
    void DisplayToolTipMessage() override {}
    void RemoveToolTipMessage() override {}
    void ResetPartyMemberItemUse() override {}
    void ClearOneAction() override {}
    void SwapWeapons() override {}
    std::vector<int> flashes;
};

// A save list the death display's load choices read.
class FakeSaveLoad : public CQVGuiSaveLoad {
public:
    // The number of saves and the result of launching one are fixed at construction, so a test can
    // choose each outcome without files on disk.
    FakeSaveLoad(int saves, int launches) : CQVGuiSaveLoad(nullptr, 0, 0, 1), m_nSaves(saves), m_nLaunches(launches) {}
    void SetEndGameMode() override { ++s_nEndGameModes; }
    int GetSaveCount() override { return m_nSaves; }
    int LaunchMostRecentSave() override {
        ++s_nLaunches;
        return m_nLaunches;
    }
    int m_nSaves;
    int m_nLaunches;
    // The counters are static because the death display makes the save list itself and the test
    // never holds that object. They outlive a single test, so the launch counter is set to 0
    // before each case that reads it.
    static inline int s_nEndGameModes = 0;
    static inline int s_nLaunches = 0;
};

class DeathDisplayWithSaves : public CQVGuiDeathDisplay {
public:
    DeathDisplayWithSaves(CQVGuiManager* manager, int saves, int launches)
        : CQVGuiDeathDisplay(manager), m_nSaves(saves), m_nLaunches(launches) {}
    // Overrides the point where the display obtains its save list, so the display's own handling
    // of the choices runs unchanged over the fake one.
    CQVGuiSaveLoad* MakeSaveLoad() override { return new FakeSaveLoad(m_nSaves, m_nLaunches); }
    int m_nSaves;
    int m_nLaunches;
};

// Joins a server world, which supplies rules and tables, to a started client with its GUI at 800
// by 600. The HUD is replaced by a recorder and the talk table by one whose texts show their
// tokens, so the tests can compare the exact wording of a row.
class StatusPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen size lives in globals shared with other tests, so the old values are kept
        // here and restored in TearDown.
        m_nSavedWidth = g_nScreenWidth;
        m_nSavedHeight = g_nScreenHeight;
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        m_server = std::make_unique<qeltest::ServerWorld>("STATUSTEST", qeltest::SurfaceMaterialRows{},
                                                          WriteStatusData);
        // Loaded explicitly now that the server world has its data; the tutorial box later takes
        // its pages and icons from this table.
        g_pRules->m_p2DArrays->Load2DArrays_Tutorial();
        m_world = std::make_unique<ClientFrameWorld>();
        CServerQelAppInternal::s_pInternal = m_server->Internal();
        m_world->EnsureGui();
        Manager()->SetSize(800, 600);
        App()->InstallGuiHostCalls();
        m_pTalk = new CQVTlkTable();
        ASSERT_EQ(m_pTalk->AddFile(CQelString("STATUSTEST:dialog"), 0), 1);
        // The server's table is remembered before the global is redirected, so that TearDown can
        // put it back before deleting the test's own.
        m_pServerTalk = g_pTlkTable;
        g_pTlkTable = m_pTalk;
        g_pQVTlkTable = m_pTalk;
        App()->InstallGUIStringService(m_pTalk);
        // The GUI texts of the summary, sorted as the client's cache keeps
        // them: tokens show.
        for (auto [ref, text] : std::vector<std::pair<uint64_t, const char*>>{{42437, "gained <CUSTOM0>"},
                                                                             {42438, "xp <CUSTOM0>"},
                                                                             {42442, "got <CUSTOM0>"},
                                                                             {42627, "lost <CUSTOM0>"},
                                                                             {47933, "net: "},
                                                                             {47934, "net dark"},
                                                                             {47935, "net light"},
                                                                             {48391, "Ana"},
                                                                             {48607, "liked by <CUSTOM0>"},
                                                                             {102045, "Bo"}})
            App()->m_aGUIStrings.Add(CGuiStringStruct{ref, CQelString(text)});
        ASSERT_EQ(Gui()->Initialize(), 1);
        // The GUI is pointed at a member of this fixture. TearDown sets the pointer back to null
        // before the world is reset, so the GUI never reaches for the recorder while it is being
        // destroyed.
        Gui()->m_pMainInterface = &m_hud;
    }
    void TearDown() override {
        Gui()->m_pMainInterface = nullptr;
        if (App()->m_pParty != nullptr)
            App()->m_pParty->ClearParty();
        CClientQelAppInternal::UninstallGuiHostCalls();
        // The client goes first, while the talk table and the server world still exist. Only then
        // are the globals turned away from the test's table and the table deleted, and the server
        // world follows last.
        m_world.reset();
        g_pTlkTable = m_pServerTalk;
        g_pQVTlkTable = nullptr;
        delete m_pTalk;
        m_server.reset();
        g_nScreenWidth = m_nSavedWidth;
        g_nScreenHeight = m_nSavedHeight;
    }
    CClientQelAppInternal* App() { return m_world->App(); }
    CQVGuiManager* Manager() { return App()->m_pGuiManager; }
    CGuiInGame* Gui() { return App()->m_pInGameGui; }
    CQVGuiStatusSummary& Summary() { return *Gui()->m_pStatusSummary; }
    // Shows the summary box and returns the shown rows' numbers.
    std::vector<int> ShownRows() {
        // The pending flag is set by hand so that the box is shown even when nothing was recorded,
        // which the tests for empty boxes rely on.
        Summary().m_cStatus.m_nFlags |= CStatusSummary::FLAG_DISPLAY_PENDING;
        // Cleared just before showing, so the recorded flashes belong to this showing alone.
        m_hud.flashes.clear();
        Gui()->ShowStatusSummary();
        EXPECT_TRUE(Manager()->PanelExists(&Summary()));
        std::vector<int> rows;
        for (int category = 0; category < CQVGuiStatusSummary::kCategories; ++category) {
            if (Summary().GetRow(category).shown) {
                rows.push_back(category);
                // A row counted as shown must also have its text control visible, which ties the
                // row's data to what the player sees.
                EXPECT_TRUE(Summary().m_aTexts[category].GetFlag(CQVGuiControl::kVisible));
            }
        }
        return rows;
    }
    std::string RowText(int category) { return Summary().GetRow(category).text.CStr(); }
    // A party member with a server twin; its client creature.
    CQVCCreature* NewMember() {
        // The server creature is made first, because the client creature must enter under the id
        // derived from it. That id is what lets GetServerCreature find the twin later. The hit
        // points keep the member from counting as dead.
        auto* server = new CQVSCreature();
        server->m_bPartyMember = 1;
        server->m_nBaseHitPoints = 20;
        server->m_nCurrentHitPoints = 20;
        auto* client = new CQVCCreature();
        const uint64_t id = m_world->Enter(client, ServerToClientObjectId(server->m_idSelf));
        EXPECT_GE(App()->m_pParty->AddCharacter(id), 0);
        return client;
    }

    unsigned m_nSavedWidth = 0, m_nSavedHeight = 0;
    std::unique_ptr<qeltest::ServerWorld> m_server;
    std::unique_ptr<ClientFrameWorld> m_world;
    CQVTlkTable* m_pTalk = nullptr;
    CTlkTable* m_pServerTalk = nullptr;
    FlashRecorder m_hud;
};

// ---- Status summary ----

TEST_F(StatusPanelsTest, SummaryBindsEveryRowOfItsLayout) {
    // The tags stand in the order of the category numbers, so index 1 is credits and index 2 is
    // experience. Moving a category without moving its tag here would break the match.
    const char* const tags[] = {"LBL_JOURNAL", "LBL_CREDITS", "LBL_XP", "LBL_STEALTH", "LBL_DARKPATH",
                                "LBL_LIGHTPATH", "LBL_NETSHIFT", "LBL_RECEIVED", "LBL_LOST", "LBL_INFLUENCE_RECV",
                                "LBL_INFLUENCE_LOST", "LBL_MAX_FP_GAINED", "LBL_MAX_FP_LOST"};
    for (int i = 0; i < CQVGuiStatusSummary::kCategories; ++i) {
        EXPECT_STREQ(Summary().m_aIcons[i].GetTag().CStr(), tags[i]);
        // A row's text control carries the icon's tag with an ending: LBL_XP goes with
        // LBL_XP_DESC.
        EXPECT_STREQ(Summary().m_aTexts[i].GetTag().CStr(), (std::string(tags[i]) + "_DESC").c_str());
    }
    EXPECT_STREQ(Summary().m_cOkButton.GetTag().CStr(), "BTN_OK");
}

TEST_F(StatusPanelsTest, CreditRowsShowTheNetChange) {
    // The amounts of one case are added up before the box is shown. Gains and losses together give
    // a net text: 100 - 150 = -50 reads "net: lost 50". Changes of one sign do not: 20 + 5 reads
    // plainly "gained 25".
    const struct {
        std::vector<int> amounts;
        bool net;
        const char* text;
    } cases[] = {
        {{100, -150}, true, "net: lost 50"},
        {{100, -50}, true, "net: gained 50"},
        {{-30}, false, "lost 30"},
        {{20, 5}, false, "gained 25"},
    };
    for (const auto& c : cases) {
        for (int amount : c.amounts)
            Gui()->UpdateStatus(1, amount);
        // The flag has to be read before ShownRows, because showing the box clears it.
        EXPECT_EQ((Summary().m_cStatus.m_nFlags & CStatusSummary::FLAG_CREDITS_NET) != 0, c.net);
        EXPECT_EQ(ShownRows(), std::vector<int>{CQVGuiStatusSummary::kCredits});
        EXPECT_EQ(RowText(CQVGuiStatusSummary::kCredits), c.text);
        EXPECT_EQ(m_hud.flashes, std::vector<int>{CQVGuiStatusSummary::kCredits});
        // Accept only marks the box for removal, and the manager's update takes it off the list.
        // The showing already cleared the record, so the next case starts counting from zero.
        Summary().HandleInputEvent(39, 1);
        Manager()->Update(0.0f);
        EXPECT_FALSE(Manager()->PanelExists(&Summary()));
    }
}

TEST_F(StatusPanelsTest, AlignmentRowsAndTheirFlashes) {
    using S = CQVGuiStatusSummary;
    // Equal shifts: both rows, no net row and no flash.
    Gui()->UpdateStatus(5, 5);
    // Kind 5 records a light shift and kind 4 a dark one, which is passed as a negative number.
    // Here 5 and -5 cancel, so neither sound flag stays set.
    Gui()->UpdateStatus(4, -5);
    EXPECT_EQ(Summary().m_cStatus.m_nFlags & (CStatusSummary::FLAG_DARK_ALIGN_SOUND | CStatusSummary::FLAG_LIGHT_ALIGN_SOUND), 0);
    EXPECT_EQ(ShownRows(), (std::vector<int>{S::kDarkPath, S::kLightPath}));
    EXPECT_TRUE(m_hud.flashes.empty());
    Summary().HandleInputEvent(39, 1);
    // A light shift alone: its row and flash, no net row.
    Gui()->UpdateStatus(5, 3);
    EXPECT_EQ(ShownRows(), std::vector<int>{S::kLightPath});
    EXPECT_EQ(m_hud.flashes, std::vector<int>{S::kLightPath});
    Summary().HandleInputEvent(39, 1);
    // Different shifts: the net row names the larger side.
    Gui()->UpdateStatus(5, 2);
    Gui()->UpdateStatus(4, -7);
    // The light shift is 2 and the dark one 7, so the net row names the dark side, and only the
    // dark row flashes.
    EXPECT_EQ(ShownRows(), (std::vector<int>{S::kDarkPath, S::kLightPath, S::kNetShift}));
    EXPECT_EQ(RowText(S::kNetShift), "net dark");
    EXPECT_EQ(m_hud.flashes, std::vector<int>{S::kDarkPath});
}

TEST_F(StatusPanelsTest, AlignmentShiftsSaturateAt255) {
    CStatusSummary& record = Summary().m_cStatus;
    // Each case adds first, second and first again. 100 three times makes 300 and stops at 255;
    // the 200 in that row is the sum after two steps, which the check below turns into the
    // expected 255. With -128 the dark side gets 128 a time, a size that a signed byte cannot hold
    // as a positive number.
    for (auto [first, second, light, dark] : {std::tuple{100, 100, 200, 0}, {127, 127, 255, 0}, {-128, -128, 0, 255}}) {
        record = CStatusSummary();
        Summary().AddAlignmentShift(static_cast<int8_t>(first));
        Summary().AddAlignmentShift(static_cast<int8_t>(second));
        Summary().AddAlignmentShift(static_cast<int8_t>(first));
        EXPECT_EQ(record.m_nLightShift, light == 200 ? 255 : light) << first;
        EXPECT_EQ(record.m_nDarkShift, dark) << first;
    }
    // 250 + 10 stays 255 rather than wrapping to 4.
    record = CStatusSummary();
    record.m_nLightShift = 250;
    // Starts just under the limit, so one small step is enough to tell stopping at the top from
    // wrapping round: 260 would become 4 in a byte.
    Summary().AddAlignmentShift(10);
    EXPECT_EQ(record.m_nLightShift, 255);
}

TEST_F(StatusPanelsTest, InfluenceNamesOnlyTheFirstTwelveMembers) {
    using S = CQVGuiStatusSummary;
    // These members are recorded but have no name to show. The row must then stay hidden instead
    // of appearing with an empty list.
    for (int member : {12, 20, 31})
        Gui()->UpdateStatus(9, member);
    EXPECT_TRUE(ShownRows().empty()) << "bits 12 to 31 name nobody";
    Summary().HandleInputEvent(39, 1);
    Gui()->UpdateStatus(9, 0);
    Gui()->UpdateStatus(9, 1);
    Gui()->UpdateStatus(9, 13);
    EXPECT_EQ(ShownRows(), std::vector<int>{S::kInfluenceGained});
    // Members 0 and 1 are joined with a comma in the order of their numbers, and member 13 drops
    // out without leaving a stray separator.
    EXPECT_EQ(RowText(S::kInfluenceGained), "liked by Ana, Bo");
}

TEST_F(StatusPanelsTest, SuppressedSurvivesEveryShowingAndTheRestClears) {
    Gui()->SuppressStatusSummary(3);
    // The values are written straight into the record, so the test checks showing and clearing
    // without going through UpdateStatus.
    Summary().m_cStatus.m_nValues[CQVGuiStatusSummary::XP] = 40;
    Summary().m_cStatus.m_nLightShift = 2;
    Summary().m_cStatus.m_nFlags |= CStatusSummary::FLAG_JOURNAL | CStatusSummary::FLAG_LEVEL_UP_SOUND;
    EXPECT_EQ(ShownRows(), (std::vector<int>{CQVGuiStatusSummary::kJournal, CQVGuiStatusSummary::kXp,
                                             CQVGuiStatusSummary::kLightPath}));
    EXPECT_EQ(RowText(CQVGuiStatusSummary::kXp), "xp 40");
    const CStatusSummary& record = Summary().m_cStatus;
    // The mask covers the low eleven flag bits. Clearing them together with the values stops the
    // next box from repeating the same news, while the suppressed count of 3 has to survive.
    EXPECT_EQ(record.m_nFlags & 0x7FF, 0);
    EXPECT_EQ(record.m_nLightShift, 0);
    EXPECT_EQ(record.m_nValues[CQVGuiStatusSummary::XP], 0);
    EXPECT_EQ(record.m_nValues[CQVGuiStatusSummary::SUPPRESSED], 3);
    Summary().HandleInputEvent(39, 1);
    // Without the box: the flashes and the same clearing.
    Summary().m_cStatus.m_nFlags |= CStatusSummary::FLAG_ITEM_RECEIVED;
    m_hud.flashes.clear();
    // This path raises the flashes without opening the panel. It must clear the record just as the
    // box does, or the notices would flash again next time.
    Summary().DisplayStatus();
    EXPECT_EQ(m_hud.flashes, std::vector<int>{CQVGuiStatusSummary::kReceived});
    EXPECT_EQ(record.m_nFlags, 0);
    EXPECT_EQ(record.m_nValues[CQVGuiStatusSummary::SUPPRESSED], 3);
}

TEST_F(StatusPanelsTest, EmptyBoxHoldsOnlyOkAtTheFirstRow) {
    EXPECT_TRUE(ShownRows().empty());
    for (int i = 0; i < CQVGuiStatusSummary::kCategories; ++i)
        EXPECT_FALSE(Summary().m_aIcons[i].GetFlag(CQVGuiControl::kVisible));
    // With no rows shown, the button moves up to where the first row would be, at 18. The box then
    // ends 20 below the button: with a button 30 high it would be 18 + 20 + 30 = 68.
    EXPECT_EQ(Summary().m_cOkButton.GetExtent().m_nTop, 18);
    EXPECT_EQ(Summary().GetExtent().m_nHeight, 18 + 20 + Summary().m_cOkButton.GetExtent().m_nHeight);
}

TEST_F(StatusPanelsTest, ClosingLiftsThePauseAndEmptiesTheReceivedNames) {
    CQelLocString name;
    name.AddString(0, CQelString("Datapad"));
    Gui()->m_lReceivedItemNames.push_back(name);
    Gui()->UpdateStatus(7, 0);
    EXPECT_EQ(ShownRows(), std::vector<int>{CQVGuiStatusSummary::kReceived});
    // The name ends with a line break, so several received items would stand one below the other.
    EXPECT_EQ(RowText(CQVGuiStatusSummary::kReceived), "got Datapad\n");
    EXPECT_EQ(App()->m_nPauseReason, 6) << "the box pauses combat";
    // Stands for a frame that carried out the pause the box asked for: the server is paused and
    // the frame flags are empty, so what is read afterwards comes from closing.
    m_world->m_pServer->m_nPause = 2;
    App()->m_nFrameFlags = 0;
    // The second argument is 0 for a release and 1 for a press. Releasing either escape or the OK
    // button must not close the box, as the key that led to it may still be held.
    Summary().HandleInputEvent(40, 0);
    Summary().m_cOkButton.HandleInputEvent(39, 0);
    Manager()->Update(0.0f);
    EXPECT_TRUE(Manager()->PanelExists(&Summary())) << "a release closes nothing";
    Summary().HandleInputEvent(40, 1);
    EXPECT_TRUE(Gui()->m_lReceivedItemNames.empty());
    // A requested state of 0 together with no pause reason shows that the box gives up the pause
    // it asked for.
    EXPECT_EQ(App()->m_nRequestedPauseState, 0);
    EXPECT_EQ(App()->m_nPauseReason, 0);
}

TEST_F(StatusPanelsTest, ClosingOffersTheLevelUpDialogueOnce) {
    CQVGlobalVariableTable* globals = m_world->m_pServer->GetGlobalVariableTable();
    const CQelString fired("000_Level_Dlg_Fired");
    // The variable has to be declared first, or there would be nothing to set or read back.
    ASSERT_EQ(globals->Declare(fired, CQelString("Number")), 1);
    CQVCCreature* player = NewMember();
    App()->m_oidPlayerCreature = player->m_idSelf;
    CQVSCreature* twin = player->GetServerCreature();
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(twin->m_pStats, nullptr);
    // Enough experience for a new level; the assertion after it confirms that before the closing
    // logic is tried.
    twin->m_pStats->m_nExperience = 1000000;
    ASSERT_EQ(twin->m_pStats->CanLevelUp(), 1);
    char value = 0;
    // The case 0 goes first on purpose. Nothing in the loop resets the variable, so after the case
    // 1 it could no longer be seen to stay at 0.
    for (int playerCreated : {0, 1}) {
        twin->m_bPlayerCreated = playerCreated;
        Gui()->UpdateStatus(2, 10);
        ShownRows();
        Summary().HandleInputEvent(39, 1);
        // The dialogue is offered when the box closes, so the variable is read after the accept
        // event and not after the showing.
        ASSERT_EQ(globals->GetValueNumber(fired, value), 1);
        EXPECT_EQ(value, playerCreated) << "only the player-created character's level-up sets it";
    }
}

// ---- Death display ----

TEST_F(StatusPanelsTest, DeathDisplayIgnoresChoicesForHalfASecond) {
    Gui()->DisplayDeathMessage();
    CQVGuiDeathDisplay* death = Gui()->m_pDeathDisplay;
    ASSERT_NE(death, nullptr);
    EXPECT_STREQ(death->m_cLastSave.GetTag().CStr(), "BTN_LASTSAVE");
    EXPECT_STREQ(death->m_cLoadGame.GetTag().CStr(), "BTN_LOADGAME");
    EXPECT_STREQ(death->m_cQuit.GetTag().CStr(), "BTN_QUIT");
    EXPECT_STREQ(death->m_cMessage.GetTag().CStr(), "LBL_MESSAGE");
    App()->m_bEndGamePending = 0;
    // Drawing is what counts the delay down. After 0.3 s the choice is ignored and the button is
    // grey; after 0.3 + 0.3 = 0.6 s the half second is over and the button turns green.
    death->Draw(0.3f);
    death->OnQuitPressed(nullptr);
    EXPECT_EQ(App()->m_bEndGamePending, 0) << "within the delay";
    EXPECT_EQ(death->m_cQuit.m_cBorder.m_cParams.m_vColor, CGuiInGame::DISABLED_TEXT);
    death->Draw(0.3f);
    EXPECT_EQ(death->m_cQuit.m_cBorder.m_cParams.m_vColor, CGuiInGame::COLOR_NEW_GREEN);
    // Without a game pad, keys choose nothing.
    death->HandleInputEvent(40, 1);
    EXPECT_EQ(App()->m_bEndGamePending, 0);
    // Set to 1 by hand so the check below can see that quitting resets it.
    App()->m_bGameOver = 1;
    death->OnQuitPressed(nullptr);
    EXPECT_EQ(App()->m_bEndGamePending, 1);
    EXPECT_EQ(App()->m_fEndGameDelay, 0.0f);
    EXPECT_EQ(App()->m_bShowDeathMessage, 1);
    EXPECT_EQ(App()->m_bGameOver, 0);
    EXPECT_EQ(Gui()->m_pDeathDisplay, nullptr);
}

TEST_F(StatusPanelsTest, LastSaveOfAnotherCharacterShowsTheNotice) {
    // Three outcomes: with no saves nothing happens; with a save that does not launch, the notice
    // appears and the display stays so another choice can be made; with a save that launches, the
    // display goes away.
    const struct {
        int saves, launches;
        bool notice, displayKept;
    } cases[] = {{0, 0, false, true}, {1, 0, true, true}, {1, 1, false, false}};
    for (const auto& c : cases) {
        auto* death = new DeathDisplayWithSaves(Manager(), c.saves, c.launches);
        Gui()->m_pDeathDisplay = death;
        Manager()->AddPanel(death, CQVGuiManager::kAddModal, 0);
        // The opening delay is removed, since otherwise the press would be ignored and the case
        // would test nothing.
        death->m_fDelay = 0.0f;
        FakeSaveLoad::s_nLaunches = 0;
        death->OnLastSavePressed(nullptr);
        EXPECT_EQ(FakeSaveLoad::s_nLaunches, c.saves > 0 ? 1 : 0);
        EXPECT_EQ(Manager()->PanelExists(Gui()->m_pMessageBox) != 0, c.notice);
        if (c.notice) {
            EXPECT_EQ(Gui()->m_pMessageBox->GetText(), CQelString("not this character's save"));
            EXPECT_EQ(Gui()->m_pMessageBox->GetAllowCancel(), 0);
            Gui()->m_pMessageBox->HandleInputEvent(502, 1);
        }
        EXPECT_EQ(Gui()->m_pDeathDisplay != nullptr, c.displayKept);
        // Takes away whatever display the case left, and the update that follows completes the
        // removal before the next case adds its own.
        Gui()->RemoveDeathMessage(1);
        Manager()->Update(0.0f);
    }
}

// ---- Tutorial box ----

TEST_F(StatusPanelsTest, TutorialPagesAdvanceAndTheLastCloses) {
    CQVGuiTutorialBox& box = *Gui()->m_pTutorialBox;
    // A copy of the icon from before the window opens, to compare with after the row naming
    // xButton has been applied.
    const CResRef icon = box.GetIcon();
    ASSERT_EQ(Gui()->ShowTutorialWindow(0, kNone, kNone, 0), 1);
    EXPECT_TRUE(Manager()->PanelExists(&box));
    EXPECT_EQ(App()->m_nPauseReason, 2) << "the box pauses combat";
    EXPECT_EQ(box.GetText(), CQelString("page 100"));
    // The button's text tells whether more pages follow: 38623 while there is another page, 1580
    // on the last one.
    EXPECT_EQ(box.m_cOkButton.m_cText.m_cParams.m_nStrRef, 38623u);
    EXPECT_EQ(box.GetIcon(), icon) << "a controller-button image in any case keeps the icon";
    box.HandleInputEvent(39, 1);
    EXPECT_EQ(box.GetText(), CQelString("page 101"));
    EXPECT_EQ(box.m_cOkButton.m_cText.m_cParams.m_nStrRef, 38623u);
    box.HandleInputEvent(40, 1);
    EXPECT_EQ(box.GetText(), CQelString("page 102")) << "escape advances too";
    EXPECT_EQ(box.m_cOkButton.m_cText.m_cParams.m_nStrRef, 1580u);
    EXPECT_TRUE(Manager()->PanelExists(&box));
    // Puts the client in the state after the pause took effect and drops the earlier request, so
    // the final check sees only what closing the last page asks for.
    m_world->m_pServer->m_nPause = 2;
    App()->m_nFrameFlags = 0;
    box.HandleInputEvent(40, 1);
    Manager()->Update(0.0f);
    EXPECT_FALSE(Manager()->PanelExists(&box));
    EXPECT_EQ(App()->m_nRequestedPauseState, 0) << "the pause the box set is lifted";
}

TEST_F(StatusPanelsTest, TutorialReasonWithoutFirstPageIsRefused) {
    CQVGuiTutorialBox& box = *Gui()->m_pTutorialBox;
    // Row 2 has a single page and its own icon, so the icon changes and the button shows the
    // last-page text at once.
    ASSERT_EQ(box.SetTutorialReason(2), 1);
    EXPECT_EQ(box.GetIcon(), CResRef("tut_icon"));
    EXPECT_EQ(box.m_cOkButton.m_cText.m_cParams.m_nStrRef, 1580u);
    // Row 1 has a second page but no first one and is turned down as a whole. The box keeps row 2
    // with its text, so a refused reason leaves no half-changed state.
    EXPECT_EQ(box.SetTutorialReason(1), 0);
    EXPECT_EQ(box.m_nReason, 2);
    EXPECT_EQ(box.GetText(), CQelString("page 103"));
    EXPECT_EQ(Gui()->SetTutorialReason(1), 0);
    // The option is switched on so that the answers below depend on the table rows and not on
    // pop-ups being turned off.
    App()->m_cOptions.SetFeedbackFlag(CClientOptions::FEEDBACK_TUTORIAL_POPUPS, 1);
    EXPECT_EQ(Gui()->TutorialReasonWillShowWindow(1), 0);
    EXPECT_EQ(Gui()->TutorialReasonWillShowWindow(0), 1);
    // Shown, a row without a first page is no empty box.
    EXPECT_EQ(Gui()->ShowTutorialWindow(1, kNone, kNone, 0), 0);
    EXPECT_FALSE(Manager()->PanelExists(&box));
}

TEST_F(StatusPanelsTest, TutorialRowShowsOnceUntilTheTrackerIsReset) {
    CQVGuiTutorialBox& box = *Gui()->m_pTutorialBox;
    App()->m_cOptions.SetFeedbackFlag(CClientOptions::FEEDBACK_TUTORIAL_POPUPS, 1);
    ASSERT_EQ(Gui()->ShowTutorialWindow(0, kNone, kNone, 0), 1);
    EXPECT_TRUE(Manager()->PanelExists(&box));
    // One bit is kept per row, so row 0 sets the lowest bit of the first byte. That bit makes the
    // second call return 0, and resetting the tracker clears it.
    EXPECT_EQ(Gui()->m_aTutorialWindowsShown[0], 0x01);
    EXPECT_EQ(Gui()->ShowTutorialWindow(0, kNone, kNone, 0), 0);
    EXPECT_EQ(Gui()->TutorialReasonWillShowWindow(0), 0);
    Gui()->ResetTutorialWindowTracker();
    EXPECT_EQ(Gui()->TutorialReasonWillShowWindow(0), 1);
    EXPECT_EQ(Gui()->ShowTutorialWindow(0, kNone, kNone, 0), 1);
}

TEST_F(StatusPanelsTest, TutorialKeepsAnExistingCombatPause) {
    CQVGuiTutorialBox& box = *Gui()->m_pTutorialBox;
    m_world->m_pServer->m_nPause = 2;
    ASSERT_EQ(Gui()->ShowTutorialWindow(2, kNone, kNone, 0), 1);
    EXPECT_EQ(box.m_bCombatWasPaused, 1);
    // No toggle may be requested here. The pause is switched by toggling, so asking for one while
    // the game is already paused would set it running.
    EXPECT_EQ(App()->GetTogglePauseAtEndOfFrame(), 0);
    // Row 2 has one page, so the first accept closes the box. The remembered state makes closing
    // leave the pause alone.
    box.HandleInputEvent(39, 1);
    Manager()->Update(0.0f);
    EXPECT_FALSE(Manager()->PanelExists(&box));
    EXPECT_EQ(App()->GetTogglePauseAtEndOfFrame(), 0) << "the pause stays";
}

// ---- Bark bubble ----

TEST_F(StatusPanelsTest, BarkWithoutVoiceLastsByLengthCountingShortFrames) {
    CQVGuiBarkBubble& bubble = *Gui()->m_pBarkBubble;
    EXPECT_STREQ(bubble.m_cBarkLabel.GetTag().CStr(), "LBL_BARKTEXT");
    // Forty characters with no sound give a time of 5.4 s, which the frames below use up.
    Gui()->ShowBarkBubble(kNone, CQelString(std::string(40, 'a').c_str()), CQelString(), 0);
    ASSERT_TRUE(Manager()->PanelExists(&bubble));
    EXPECT_FLOAT_EQ(bubble.m_fTimeLeft, 5.4f);
    int bottom = 0;
    EXPECT_EQ(Gui()->GetBarkBubbleVisible(&bottom), 1);
    EXPECT_EQ(bottom, bubble.GetExtent().m_nTop + bubble.GetExtent().m_nHeight);
    // A frame of 2 s, such as one after a long load, must not eat up the time the player has to
    // read the text.
    bubble.Draw(2.0f);
    EXPECT_FLOAT_EQ(bubble.m_fTimeLeft, 5.4f) << "a long frame does not count";
    // 5.4 s in half-second frames: the eleventh still shows.
    for (int i = 0; i < 11; ++i) {
        // Ten frames bring 5.4 down to 0.4, and the eleventh uses up the rest. The bubble is
        // marked for removal by the frame that finds no time left, which is the twelfth.
        bubble.Draw(0.5f);
        EXPECT_FALSE(bubble.GetFlag(CQVGuiPanel::kRemovePending)) << i;
    }
    bubble.Draw(0.5f);
    EXPECT_TRUE(bubble.GetFlag(CQVGuiPanel::kRemovePending));
    Manager()->Update(0.0f);
    EXPECT_EQ(Gui()->GetBarkBubbleVisible(&bottom), 0);
}

TEST_F(StatusPanelsTest, BarkFarFromTheLeaderHidesUnlessAlwaysShown) {
    CQVCCreature* leader = NewMember();
    leader->m_vPosition = Vector(0.0f, 0.0f, 0.0f);
    auto* speaker = new CQVCCreature();
    const uint64_t speakerId = m_world->Enter(speaker, 0x102);
    CQVGuiBarkBubble& bubble = *Gui()->m_pBarkBubble;
    // The cases pair the flag that forces showing with the distance. At 7 from the leader the bark
    // is hidden unless the flag is set, and at 5 it stays without it.
    for (auto [always, near] : {std::pair{0, 0}, {1, 0}, {0, 1}}) {
        speaker->m_vPosition = Vector(near ? 5.0f : 7.0f, 0.0f, 0.0f);
        Gui()->ShowBarkBubble(speakerId, CQelString("Halt"), CQelString(), always);
        bubble.Draw(0.1f);
        // The distance is judged while drawing, so the mark is read after one frame and not
        // straight after the call.
        EXPECT_EQ(bubble.GetFlag(CQVGuiPanel::kRemovePending), !(always || near)) << always << near;
    }
}

TEST_F(StatusPanelsTest, BarkPositionOverridesHoldUntilTheNextCommand) {
    CQVGuiBarkBubble& bubble = *Gui()->m_pBarkBubble;
    const int baseLeft = bubble.m_cBaseExtent.m_nLeft;
    // The position is stored in the GUI, not in the bark, so it also applies to later barks until
    // it is changed. Setting both values to -1 goes back to the layout's own place.
    Gui()->m_nBarkBubbleX = 40;
    Gui()->m_nBarkBubbleY = 300;
    Gui()->ShowBarkBubble(kNone, CQelString("one"), CQelString(), 0);
    bubble.Draw(0.1f);
    EXPECT_EQ(bubble.GetExtent().m_nLeft, 40);
    EXPECT_EQ(bubble.GetExtent().m_nTop, 300);
    Gui()->ShowBarkBubble(kNone, CQelString("two"), CQelString(), 0);
    bubble.Draw(0.1f);
    EXPECT_EQ(bubble.GetExtent().m_nTop, 300) << "a later bark keeps the position";
    Gui()->m_nBarkBubbleX = -1;
    Gui()->m_nBarkBubbleY = -1;
    Gui()->ShowBarkBubble(kNone, CQelString("three"), CQelString(), 0);
    bubble.Draw(0.1f);
    // Compared with the left edge saved at the start, which shows that the override never changed
    // the base extent.
    EXPECT_EQ(bubble.GetExtent().m_nLeft, baseLeft);
    bubble.StopBark(1);
    EXPECT_TRUE(bubble.GetFlag(CQVGuiPanel::kRemovePending));
    // The store opens with the bubble cleared.
    Gui()->ShowBarkBubble(kNone, CQelString("four"), CQelString(), 0);
    Gui()->ShowStoreGui(kNone, kNone);
    EXPECT_STREQ(bubble.m_cBarkLabel.GetText().CStr(), "");
    // The speaker is forgotten along with the text, so the cleared bubble is no longer tied to
    // anyone.
    EXPECT_EQ(bubble.m_oidSpeaker, kNone);
}

TEST_F(StatusPanelsTest, AnEmptyBarkShowsNoBubble) {
    CQVGuiBarkBubble& bubble = *Gui()->m_pBarkBubble;
    // The store clears the bubble; the screens closing after it bring back nothing.
    Gui()->ShowBarkBubble(kNone, CQelString("four"), CQelString(), 0);
    Gui()->ShowStoreGui(kNone, kNone);
    Gui()->HideStoreGui();
    Manager()->Update(0.0f);
    // Pausing and resuming is how a bubble could return after another screen closes. With its text
    // cleared there is nothing to bring back, so it has to stay away.
    bubble.Pause();
    Manager()->Update(0.0f);
    bubble.Resume();
    Manager()->Update(0.0f);
    EXPECT_EQ(Gui()->GetBarkBubbleVisible(nullptr), 0);
    // A bark of no text added by a script leaves at its first frame.
    Gui()->ShowBarkBubble(kNone, CQelString(), CQelString(), 0);
    // An empty bark may be added as a panel but is marked for removal when first drawn, and the
    // manager's update then takes it off the list.
    bubble.Draw(0.1f);
    EXPECT_TRUE(bubble.GetFlag(CQVGuiPanel::kRemovePending));
    Manager()->Update(0.0f);
    EXPECT_EQ(Gui()->GetBarkBubbleVisible(nullptr), 0);
}

// ---- Area-transition prompt ----

TEST_F(StatusPanelsTest, TransitionPromptShowsThePlaceName) {
    // The place is what follows the dash, without the space after it. A name with no dash is shown
    // whole, while a dash with nothing after it gives an empty text, with or without a space
    // before it.
    const struct {
        const char* destination;
        const char* shown;
    } cases[] = {{"Area - Place", "Place"}, {"Plain", "Plain"}, {"Area -", ""}, {"Area-", ""}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(CQVGuiInGameAreaTransition::PlaceName(CQelString(c.destination)).CStr(), c.shown)
            << c.destination;
    CQVGuiInGameAreaTransition& prompt = *Gui()->m_pAreaTransitionPanel;
    EXPECT_STREQ(prompt.m_cDescription.GetTag().CStr(), "LBL_DESCRIPTION");
    EXPECT_STREQ(prompt.m_cIcon.GetTag().CStr(), "LBL_ICON");
    EXPECT_STREQ(prompt.m_cTextBackground.GetTag().CStr(), "LBL_TEXTBG");
    EXPECT_EQ(prompt.GetExtent().m_nWidth, 400);
    auto* trigger = new CQVCTrigger();
    // The trigger's destination goes through the same splitting, so only the part after the dash
    // reaches the label.
    trigger->m_sTransitionDestination = CQelString("Harbour - North Dock");
    const uint64_t id = m_world->Enter(trigger, 0x201);
    prompt.SetTransitionObject(id, Vector(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(prompt.m_cDescription.GetText(), CQelString("North Dock"));
    // An object that cannot be found keeps the text but is remembered.
    prompt.SetTransitionObject(0x80000999, Vector(3.0f, 2.0f, 0.0f));
    EXPECT_EQ(prompt.m_cDescription.GetText(), CQelString("North Dock"));
    // The id is kept even though no object was found for it, so the prompt still knows which
    // object it was given.
    EXPECT_EQ(prompt.GetTransitionObject(), 0x80000999u);
}

TEST_F(StatusPanelsTest, TransitionPromptGreysWhileThePartyIsUnhealthyAndSitsBelowABark) {
    CQVGuiInGameAreaTransition& prompt = *Gui()->m_pAreaTransitionPanel;
    // The prompt remembers its label's normal colour at the start; this is checked before drawing
    // replaces the label's colour with the grey one.
    EXPECT_EQ(prompt.m_vDescriptionColour, prompt.m_cDescription.m_cText.m_cParams.m_vColor);
    // The server has no player character alive: the party cannot leave.
    ASSERT_EQ(App()->m_pParty->IsPartyHealthy(), 0);
    prompt.Draw(0.1f);
    EXPECT_EQ(prompt.m_cDescription.m_cText.m_cParams.m_vColor, CGuiInGame::DISABLED_TEXT);
    EXPECT_EQ(prompt.m_cIcon.m_cBorder.m_cParams.m_vColor, CGuiInGame::DISABLED_ICON_COLOR);
    EXPECT_EQ(prompt.m_cTextBackground.m_cBorder.m_cParams.m_vColor, CGuiInGame::DISABLED_ICON_COLOR);
    // With no bark showing, the prompt rests at its base height. This is checked first so that the
    // later move can only come from the bubble.
    EXPECT_EQ(prompt.GetExtent().m_nTop, prompt.m_nBaseY);
    Gui()->ShowBarkBubble(kNone, CQelString("Over here"), CQelString(), 0);
    int bottom = 0;
    ASSERT_EQ(Gui()->GetBarkBubbleVisible(&bottom), 1);
    // The height is worked out again on each draw, so the prompt moves below the bubble one frame
    // after the bark appears, with its top at the bubble's bottom edge.
    prompt.Draw(0.1f);
    EXPECT_EQ(prompt.GetExtent().m_nTop, bottom);
}

}  // namespace
}  // namespace statuspaneltest
