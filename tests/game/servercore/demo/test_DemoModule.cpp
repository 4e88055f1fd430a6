#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "BuildKind.h"
#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSItem.h"
#include "CQVSStore.h"
#include "CQVSWaypoint.h"
#include "CScriptEvent.h"
#include "CItemRepository.h"
#include "CResRef.h"
#include "CServerAIMaster.h"
#include "CServerQelApp.h"
#include "CWorldTimer.h"
#include "DemoServerTest.h"

namespace {

using qeltest::DemoServerTest;

class DemoModuleTest : public DemoServerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartDemoServer());
        ASSERT_EQ(LoadDemoModule(), 1);
        Frame();
    }
};

TEST_F(DemoModuleTest, PlacedObjectsHaveFreshIdsAndAreFoundByIdAndTag) {
    struct Case {
        const char* tag;
        uint8_t type;
    } cases[] = {{"demoarea", 4}, {"door01", 10}, {"door02", 10}, {"chest01", 9}, {"trig01", 7},
                 {"enc01", 13},   {"wp_start", 12}, {"wp_east", 12}, {"snd01", 16},
                 {"demo_cell", 6}, {"demo_store", 14}};
    std::set<uint64_t> ids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        uint64_t id = Module()->FindObjectByTagTypeOrdinal(CQelString(c.tag), c.type, 0);
        ASSERT_NE(id, +CGameObject::INVALID_OBJECT_ID);
        CGameObject* object = App()->GetGameObject(id);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->m_nObjectType, c.type);
        EXPECT_EQ(object->m_idSelf, id);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), std::size(cases));
    // An object made at run time enters the table under a fresh id too.
    CQVSWaypoint* waypoint = new CQVSWaypoint();
    EXPECT_NE(waypoint->m_idSelf, +CGameObject::INVALID_OBJECT_ID);
    EXPECT_EQ(ids.count(waypoint->m_idSelf), 0u);
    EXPECT_EQ(App()->GetWaypointByGameObjectID(waypoint->m_idSelf), waypoint);
    App()->m_pGameObjectArray->Delete(waypoint->m_idSelf);
    delete waypoint;
}

// A creature made from a template the module lacks is the module's
// fallback badger; one from the encounter's template is the rat.
TEST_F(DemoModuleTest, CreatureTemplatesAndTheirFallback) {
    struct Case {
        const char* name;
        const char* tag;
    } cases[] = {{"demo_rat", "demo_rat"}, {"no_such_beast", "vq_badger"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQVSCreature* creature = new CQVSCreature();
        EXPECT_EQ(creature->LoadFromTemplate(CResRef(c.name), 1), 1);
        EXPECT_STREQ(creature->m_sTag.CStr(), c.tag);
        App()->m_pGameObjectArray->Delete(creature->m_idSelf);
        delete creature;
    }
}

// Each creature file names its row of the demo's creature-speed table: the
// creatures move at that row's rates (metres a second, kept in thousandths).
TEST_F(DemoModuleTest, EachCreatureMovesAtThePaceItsFileNames) {
    struct Case {
        const char* name;
        bool placed;  // found by tag in the module, else made from its template
        int row;
        float walk;
        float run;
    } cases[] = {{"demo_guard", true, 2, 1500, 3500},     {"demo_merchant", true, 2, 1500, 3500},
                 {"demo_raider", true, 3, 1750, 3750},    {"demo_rat", false, 4, 1000, 3000},
                 {"no_such_beast", false, 4, 1000, 3000}, {"demo_mira", false, 0, 2000, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQVSCreature* made = nullptr;
        CQVSCreature* creature = nullptr;
        if (c.placed) {
            CQVSObject* object = ByTag(c.name);
            creature = object != nullptr ? object->AsQVSCreature() : nullptr;
        } else {
            made = new CQVSCreature();
            EXPECT_EQ(made->LoadFromTemplate(CResRef(c.name), 1), 1);
            creature = made;
        }
        ASSERT_NE(creature, nullptr);
        EXPECT_EQ(creature->m_pStats->m_nMovementRate, c.row);
        EXPECT_FLOAT_EQ(creature->GetWalkRate(), c.walk);
        EXPECT_FLOAT_EQ(creature->GetRunRate(), c.run);
        if (made != nullptr) {
            App()->m_pGameObjectArray->Delete(made->m_idSelf);
            delete made;
        }
    }
}

// The guard, whom no player sees, walks and runs straight lines of the first
// room at his rates: on the hand-driven clock (33 ms a frame) his longest
// step is the rate's 33 ms worth.
TEST_F(DemoModuleTest, TheGuardWalksAndRunsAtHisRates) {
    CQVSCreature* guard = ByTag("demo_guard")->AsQVSCreature();
    ASSERT_NE(guard, nullptr);
    struct Leg {
        Vector goal;
        int run;
        float rate;
    } legs[] = {{Vector(8.5f, 3.5f, 0.0f), 0, 1.5f}, {Vector(2.5f, 3.5f, 0.0f), 1, 3.5f}};
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.run ? "running" : "walking");
        guard->AddMoveToPointAction(-1, leg.goal, guard->GetAreaId(), CGameObject::INVALID_OBJECT_ID, leg.run,
                                    0.0f, 0.0f);
        float longest = 0.0f;
        for (int frame = 0; frame < 200; ++frame) {
            const Vector before = guard->m_vPosition;
            Frame();
            // The arrival's last step puts him on the point (within 0.1 m).
            if (guard->m_nAnimation == (leg.run ? 10004 : 10002)) {
                const Vector d = guard->m_vPosition - before;
                longest = std::max(longest, std::sqrt(d.x * d.x + d.y * d.y));
            }
        }
        EXPECT_NEAR(guard->m_vPosition.x, leg.goal.x, 0.05f);
        EXPECT_NEAR(guard->m_vPosition.y, leg.goal.y, 0.05f);
        EXPECT_NEAR(longest / 0.033f, leg.rate, 0.02f * leg.rate);
    }
}

// The merchant stocks its two medical packs, prices them by its mark-up,
// and its opening (the event the open-store command posts) runs its open
// script.
TEST_F(DemoModuleTest, TheMerchantListsItsThreeItemsAndRunsItsOpenScript) {
    CGameObject* found =
        App()->GetGameObject(Module()->FindObjectByTagTypeOrdinal(CQelString("demo_store"), 14, 0));
    ASSERT_NE(found, nullptr);
    CQVSStore* store = found->AsQVSStore();
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->GetItemList()->GetItemCount(), 3);
    for (int i = 0; i < 3; ++i) {
        CQVSItem* item = store->GetItemList()->ItemListGetItem(i);
        ASSERT_NE(item, nullptr);
        static const char* const kTags[3] = {"demo_medpac", "demo_stim", "demo_sidearm"};
        EXPECT_STREQ(item->m_sTag.CStr(), kTags[i]);
        EXPECT_GT(store->GetSellPrice(item), 0);
    }
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Shop"), 0);
    CScriptEvent* event = new CScriptEvent();
    event->m_nType = CQVSStore::kScriptEventOpenStore;
    CQVSObject::PostAIEvent(0, store->m_idSelf, store->m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
    for (int i = 0; i < 5 && CQVSCreature::GetGlobalNumber("G_Demo_Shop") == 0; ++i) {
        Frame();
    }
    EXPECT_EQ(CQVSCreature::GetGlobalNumber("G_Demo_Shop"), 1);
}

TEST_F(DemoModuleTest, OpeningADoorRunsOnTheNextFrameAndOpensItsPair) {
    CQVSDoor* door = ByTag("door01")->AsQVSDoor();
    CQVSDoor* pair = ByTag("door02")->AsQVSDoor();
    ASSERT_NE(door, nullptr);
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(door->m_nTargetState, CQVSDoor::DOOR_STATE_CLOSED);
    // The module's creatures may have events of their own queued (their
    // perception of the player): the open is one more.
    const int queued = App()->m_pServerAIMaster->m_lEventQueue.Count();
    CQVSObject::PostAIEvent(0, pair->m_idSelf, door->m_idSelf, CServerAIMaster::EVENT_OPEN_OBJECT, nullptr);
    EXPECT_EQ(App()->m_pServerAIMaster->m_lEventQueue.Count(), queued + 1);
    EXPECT_EQ(door->m_nTargetState, CQVSDoor::DOOR_STATE_CLOSED) << "nothing happens before the frame";
    Frame();
    EXPECT_NE(door->m_nTargetState, CQVSDoor::DOOR_STATE_CLOSED);
    EXPECT_EQ(pair->m_nTargetState, door->m_nTargetState);
}

TEST_F(DemoModuleTest, SoundsAreObstructedByTheClosedDoorAndTheChest) {
    struct Case {
        const char* what;
        Vector from, to;
        float expected;
    } cases[] = {
        {"open floor", Vector(2, 5, 1), Vector(8, 5, 1), 0.0f},
        {"through the closed door", Vector(8, 5, 1), Vector(12, 5, 1), 0.55f},
        {"through the chest", Vector(13, 3, 1), Vector(17, 3, 1), 0.4f},
        {"listener at the origin", Vector(8, 5, 1), Vector(0, 0, 0), 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(GetObstructionFactor(c.from, c.to), c.expected, 1e-5) << c.what;
    }
}

// A sound behind a placeable of the chest's box that stands where the door's
// walkmesh reaches: the line starts inside both, and each counts once.
TEST_F(DemoModuleTest, OverlappingObstaclesCountOnceEach) {
    CQVSPlaceable* box = new CQVSPlaceable();
    box->m_nAppearance = 0;
    box->AddToArea(Area(), Vector(3.0f, 6.5f, 0.0f), 0);
    EXPECT_NEAR(GetObstructionFactor(Vector(3, 5, 1), Vector(3, 8, 1)), 0.95f, 1e-5);
}

// The facade answers walk heights and rooms from the current area, and moves
// the creature a client id names.
TEST_F(DemoModuleTest, FacadeAsksTheCurrentAreaAndTheCreature) {
    CServerQelApp* server = m_pServer;
    const CQelString anyArea("unused");
    struct Case {
        Vector point;
        int room;
    } cases[] = {{Vector(5, 5, 0), 0}, {Vector(15, 5, 0), 1}, {Vector(30, 5, 0), -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(server->GetRoomIndex(anyArea, c.point, 0), c.room) << c.point.x;
    }
    EXPECT_FLOAT_EQ(server->ComputeHeight(anyArea, Vector(5, 5, 3), 1), 0.0f);
    CQVSCreature* creature = new CQVSCreature();
    server->UpDatePlayerPosition(creature->m_idSelf | 0x80000000u, Vector(4, 6, 0), Vector(0, 1, 0));
    EXPECT_EQ(creature->m_vPosition, Vector(4, 6, 0));
    EXPECT_EQ(creature->m_vOrientation, Vector(0, 1, 0));
    creature->AddAction(30, 1, nullptr, nullptr, 0);
    EXPECT_EQ(server->IsActionsPending(creature->m_idSelf), 1);
    // Clearing a creature's orders forgets whom it attacks or casts at.
    creature->m_oidAttackTarget = creature->m_oidAttemptedAttackTarget = 7;
    creature->m_oidAttemptedSpellTarget = creature->m_oidSpellTarget = 8;
    server->ClearAllActions(creature->m_idSelf);
    EXPECT_EQ(server->IsActionsPending(creature->m_idSelf), 0);
    for (uint64_t target : {creature->m_oidAttackTarget, creature->m_oidAttemptedAttackTarget,
                            creature->m_oidAttemptedSpellTarget, creature->m_oidSpellTarget})
        EXPECT_EQ(target, uint64_t{CGameObject::INVALID_OBJECT_ID});
    App()->m_pGameObjectArray->Delete(creature->m_idSelf);
    delete creature;
}

TEST_F(DemoModuleTest, AnExpiredPoisonIsRemovedOnTheNextFrame) {
    CQVSObject* chest = ByTag("chest01");
    ASSERT_NE(chest, nullptr);
    uint32_t day = 0;
    uint32_t time = 0;
    App()->m_pWorldTimer->GetWorldTime(&day, &time);
    CGameEffect* poison = new CGameEffect(1);
    poison->m_nType = 35;
    poison->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
    // Strength, start, last tick, 5 s long, a tick each 60 s.
    int index = 0;
    for (int32_t v : {3, int32_t(day), int32_t(time), int32_t(day), int32_t(time), 5, 60, 0}) {
        poison->SetInteger(index++, v);
    }
    chest->ApplyEffect(poison, 0, 0);
    ASSERT_EQ(chest->m_appliedEffects.m_nCount, 1);
    chest->UpdateEffectList(day, time + 6000);
    EXPECT_EQ(chest->m_appliedEffects.m_nCount, 1) << "removed by its event, not at once";
    Frame();
    EXPECT_EQ(chest->m_appliedEffects.m_nCount, 0);
}

TEST_F(DemoModuleTest, AModuleMoveStoresTheModuleLeftAndWritesTheAutosave) {
    CQVSPlayer* player = new CQVSPlayer(1);
    App()->m_lPlayerList.AddTail(player);
    CQVSCreature* creature = new CQVSCreature();
    player->SetGameObject(creature);
    player->m_oidPCObject = creature->m_idSelf;
    App()->m_sMoveToModuleName = CQelString("demo");
    App()->m_bMoveToModulePending = 1;
    Frame();
    EXPECT_EQ(App()->m_bMoveToModulePending, 0);
    EXPECT_TRUE(std::filesystem::exists(RealFolder("GAMEINPROGRESS") + "/demo.sav"));
    EXPECT_EQ(m_stats.m_bActive, 1) << "the move loads the module again";
    const std::string autosave = RealFolder("SAVES") + "/000001 - AUTOSAVE/";
    for (const char* file : {"savenfo.res", "SAVEGAME.sav", "pifo.ifo"}) {
        EXPECT_TRUE(std::filesystem::exists(autosave + file)) << file;
    }
}

// The game's start up to its first running frame on the demo module; the
// best of three starts.
TEST_F(DemoServerTest, StartUpToTheFirstFrameTakesLessThanTwoHundredMilliseconds) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto begin = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(StartDemoServer());
        ASSERT_EQ(LoadDemoModule(), 1);
        Frame();
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - begin).count());
        StopDemoServer();
    }
    RecordProperty("start_ms", std::to_string(best));
    std::printf("production start on the demo module: %.1f ms\n", best);
    if (qeltest::kTimedBuild) {
        EXPECT_LT(best, 200.0);
    }
}

}  // namespace
