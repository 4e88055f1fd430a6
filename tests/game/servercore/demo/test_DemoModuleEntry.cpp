#include <gtest/gtest.h>

#include <filesystem>

#include "CGameObjectArray.h"
#include "CPathfindInformation.h"
#include "CQVSCombatRound.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDialog.h"
#include "CQVSDoor.h"
#include "CQVSJournal.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelApp.h"
#include "CTlkTable.h"
#include "DemoServerTest.h"

// A player entering the demo module, moving on through its transition
// trigger, and the facade's questions about a creature.

namespace {

using qeltest::DemoServerTest;

class DemoModuleEntryTest : public DemoServerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartDemoServer());
        ASSERT_EQ(LoadDemoModule(), 1);
        Frame();
    }

    // A player as the net layer's join makes it, logged in.
    CQVSPlayer* Join() {
        CQVSPlayer* player = new CQVSPlayer(1);
        player->m_nLoginState = CQVSPlayer::LOGIN_LOADING;
        App()->m_lPlayerList.AddTail(player);
        return player;
    }

    static CQVSCreature* CreatureOf(CQVSPlayer* player) {
        CQVSObject* object = player->GetGameObject();
        return object != nullptr ? object->AsQVSCreature() : nullptr;
    }

    // The module-loaded and area-loaded reports of the player's client.
    CQVSCreature* Enter(CQVSPlayer* player) {
        EXPECT_EQ(m_pServer->InitiateModuleForPlayer(player), 1);
        EXPECT_EQ(m_pServer->MovePlayerToArea(player), 1);
        return CreatureOf(player);
    }
};

TEST_F(DemoModuleEntryTest, APlayerWithoutACreatureGetsOneAtTheModuleEntry) {
    CQVSPlayer* player = Join();
    ASSERT_EQ(m_pServer->InitiateModuleForPlayer(player), 1);
    CQVSCreature* creature = CreatureOf(player);
    ASSERT_NE(creature, nullptr);
    EXPECT_NE(creature->m_idSelf, +CGameObject::INVALID_OBJECT_ID);
    EXPECT_EQ(creature->m_pcPathfindInformation->m_oidOwner, creature->m_idSelf);
    EXPECT_EQ(creature->m_oidPendingClientArea, Area()->m_idSelf);
    EXPECT_EQ(creature->m_vPendingClientPosition, Vector(5, 5, 0));
    EXPECT_EQ(creature->m_vOrientation, Vector(1, 0, 0));
    EXPECT_EQ(creature->GetArea(), nullptr) << "in transit until the client has loaded the area";

    ASSERT_EQ(m_pServer->MovePlayerToArea(player), 1);
    EXPECT_EQ(creature->GetArea(), Area());
    EXPECT_EQ(creature->m_vPosition, Vector(5, 5, 0));
    EXPECT_EQ(m_pServer->GetGameObject(creature->m_idSelf), creature);
}

// The messages a player's client is sent, in order, by kind.
class AnnouncementSpy : public CQVSMessage {
public:
    int SendServerToPlayerArea_ClientArea(CQVSPlayer* player, CQVSArea* area, float x, float y, float z,
                                          const Vector& orientation, int fresh) override {
        sent.push_back("client area");
        return CQVSMessage::SendServerToPlayerArea_ClientArea(player, area, x, y, z, orientation, fresh);
    }
    int SendServerToPlayerSetCustomTokenList(CQVSPlayer* player) override {
        sent.push_back("custom tokens");
        return CQVSMessage::SendServerToPlayerSetCustomTokenList(player);
    }
    std::vector<std::string> sent;
};

// The client that is told of its area also gets the custom tokens the
// module's scripts set, which its texts show.
TEST_F(DemoModuleEntryTest, TheClientAreaIsFollowedByTheCustomTokenList) {
    ASSERT_NE(g_pTlkTable, nullptr);
    g_pTlkTable->SetCustomToken(CTlkTable::CUSTOMTOKEN_RESERVED_END + 7, CQelString("Karrow"));
    CQVSMessage* writer = App()->m_pQVSMessage;
    AnnouncementSpy spy;
    App()->m_pQVSMessage = &spy;
    const int result = m_pServer->InitiateModuleForPlayer(Join());
    App()->m_pQVSMessage = writer;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(spy.sent, (std::vector<std::string>{"client area", "custom tokens"}));
}

// The start waypoint a move names places the creature once, and is used up
// whether or not the module has it.
TEST_F(DemoModuleEntryTest, TheStartWaypointPlacesTheCreatureAndIsUsedUp) {
    struct Case {
        const char* waypoint;
        Vector expected;
    } cases[] = {{"wp_east", Vector(18, 8, 0)}, {"nowhere", Vector(5, 5, 0)}, {"", Vector(5, 5, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waypoint);
        CQVSPlayer* player = Join();
        ASSERT_EQ(m_pServer->InitiateModuleForPlayer(player), 1);
        m_pServer->SetMoveToModuleStartWaypoint(CQelString(c.waypoint));
        ASSERT_EQ(m_pServer->MovePlayerToArea(player), 1);
        EXPECT_EQ(CreatureOf(player)->m_vPosition, c.expected);
        EXPECT_EQ(m_pServer->GetMoveToModuleStartWaypoint(), "");
        CreatureOf(player)->RemoveFromArea(0);
    }
}

// A character that arrives inside a trigger counts as inside it from the
// start, and sees who stands near its arrival point.
TEST_F(DemoModuleEntryTest, AnArrivingCharacterTakesItsTriggersAndWhatItSees) {
    CQVSCreature* first = Enter(Join());
    ASSERT_NE(first, nullptr);
    CQVSObject* trigger = ByTag("trig01");
    ASSERT_NE(trigger, nullptr);
    CQVSPlayer* player = Join();
    ASSERT_EQ(m_pServer->InitiateModuleForPlayer(player), 1);
    CQVSCreature* second = CreatureOf(player);
    second->m_vPendingClientPosition = Vector(3, 3, 0);
    second->m_fSpotRange = 20.0f;
    ASSERT_EQ(m_pServer->MovePlayerToArea(player), 1);
    ASSERT_EQ(second->m_vPosition, Vector(3, 3, 0));
    ASSERT_EQ(second->m_lstSubAreas.m_nCount, 1);
    EXPECT_EQ(second->m_lstSubAreas[0], trigger->m_idSelf);
    EXPECT_NE(second->GetVisibleListElement(first->m_idSelf), nullptr);
}

// A second character arriving where the first stands is moved aside.
TEST_F(DemoModuleEntryTest, AnOccupiedArrivalPointMovesTheNextCreatureAside) {
    CQVSCreature* first = Enter(Join());
    CQVSCreature* second = Enter(Join());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_vPosition, Vector(5, 5, 0));
    EXPECT_EQ(second->GetArea(), Area());
    const Vector d = second->m_vPosition - first->m_vPosition;
    EXPECT_GT(d.x * d.x + d.y * d.y, 0.25f);
    EXPECT_LE(d.x * d.x + d.y * d.y, 400.0f) << "within 20 m";
}

TEST_F(DemoModuleEntryTest, ARestoredCharacterReturnsWhereItStood) {
    CQVSPlayer* player = Join();
    CQVSCreature* creature = Enter(player);
    ASSERT_NE(creature, nullptr);
    creature->SetPosition(Vector(16, 7, 0), 1, 1, 0);
    player->m_bRestoredFromPlayerList = 1;
    ASSERT_EQ(m_pServer->InitiateModuleForPlayer(player), 1);
    EXPECT_EQ(creature->GetArea(), nullptr);
    EXPECT_EQ(creature->m_vPendingClientPosition, Vector(16, 7, 0));
    ASSERT_EQ(m_pServer->MovePlayerToArea(player), 1);
    EXPECT_EQ(creature->GetArea(), Area());
    EXPECT_EQ(creature->m_vPosition, Vector(16, 7, 0));

    // Standing nowhere, the area its saved record names is the one it enters;
    // without that area nothing is announced.
    creature->RemoveFromArea(0);
    creature->m_oidDesiredArea = Area()->m_idSelf;
    creature->m_vDesiredAreaLocation = Vector(12, 6, 0);
    ASSERT_EQ(m_pServer->InitiateModuleForPlayer(player), 1);
    EXPECT_EQ(creature->m_vPendingClientPosition, Vector(12, 6, 0));
    creature->m_oidDesiredArea = 0x7F000000;
    creature->m_oidPendingClientArea = 0x7F000000;
    EXPECT_EQ(m_pServer->InitiateModuleForPlayer(player), 0);
    CQVSPlayer stranger(2);
    EXPECT_EQ(m_pServer->MovePlayerToArea(&stranger), 0) << "no creature";
}

// The player's character walks into the transition trigger: half a second
// later the game moves to the linked module, storing the one left, and the
// character arrives at the waypoint the trigger names.
TEST_F(DemoModuleEntryTest, ATriggerTransitionMovesThePlayerToTheLinkedArea) {
    CQVSPlayer* player = Join();
    CQVSCreature* creature = Enter(player);
    ASSERT_NE(creature, nullptr);
    creature->m_pStats->m_bIsPC = 1;
    creature->m_nBaseHitPoints = 10;
    creature->m_nCurrentHitPoints = 10;
    player->m_oidPCObject = creature->m_idSelf;
    CQVSTrigger* trigger = ByTag("trig01")->AsQVSTrigger();
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->m_sLinkedToModule, "demo2");

    CScriptEvent* entered = new CScriptEvent;
    entered->m_nType = 12;
    entered->SetObjectID(0, creature->m_idSelf);
    entered->SetInteger(0, 0);
    CQVSObject::PostAIEvent(0, creature->m_idSelf, trigger->m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT, entered);
    Frame();
    EXPECT_EQ(Area()->m_bTransPending, 1);
    EXPECT_EQ(App()->m_bMoveToModulePending, 0) << "the move waits for the fade";
    for (int frame = 0; frame < 40 && App()->m_bLoadingModule == 0; ++frame) {
        Frame();
    }
    ASSERT_EQ(App()->m_bLoadingModule, 1) << "the move started";
    EXPECT_TRUE(std::filesystem::exists(RealFolder("GAMEINPROGRESS") + "/demo.sav"));
    EXPECT_EQ(CreatureOf(player), nullptr) << "the creature went with the module left";

    ASSERT_EQ(FinishModuleLoad(), 1);
    ASSERT_NE(Module(), nullptr);
    EXPECT_EQ(App()->GetModuleName(), "demo2");
    ASSERT_NE(Area(), nullptr);
    EXPECT_EQ(Area()->m_sTag, "demoarea2");
    player->m_nLoginState = CQVSPlayer::LOGIN_LOADING;
    CQVSCreature* arrived = Enter(player);
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(arrived->GetArea(), Area());
    EXPECT_EQ(arrived->m_vPosition, Vector(7, 4, 0)) << "at the waypoint the trigger names";
    EXPECT_EQ(m_pServer->GetMoveToModuleStartWaypoint(), "");
}

// The player's creature asked to open the closed door between the rooms,
// a transition door, walks up to it and opens it: the walk ends in use
// range, where the door's own action takes over and starts the door's
// opening (the client's playing of it moves the open state on).
TEST_F(DemoModuleEntryTest, ThePlayerWalksUpToTheClosedTransitionDoorAndOpensIt) {
    CQVSPlayer* player = Join();
    CQVSCreature* creature = Enter(player);
    ASSERT_NE(creature, nullptr);
    creature->m_pStats->m_bIsPC = 1;
    player->m_oidPCObject = creature->m_idSelf;
    CQVSDoor* door = ByTag("door01")->AsQVSDoor();
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->GetIsLinked(), 1);
    ASSERT_EQ(door->m_nAnimation, CQVSDoor::ANIMATION_CLOSED);
    ASSERT_EQ(CQVSObjectActionHandlers::AddOpenDoorAction(creature, door->m_idSelf, 0), 1);
    for (int frame = 0; frame < 150 && door->m_nAnimation == CQVSDoor::ANIMATION_CLOSED; ++frame) {
        Frame();
    }
    EXPECT_NE(door->m_nAnimation, CQVSDoor::ANIMATION_CLOSED) << "the creature stands at " << creature->m_vPosition.x << ", "
                                       << creature->m_vPosition.y;
    EXPECT_EQ(creature->GetIsInUseRange(door->m_idSelf, 0.0f, 0, 0), 1);
}

// The facade's creature questions: walk tests with the creature's radii,
// injuries, the path-search state, a conversation line skipped, items.
TEST_F(DemoModuleEntryTest, FacadeAnswersForTheCreatureOfAClientId) {
    CQVSPlayer* player = Join();
    CQVSCreature* creature = Enter(player);
    ASSERT_NE(creature, nullptr);
    const uint64_t client = creature->m_idSelf | 0x80000000u;
    const CQelString anyArea("unused");
    struct Line {
        const char* what;
        Vector from, to;
        int expected;
    } lines[] = {
        {"open floor", Vector(2, 2, 0), Vector(8, 3, 0), 1},
        {"through the closed door", Vector(8, 5, 0), Vector(12, 5, 0), -2},
        {"out of the rooms", Vector(6, 2, 0), Vector(6, 15, 0), 0},
    };
    for (const Line& l : lines) {
        EXPECT_EQ(m_pServer->TestDirectLine(client, anyArea, l.from, l.to, 0.3f, 1.8f, 0, nullptr), l.expected)
            << l.what;
    }
    EXPECT_EQ(m_pServer->TestDirectLine(0x80000000u | 0x7FFFF0u, anyArea, Vector(12, 7, 0), Vector(18, 7, 0),
                                        0.3f, 1.8f, 0, nullptr),
              0)
        << "no creature, no mini-game";
    // In a mini-game the area's own current search state holds.
    CQVSArea::SearchState bound;
    Area()->m_pCurrentSearchState = &bound;
    Area()->m_bMiniGame = 1;
    EXPECT_EQ(m_pServer->TestDirectLine(0x80000000u | 0x7FFFF0u, anyArea, Vector(12, 7, 0), Vector(18, 7, 0),
                                        0.3f, 1.8f, 0, nullptr),
              1)
        << "a mini-game needs no creature";
    Area()->m_bMiniGame = 0;
    Area()->m_pCurrentSearchState = nullptr;

    EXPECT_EQ(m_pServer->GetCreaturePathfindInformation(client), creature->m_pcPathfindInformation);
    EXPECT_EQ(m_pServer->GetCreaturePathfindInformation(ByTag("chest01")->m_idSelf), nullptr);
    EXPECT_EQ(m_pServer->TestSafeLocation(creature->m_idSelf, Vector(6, 6, 0)), 1);
    EXPECT_EQ(m_pServer->TestSafeLocation(creature->m_idSelf, Vector(25, 5, 0)), 0) << "off the walkmesh";
    EXPECT_EQ(m_pServer->TestSafeLocation(ByTag("chest01")->m_idSelf, Vector(6, 6, 0)), 0) << "not a creature";

    struct Health {
        int current, maximum, disabled, injured;
    } health[] = {{10, 10, 0, 0}, {2, 10, 0, 0}, {1, 10, 0, 1}, {1, 10, 1, 0}, {0, 0, 0, 0}};
    // As a creature that is no player character, whose maximum is its base
    // hit points; only one without a level can have none.
    const int32_t wasPC = creature->m_pStats->m_bIsPC;
    const uint8_t classes = creature->m_pStats->m_nNumMultiClasses;
    const uint8_t balance = creature->m_nMultiplierSet;
    creature->m_pStats->m_bIsPC = 0;
    creature->m_nMultiplierSet = 0;
    for (const Health& h : health) {
        creature->m_pStats->m_nNumMultiClasses = h.maximum > 0 ? classes : 0;
        creature->m_nBaseHitPoints = h.maximum;
        creature->m_nCurrentHitPoints = h.current;
        creature->m_bDisableInjuredAnim = h.disabled;
        EXPECT_EQ(m_pServer->IsInjured(client), h.injured) << h.current << "/" << h.maximum << " " << h.disabled;
    }
    creature->m_pStats->m_bIsPC = wasPC;
    creature->m_pStats->m_nNumMultiClasses = classes;
    creature->m_nMultiplierSet = balance;

    creature->SetAttemptedAttackTarget(ByTag("chest01")->m_idSelf);
    creature->m_pcCombatRound->m_oidRoundTarget = ByTag("chest01")->m_idSelf;
    m_pServer->ClearAllActions(creature->m_idSelf);
    EXPECT_EQ(creature->m_oidAttemptedAttackTarget, +CGameObject::INVALID_OBJECT_ID);
    EXPECT_EQ(creature->m_pcCombatRound->m_oidRoundTarget, +CGameObject::INVALID_OBJECT_ID);

    CQVSObject* chest = ByTag("chest01");
    chest->m_pDialog = new CQVSDialog();
    m_pServer->SkipPastDialog(chest->m_idSelf);
    EXPECT_EQ(chest->m_pDialog->m_bSkipLine, 1);
    m_pServer->SkipPastDialog(0x7FFFF0u);  // nobody: nothing happens
    EXPECT_EQ(m_pServer->CreatureAcquireItem(chest->m_idSelf, CQelString("g_w_beam")), 0);
    // No client twin here: the typed twins are none.
    EXPECT_EQ(ByTag("trig01")->AsQVSTrigger()->GetClientTrigger(), nullptr);
    EXPECT_EQ(chest->AsQVSPlaceable()->GetClientPlaceable(), nullptr);
}

// The demo module's enter script runs for the entering player: it counts the
// visit in a global number, opens the welcome quest of the journal and
// leaves a delayed action that counts the visit again.
TEST_F(DemoModuleEntryTest, TheEnterScriptCountsTheVisitAndOpensTheWelcomeQuest) {
    CQVSPlayer* player = Join();
    CQVSCreature* creature = Enter(player);
    ASSERT_NE(creature, nullptr);
    ASSERT_EQ(App()->LoadCharacterFinish(player, 0), 1);
    for (int i = 0; i < 3; ++i) {
        Frame();
    }
    char visits = 0;
    EXPECT_EQ(App()->m_cGlobalVariableTable.GetValueNumber(CQelString("G_Demo_Visits"), visits), 1);
    EXPECT_EQ(visits, 1);
    char delayed = 0;
    EXPECT_EQ(App()->m_cGlobalVariableTable.GetValueNumber(CQelString("G_Demo_Delayed"), delayed), 1);
    EXPECT_EQ(delayed, 1) << "the delayed action ran for the module on a later frame";
    CQVSJournal* journal = creature->GetJournal();
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->GetState(CQelString("demo_welcome")), 10);
    const SJournalEntry* entry = journal->Find(CQelString("demo_welcome"));
    ASSERT_NE(entry, nullptr);
    CQelString name;
    entry->m_sName.GetString(0, &name);
    EXPECT_STREQ(name.CStr(), "Welcome") << "named from the journal definition";
}

}  // namespace
