/*
 * Tests the link between a client object and the server object that shares its id, and the calls
 * that cross from one side to the other. The fixture builds the client world, then starts a server
 * with the client's link installed, so both sides share the global service tables. A typical test
 * creates a server object, enters a client twin under its id, changes one side and reads the
 * result on the other. Both sides hold a pointer to their partner, so the tests also check that
 * deleting either one clears the pointer held by the other.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CQVCCreature.h"
#include "CQVCObjectServices.h"
#include "CQVCWorldObjectServices.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSEffectListHandler.h"
#include "CQVPartyTable.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CQVSWaypoint.h"
#include "CServerAIMaster.h"
#include "CServerQelAppServices.h"
#include "ClientObjectServerLink.h"
#include "FolderServerTest.h"
#include "TwinWorld.h"

namespace twintest {
namespace {

// The client's object services and a server started after them, the way
// the game starts both: the server test fixture clears the server services,
// so the client's link goes in again through the same install function.
class ServerLink : public qeltest::FolderServerTest {
protected:
    // A server that fails to start is a fatal failure here, and gtest then skips the test body, so
    // no test runs against a half-started server.
    void SetUp() override {
        m_world = std::make_unique<TwinWorld>();
        ASSERT_NO_FATAL_FAILURE(StartServer(&InstallClientObjectServerLink));
    }
    // The server stops while the twins still exist, in the reverse order of SetUp.
    // EitherSideMayGoFirst has already stopped it by then, so StopServer has to bear a second
    // call.
    void TearDown() override {
        StopServer();
        m_world.reset();
    }

    // A server waypoint and its twin under the same id.
    CQVSObject* ServerObject() { return new CQVSWaypoint(); }
    // The twin goes in under the server object's own id, but its m_idSelf then carries the bit
    // 0x80000000 on top. DestroyTwin therefore looks it up by the twin's m_idSelf and not by the
    // server id.
    TestTwin* TwinOf(CQVSObject* object, uint8_t type = CGameObject::OBJECT_TYPE_WAYPOINT) {
        TestTwin* twin = new TestTwin(type);
        m_world->Enter(twin, object->m_idSelf);
        return twin;
    }
    // The object array forgets the twin before the twin is deleted, so no lookup by id can return
    // a dead pointer. The array's out parameter is required by the call but not needed, as the
    // caller already has the pointer.
    void DestroyTwin(CQVCObject* twin) {
        CGameObject* out = nullptr;
        m_world->m_cApp.m_pGameObjectArray->Delete(twin->m_idSelf, out);
        delete twin;
    }

    std::unique_ptr<TwinWorld> m_world;
};

// The services are tables of plain function pointers, so an entry that the install function leaves
// out stays null and shows only when something calls it. This test finds such a gap at start
// instead.
TEST_F(ServerLink, ProductionStartInstallsEveryCall) {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    for (bool installed : {s.GetGameObjectArray != nullptr, s.GetWorldTimer != nullptr, s.GetPauseTimer != nullptr,
                           s.GetInGameGui != nullptr, s.GetClientAIMaster != nullptr, s.GetModule != nullptr,
                           s.RemoveObjectFromHitcheckIgnoreList != nullptr, s.ServerExists != nullptr,
                           s.AttachServerObject != nullptr, s.DetachServerObject != nullptr,
                           s.IsCreatureDown != nullptr, s.IsInvisibleBodyBag != nullptr,
                           s.ClearAllActions != nullptr, s.ClearAllQueuedCombatActions != nullptr,
                           s.GetHitCheckMaterialMask != nullptr}) {
        EXPECT_TRUE(installed);
    }
    // The opposite direction: these are the calls the server makes into the client, kept by the AI
    // master and by the server object class, not in the client's tables.
    const CServerAIMaster::ServerCalls& ai = App()->m_pServerAIMaster->GetServerCalls();
    EXPECT_NE(ai.ClientServerSyncHandler_Animation, nullptr);
    EXPECT_NE(ai.ClientServerSyncHandler_Position, nullptr);
    EXPECT_NE(ai.ClientServerSyncHandler_Orientation, nullptr);
    EXPECT_NE(CQVSObject::GetServerCalls().AttachClientObject, nullptr);
    EXPECT_NE(CQVSObject::GetServerCalls().DetachClientObject, nullptr);
    EXPECT_NE(CQVSObject::GetServerCalls().ClientHasPlayerCreature, nullptr);

    // The doors', placeables', triggers' and items' calls; the security
    // spikes wait for their subsystem.
    const CQVCWorldObjectServices& w = g_cQVCWorldObjectServices;
    // Each row pairs the name of a call with its check, so a failure prints which call is not
    // installed.
    const std::vector<std::pair<const char*, bool>> world = {
        {"GetGUIString", w.GetGUIString != nullptr},
        {"DelayNextEnemyAutoPause", w.DelayNextEnemyAutoPause != nullptr},
        {"ShowTutorialWindow", w.ShowTutorialWindow != nullptr},
        {"GetItemDropSound", w.GetItemDropSound != nullptr},
        {"ShowMessageBox", w.ShowMessageBox != nullptr},
        {"GetAreaNotReadyToDisplay", w.GetAreaNotReadyToDisplay != nullptr},
        {"IsGlobalFading", w.IsGlobalFading != nullptr},
        {"SendChangeDoorState", w.SendChangeDoorState != nullptr},
        {"SendDoorBlade", w.SendDoorBlade != nullptr},
        {"SendUseObject", w.SendUseObject != nullptr},
        {"GetDoorKeyRequired", w.GetDoorKeyRequired != nullptr},
        {"MoveDoorToNextOpenState", w.MoveDoorToNextOpenState != nullptr},
        {"GetPlaceableState", w.GetPlaceableState != nullptr},
        {"GetTrapType", w.GetTrapType != nullptr},
        {"GetCreatureAreaRestrictMode", w.GetCreatureAreaRestrictMode != nullptr},
        {"GetAreaRestrictMode", w.GetAreaRestrictMode != nullptr},
        {"GetPlayerCanSetMines", w.GetPlayerCanSetMines != nullptr},
        {"GetCarriedItems", w.GetCarriedItems != nullptr},
        {"GetRightHandItem", w.GetRightHandItem != nullptr},
        {"GetSpikeDetails", w.GetSpikeDetails != nullptr},
        {"GetPsiState", w.GetPsiState != nullptr},
        {"NoNonWalkPolys", w.NoNonWalkPolys != nullptr},
        {"GetPlayerCharacterId", w.GetPlayerCharacterId != nullptr},
        {"IsServerPartyMember", w.IsServerPartyMember != nullptr},
        {"GetCurrentHitPoints", w.GetCurrentHitPoints != nullptr},
    };
    // The table holds nothing but function pointers, so its size gives the number of calls. The 25
    // rows need 200 bytes where a pointer takes 8. A call added to the struct without a row here
    // breaks the equality.
    EXPECT_EQ(world.size() * sizeof(void (*)()), sizeof(w)) << "a call has no row";
    for (const auto& [name, ok] : world) {
        EXPECT_TRUE(ok) << name;
    }
}

// Each call receives a server object of the right kind and one of another kind. A wrong kind is
// answered with a fallback value, 0 or -1 depending on the call, and not with a cast to the wrong
// class.
TEST_F(ServerLink, WorldObjectCallsReadTheServerTwinsOfTheirKind) {
    const CQVCWorldObjectServices& w = g_cQVCWorldObjectServices;
    std::unique_ptr<CQVSDoor> door(new CQVSDoor());
    std::unique_ptr<CQVSPlaceable> placeable(new CQVSPlaceable());
    std::unique_ptr<CQVSTrigger> trigger(new CQVSTrigger());
    // The values differ from the fallbacks of the calls, so an answer of 1 or 14 can only have
    // been read from the object.
    door->m_bKeyRequired = 1;
    placeable->m_bIsCorpse = 1;
    placeable->m_bHasInventory = 1;
    placeable->m_bHostile = 1;
    placeable->m_nAppearance = 7;
    trigger->m_nTrapType = 14;
    EXPECT_EQ(w.GetDoorKeyRequired(door.get()), 1);
    EXPECT_EQ(w.GetDoorKeyRequired(placeable.get()), 0);
    CQVCServerPlaceableState state;
    // The state struct counts only when the call returns 1, so the test stops here on failure
    // instead of comparing fields that were not filled.
    ASSERT_EQ(w.GetPlaceableState(placeable.get(), &state), 1);
    EXPECT_EQ(state.m_bIsCorpse, 1);
    EXPECT_EQ(state.m_bHasInventory, 1);
    EXPECT_EQ(state.m_bHostile, 1);
    EXPECT_EQ(state.m_nAppearance, 7);
    EXPECT_EQ(w.GetPlaceableState(door.get(), &state), 0);
    EXPECT_EQ(w.GetTrapType(trigger.get()), 14);
    EXPECT_EQ(w.GetTrapType(door.get()), -1);
    CQVCServerPsiState psi;
    EXPECT_EQ(w.GetPsiState(door.get(), &psi), 0);
}

TEST_F(ServerLink, GetServerObjectCachesAndAttachesBothWays) {
    CQVSObject* object = ServerObject();
    TestTwin* twin = TwinOf(object);
    // The id sets the two apart: a server id of 5 would give a twin id of 0x80000005.
    EXPECT_EQ(twin->m_idSelf, object->m_idSelf | 0x80000000u);
    EXPECT_EQ(twin->GetServerObject(), object);
    // The lookup started on the client, yet it also filled the server's pointer back to the twin.
    // One call links both sides.
    EXPECT_EQ(object->m_pClientObject, twin);
    EXPECT_EQ(twin->GetServerObject(), object) << "cached";
    // The server finds the twin by itself as well.
    CQVSObject* other = ServerObject();
    TestTwin* otherTwin = TwinOf(other);
    EXPECT_EQ(other->GetClientObject(), otherTwin);
    // GetServerObjectLink is read here because GetServerObject would look the server object up by
    // itself, and so hide a link that the server's lookup had failed to set.
    EXPECT_EQ(otherTwin->GetServerObjectLink(), other);
    delete object;
    delete other;
}

TEST_F(ServerLink, EitherSideMayGoFirst) {
    {
        SCOPED_TRACE("server object first");
        CQVSObject* object = ServerObject();
        TestTwin* twin = TwinOf(object);
        ASSERT_EQ(twin->GetServerObject(), object);
        // Deleting the server object must clear the twin's stored pointer. The next two checks
        // differ: the first reads the stored link, the second makes a new lookup by id, which has
        // to fail as well.
        delete object;
        EXPECT_EQ(twin->GetServerObjectLink(), nullptr);
        EXPECT_EQ(twin->GetServerObject(), nullptr) << "the id is gone from the server";
        DestroyTwin(twin);
    }
    {
        SCOPED_TRACE("twin first");
        CQVSObject* object = ServerObject();
        TestTwin* twin = TwinOf(object);
        ASSERT_EQ(twin->GetServerObject(), object);
        DestroyTwin(twin);
        // The stored pointer is checked before GetClientObject, since that call searches for a
        // twin and could change what is stored.
        EXPECT_EQ(object->m_pClientObject, nullptr);
        EXPECT_EQ(object->GetClientObject(), nullptr);
        delete object;
    }
    {
        SCOPED_TRACE("a second twin under the same id takes the link over");
        CQVSObject* object = ServerObject();
        TestTwin* first = TwinOf(object);
        ASSERT_EQ(first->GetServerObject(), object);
        // The first twin still exists and is still linked when the second one enters under the
        // same id.
        TestTwin* second = TwinOf(object);
        ASSERT_EQ(second->GetServerObject(), object);
        // A server object has one twin at a time, so the twin that loses the link must be told.
        // Otherwise it would keep a pointer that nobody clears when the server object is deleted.
        EXPECT_EQ(first->GetServerObjectLink(), nullptr);
        delete object;
        EXPECT_EQ(second->GetServerObjectLink(), nullptr);
        DestroyTwin(second);
        DestroyTwin(first);
    }
    {
        SCOPED_TRACE("the server stops with twins linked");
        CQVSObject* object = ServerObject();
        TestTwin* twin = TwinOf(object);
        ASSERT_EQ(twin->GetServerObject(), object);
        // The test does not delete the server object in this case. Stopping the server has to cut
        // the link by itself.
        StopServer();
        EXPECT_EQ(twin->GetServerObjectLink(), nullptr);
        EXPECT_EQ(twin->GetServerObject(), nullptr) << "no server";
    }
}

// The handlers are called straight from the server's table, with the twin as their target, so the
// test needs no running server pass.
TEST_F(ServerLink, ServerPassReachesTheTwinThroughTheSyncHandlers) {
    CQVSObject* object = ServerObject();
    TestTwin* twin = TwinOf(object, CGameObject::OBJECT_TYPE_PLACEABLE);
    RecordingWrapper* wrapper = twin->Wrapper();
    // The wrapper takes its animation rows from this map. The two ids get different kinds of row,
    // because the kind decides whether an animation is played or queued.
    wrapper->m_mRows[10001] = kPlainRow;
    wrapper->m_mRows[10010] = kFireForgetRow;
    const CServerAIMaster::ServerCalls& calls = App()->m_pServerAIMaster->GetServerCalls();
    calls.ClientServerSyncHandler_Animation(twin, 10001, 1.5f);
    calls.ClientServerSyncHandler_Animation(twin, 10010, 1.0f);
    // The position call also carries animation 10001, but it must not start it again: the list of
    // played animations still has one entry below.
    calls.ClientServerSyncHandler_Position(twin, Vector(4, 5, 6), 10001, 1.0f);
    // The length of the vector does not matter. (3, 0, 0) is stored as the unit vector (1, 0, 0).
    calls.ClientServerSyncHandler_Orientation(twin, Vector(3, 0, 0));
    ASSERT_EQ(wrapper->m_vPlayed.size(), 1u);
    EXPECT_EQ(wrapper->m_vPlayed[0].animation, 10001);
    EXPECT_FLOAT_EQ(wrapper->m_vPlayed[0].speed, 1.5f);
    // The fire-and-forget animation went to the twin's queue, which is why it is absent from
    // m_vPlayed.
    EXPECT_EQ(twin->GetFireForgetQueueCount(), 1);
    EXPECT_EQ(twin->m_vPosition, Vector(4, 5, 6));
    EXPECT_EQ(twin->m_vOrientation, Vector(1, 0, 0));
    delete object;
}

// A creature that dies stops turning towards what it was locked on, on the
// server and in its client twin.
TEST_F(ServerLink, DeathEndsTheOrientationLockOfTheTwinToo) {
    CQVSCreature* server = new CQVSCreature();
    server->m_nCurrentHitPoints = 10;
    server->m_nAIStateMask = 0xFFFF;
    CQVCCreature* creature = new CQVCCreature();
    m_world->Enter(creature, server->m_idSelf);
    // This call links the pair. Without the link, the death on the server would have no twin to
    // reach.
    ASSERT_EQ(server->GetClientCreature(), creature);
    const uint64_t watched = 0x1234;
    // The lock is set on each side by hand, so both start from the watched id, and the checks at
    // the end show that the death changed both.
    server->SetLockOrientationToObject(watched);
    creature->SetLockOrientationToObject(watched, 1);
    CGameEffect* death = new CGameEffect(1);
    death->m_nType = CQVSEffectListHandler::EFFECT_DEATH;
    death->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    death->SetInteger(1, 1);
    death->SetInteger(2, 1);
    server->ApplyEffect(death, 0, 0);
    // 0x7F000000 is the id that stands for no object, so the lock is expected to be empty and not
    // merely different.
    EXPECT_EQ(server->GetLockOrientationToObject(), 0x7F000000u);
    EXPECT_EQ(creature->m_oidOrientationLockTarget, 0x7F000000u);
    delete server;
}

// Cancelling a creature's combat also takes its client twin out of combat
// mode.
TEST_F(ServerLink, CancelledCombatSwitchesTheTwinsCombatModeOff) {
    CQVSCreature* server = new CQVSCreature();
    server->m_nCurrentHitPoints = 10;
    CQVCCreature* creature = new CQVCCreature();
    m_world->Enter(creature, server->m_idSelf);
    ASSERT_EQ(server->GetClientCreature(), creature);
    creature->SetCombatMode(1);
    // The bit must be set first, or the check after CancelCombat would pass without anything
    // having happened.
    ASSERT_EQ(creature->m_nFlags & 1, 1);
    // Only the server creature is told. The twin's bit can change only through the link.
    server->CancelCombat(0);
    EXPECT_EQ(creature->m_nFlags & 1, 0);
    delete server;
}

TEST_F(ServerLink, DownCreatureAcceptsOnlyDeathAnimations) {
    struct Case {
        const char* name;
        int hitPoints;
        int partyMember;
        bool accepts;  // whether 10001 plays
    };
    // Party membership does not change the outcome for 10001. At 0 hit points it is refused with
    // and without the flag, and above 0 it plays in both cases.
    const Case cases[] = {
        {"alive", 10, 0, true},
        {"dead", 0, 0, false},
        {"dying party member", 0, 1, false},
        {"party member", 5, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQVSCreature* server = new CQVSCreature();
        // Hit points and membership are set on the server creature alone, so the twin's answer has
        // to come from its server partner.
        server->m_nCurrentHitPoints = c.hitPoints;
        server->m_bPartyMember = c.partyMember;
        CQVCCreature* creature = new CQVCCreature();
        RecordingWrapper* wrapper = m_world->Enter(creature, server->m_idSelf);
        // All four ids share the same plain row, so a refusal depends on the id and not on the
        // row's data.
        for (uint16_t id : {10001, 10006, 10008, 10156}) {
            wrapper->m_mRows[id] = kPlainRow;
        }
        EXPECT_EQ(creature->SetAnimation(10001, 0, 0), c.accepts ? 1 : 0);
        for (uint16_t id : {10006, 10008, 10156}) {
            EXPECT_EQ(creature->SetAnimation(id, 0, 0), 1) << id;
        }
        delete server;
    }
    // A creature twin whose server creature is missing is refused too.
    CQVCCreature* orphan = new CQVCCreature();
    // No server object has this id. The row is still supplied, so that a missing row cannot be the
    // reason for the refusal.
    m_world->Enter(orphan, 0x00ABCDEF)->m_mRows[10001] = kPlainRow;
    EXPECT_EQ(orphan->SetAnimation(10001, 0, 0), 0);
}

// While the server walks a creature frame by frame (its quick walk runs),
// the walk is the server's: the twin's own update leaves it where the sync
// handlers put it. Once the walk is no longer running, the update takes its
// smoothing step again.
TEST_F(ServerLink, AServerWalkLeavesTheWalkingTwinToTheSyncHandlers) {
    // State 0 is the running walk, in which the twin must stay at the origin. Both 1 and -1 count
    // as not running, and there the update moves the twin to its desired position.
    const struct {
        int walkState;
        Vector expected;
    } cases[] = {{0, Vector(0, 0, 0)}, {1, Vector(3, 0, 0)}, {-1, Vector(3, 0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.walkState);
        CQVSCreature* server = new CQVSCreature();
        server->m_nCurrentHitPoints = 10;
        server->m_nMovementState = c.walkState;
        CQVCCreature* creature = new CQVCCreature();
        RecordingWrapper* wrapper = m_world->Enter(creature, server->m_idSelf);
        // The twin has to be playing a walking animation, since the smoothing step under test
        // belongs to walking.
        wrapper->m_mRows[10002] = kWalkRow;
        ASSERT_EQ(creature->SetAnimation(10002, 0, 0), 1);
        // The target lies 3 units from the start. One AnimationUpdate either covers the whole
        // distance or none of it, so the expected values leave no doubt about which path ran.
        creature->m_vDesiredPosition = Vector(3, 0, 0);
        creature->AnimationUpdate();
        EXPECT_EQ(creature->m_vPosition, c.expected);
        delete server;
    }
}

// A creature's puppet goes into stealth and out of it with its owner.
TEST_F(ServerLink, APuppetTakesItsOwnersStealthVisuals) {
    CQVSCreature* owner = new CQVSCreature();
    owner->m_nCurrentHitPoints = 10;
    CQVSCreature* puppet = new CQVSCreature();
    puppet->m_nCurrentHitPoints = 10;
    CQVCCreature* ownerTwin = new CQVCCreature();
    m_world->Enter(ownerTwin, owner->m_idSelf);
    CQVCCreature* puppetTwin = new CQVCCreature();
    m_world->Enter(puppetTwin, puppet->m_idSelf);
    CQVPartyTable* party = App()->m_pFacade->GetPartyTable();
    // The owner names its puppet by slot, not by id: m_nAssignedPup is 1, so slot 1 of the party
    // table must be marked available and hold the puppet's id.
    party->m_bPUPAvailable[1] = 1;
    party->m_oidPUPObjects[1] = puppet->m_idSelf;
    owner->m_nAssignedPup = 1;
    // Either effect counts as being in stealth, so the test does not depend on which of the two
    // the twin picks.
    const auto stealthy = [](CQVCCreature* c) {
        return c->HasVisualEffectApplied(8000) || c->HasVisualEffectApplied(8002);
    };
    // Only the owner's twin is told. The puppet's twin is reached through the server owner, the
    // party slot and the puppet's id.
    ownerTwin->SetStealthState(1, 0);
    EXPECT_TRUE(stealthy(ownerTwin));
    EXPECT_TRUE(stealthy(puppetTwin)) << "entering";
    ownerTwin->SetStealthState(0, 0);
    EXPECT_TRUE(puppetTwin->HasVisualEffectApplied(8001)) << "leaving";
    // The slot is emptied before the puppet is deleted, so the party table never names an object
    // that is gone.
    party->m_oidPUPObjects[1] = 0x7F000000;
    party->m_bPUPAvailable[1] = 0;
    delete owner;
    delete puppet;
}

}  // namespace
}  // namespace twintest
