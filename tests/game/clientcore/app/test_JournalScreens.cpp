// The journal screen and the galaxy map on the demo data's layouts, in a
// client whose GUI calls are installed the production way.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCJournal.h"
#include "CQVGui3DSceneView.h"
#include "CQVGuiHostCalls.h"
#include "CQVGuiInGameGalaxyMap.h"
#include "CQVGuiInGameJournal.h"
#include "CQVGuiInGameMap.h"
#include "CQVSArea.h"
#include "CQVSAreaMap.h"
#include "CQVSModule.h"
#include "CQVSWaypoint.h"
#include "CQVSCreature.h"
#include "CQVCCreature.h"
#include "CQVParty.h"
#include "CGameObjectArray.h"
#include "CClientShellServices.h"
#include "CQVGuiInGameMessages.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVPartyTable.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "ClientFrameWorld.h"
#include "DemoGui.h"
#include "GuiRecordingLayer.h"
#include "ModelWriter.h"
#include "OzmGlobals.h"
#include "OzmResource.h"
#include "ServerWorld.h"
#include "TwoDAWriter.h"
#include "C2DA.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"
#include "CQVGuiDrawable.h"

namespace {

using clientframetest::ClientFrameWorld;

// Lists more layouts than the journal's own, because the fixture initializes the GUI with its
// screens and the galaxy and area map tests below share this fixture.
void WriteJournalScreenLayouts(const qeltest::TempDir& data) {
    for (const char* name : {"journal_p", "messages_p", "galaxymap_p", "confirm_p", "top_p", "map_p"})
        data.WriteFile(std::string(name) + ".gui", demodata::DemoGuiLayoutBytes(name));
}

// The tag doubles as the quest's name, so sorting by name follows the tags in the tests. The time
// is the same for every quest, which leaves the date to decide the date order. A planet of -1
// means none, and fresh marks the quest as changed and not yet seen.
SJournalEntry JournalQuest(const char* tag, uint32_t date, int planet, bool fresh) {
    SJournalEntry e;
    e.m_sTag = CQelString(tag);
    e.m_sName.AddString(0, CQelString(tag), 0);
    e.m_sText.AddString(0, CQelString("Text"), 0);
    e.m_nDate = date;
    e.m_nTime = 0;
    e.m_nPlanet = planet;
    e.m_nFlags = fresh ? SJournalEntry::FLAG_CHANGED : 0;
    return e;
}

// Sets up a server world, a client world and an initialized GUI, and gives access to the screens
// the GUI built. The journal screen belongs to the GUI here, so tests open it by calling
// OnPanelAdded directly and need not add it to the manager.
class JournalScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_nSavedWidth = g_nScreenWidth;
        m_nSavedHeight = g_nScreenHeight;
        g_nScreenWidth = 800;
        g_nScreenHeight = 600;
        // The server world comes first because making the client world replaces the current server
        // implementation. The assignment below puts this one back before the GUI is created.
        m_server = std::make_unique<qeltest::ServerWorld>("JOURNALTEST", qeltest::SurfaceMaterialRows{},
                                                          WriteJournalScreenLayouts);
        m_world = std::make_unique<ClientFrameWorld>();
        CServerQelAppInternal::s_pInternal = m_server->Internal();
        m_world->EnsureGui();
        Manager()->SetSize(800, 600);
        App()->InstallGuiHostCalls();
        // A journal is made when the app has none. A non-null m_pOwnJournal then also tells
        // TearDown that the app's pointer was borrowed from the fixture.
        if (App()->m_pQuestJournal == nullptr) {
            m_pOwnJournal = std::make_unique<CQVCJournal>();
            App()->m_pQuestJournal = m_pOwnJournal.get();
        }
        // The sort key and its override are globals that outlive a test, so they are reset both
        // here and in TearDown. A key left over from another test would change the row order.
        g_nJournalSortType = 0;
        g_bOverrideJournalSortType = 0;
        // Runs last because building the screens needs the layouts and the installed host calls.
        // If it fails, the test body is skipped, so Journal() is not called on screens that were
        // never made.
        ASSERT_EQ(Gui()->Initialize(), 1);
    }
    void TearDown() override {
        g_nJournalSortType = 0;
        g_bOverrideJournalSortType = 0;
        CClientQelAppInternal::UninstallGuiHostCalls();
        // The app must let go of the fixture's journal before the client world is destroyed. The
        // journal itself is freed later, together with the fixture.
        if (m_pOwnJournal != nullptr)
            App()->m_pQuestJournal = nullptr;
        m_world.reset();
        m_server.reset();
        g_nScreenWidth = m_nSavedWidth;
        g_nScreenHeight = m_nSavedHeight;
    }
    CClientQelAppInternal* App() { return m_world->App(); }
    CQVGuiManager* Manager() { return App()->m_pGuiManager; }
    CGuiInGame* Gui() { return App()->m_pInGameGui; }
    CQVCJournal* Quests() { return App()->m_pQuestJournal; }
    // The cast is unchecked and relies on slot 5 of the GUI's screens being the journal. The slot
    // is filled by Initialize.
    CQVGuiInGameJournal* Journal() { return static_cast<CQVGuiInGameJournal*>(Gui()->m_apScreens[5]); }
    // Returns the texts of the quest buttons in display order. Comparing the whole vector checks
    // the order and the number of rows in one step, without drawing.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < Journal()->m_cItems.GetNumControls(); ++i)
            rows.push_back(Journal()->m_cItems.GetControl(i)->AsButton()->m_cText.m_cParams.m_sText.CStr());
        return rows;
    }

    unsigned m_nSavedWidth = 0, m_nSavedHeight = 0;
    qeltest::GuiRecordingLayer m_rec;
    std::unique_ptr<qeltest::ServerWorld> m_server;
    std::unique_ptr<ClientFrameWorld> m_world;
    std::unique_ptr<CQVCJournal> m_pOwnJournal;
};

TEST_F(JournalScreenTest, BindsItsLayoutAndListsNothingWhenEmpty) {
    CQVGuiInGameJournal* j = Journal();
    for (const CQVGuiControl* c : std::vector<const CQVGuiControl*>{
             &j->m_cTitle, &j->m_cItems, &j->m_cDescriptionList, &j->m_cSwapText, &j->m_cExit, &j->m_cFilterTime,
             &j->m_cFilterName, &j->m_cFilterPlanet, &j->m_cMessagesButton, &j->m_aBars[4]})
        EXPECT_STRNE(c->GetTag().CStr(), "");
    // Checked fatally because the next line uses the pointer. The list makes its rows from this
    // item, and Rows() treats every row as a button.
    ASSERT_NE(j->m_cItems.m_pProtoItem, nullptr);
    EXPECT_NE(j->m_cItems.m_pProtoItem->AsButton(), nullptr);
    j->OnPanelAdded();
    EXPECT_EQ(j->m_cItems.GetNumControls(), 0);
    // An empty list reports -1 as its selection, so code that uses the index has to allow for
    // having no quest at all.
    EXPECT_EQ(j->m_cItems.GetSelectedIndex(), -1);
    EXPECT_STREQ(j->m_cDescription.m_cText.m_cParams.m_sText.CStr(), "");
}

// Opening the journal takes the mouse-over state off "BTN_EXIT": a tool tip
// left up over it when the screen closed does not come back with it.
TEST_F(JournalScreenTest, OpeningClearsTheExitButtonsMouseOver) {
    CQVGuiInGameJournal* j = Journal();
    j->m_cExit.SetActive(1);
    // The mouse-over state has two parts, the active state and the tool tip flag, and opening must
    // clear both. They are set by hand here, as no mouse is moved in the test.
    j->m_cExit.SetFlag(CQVGuiControl::kToolTipShown, 1);
    j->OnPanelAdded();
    EXPECT_EQ(j->m_cExit.IsActive(), 0);
    EXPECT_EQ(j->m_cExit.GetFlag(CQVGuiControl::kToolTipShown), 0);
}

TEST_F(JournalScreenTest, LeftAndRightCycleTheSortKeysSkippingPriority) {
    Quests()->Add(JournalQuest("b_old", 1, -1, false), SJournalEntry::UPDATE_ALL);
    Quests()->Add(JournalQuest("a_new", 2, 3, false), SJournalEntry::UPDATE_ALL);
    CQVGuiInGameJournal* j = Journal();
    j->OnPanelAdded();
    // Key 0 sorts by date with the newest first, so the quest of date 2 comes before that of date
    // 1.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a_new", "b_old"}));
    // Right: 0 -> 1 -> 3 -> 0.
    for (int expected : {1, 3, 0}) {
        j->HandleInputEvent(CQVGuiControl::kEventRight, 1);
        EXPECT_EQ(g_nJournalSortType, expected);
        // The key is held twice, in the global and in the journal, and a step has to keep the two
        // equal.
        EXPECT_EQ(Quests()->GetActiveSortBy(), expected);
    }
    // Left: 0 -> 3 -> 1 -> 0.
    for (int expected : {3, 1, 0}) {
        j->HandleInputEvent(CQVGuiControl::kEventLeft, 1);
        EXPECT_EQ(g_nJournalSortType, expected);
    }
    // A key of 2 goes to 3 on right, 1 on left.
    Quests()->SetActiveSortBy(2);
    // The step starts from the journal's own key. The global is still 0 at this point and a step
    // right from 0 would give 1, so the 3 can only come from the 2 set in the journal.
    j->HandleInputEvent(CQVGuiControl::kEventRight, 1);
    EXPECT_EQ(g_nJournalSortType, 3);
    Quests()->SetActiveSortBy(2);
    j->HandleInputEvent(CQVGuiControl::kEventLeft, 1);
    EXPECT_EQ(g_nJournalSortType, 1);
    // Name order lists b_old second; the description of a planet's quest
    // carries no prefix without a planetary table, but one without a planet
    // has exactly its text.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a_new", "b_old"}));
    // Pointing at a row is what fills the description, so the handler is called directly with the
    // control of row 1.
    j->OnControlEntered(j->m_cItems.GetControl(1));
    EXPECT_STREQ(j->m_cDescription.m_cText.m_cParams.m_sText.CStr(), "Text");
}

TEST_F(JournalScreenTest, SeenMarksAreDisplayPositions) {
    Quests()->Add(JournalQuest("z_old", 1, -1, true), SJournalEntry::UPDATE_ALL);
    Quests()->Add(JournalQuest("a_new", 2, -1, true), SJournalEntry::UPDATE_ALL);
    CQVGuiInGameJournal* j = Journal();
    j->OnPanelAdded();
    // Date order: a_new at 0. The player points at row 0.
    j->OnControlEntered(j->m_cItems.GetControl(0));
    auto* row = static_cast<CQVGuiJournalItemEntry*>(j->m_cItems.GetControl(0));
    EXPECT_TRUE(row->m_nEntryFlags & CQVGuiJournalItemEntry::kNew);
    // Pointing at the row leaves its new mark in place and leaving it takes the mark off. This
    // changes the row alone; the quest keeps its changed flag until MarkNewQuestsObserved runs.
    j->OnControlExited(row);
    EXPECT_FALSE(row->m_nEntryFlags & CQVGuiJournalItemEntry::kNew);
    // Still new until the marking: the HUD keeps flagging.
    EXPECT_EQ(Quests()->HasNewEntries(), 1);
    // Sorting by name puts z_old at... position 1; a_new stays at 0. Sort by
    // date reversed through planet order is the same; use name order where
    // position 0 is a_new, then change to an order that puts z_old first.
    Quests()->GetActiveEntryAt(0)->m_nPlanet = -1;
    // The indices are positions in the current date order, so entry 0 is a_new and stays without a
    // planet, while entry 1 is z_old and gets planet 5. Sorting by planet puts the one with a
    // planet first.
    Quests()->GetActiveEntryAt(1)->m_nPlanet = 5;
    j->HandleInputEvent(CQVGuiControl::kEventLeft, 1);  // 0 -> 3: planet, z_old first
    EXPECT_EQ(Rows(), (std::vector<std::string>{"z_old", "a_new"}));
    // The screen has remembered position 0 and not the quest that stood there. The order has
    // changed since, so position 0 now means z_old.
    j->MarkNewQuestsObserved();
    // Position 0 of the new order was marked: z_old, not the one seen.
    const SJournalEntry* first = Quests()->GetActiveEntryAt(0);
    const SJournalEntry* second = Quests()->GetActiveEntryAt(1);
    EXPECT_FALSE(first->m_nFlags & SJournalEntry::FLAG_CHANGED);
    EXPECT_TRUE(second->m_nFlags & SJournalEntry::FLAG_CHANGED);
}

TEST_F(JournalScreenTest, AfterANoticeTheNextOpeningSortsByDate) {
    Quests()->Add(JournalQuest("b_new", 2, -1, false), SJournalEntry::UPDATE_ALL);
    Quests()->Add(JournalQuest("a_old", 1, -1, false), SJournalEntry::UPDATE_ALL);
    CQVGuiInGameJournal* j = Journal();
    // Set before the opening, as if the player had chosen name order earlier. a_old then comes
    // first although it is the older quest.
    g_nJournalSortType = 1;
    j->OnPanelAdded();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a_old", "b_new"}));
    j->OnPanelRemoved();
    // The notice sets the override, which the next opening uses up: that one sorts by date, and
    // the override is back at 0 afterwards. The player's own key is not touched, so a later
    // opening can use it again.
    Quests()->JournalUpdated(1, 0, CQelString("a_old"));
    EXPECT_EQ(g_bOverrideJournalSortType, 1);
    j->OnPanelAdded();
    EXPECT_EQ(g_bOverrideJournalSortType, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"b_new", "a_old"}));
    // The player's key and its highlighted button stay.
    EXPECT_EQ(g_nJournalSortType, 1);
}

TEST_F(JournalScreenTest, NoticeWhileTheLoadBarShowsIsKeptBack) {
    // Taken as a baseline because setting the fixture up may already have counted some updates.
    const int updates = Gui()->m_nStatusUpdates;
    App()->m_bLoadGameLoadBar = 1;
    Quests()->JournalUpdated(1, 1, CQelString("Quest"));
    App()->m_bLoadGameLoadBar = 0;
    // With the load bar up the notice has no visible effect: no status event and no change of the
    // next sort order. It is put in the list of pending updates instead.
    EXPECT_EQ(Gui()->m_nStatusUpdates, updates);
    EXPECT_EQ(g_bOverrideJournalSortType, 0);
    ASSERT_EQ(Quests()->m_lstPendingUpdates.size(), 1u);
    // Afterwards: the journal event, then the completed one.
    Quests()->JournalUpdated(1, 1, CQelString("Quest"));
    // The second argument of 1 marks a completed quest, which raises two events for one notice.
    // The count goes up by exactly two, and the last code is that of the completion.
    EXPECT_EQ(Gui()->m_nStatusUpdates, updates + 2);
    EXPECT_EQ(Gui()->m_nLastStatusCode, 102);
    EXPECT_EQ(g_bOverrideJournalSortType, 1);
}

TEST_F(JournalScreenTest, SwapShowsTheCompletedQuestsAndMessagesBlockPresses) {
    Quests()->Add(JournalQuest("active", 1, -1, false), SJournalEntry::UPDATE_ALL);
    SJournalEntry done = JournalQuest("done", 1, -1, false);
    // The end flag decides which list a quest belongs to. A quest with it is missing from the
    // active list and appears once the lists are swapped.
    done.m_nFlags |= SJournalEntry::FLAG_END;
    Quests()->Add(done, SJournalEntry::UPDATE_ALL);
    CQVGuiInGameJournal* j = Journal();
    j->OnPanelAdded();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"active"}));
    j->HandleInputEvent(39, 1);
    EXPECT_EQ(j->ShowingDone(), 1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"done"}));
    // The messages screen comes up; while it is listed presses do nothing.
    j->HandleInputEvent(41, 1);
    // Checked fatally because the presses that follow prove something just while this panel is in
    // the manager.
    ASSERT_TRUE(Manager()->PanelExists(j->m_pMessages));
    j->HandleInputEvent(39, 1);
    EXPECT_EQ(j->ShowingDone(), 1);
    j->HandleInputEvent(CQVGuiControl::kEventRight, 1);
    // The sort key is still 0, so the block covers the left and right steps as well as the swap.
    // Removing the messages panel lifts it at once.
    EXPECT_EQ(g_nJournalSortType, 0);
    Manager()->RemovePanel(j->m_pMessages);
    j->HandleInputEvent(39, 1);
    EXPECT_EQ(j->ShowingDone(), 0);
}

// ---- Galaxy map ----

class GalaxyMapTest : public JournalScreenTest {
protected:
    // Gets the table through the client's own way to the server and returns null when there is
    // none. That is why the tests check the pointer fatally before using it.
    CQVPartyTable* Party() {
        CServerQelApp* server = CClientQelAppInternal::Server();
        return server != nullptr ? server->GetPartyTable() : nullptr;
    }
    CQVGuiInGameGalaxyMap* Map() { return Gui()->m_pGalaxyMap; }
};

// Opens the map three times: with nothing selected, with the planet the party is already at, and
// with another planet it can travel to. Availability decides what can be browsed to, and
// selectability decides what can be accepted.
TEST_F(GalaxyMapTest, PreselectsTheFirstAvailableSelectablePlanetAndRefusesTheOneAtOpening) {
    CQVPartyTable* party = Party();
    ASSERT_NE(party, nullptr);
    ASSERT_NE(Map(), nullptr);
    // Planet 2 is available but not selectable, and planet 4 is both. The first planet available
    // is therefore not the one the map may preselect.
    party->SetPlanetAvailable(2, 1);
    party->SetPlanetAvailable(4, 1);
    party->SetPlanetSelectable(4, 1);
    party->m_nSelectedPlanet = -1;
    Map()->OnPanelAdded();
    EXPECT_EQ(party->m_nSelectedPlanet, 4);
    EXPECT_EQ(Map()->m_nDisplayedPlanet, 4);
    // The planet at opening is noted before the preselection, so it stays -1 although 4 is
    // selected now. The refusal below compares with this value, which is why it takes a second
    // opening to bring it about.
    EXPECT_EQ(Map()->m_nPlanetAtOpening, -1);
    // Browsing reaches the unselectable planet 2.
    Map()->HandleInputEvent(CQVGuiControl::kEventLeft, 1);
    EXPECT_EQ(party->m_nSelectedPlanet, 2);
    Map()->HandleInputEvent(CQVGuiControl::kEventRight, 1);
    EXPECT_EQ(party->m_nSelectedPlanet, 4);
    Map()->OnPanelRemoved();

    // Opened again with 4 selected: accepting it is refused with 125629.
    Map()->OnPanelAdded();
    // The earlier selection is still in the party table, so this time 4 counts as the place the
    // party is at.
    EXPECT_EQ(Map()->m_nPlanetAtOpening, 4);
    Map()->HandleInputEvent(39, 1);
    EXPECT_EQ(Map()->m_nTravelScriptsRun, 0);
    EXPECT_TRUE(Manager()->PanelExists(Gui()->m_pMessageBox));
    EXPECT_EQ(Map()->m_nLastNotice, CQVGuiInGameGalaxyMap::kAlreadyThereText);
    // The message box is taken away so that it does not stay on top of the map for the next part
    // of the test.
    Manager()->RemovePanel(Gui()->m_pMessageBox);

    // Another selectable planet: accepting travels and closes the map.
    party->SetPlanetSelectable(2, 1);
    // Opened through the GUI this time, which puts the map into the manager. The earlier direct
    // calls did not do that, and the closing could not be observed without it.
    Gui()->ShowGalaxyMapGui(4);
    ASSERT_TRUE(Manager()->PanelExists(Map()));
    Map()->HandleInputEvent(CQVGuiControl::kEventLeft, 1);
    EXPECT_EQ(party->m_nSelectedPlanet, 2);
    // Accepting a planet runs a travel script, so a virtual machine has to be current during that
    // one call. This one lives on the stack, and the saved pointer goes back right after the call.
    CVirtualMachine machine;
    CVirtualMachine* saved = g_pVirtualMachine;
    g_pVirtualMachine = &machine;
    Map()->HandleInputEvent(39, 1);
    g_pVirtualMachine = saved;
    EXPECT_EQ(Map()->m_nTravelScriptsRun, 1);
    EXPECT_FALSE(Manager()->PanelExists(Map()));
}

// Replaces the planetary table with four rows made in memory and builds a map of its own on them.
// The GUI's map was built during SetUp and would not show these rows.
TEST_F(GalaxyMapTest, PlanetaryRowsGiveButtonsAndTheLockedOutReason) {
    qeltest::TwoDATable rows;
    rows.columns = {"GUITag", "Icon", "Model", "Name", "Description", "LockedOutReason"};
    for (int i = 0; i < 4; ++i) {
        // Row i has name 100 + i, description 200 + i and reason 300 + i, so a number found on the
        // screen tells both its row and its column. Row 2 has "****", the empty cell of the table
        // format, as its description.
        rows.rowLabels.push_back(std::to_string(i));
        rows.cells.push_back({"BTN_PLANET" + std::to_string(i), "planet_icon", "****", std::to_string(100 + i),
                              i == 2 ? "****" : std::to_string(200 + i), std::to_string(300 + i)});
    }
    const std::string bytes = qeltest::WriteTwoDAText(rows);
    CTwoDimArrays* arrays = g_pRules->m_p2DArrays;
    C2DA* saved = arrays->m_pPlanetaryTable;
    arrays->m_pPlanetaryTable = new C2DA();
    arrays->m_pPlanetaryTable->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    {
        // The map lives in a block of its own, so it is gone before the table it was built from is
        // deleted.
        CQVGuiInGameGalaxyMap map(Manager());
        EXPECT_STREQ(map.m_aPlanetButtons[1].GetTag().CStr(), "BTN_PLANET1");
        // The user value is the planet's number. A click on the button finds its planet by it.
        EXPECT_EQ(map.m_aPlanetButtons[1].GetUserValue(), 1);
        EXPECT_STREQ(map.m_aPlanetButtons[1].m_cBorder.m_cParams.m_cFill.GetResRefStr(), "planet_icon");
        EXPECT_STREQ(map.m_aPlanetButtons[5].GetTag().CStr(), "") << "no row, no button";
        EXPECT_EQ(map.m_aPlanets[3].m_nName, 103u);
        EXPECT_EQ(map.m_aPlanets[2].m_nDescription, 0u) << "an empty cell";
        CQVPartyTable* party = Party();
        ASSERT_NE(party, nullptr);
        // Planet 1 can be selected, planet 3 can be reached but not accepted, and planet 2 has a
        // row but is not available. Planet 2 therefore gets a button that stays hidden.
        party->SetPlanetAvailable(1, 1);
        party->SetPlanetSelectable(1, 1);
        party->SetPlanetAvailable(3, 1);
        party->SetPlanetSelectable(3, 0);
        party->m_nSelectedPlanet = -1;
        map.OnPanelAdded();
        EXPECT_EQ(party->m_nSelectedPlanet, 1);
        EXPECT_TRUE(map.m_aPlanetButtons[1].IsVisible());
        EXPECT_FALSE(map.m_aPlanetButtons[2].IsVisible());
        // Browsing reaches the locked planet 3; accepting shows its reason.
        map.HandleInputEvent(CQVGuiControl::kEventRight, 1);
        // A step right from 1 goes to 3 because unavailable planets are passed over.
        EXPECT_EQ(party->m_nSelectedPlanet, 3);
        map.HandleInputEvent(39, 1);
        // 303 is the reason in row 3. The planet's own text is shown as the notice, and no travel
        // script runs.
        EXPECT_EQ(map.m_nLastNotice, 303u);
        EXPECT_EQ(map.m_nTravelScriptsRun, 0);
        Manager()->RemovePanel(Gui()->m_pMessageBox);
        // Clicking the selected planet's button changes nothing.
        map.m_aPlanetButtons[3].HandleInputEvent(39, 1);
        EXPECT_EQ(party->m_nSelectedPlanet, 3);
        // Clicking another selects it.
        map.m_aPlanetButtons[1].HandleInputEvent(39, 1);
        EXPECT_EQ(party->m_nSelectedPlanet, 1);
        EXPECT_EQ(map.m_nDisplayedPlanet, 1);
        map.OnPanelRemoved();
    }
    // The temporary table is deleted and the saved pointer put back, so later tests see the rules
    // as they were.
    delete arrays->m_pPlanetaryTable;
    arrays->m_pPlanetaryTable = saved;
}

// The map is created at its first use and lasts for the rest of the program. Pointers into its
// strings therefore stay valid after a test, as long as the entry is not written again.
std::map<std::string, std::string>& GalaxyModelFiles() {
    static std::map<std::string, std::string> files;
    return files;
}

// Stands in for the engine's resource lookup. The name and extension are joined to form the key,
// so "galaxy" with ".mdl" finds what PutGalaxyModel stored. An unknown file gives null and leaves
// the size untouched.
void* ServeGalaxyModel(char* name, char* extension, int* size) {
    auto it = GalaxyModelFiles().find(std::string(name) + extension);
    if (it == GalaxyModelFiles().end())
        return nullptr;
    *size = static_cast<int>(it->second.size());
    return it->second.data();
}

// Releasing does nothing because the bytes belong to the map above and were never allocated for
// the caller.
void ReleaseGalaxyModel(void*, int) {}

// A model of a root with a "camerahook" part.
void PutGalaxyModel(const std::string& name) {
    qeltest::ModelWriter w(name);
    w.AddName(name);
    w.AddName("camerahook");
    // The root is made first, since the child needs its offset as the parent. The root's list of
    // children is then set to close the link in the other direction.
    const uint32_t root = w.AddNode(qeltest::ModelWriter::kBase, 0, 0, 0);
    w.SetChildren(root, {w.AddNode(qeltest::ModelWriter::kBase, 0, root, 1)});
    w.SetRoot(0, root);
    w.U32(168, root);
    // A model consists of two files, and both are stored under the same name so that either
    // request can be served.
    GalaxyModelFiles()[name + ".mdl"] = w.ModelFile();
    GalaxyModelFiles()[name + ".mdx"] = w.VertexFile();
}

// The galaxy and the displayed planet are 3D models only while 3D GUI scenes
// are switched on; the texts of the planet are shown either way.
TEST_F(GalaxyMapTest, ModelsAppearOnlyWithThreeDimensionalGuiScenes) {
    qeltest::TwoDATable rows;
    rows.columns = {"GUITag", "Icon", "Model", "Name", "Description", "LockedOutReason"};
    rows.rowLabels.push_back("0");
    // This row names a model, unlike the rows in the test above. The planet view therefore has
    // something to load when 3D scenes are on.
    rows.cells.push_back({"BTN_PLANET0", "planet_icon", "gm_planet", "100", "200", "300"});
    const std::string bytes = qeltest::WriteTwoDAText(rows);
    CTwoDimArrays* arrays = g_pRules->m_p2DArrays;
    C2DA* saved = arrays->m_pPlanetaryTable;
    arrays->m_pPlanetaryTable = new C2DA();
    arrays->m_pPlanetaryTable->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    PutGalaxyModel("galaxy");
    PutGalaxyModel("gm_planet");
    // The two lookup functions are globals used by the whole program, so they are saved here and
    // restored after the loop.
    auto* savedGet = OzmGetResource;
    auto* savedRelease = OzmReleaseResource;
    OzmGetResource = ServeGalaxyModel;
    OzmReleaseResource = ReleaseGalaxyModel;
    CQVPartyTable* party = Party();
    ASSERT_NE(party, nullptr);
    party->SetPlanetAvailable(0, 1);
    party->SetPlanetSelectable(0, 1);
    const int saved3D = g_bDo3DGUIs;
    for (const int scenes : {1, 0}) {
        g_bDo3DGUIs = scenes;
        // The first round leaves planet 0 selected. Resetting it makes the second round go through
        // the same preselection.
        party->m_nSelectedPlanet = -1;
        // Built inside the loop, after the switch has been set, so that each round has a map which
        // has seen just one setting.
        CQVGuiInGameGalaxyMap map(Manager());
        map.OnPanelAdded();
        EXPECT_EQ(map.m_nDisplayedPlanet, 0) << scenes;
        EXPECT_EQ(map.m_cPlanetName.GetText(), GuiTalkText(100)) << scenes;
        // Compares two truths, so it checks both directions: at least one model with the switch
        // on, and none with it off.
        EXPECT_EQ(map.m_cGalaxyView.GetScene()->GetModelCount() > 0, scenes == 1) << "the galaxy, 3D " << scenes;
        EXPECT_EQ(map.m_cPlanetView.GetScene()->GetModelCount() > 0, scenes == 1) << "the planet, 3D " << scenes;
        map.OnPanelRemoved();
    }
    g_bDo3DGUIs = saved3D;
    OzmGetResource = savedGet;
    OzmReleaseResource = savedRelease;
    delete arrays->m_pPlanetaryTable;
    arrays->m_pPlanetaryTable = saved;
}

}  // namespace

// ---- Area map ----

namespace {

// The replacement for GetServer has to be a plain function pointer, so its lambda cannot capture
// the fixture. It reaches the server world through this variable, which SetUp fills for each test.
qeltest::ServerWorld* s_pMapServerWorld = nullptr;

// Adds a module with one area and an area map to the journal fixture. Waypoints added by a test
// are listed in the area by id, and TearDown frees them, the area and the module.
class AreaMapTest : public JournalScreenTest {
protected:
    void SetUp() override {
        JournalScreenTest::SetUp();
        // The map reads the server of the module, the party table and the
        // area objects.
        s_pMapServerWorld = m_server.get();
        m_savedGetServer = g_cClientShellServices.GetServer;
        g_cClientShellServices.GetServer = []() -> CServerQelApp* { return s_pMapServerWorld->server; };
        CServerQelAppInternal* internal = m_server->Internal();
        m_module = new CQVSModule(CQelString("MAPTEST"), 0);
        // The id goes in as invalid and comes back assigned by the object table. The object and
        // whoever refers to it then both store it, for the module here and for the area below.
        uint64_t id = CGameObject::INVALID_OBJECT_ID;
        internal->m_pGameObjectArray->AddInternalObject(id, m_module, 0);
        m_module->m_idSelf = id;
        internal->m_oidModule = id;
        m_area = new CQVSArea();
        uint64_t areaId = CGameObject::INVALID_OBJECT_ID;
        internal->m_pGameObjectArray->AddInternalObject(areaId, m_area, 0);
        m_area->m_idSelf = areaId;
        m_module->m_oidArea = areaId;
        // World (0, 0)-(58.8, 29.4) on the whole picture, a 10 x 5 grid.
        m_module->GetAreaMap()->Initialize(1, 10, 0, 0, 294, 0.0f, 0.0f, 58.8f, 29.4f, 588, 0, 1);
    }
    void TearDown() override {
        CGameObjectArray* objects = m_server->Internal()->m_pGameObjectArray;
        // The waypoints are freed first, while the area that lists them still exists. Delete takes
        // an object out of the table and hands it back, and an id the table no longer knows is
        // skipped.
        for (int i = 0; i < m_area->m_aGameObjects.m_nCount; ++i) {
            CGameObject* object = nullptr;
            if (objects->Delete(m_area->m_aGameObjects[i], object) == CGameObjectArray::SUCCESS)
                delete object;
        }
        // Empties the list so that the area holds no ids of deleted objects when it is destroyed
        // itself.
        m_area->m_aGameObjects.SetSize(0);
        CGameObject* area = nullptr;
        // The module's link is cut before the area goes, and in the same way the server's link is
        // cut before the module goes. At no point does an id refer to an object already deleted.
        m_module->m_oidArea = CGameObject::INVALID_OBJECT_ID;
        if (objects->Delete(m_area->m_idSelf, area) == CGameObjectArray::SUCCESS)
            delete area;
        CGameObject* module = nullptr;
        m_server->Internal()->m_oidModule = CGameObject::INVALID_OBJECT_ID;
        if (objects->Delete(m_module->m_idSelf, module) == CGameObjectArray::SUCCESS)
            delete module;
        // The original server lookup is restored before the base class takes the worlds down,
        // since the replacement reads the server world.
        g_cClientShellServices.GetServer = m_savedGetServer;
        JournalScreenTest::TearDown();
    }
    uint64_t AddNoteWaypoint(float x, float y, int enabled, const char* note) {
        // The waypoint enters itself in the object table.
        auto* waypoint = new CQVSWaypoint();
        // The id is known right after construction. The area stores just this id, and the caller
        // can compare it with what the map reports.
        const uint64_t id = waypoint->m_idSelf;
        waypoint->m_vPosition = Vector(x, y, 0.0f);
        waypoint->m_bHasMapNote = 1;
        // Having a note and having it enabled are separate settings, so a test can place a
        // waypoint whose note exists but is switched off.
        waypoint->m_bMapNoteEnabled = enabled;
        waypoint->m_sMapNote.AddString(0, CQelString(note), 0);
        m_area->m_aGameObjects.Add(id);
        return id;
    }
    CQVGuiInGameMap* Map() { return static_cast<CQVGuiInGameMap*>(Gui()->m_apScreens[6]); }
    // Points into the label's current text. A caller that wants to keep the text across further
    // input has to copy it into a string first.
    const char* NoteLabel() { return Map()->m_cMapNote.m_cText.m_cParams.m_sText.CStr(); }
    CQVSModule* m_module = nullptr;
    CQVSArea* m_area = nullptr;
    CServerQelApp* (*m_savedGetServer)() = nullptr;
};

TEST_F(AreaMapTest, DisabledMapShowsStaticAndNoFogNotesOrMarkers) {
    CQVGuiInGameMap* map = Map();
    for (const CQVGuiControl* c : std::vector<const CQVGuiControl*>{
             &map->m_cMapViewport, &map->m_cArea, &map->m_cMapNote, &map->m_cExit, &map->m_cUp, &map->m_cDown,
             &map->m_aBars[4], &map->m_cTitle})
        EXPECT_STRNE(c->GetTag().CStr(), "");
    AddNoteWaypoint(5.0f, 5.0f, 1, "Camp");
    // With everything explored, fog cannot be the reason that the note is missing below; that
    // leaves the disabled map.
    m_module->GetAreaMap()->SetEntireMapExplored();
    CQVPartyTable* party = m_server->server->GetPartyTable();
    ASSERT_NE(party, nullptr);
    party->m_bDisableMap = 1;
    map->OnPanelAdded();
    EXPECT_STREQ(map->m_cPicture.m_cParams.m_cTexture.GetResRefStr(), "lbl_static");
    EXPECT_EQ(map->m_cHider.m_bEnabled, 0);
    map->Draw(0.0f);
    EXPECT_EQ(map->m_cHider.m_nNotesDrawn, 0);
    // The switch is read when the map opens, so it is closed and opened again for the change to
    // take effect.
    map->OnPanelRemoved();
    party->m_bDisableMap = 0;
    map->OnPanelAdded();
    EXPECT_EQ(map->m_cHider.m_bEnabled, 1);
    EXPECT_STREQ(map->m_cPicture.m_cParams.m_cTexture.GetResRefStr(), "lbl_map");
    map->Draw(0.0f);
    EXPECT_EQ(map->m_cHider.m_nNotesDrawn, 1);
    // No fog dot is drawn although fog is enabled again, because no grid point is left unexplored.
    EXPECT_EQ(map->m_cHider.m_nFogDotsDrawn, 0);
}

TEST_F(AreaMapTest, FoggedNotesAreHiddenAndReachableWithoutTheFog) {
    CQVSAreaMap* areaMap = m_module->GetAreaMap();
    const uint64_t camp = AddNoteWaypoint(5.0f, 5.0f, 1, "Camp");
    AddNoteWaypoint(50.0f, 25.0f, 1, "Cave");   // unexplored
    AddNoteWaypoint(6.0f, 6.0f, 0, "Hidden");   // explored, note switched off
    // Explores the surroundings of the camp. The two assertions below make sure that the hidden
    // note lies inside this part and the cave outside it, which the rest of the test depends on.
    areaMap->SetWorldPointExplored(Vector(5.0f, 5.0f, 0.0f), 2);
    ASSERT_TRUE(areaMap->IsWorldPointExplored(Vector(6.0f, 6.0f, 0.0f)));
    ASSERT_FALSE(areaMap->IsWorldPointExplored(Vector(50.0f, 25.0f, 0.0f)));
    CQVGuiInGameMap* map = Map();
    map->OnPanelAdded();
    const std::string camp_label = std::string(GuiTalkText(349).CStr()) + ": Camp";
    EXPECT_EQ(NoteLabel(), camp_label);
    // All three waypoints enter the list, including the fogged and the disabled one. Those are
    // held back later, when markers are drawn and when the player steps through the notes.
    EXPECT_EQ(map->m_cHider.m_lNotes.size(), 3u);
    // With the fog: only the camp is drawn and reachable.
    map->Draw(0.0f);
    EXPECT_EQ(map->m_cHider.m_nNotesDrawn, 1);
    EXPECT_GT(map->m_cHider.m_nFogDotsDrawn, 0);
    // Event 50 steps to the next note and 49 to the previous one. With a single note reachable,
    // both come back to the camp.
    map->HandleInputEvent(50, 1);
    EXPECT_EQ(NoteLabel(), camp_label);
    map->HandleInputEvent(49, 1);
    EXPECT_EQ(NoteLabel(), camp_label);
    // Without it: every note is drawn, the enabled ones are reachable.
    g_bShowFogOfWar = 0;
    map->Draw(0.0f);
    EXPECT_EQ(map->m_cHider.m_nNotesDrawn, 3);
    EXPECT_EQ(map->m_cHider.m_nFogDotsDrawn, 0);
    // Two notes can be reached now, so the first step gives the cave and the second returns to the
    // camp. The hidden note is drawn but passed over.
    map->HandleInputEvent(50, 1);
    const std::string afterNext = NoteLabel();
    map->HandleInputEvent(50, 1);
    const std::string afterTwo = NoteLabel();
    // Switched back on before the checks, so the global is restored no matter how they turn out.
    g_bShowFogOfWar = 1;
    EXPECT_NE(afterNext, camp_label);
    EXPECT_NE(afterNext.find("Cave"), std::string::npos);
    EXPECT_EQ(afterTwo, camp_label);
    // A click on a note selects it.
    map->m_cHider.SetMapNote(camp);
    // The selection is stored as an index into the notes list, so the id found at that index is
    // compared with the waypoint asked for.
    EXPECT_EQ(map->m_cHider.m_lNotes[static_cast<size_t>(map->m_cHider.m_nSelected)], camp);
    map->OnPanelRemoved();
    EXPECT_TRUE(map->m_cHider.m_lNotes.empty());
}

// Each waypoint with a note goes in at the head of the notes list, and the
// markers are drawn from the head: of two markers on one spot a click finds
// the waypoint that comes later in the area.
TEST_F(AreaMapTest, OfTwoMarkersOnOneSpotAClickFindsTheLaterWaypoint) {
    m_module->GetAreaMap()->SetEntireMapExplored();
    AddNoteWaypoint(5.0f, 5.0f, 1, "Camp");  // selected at opening
    const uint64_t earlier = AddNoteWaypoint(30.0f, 15.0f, 1, "Well");
    const uint64_t later = AddNoteWaypoint(30.0f, 15.0f, 1, "Shrine");
    CQVGuiInGameMap* map = Map();
    map->OnPanelAdded();
    map->Draw(0.0f);
    // Makes sure that both markers on the shared spot were drawn, as otherwise the click would
    // have no choice to make. The list runs Shrine, Well, Camp, and the click finds the first of
    // the two at the spot.
    ASSERT_EQ(map->m_cHider.m_nNotesDrawn, 3);
    // World (30, 15) is map pixel (300, 150).
    CQVGuiControl* hit = map->m_cHider.HitCheckMouse(300, 150);
    ASSERT_NE(hit, nullptr);
    // A marker carries the id of its waypoint as its user value, which is how a click is turned
    // into a note.
    EXPECT_EQ(static_cast<uint64_t>(hit->GetUserValue()), later);
    EXPECT_NE(static_cast<uint64_t>(hit->GetUserValue()), earlier);
    map->OnPanelRemoved();
}

TEST_F(AreaMapTest, NoSelectableNoteAtOpeningLeavesTheStepsEmpty) {
    // This map starts unexplored, so the one note lies in the fog and cannot be selected at
    // opening.
    AddNoteWaypoint(50.0f, 25.0f, 1, "Cave");
    CQVGuiInGameMap* map = Map();
    map->OnPanelAdded();
    EXPECT_STREQ(NoteLabel(), "");
    // Stepping starts from a selection. With none, neither direction picks a note, and the label
    // stays empty.
    map->HandleInputEvent(50, 1);
    map->HandleInputEvent(49, 1);
    EXPECT_STREQ(NoteLabel(), "");
}

TEST_F(AreaMapTest, ReturnRefusalsAndTheirBox) {
    CQVGuiInGameMap* map = Map();
    // No player character on the server: the party is not healthy.
    map->OnPanelAdded();
    EXPECT_EQ(map->m_nRefusal, CQVGuiInGameMap::kPartyNotHealthy);
    EXPECT_EQ(map->m_nReturnFlags, 0);
    // Calls the handler directly. It shows the refusal found when the map was opened instead of
    // working it out anew.
    map->OnXButton(nullptr);
    CQVGuiMessageBox* box = Gui()->m_pMessageBox;
    ASSERT_TRUE(Manager()->PanelExists(box));
    EXPECT_EQ(box->GetAllowCancel(), 0);
    // The refusal code is at the same time the talk table reference of its text, so the code alone
    // is enough to fill the box.
    EXPECT_STREQ(box->GetText().CStr(), GuiTalkText(CQVGuiInGameMap::kPartyNotHealthy).CStr());
    Manager()->RemovePanel(box);
    map->OnPanelRemoved();

    // The player's creature stands in an area without transit: that refusal
    // comes first.
    auto* server = new CQVSCreature();
    server->m_bPartyMember = 1;
    server->m_oidArea = m_area->m_idSelf;
    auto* client = new CQVCCreature();
    const uint64_t id = m_world->Enter(client, ServerToClientObjectId(server->m_idSelf));
    ASSERT_GE(App()->m_pParty->AddCharacter(id), 0);
    App()->m_oidPlayerCreature = id;
    // Makes sure that the player id leads to this creature. Otherwise the map would report the
    // unhealthy party again, for lack of a player.
    ASSERT_EQ(App()->GetPlayerCreature(), client);
    m_area->m_bDisableTransit = 1;
    // Opening the map again is what makes it work out the refusal with the new creature and the
    // area's transit setting.
    map->OnPanelAdded();
    EXPECT_EQ(map->m_nRefusal, CQVGuiInGameMap::kTransitDisabled);
    EXPECT_EQ(map->m_nReturnFlags, 0);
    map->OnPanelRemoved();
    App()->m_pParty->ClearParty();
    App()->m_oidPlayerCreature = 0x7F000000;
    // The creature's link to the area is cut before it is deleted. The party was emptied before
    // that, so it no longer lists the member either.
    server->m_oidArea = CGameObject::INVALID_OBJECT_ID;
    delete server;
}

TEST_F(AreaMapTest, FogCoversTheUnexploredGridPointsAndStopsAtTheWordCount) {
    struct Case {
        std::vector<uint32_t> bits;
        int columns, rows;
        int expected;
    };
    // A grid of c columns and r rows has (c + 1) x (r + 1) points with one bit each, and a set bit
    // means explored. For 2 x 1 that is 6 points: 0x3F sets all six bits and leaves 0, and 0x05
    // sets bits 0 and 2 and leaves 4. A 10 x 5 grid has 66 points, so it needs three words; with
    // one word the loop must stop after 32 and not read past the array.
    const Case cases[] = {
        {{0u}, 2, 1, 6},                       // 3 x 2 points, none explored
        {{0x3Fu}, 2, 1, 0},                    // all explored
        {{0x05u}, 2, 1, 4},                    // points 0 and 2 explored
        {{0u}, 10, 5, 32},                     // 66 points but one word: stops at 32
        {{0u, 0u, 0u}, 10, 5, 66},
        {{0u}, 0, 5, 0},                       // no grid
    };
    // QueueFog takes its grid and sizes as arguments, so it is called on the map's hider without
    // opening the map.
    CQVGuiMapHider& hider = Map()->m_cHider;
    for (const Case& c : cases)
        EXPECT_EQ(hider.QueueFog(c.bits.data(), static_cast<uint32_t>(c.bits.size()), c.columns, c.rows, 10.0f,
                                 10.0f, 588.0f, 294.0f),
                  c.expected)
            << c.columns << "x" << c.rows;
    // This switch turns the fog off altogether and is not the one the note test uses. The first
    // case, which gave 6 dots, now gives 0, and the switch is set back for later tests.
    g_bEnableFogOfWar = 0;
    EXPECT_EQ(hider.QueueFog(cases[0].bits.data(), 1, 2, 1, 10.0f, 10.0f, 588.0f, 294.0f), 0);
    g_bEnableFogOfWar = 1;
}

}  // namespace
