// The party selection and abilities screens on the demo data's layouts, in
// a client whose GUI calls are installed the production way, over a started
// server with its party table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQelAliasList.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVGuiInGameAbilities.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiPartySelection.h"
#include "CQVParty.h"
#include "CQVPartyTable.h"
#include "CQVPartyTableServices.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSPlayer.h"
#include "CQVSkill.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQVVirtualMachineCommands.h"
#include "CServerQelAppInternal.h"
#include "ClientFrameWorld.h"
#include "CreatureSandbox.h"
#include "DemoGui.h"
#include "GuiRecordingLayer.h"
#include "OzmGlobals.h"
#include "ServerWorld.h"

namespace {

using clientframetest::ClientFrameWorld;

constexpr int kPartyTestSkills = 12;
// Covers the highest power the tests enter, 270, while kPartyTestPowers + 5 = 305 falls outside
// the table for the check that an unknown power changes nothing.
constexpr int kPartyTestPowers = 300;

// The two halves of one creature. The struct owns neither pointer. The id is the client form
// returned by Enter, so client party calls take id, while party table calls take server->m_idSelf;
// the two must not be swapped.
struct PartyMember {
    CQVSCreature* server = nullptr;
    CQVCCreature* client = nullptr;
    uint64_t id = 0;
};

// Handed to ServerWorld as a callback that fills its data folder, so the three layouts exist
// before SetUp initializes the GUI.
void WritePartyLayouts(const qeltest::TempDir& data) {
    for (const char* name : {"partyselect_p", "abilities_p", "confirm_p"})
        data.WriteFile(std::string(name) + ".gui", demodata::DemoGuiLayoutBytes(name));
    // The area is read by the spawn test that loads "partyarea"; the other tests place nobody in
    // an area.
    qeltest::WriteRoomRowArea(data, "partyarea", "partyroom", 1);
}

// Exact comparison of the three components, with no tolerance. It also serves for positions and
// orientations, where both sides are expected to hold the very same floats.
bool PartySameColour(const Vector& a, const Vector& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

class PartyScreensTest : public ::testing::Test {
protected:
    // The order matters: the server and its aliases come first, then the client world, the GUI and
    // its host calls, then the rules tables, and the screens last. Each global changed here is
    // saved beforehand so that TearDown can put it back.
    void SetUp() override {
        m_nSavedWidth = g_nScreenWidth;
        m_nSavedHeight = g_nScreenHeight;
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        m_server = std::make_unique<qeltest::ServerWorld>("PARTYTEST", qeltest::FloorMaterials(),
                                                          WritePartyLayouts);
        // The party's files of the game in progress stay in the test's own
        // folder.
        EXPECT_TRUE(m_server->env.Root().WriteFile("gameinprogress/.keep", ""));
        m_server->base->m_pcAliasList->Add(CQelString("GAMEINPROGRESS"),
                                           CQelString(m_server->env.Root().Join("gameinprogress").c_str()));
        m_world = std::make_unique<ClientFrameWorld>();
        // Points the global server pointer at this test's server, the same object whose party
        // table Table() returns.
        CServerQelAppInternal::s_pInternal = m_server->Internal();
        m_world->EnsureGui();
        Manager()->SetSize(800, 600);
        App()->InstallGuiHostCalls();
        // Twelve skills (more than the screen's ten rows) and a power table
        // that reaches the special powers.
        m_pSavedSkills = g_pRules->m_lstSkills;
        m_nSavedSkillCount = g_pRules->m_nNumSkills;
        m_pSavedSpells = g_pRules->m_pSpellArray;
        m_aSkills = new CQVSkill[kPartyTestSkills];
        for (int i = 0; i < kPartyTestSkills; ++i) {
            // Skill 9 hangs on another ability than the rest, so the skill row test can give it a
            // negative modifier while the other rows keep a positive one.
            m_aSkills[i].m_nKeyAbility = i == 9 ? 4 : 3;
            m_aSkills[i].m_nNameStrref = 5000 + i;
        }
        g_pRules->m_lstSkills = m_aSkills;
        g_pRules->m_nNumSkills = kPartyTestSkills;
        m_cSpells.m_pSpells = new CQVSpell[kPartyTestPowers];
        m_cSpells.m_nNumSpells = kPartyTestPowers;
        // A flat base cost of 10 for each power makes the adjusted totals easy to read: an
        // adjustment of +2 must give 12.
        for (int i = 0; i < kPartyTestPowers; ++i)
            m_cSpells.m_pSpells[i].m_nPsiPoints = 10;
        g_pRules->m_pSpellArray = &m_cSpells;
        // Comes last because the screens are built against the layouts, screen size and rules
        // tables set above. Being a fatal assertion, it keeps a test body from running on screens
        // that failed to load.
        ASSERT_EQ(Gui()->Initialize(), 1);
    }
    // Takes things down in dependency order: the party is emptied while the client app still
    // exists, the host calls are removed before the world they serve, and the server goes after
    // the rules have their own tables back.
    void TearDown() override {
        if (App()->m_pParty != nullptr)
            App()->m_pParty->ClearParty();
        CClientQelAppInternal::UninstallGuiHostCalls();
        m_world.reset();
        // The rules' own tables go back before the rules go.
        g_pRules->m_lstSkills = m_pSavedSkills;
        g_pRules->m_nNumSkills = m_nSavedSkillCount;
        g_pRules->m_pSpellArray = m_pSavedSpells;
        m_server.reset();
        g_nScreenWidth = m_nSavedWidth;
        g_nScreenHeight = m_nSavedHeight;
    }
    // The skills are freed here, after TearDown, when g_pRules no longer points at them. If SetUp
    // stopped before allocating them, the pointer is still null and delete[] does nothing.
    ~PartyScreensTest() override { delete[] m_aSkills; }
    CClientQelAppInternal* App() { return m_world->App(); }
    CQVGuiManager* Manager() { return App()->m_pGuiManager; }
    CGuiInGame* Gui() { return App()->m_pInGameGui; }
    CQVPartyTable& Table() { return m_server->Internal()->m_cPartyTable; }
    // The screen is picked by its index in m_apScreens and cast without a check, so a change to
    // the order of the screens would make this accessor and the next one return the wrong type.
    CQVGuiPartySelection* Selection() { return static_cast<CQVGuiPartySelection*>(Gui()->m_apScreens[4]); }
    CQVGuiInGameAbilities* Abilities() { return static_cast<CQVGuiInGameAbilities*>(Gui()->m_apScreens[3]); }

    // A creature of the server with a client twin.
    PartyMember NewCreature() {
        // Builds the server creature first, because the client twin is entered under the server's
        // id converted to client form. That shared id is what lets either half be found from the
        // other.
        PartyMember m;
        m.server = new CQVSCreature();
        m.server->m_nBaseHitPoints = 20;
        m.server->m_nCurrentHitPoints = 20;
        // Gives one zero rank to each of the twelve test skills, so a test can set the rank of
        // skill 11 without running past the end.
        m.server->m_pStats->m_lstSkillRanks.assign(kPartyTestSkills, 0);
        m.server->m_pStats->m_bIsPC = 0;
        m.client = new CQVCCreature();
        m.id = m_world->Enter(m.client, ServerToClientObjectId(m.server->m_idSelf));
        return m;
    }
    // The player's creature, slot 0 of the client party, at (3, 4, 0).
    PartyMember NewPlayer() {
        // Call this before any companion joins: the expectation below wants the player at party
        // index 0, which holds for an empty party.
        PartyMember m = NewCreature();
        m.server->m_pStats->m_bIsPC = 1;
        m.server->m_bPlayerCreated = 1;
        m.server->m_bPartyMember = 1;
        m.server->m_vPosition = Vector(3.0f, 4.0f, 0.0f);
        m.server->m_vOrientation = Vector(1.0f, 0.0f, 0.0f);
        EXPECT_EQ(App()->m_pParty->AddCharacter(m.id), 0);
        // The server also needs a player record that names this creature, both as the controlled
        // object and as the player's own character. It is linked through the server id, while the
        // client app below gets the client id.
        CQVSPlayer* player = new CQVSPlayer(0);
        player->m_oidNWSObject = m.server->m_idSelf;
        player->m_oidPCObject = m.server->m_idSelf;
        m_server->Internal()->m_lPlayerList.AddTail(player);
        App()->m_oidPlayerCreature = m.id;
        return m;
    }
    // A companion available in the slot, out of the party.
    PartyMember NewCompanion(int slot) {
        // The slot is an index into the party table, not a place in the party: the companion in
        // slot 3 may well stand at party position 1. Availability, selectability and the object
        // are set by hand, and AddMember is left to Join.
        PartyMember m = NewCreature();
        Table().m_bNPCAvailable[slot] = 1;
        Table().m_nNPCSelectability[slot] = 1;
        Table().m_oidNPCObjects[slot] = m.server->m_idSelf;
        return m;
    }
    // The companion joins the party on both halves.
    void Join(int slot, const PartyMember& m) {
        // The server table is changed first. The client party is then filled in unless the
        // creature is already there, which avoids adding it twice, and its index must be at least
        // 1 because 0 belongs to the player.
        ASSERT_EQ(Table().AddMember(slot, m.server->m_idSelf), 1);
        if (App()->m_pParty->GetIndex(m.id) < 0)
            App()->m_pParty->AddCharacter(m.id);
        ASSERT_GE(App()->m_pParty->GetIndex(m.id), 1);
    }
    // The options must be set before the panel is added. A forced slot of -1 means none; byScript
    // 0 turns on the checks that can refuse a change of party; cancelAllowed 0 makes the screen
    // refuse to be cancelled.
    void Open(const char* script, int byScript, int forced1, int forced2, int cancelAllowed) {
        Selection()->SetOpening(CQelString(script), byScript, forced1, forced2, cancelAllowed);
        Manager()->AddPanel(Selection(), CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 0);
    }
    // Sends event 39 to the slot's button, which works as a toggle: a first press chooses the
    // companion and a second takes it back, unless the screen refuses.
    void Press(int slot) { Selection()->m_aSlots[slot].m_cButton.HandleInputEvent(39, 1); }
    // The screen leaves the manager (its removal carried out).
    void Close(CQVGuiPanel* panel) {
        // An update of zero seconds lets the manager carry out a removal already asked for. If the
        // panel is still listed afterwards it is removed directly, so Close works whether or not
        // the screen had begun to leave.
        Manager()->Update(0.0f);
        if (Manager()->PanelExists(panel))
            Manager()->RemovePanel(panel);
    }

    unsigned m_nSavedWidth = 0, m_nSavedHeight = 0;
    // Declared ahead of the server and the world, so it is constructed before them and destroyed
    // after them.
    qeltest::GuiRecordingLayer m_rec;
    std::unique_ptr<qeltest::ServerWorld> m_server;
    std::unique_ptr<ClientFrameWorld> m_world;
    CQVSkill* m_pSavedSkills = nullptr;
    uint8_t m_nSavedSkillCount = 0;
    CQVSpellArray* m_pSavedSpells = nullptr;
    CQVSkill* m_aSkills = nullptr;
    // Held by value while g_pRules points at it, so TearDown must restore the rules' own pointer
    // before the fixture is destroyed.
    CQVSpellArray m_cSpells;
};

// ---- Party selection ----

TEST_F(PartyScreensTest, EveryPartySelectionControlIsBoundByItsTag) {
    CQVGuiPartySelection* s = Selection();
    // Slot tags end in the slot's index counted from 0, so slot 7 owns BTN_NPC7, LBL_NA7 and
    // LBL_CHAR7.
    for (int i = 0; i < CQVGuiPartySelection::kSlots; ++i) {
        EXPECT_EQ(s->m_aSlots[i].m_cButton.GetTag(), CQelString(("BTN_NPC" + std::to_string(i)).c_str()));
        EXPECT_EQ(s->m_aSlots[i].m_cNA.GetTag(), CQelString(("LBL_NA" + std::to_string(i)).c_str()));
        EXPECT_EQ(s->m_aSlots[i].m_cPortrait.GetTag(), CQelString(("LBL_CHAR" + std::to_string(i)).c_str()));
    }
    // The bars are tagged from 1 while the array counts from 0, which is why m_aBars[4] is paired
    // with LBL_BAR5.
    const std::vector<std::pair<const CQVGuiControl*, const char*>> controls = {
        {&s->m_cCount, "LBL_COUNT"},     {&s->m_cDone, "BTN_DONE"},         {&s->m_cNpcName, "LBL_NPC_NAME"},
        {&s->m_cNpcLevel, "LBL_NPC_LEVEL"}, {&s->m_c3D, "LBL_3D"},          {&s->m_cTitle, "LBL_TITLE"},
        {&s->m_cAvailable, "LBL_AVAILABLE"}, {&s->m_cBevelL, "LBL_BEVEL_L"}, {&s->m_cBevelM, "LBL_BEVEL_M"},
        {&s->m_cBack, "BTN_BACK"},       {&s->m_cAccept, "BTN_ACCEPT"},     {&s->m_aBars[4], "LBL_BAR5"},
        {&s->m_cNameBack, "LBL_NAMEBACK"}};
    for (const auto& [control, tag] : controls)
        EXPECT_STREQ(control->GetTag().CStr(), tag);
}

// Two companions is the limit. The third press must leave both the count and its own button
// untouched, and accept shows the refusal through its border alone while its text keeps the usual
// green.
TEST_F(PartyScreensTest, AThirdPickIsRefusedAndAcceptLooksDisabled) {
    NewPlayer();
    for (int slot : {0, 1, 2})
        NewCompanion(slot);
    Open("", 1, -1, -1, 1);
    CQVGuiPartySelection* s = Selection();
    EXPECT_EQ(s->m_nSelectedCount, 0);
    Press(0);
    Press(1);
    EXPECT_EQ(s->m_nSelectedCount, 2);
    Press(2);
    EXPECT_EQ(s->m_nSelectedCount, 2);
    EXPECT_EQ(s->m_aSlots[2].m_cButton.GetSelected(), 0);
    // Focusing the third offers to add it, which cannot be.
    s->m_aSlots[2].m_cButton.HandleInputEvent(CQVGuiControl::kEventEnter, 1);
    EXPECT_TRUE(PartySameColour(s->m_cAccept.m_cBorder.m_cParams.m_vColor, CGuiInGame::DISABLED_TEXT));
    EXPECT_TRUE(PartySameColour(s->m_cAccept.m_cText.m_cParams.m_vColor, CGuiInGame::COLOR_NEW_GREEN));
    // A chosen one can be taken back; then the third fits.
    Press(1);
    Press(2);
    EXPECT_EQ(s->m_aSlots[2].m_cButton.GetSelected(), 1);
    EXPECT_TRUE(PartySameColour(s->m_aSlots[2].m_cButton.m_cBorder.m_cParams.m_vColor, CGuiInGame::COLOR_DARK_TAN));
}

// The preview of a focused companion takes its gender, its alignment
// clamped to 0..100 and its base alignment clamped to -1..100.
TEST_F(PartyScreensTest, TheFocusedPreviewTakesTheCompanionsAlignments) {
    NewPlayer();
    struct Case {
        int goodEvil, base, shownGoodEvil, shownBase;
    };
    // Traced through the clamps: a base of 150 becomes 100, an alignment of 120 becomes 100, and a
    // base of -7 becomes -1, since the base range reaches one below zero. The remaining values lie
    // within range and pass unchanged.
    const Case cases[] = {{40, 150, 40, 100}, {120, -7, 100, -1}, {0, 35, 0, 35}};
    for (int i = 0; i < 3; ++i) {
        PartyMember m = NewCompanion(i);
        m.server->m_pStats->m_nGender = 1;
        m.server->m_pStats->m_nGoodEvil = static_cast<int16_t>(cases[i].goodEvil);
        m.server->m_pStats->m_nBaseCompanionAlignment = static_cast<int16_t>(cases[i].base);
    }
    Open("", 1, -1, -1, 1);
    CQVGuiPartySelection* s = Selection();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The enter event gives the slot the focus, and the preview creature is read after it.
        // Each case sits in its own slot, so one opening covers all three.
        s->m_aSlots[i].m_cButton.HandleInputEvent(CQVGuiControl::kEventEnter, 1);
        CQVCCreature* preview = s->m_aSlots[i].m_pPreview;
        ASSERT_NE(preview, nullptr);
        ASSERT_NE(preview->m_pStats, nullptr);
        EXPECT_EQ(preview->m_pStats->m_nGender, 1);
        EXPECT_EQ(preview->m_pStats->m_nGoodEvil, cases[i].shownGoodEvil);
        EXPECT_EQ(preview->m_nBaseCNPCAlignment, cases[i].shownBase);
    }
}

TEST_F(PartyScreensTest, AForcedCompanionStartsChosenAndCannotBeRemoved) {
    NewPlayer();
    for (int slot : {0, 1})
        NewCompanion(slot);
    // Slot 1 is forced, no second slot is, and cancelling is forbidden, so one opening exercises
    // both refusals.
    Open("", 1, 1, -1, 0);
    CQVGuiPartySelection* s = Selection();
    EXPECT_EQ(s->m_aSlots[1].m_cButton.GetSelected(), 1);
    EXPECT_EQ(s->m_nSelectedCount, 1);
    Press(1);
    EXPECT_EQ(s->m_nLastNotice, CQVGuiPartySelection::kForcedStays);
    EXPECT_EQ(Manager()->PanelExists(Gui()->m_pMessageBox), 1);
    EXPECT_EQ(s->m_aSlots[1].m_cButton.GetSelected(), 1);
    EXPECT_EQ(s->m_nSelectedCount, 1);
    // Cancelling is not allowed either, and back looks disabled.
    EXPECT_TRUE(PartySameColour(s->m_cBack.m_cBorder.m_cParams.m_vColor, CGuiInGame::DISABLED_TEXT));
    // Event 40 is the cancel input. With cancelling forbidden it must leave a notice and keep the
    // panel in the manager.
    s->HandleInputEvent(40, 1);
    EXPECT_EQ(s->m_nLastNotice, CQVGuiPartySelection::kCannotCancel);
    EXPECT_EQ(Manager()->PanelExists(s), 1);
}

TEST_F(PartyScreensTest, CancelRestoresThePartyAndRunsTheExitScriptWithZero) {
    NewPlayer();
    const PartyMember a = NewCompanion(0);
    NewCompanion(1);
    Join(0, a);
    Open("k_party_exit", 1, -1, -1, 1);
    CQVGuiPartySelection* s = Selection();
    EXPECT_EQ(s->m_aSlots[0].m_cButton.GetSelected(), 1) << "a member starts chosen";
    EXPECT_EQ(s->m_aSlots[0].m_nPartyPosition, 1);
    // Drops the member and picks an outsider, so the cancel below has two changes to undo.
    Press(0);
    Press(1);
    // Any value but 0 would do: it shows that the cancel really wrote the 0 expected next.
    g_nRunScriptVar = 7;
    s->HandleInputEvent(40, 1);
    EXPECT_EQ(g_nRunScriptVar, 0);
    EXPECT_STREQ(s->m_sExitScript.CStr(), "");
    EXPECT_EQ(s->m_aSlots[0].m_cButton.GetSelected(), 1);
    EXPECT_EQ(s->m_aSlots[1].m_cButton.GetSelected(), 0);
    EXPECT_EQ(Table().GetIsMember(0), 1);
    EXPECT_EQ(Table().GetIsMember(1), 0);
    // The two are the player and the companion from slot 0, so the pick of slot 1 left no trace.
    EXPECT_EQ(App()->m_pParty->GetNumMembers(), 2);
}

TEST_F(PartyScreensTest, SelectionIsRefusedOutsideScriptsWhenThePartyCannotChange) {
    struct Case {
        const char* what;
        int unhealthy, inCombat, unscripted;
        uint32_t refusal;
    };
    // The third case sets both obstacles at once and still expects no refusal, since an opening by
    // script skips these checks. A refusal of 0 therefore means that the press goes through.
    const Case cases[] = {{"a fallen member", 1, 0, 1, CQVGuiPartySelection::kRefusedUnhealthy},
                          {"a fight", 0, 1, 1, CQVGuiPartySelection::kRefusedInCombat},
                          {"a script opens it", 1, 1, 0, 0}};
    const PartyMember player = NewPlayer();
    const PartyMember a = NewCompanion(0);
    NewCompanion(1);
    Join(0, a);
    for (const Case& c : cases) {
        a.server->m_nCurrentHitPoints = c.unhealthy ? 0 : 20;
        player.server->m_bCombatState = c.inCombat;
        player.server->m_nCombatKind = c.inCombat ? 1 : 0;
        Open("", c.unscripted ? 0 : 1, -1, -1, 1);
        CQVGuiPartySelection* s = Selection();
        // Clears the notice left by the previous case, which would otherwise be read as this one's
        // result.
        s->m_nLastNotice = 0;
        Press(1);
        EXPECT_EQ(s->m_nLastNotice, c.refusal) << c.what;
        EXPECT_EQ(s->m_aSlots[1].m_cButton.GetSelected(), c.refusal == 0 ? 1 : 0) << c.what;
        // Puts the button back to unchosen and takes the panel out, so the next case opens the
        // screen from the same starting point.
        s->m_aSlots[1].m_cButton.SetSelected(0);
        Manager()->RemovePanel(s);
    }
    // The player's own character not made by the player: refused too.
    player.server->m_bCombatState = 0;
    a.server->m_nCurrentHitPoints = 20;
    // The fight and the wound are undone just above, so this flag is the one obstacle left and the
    // notice can be put down to it.
    player.server->m_bPlayerCreated = 0;
    Open("", 0, -1, -1, 1);
    Press(1);
    EXPECT_EQ(Selection()->m_nLastNotice, CQVGuiPartySelection::kRefusedHere);
}

// Slots 7 and 10 share one place on the screen, and so do 4 and 11. The second of a pair shows
// when its companion is available and hides the first; otherwise the first keeps the place.
TEST_F(PartyScreensTest, TwinSlotsShareAPlaceAndItsLinks) {
    NewPlayer();
    for (int slot : {5, 8, 9, 10})
        NewCompanion(slot);
    Open("", 1, -1, -1, 1);
    CQVGuiPartySelection* s = Selection();
    auto button = [s](int i) -> CQVGuiPartySelectionButton& { return s->m_aSlots[i].m_cButton; };
    EXPECT_TRUE(button(10).IsVisible());
    EXPECT_FALSE(button(7).IsVisible());
    EXPECT_EQ(s->m_aSlots[7].m_bHidden, 1);
    EXPECT_TRUE(button(4).IsVisible()) << "slot 11 is not available: 4 keeps its place";
    EXPECT_FALSE(button(11).IsVisible());
    // With 10 shown in place of 7, the links of 5, 8 and 9 must lead to 10, and those of 10 must
    // lead on to its neighbours. The links of 2 and 4 show the other pair unchanged, because 11
    // stays hidden.
    const struct {
        CQVGuiNavigable* from;
        int direction;
        CQVGuiControl* to;
    } links[] = {{&button(5), CQVGuiNavigable::kDown, &button(10)},
                 {&button(8), CQVGuiNavigable::kLeft, &button(10)},
                 {&button(9), CQVGuiNavigable::kRight, &button(10)},
                 {&button(10), CQVGuiNavigable::kUp, &button(5)},
                 {&button(10), CQVGuiNavigable::kLeft, &button(9)},
                 {&button(10), CQVGuiNavigable::kDown, &s->m_cDone},
                 {&button(10), CQVGuiNavigable::kRight, &button(8)},
                 {&button(0), CQVGuiNavigable::kUp, &s->m_cDone},
                 {&button(2), CQVGuiNavigable::kDown, &button(4)},
                 {&button(4), CQVGuiNavigable::kLeft, &button(3)},
                 {&button(4), CQVGuiNavigable::kDown, &button(6)}};
    for (const auto& link : links)
        EXPECT_EQ(link.from->GetMoveToControl(link.direction), link.to)
            << link.from->GetTag().CStr() << " " << link.direction;
    // The first available slot has the focus.
    EXPECT_EQ(s->GetActiveControl(), &button(5));
}

// With no slot to focus, the screen must still give its input a control to land on, so back
// becomes active and no slot counts as focused.
TEST_F(PartyScreensTest, WithNoCompanionTheFocusStartsOnBack) {
    NewPlayer();
    Open("", 1, -1, -1, 1);
    EXPECT_EQ(Selection()->GetActiveControl(), &Selection()->m_cBack);
    EXPECT_EQ(Selection()->m_pFocused, nullptr);
    EXPECT_TRUE(Selection()->m_aSlots[3].m_cNA.IsVisible());
}

TEST_F(PartyScreensTest, AcceptSpawnsTheChosenAtFormationSlotsOneAndTwo) {
    const PartyMember player = NewPlayer();
    const PartyMember a = NewCompanion(2);
    const PartyMember b = NewCompanion(6);
    // Opened without a script, so the checks on changing the party apply; they pass because the
    // player and both companions are healthy and nobody is fighting.
    Open("", 0, -1, -1, 0);
    Press(2);
    Press(6);
    CQVParty* party = App()->m_pParty;
    // Without follow anchors the points come from the formation around the
    // player.
    for (int slot = 1; slot < CQVParty::kMaxMembers; ++slot)
        party->m_aMembers[slot].m_vTrailPoint = Vector(0.0f, 0.0f, 0.0f);
    // Both points are worked out before accepting, from the player's position (3, 4, 0) and facing
    // (1, 0, 0), so the result is compared with values the accept could not have changed.
    const Vector first =
        party->GetWorldFormationPosition(player.server->m_vPosition, player.server->m_vOrientation, 1);
    const Vector second =
        party->GetWorldFormationPosition(player.server->m_vPosition, player.server->m_vOrientation, 2);
    // Event 41 accepts on this screen. The companions take party places in slot order: slot 2 gets
    // index 1 and slot 6 gets index 2.
    Selection()->HandleInputEvent(41, 1);
    EXPECT_EQ(Table().GetIsMember(2), 1);
    EXPECT_EQ(Table().GetIsMember(6), 1);
    EXPECT_EQ(party->GetNumMembers(), 3);
    EXPECT_EQ(party->GetIndex(a.id), 1);
    EXPECT_EQ(party->GetIndex(b.id), 2);
    EXPECT_EQ(a.server->m_bPartyMember, 1);
    EXPECT_TRUE(PartySameColour(a.server->m_vOrientation, player.server->m_vOrientation));
    EXPECT_TRUE(PartySameColour(a.server->m_vPosition, first));
    EXPECT_TRUE(PartySameColour(b.server->m_vPosition, second));
}

// In an area: the spawn point is made safe within 5.0; a point from which
// no straight walk reaches the leader gives way to the follow slot's trail
// point, made safe again.
TEST_F(PartyScreensTest, ASpawnPointNoStraightWalkReachesFallsBackToTheTrailPoint) {
    auto* area = new qeltest::SandboxArea(CResRef("partyarea"));
    ASSERT_TRUE(area->LoadArea(0));
    std::vector<float> radii;
    // Stands in for the area's own search: it records the radius, hands the point back unmoved and
    // reports success. The walk check is thus what decides between the two points, and the
    // recorded radii count the searches.
    area->m_fnSafeLocation = [&radii](const Vector& p, float radius, uint64_t, Vector* out) {
        radii.push_back(radius);
        *out = p;
        return 1;
    };
    const PartyMember player = NewPlayer();
    player.server->AddToArea(area, 9.5f, 5.0f, 0.0f, 0, 0);
    // Facing -x: the formation lies behind, past the room's edge.
    player.server->m_vOrientation = Vector(-1.0f, 0.0f, 0.0f);
    const PartyMember a = NewCompanion(0);
    a.server->AddToArea(area, 5.0f, 5.0f, 0.0f, 0, 0);
    CQVParty* party = App()->m_pParty;
    // The trail point lies at the origin, far from the formation point, so the companion's final
    // position tells which of the two was used.
    party->m_aMembers[1].m_vTrailPoint = Vector(0.0f, 0.0f, 0.0f);
    const Vector formation =
        party->GetWorldFormationPosition(player.server->m_vPosition, player.server->m_vOrientation, 1);
    // Guards the premise of the test: if the formation point were inside the room, a straight walk
    // could succeed and the fallback would not be reached.
    ASSERT_GT(formation.x, 10.0f);
    Open("", 1, -1, -1, 1);
    Press(0);
    Selection()->AcceptParty(0);
    // Two entries mean two searches, the first around the formation point and the second around
    // the trail point, both with the radius 5.0.
    EXPECT_EQ(radii, (std::vector<float>{5.0f, 5.0f}));
    EXPECT_TRUE(PartySameColour(a.server->m_vPosition, Vector(0.0f, 0.0f, 0.0f))) << "the trail point";
    EXPECT_EQ(Table().GetIsMember(0), 1);
}

// Leaving happens in two stages. Accepting takes the companion out of the table's members and the
// client party at once, but its creature is removed when the screen closes, according to the
// slot's keep bit.
TEST_F(PartyScreensTest, ADeselectedMemberLeavesAndIsRemovedFromTheWorldOnClose) {
    NewPlayer();
    const PartyMember a = NewCompanion(3);
    Join(3, a);
    const PartyMember shown = NewCompanion(4);
    Open("", 1, -1, -1, 1);
    CQVGuiPartySelection* s = Selection();
    Press(3);
    s->AcceptParty(0);
    EXPECT_EQ(Table().GetIsMember(3), 0);
    EXPECT_EQ(App()->m_pParty->GetIndex(a.id), -1);
    EXPECT_EQ(s->m_aSlots[3].m_nFlags & CQVGuiPartySelection::kKeep, 0);
    // Slot 4's creature existed already: it stays.
    EXPECT_NE(s->m_aSlots[4].m_nFlags & CQVGuiPartySelection::kKeep, 0);
    Close(s);
    EXPECT_EQ(Table().GetNPCObject(3), CQVPartyTable::kNoObject) << "killed: the keep bit was clear";
    EXPECT_EQ(Table().GetNPCObject(4), shown.server->m_idSelf);
}

// ---- Abilities ----

TEST_F(PartyScreensTest, EveryAbilitiesControlIsBoundByItsTag) {
    CQVGuiInGameAbilities* s = Abilities();
    const std::vector<std::pair<const CQVGuiControl*, const char*>> controls = {
        {&s->m_cDescriptionList, "LB_DESC"}, {&s->m_cAbilityList, "LB_ABILITY"}, {&s->m_cBonus, "LBL_BONUS"},
        {&s->m_cBonusValue, "LBL_BONUSVAL"}, {&s->m_cSkillRank, "LBL_SKILLRANK"}, {&s->m_cRankValue, "LBL_RANKVAL"},
        {&s->m_cTotal, "LBL_TOTAL"},       {&s->m_cTotalValue, "LBL_TOTALVAL"}, {&s->m_cName, "LBL_NAME"},
        {&s->m_cInfoBack, "LBL_INFOBG"},   {&s->m_cFeatsButton, "BTN_FEATS"},   {&s->m_cPowersButton, "BTN_POWERS"},
        {&s->m_cSkillsButton, "BTN_SKILLS"}, {&s->m_cExitButton, "BTN_EXIT"},   {&s->m_aBars[5], "LBL_BAR6"},
        {&s->m_cFilter, "LBL_FILTER"},     {&s->m_cAbilitiesTitle, "LBL_ABILITIES"},
        {&s->m_cFeatDescription, "LB_DESC_FEATS"}};
    for (const auto& [control, tag] : controls)
        EXPECT_STREQ(control->GetTag().CStr(), tag);
}

TEST_F(PartyScreensTest, SkillRowsStopAtTenAndShowRankBonusAndTotal) {
    const PartyMember player = NewPlayer();
    CQVSCreatureStats* stats = player.server->m_pStats;
    stats->m_nIntelligenceModifier = 2;
    stats->m_nWisdomModifier = -1;
    // Skill 11 has a rank but lies past the tenth row, so it counts in the list of skills without
    // getting a row of its own.
    for (uint8_t skill : {0, 9, 11})
        stats->SetSkillRank(skill, 4);
    Manager()->AddPanel(Abilities(), CQVGuiManager::kAddFullScreen, 0);
    CQVGuiInGameAbilities* s = Abilities();
    EXPECT_EQ(s->m_lstSkills.m_nCount, kPartyTestSkills);
    EXPECT_EQ(s->m_cAbilityList.GetNumControls(), CQVGuiInGameAbilities::kSkillRows);
    // Row 0 shows 4 + 2 = 6 and row 9 shows 4 - 1 = 3. Row 1 has no ranks and shows a bonus of 0
    // although its ability modifier is +2, so the modifier does not count for an untrained skill
    // here.
    const struct {
        int row;
        const char *rank, *bonus, *total;
        Vector colour;
    } rows[] = {{0, "4", "+2", "6", CGuiInGame::COLOR_NEW_BONUS},
                {9, "4", "-1", "3", CGuiInGame::COLOR_RED},
                {1, "0", "0", "0", CGuiInGame::COLOR_NEW_TEXT}};
    for (const auto& r : rows) {
        s->m_cAbilityList.SetSelectedControl(r.row, 0);
        EXPECT_EQ(s->m_nSkillRow, r.row);
        EXPECT_STREQ(s->m_cRankValue.GetText().CStr(), r.rank) << r.row;
        EXPECT_STREQ(s->m_cBonusValue.GetText().CStr(), r.bonus) << r.row;
        EXPECT_STREQ(s->m_cTotalValue.GetText().CStr(), r.total) << r.row;
        EXPECT_TRUE(PartySameColour(s->m_cBonusValue.m_cText.m_cParams.m_vColor, r.colour)) << r.row;
    }
    // The description list holds the one description label.
    EXPECT_EQ(s->m_cDescriptionList.GetNumControls(), 1);
}

TEST_F(PartyScreensTest, WithoutAPsiClassThePowersViewIsSkipped) {
    NewPlayer();
    // The stored view is set before the screen opens, to show that opening corrects a view the
    // character cannot use.
    Gui()->m_nAbilitiesView = CQVGuiInGameAbilities::kViewPowers;
    Manager()->AddPanel(Abilities(), CQVGuiManager::kAddFullScreen, 0);
    CQVGuiInGameAbilities* s = Abilities();
    EXPECT_FALSE(s->m_cPowersButton.IsVisible());
    EXPECT_EQ(Gui()->m_nAbilitiesView, CQVGuiInGameAbilities::kViewSkills) << "a powers view becomes skills";
    const int expected[] = {CQVGuiInGameAbilities::kViewFeats, CQVGuiInGameAbilities::kViewSkills,
                            CQVGuiInGameAbilities::kViewFeats};
    for (int view : expected) {
        s->HandleInputEvent(41, 1);
        EXPECT_EQ(Gui()->m_nAbilitiesView, view);
    }
    EXPECT_FALSE(s->m_cDescriptionList.IsVisible()) << "the feats' description list";
    EXPECT_TRUE(s->m_cFeatDescription.IsVisible());
    EXPECT_FALSE(s->m_cTotalValue.IsVisible());
    // A Psi-using class shows the powers and 41 goes through them.
    s->HandleInputEvent(41, 1);
    // The class is set on the client creature, so UpdateCharacter must run before the powers
    // button appears. The press before this moved the view from feats to skills, which makes
    // powers the next stop.
    App()->GetPlayerCreature()->m_pStats->SetClass(0, 3);
    s->UpdateCharacter();
    EXPECT_TRUE(s->m_cPowersButton.IsVisible());
    s->HandleInputEvent(41, 1);
    EXPECT_EQ(Gui()->m_nAbilitiesView, CQVGuiInGameAbilities::kViewPowers);
}

TEST_F(PartyScreensTest, PowerCostsShowTheirAdjustmentAndUnknownSpecialsShowDashes) {
    const PartyMember player = NewPlayer();
    player.server->m_pStats->m_nGoodEvil = 50;
    Manager()->AddPanel(Abilities(), CQVGuiManager::kAddFullScreen, 0);
    CQVGuiInGameAbilities* s = Abilities();
    // With the base cost of 10, form 0 leaves the total at 10, while form 266 adds 2 for a total
    // of 12, shown in red because the power costs more.
    const struct {
        int form;
        const char *bonus, *total;
        Vector colour;
    } costs[] = {{0, "0", "10", CGuiInGame::COLOR_NEW_TEXT}, {266, "+2", "12", CGuiInGame::COLOR_RED}};
    for (const auto& c : costs) {
        player.server->m_nCurrentForm = c.form;
        s->OnEnterPower(5);
        EXPECT_STREQ(s->m_cRankValue.GetText().CStr(), "10");
        EXPECT_STREQ(s->m_cBonusValue.GetText().CStr(), c.bonus);
        EXPECT_STREQ(s->m_cTotalValue.GetText().CStr(), c.total);
        EXPECT_TRUE(PartySameColour(s->m_cBonusValue.m_cText.m_cParams.m_vColor, c.colour)) << c.form;
    }
    // Back to the plain form, so the dashes below come from the powers themselves and not from a
    // cost adjustment.
    player.server->m_nCurrentForm = 0;
    // These indices all lie below 300 and so have table entries costing 10. Dashes therefore show
    // that the screen treats them apart from ordinary powers, not that the lookup failed.
    for (int special : {176, 177, 178, 179, 180, 182, 270}) {
        s->OnEnterPower(special);
        for (const CQVGuiLabel* value : {&s->m_cRankValue, &s->m_cBonusValue, &s->m_cTotalValue})
            EXPECT_STREQ(value->GetText().CStr(), "--") << special;
    }
    // A power the table lacks changes nothing.
    s->OnEnterPower(kPartyTestPowers + 5);
    EXPECT_STREQ(s->m_cTotalValue.GetText().CStr(), "--");
}

}  // namespace

namespace {

// The party table asks the client for the leader-to-be in server ids: a
// companion taken out of the world is no longer it.
TEST_F(PartyScreensTest, ARemovedCompanionIsNoLongerTheLeaderToBe) {
    NewPlayer();
    const PartyMember a = NewCompanion(1);
    const uint64_t serverId = a.server->m_idSelf;
    App()->m_oidFutureLeader = a.id;
    // The service is a function pointer, so this stops the test before a call through null.
    ASSERT_NE(g_cQVPartyTableServices.GetFutureLeader, nullptr);
    EXPECT_EQ(g_cQVPartyTableServices.GetFutureLeader(), serverId);
    // Writing back the server id that was just read must leave the client's field as it was, which
    // proves that both directions convert the id.
    g_cQVPartyTableServices.SetFutureLeader(serverId);
    EXPECT_EQ(App()->m_oidFutureLeader, a.id) << "kept in client form";
    EXPECT_EQ(Table().KillNPCObject(1, 0), 1);
    // The client's own field is checked as well as the service, so a stale id cannot hide behind
    // the conversion.
    EXPECT_EQ(App()->m_oidFutureLeader, CQVPartyTable::kNoObject);
    EXPECT_EQ(g_cQVPartyTableServices.GetFutureLeader(), CQVPartyTable::kNoObject);
}

}  // namespace
