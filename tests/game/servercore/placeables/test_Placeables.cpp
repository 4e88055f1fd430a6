/*
 * Checks how a placeable loads, saves, opens, closes, holds items, takes damage to its lock, casts
 * powers and beats, using the fake server of PlaceablesWorld. A test sets fields on a placeable,
 * then calls a method or hands an event straight to EventHandler, since nothing here runs the
 * queue. Results are read from the placeable, from the records in m_world and from the events that
 * Drain returns. Placeables belong to the test that makes them, while creatures belong to the
 * fixture. Several tests make placeables with the same id in turn, so each must be gone before the
 * next is made.
 */
#include <gtest/gtest.h>

#include "CQVCCMessageData.h"
#include "CQVSObjectActionNode.h"
#include "CQVSPlaceable.h"
#include "CQVSSpellScriptData.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "GffRoundTrip.h"
#include "CScriptEvent.h"
#include "PlaceablesWorld.h"
#include "WalkMeshModelText.h"
#include "WalkmeshWriter.h"

namespace plctest {
namespace {

// In decimal these are 16 and 48, which is how they appear in script records such as "beat@48".
const uint64_t kHero = 0x10;
const uint64_t kId = 0x30;

class Placeables : public PlaceablesWorld {
protected:
    // Items get ids from the fixture's counter, so the first container in a test holds 0x100,
    // 0x101 and so on in the order of the names. They come from no previous holder. The caller
    // owns the placeable.
    CQVSPlaceable* Container(std::vector<std::string> items) {
        CQVSPlaceable* placeable = new CQVSPlaceable(kId);
        placeable->m_bHasInventory = 1;
        for (const std::string& name : items) {
            uint64_t id = m_world.nextItemId++;
            m_world.items[id] = name;
            placeable->AcquireItem(id, CGameObject::INVALID_OBJECT_ID, 1);
        }
        return placeable;
    }
};

TEST_F(Placeables, StaticWithoutTheFieldExactlyWhenNotUseable) {
    // Without the field, only a Useable of exactly 1 keeps a placeable from being static, so 2
    // counts like 0. A field that is present wins: {0, 0} is not static and {1, 1} is. The last
    // row is made at run time and stays non-static although it is not useable. The plot flag
    // follows the static flag in these rows.
    struct Case {
        int hasStatic;  // -1: field absent
        uint8_t useable;
        bool runTime;
        int isStatic;
        int plot;
    } cases[] = {{-1, 1, false, 0, 0}, {-1, 0, false, 1, 1}, {-1, 2, false, 1, 1},
                 {0, 0, false, 0, 0},  {1, 1, false, 1, 1},  {-1, 0, true, 0, 0}};
    for (const Case& c : cases) {
        qeltest::RoundTripGff(
            "UTP ",
            [&](CResGFF& gff, CResStruct& top) {
                gff.WriteFieldBYTE(&top, c.useable, "Useable");
                // For -1 nothing is written, because a written value, even 0, would make the field
                // present.
                if (c.hasStatic >= 0) {
                    gff.WriteFieldBYTE(&top, static_cast<uint8_t>(c.hasStatic), "Static");
                }
            },
            [&](CResGFF& gff, CResStruct& top) {
                // An invalid id is what marks the placeable as made at run time.
                CQVSPlaceable placeable(c.runTime ? CGameObject::INVALID_OBJECT_ID : kId);
                // A failed ASSERT leaves only this lambda, and the loop goes on to the next case.
                ASSERT_EQ(placeable.LoadPlaceable(&gff, &top, 0), 1);
                EXPECT_EQ(placeable.m_bStatic, c.isStatic) << int(c.useable) << " " << c.hasStatic;
                EXPECT_EQ(placeable.m_bPlotObject, c.plot);
                // The field is not written above, so this checks the default.
                EXPECT_EQ(placeable.m_bGroundPile, 1);
            });
    }
}

TEST_F(Placeables, OpeningDuringAConversationStaysClosed) {
    // With a dialog state of 1 the open call changes nothing: no flag, no animation, no container
    // sent to the player and no event. With 0 all four happen.
    struct Case {
        int dialog;
        int open;
        int32_t animation;
    } cases[] = {{1, 0, CQVSPlaceable::ANIMATION_CLOSED}, {0, 1, CQVSPlaceable::ANIMATION_OPEN}};
    Creature(kHero);
    m_world.players.insert(kHero);
    for (const Case& c : cases) {
        m_world.dialogState = c.dialog;
        m_world.containerOpens.clear();
        CQVSPlaceable* placeable = Container({"a"});
        placeable->OpenInventory(kHero, 1);
        EXPECT_EQ(placeable->m_bOpen, c.open);
        EXPECT_EQ(placeable->m_nAnimation, c.animation);
        EXPECT_EQ(m_world.containerOpens.size(), c.open ? 1u : 0u);
        std::vector<Queued> queued = Drain();
        EXPECT_EQ(queued.size(), c.open ? 1u : 0u);
        // A failed EXPECT on the size does not stop the test, and the closed case has no first
        // element to read.
        if (c.open) {
            EXPECT_EQ(queued[0].scriptType, 22);
        }
        delete placeable;
    }
}

TEST_F(Placeables, ClosingAnEmptiedDieWhenEmptyContainerDestroysIt) {
    Creature(kHero);
    m_world.players.insert(kHero);
    CQVSPlaceable* placeable = Container({"a", "b"});
    placeable->m_bDieWhenEmpty = 1;
    placeable->m_bUseable = 1;
    placeable->OpenInventory(kHero, 1);
    // Throws away the event from opening, so the later Drain returns only what closing queued.
    Drain();
    placeable->CloseInventory(kHero, 1);
    // The list is emptied from its end: "b" has id 0x101 and goes first, then "a" with 0x100.
    EXPECT_EQ(m_world.givenItems, (std::vector<uint64_t>{0x101, 0x100})) << "last item first";
    EXPECT_EQ(placeable->m_bUseable, 0);
    EXPECT_EQ(placeable->m_nAnimation, CQVSPlaceable::ANIMATION_CLOSED);
    std::vector<Queued> queued = Drain();
    ASSERT_EQ(queued.size(), 2u);
    // The script event comes before the destroy event, so the placeable still exists when its
    // script event is handled.
    EXPECT_EQ(queued[0].scriptType, 23);
    EXPECT_EQ(queued[1].kind, CServerAIMaster::EVENT_DESTROY_OBJECT);
    EXPECT_EQ(queued[1].object, kId);
    // Closing only queues the destruction, so the event is delivered by hand here. The placeable
    // is gone afterwards, which is why the test neither reads nor deletes it again.
    placeable->EventHandler(CServerAIMaster::EVENT_DESTROY_OBJECT, kId, nullptr, 0, 0);
    CGameObject* gone = nullptr;
    EXPECT_NE(m_cTable.GetGameObject(kId, gone), CGameObjectArray::SUCCESS);
}

TEST_F(Placeables, ItemTextIsShownAsPlainTextOnce) {
    Creature(kHero);
    m_world.players.insert(kHero);
    // The name makes the fake report item type 24, the type whose description is shown in a
    // message box.
    CQVSPlaceable* placeable = Container({"datapad"});
    placeable->OpenInventory(kHero, 1);
    placeable->CloseInventory(kHero, 1);
    ASSERT_EQ(m_world.messageBoxes.size(), 1u);
    // The percent signs arrive unchanged, so the description was not run through a format on its
    // way.
    EXPECT_EQ(m_world.messageBoxes[0], "100%s of %n credits");
    delete placeable;
}

TEST_F(Placeables, FirstPassRunsTheHeartbeat) {
    CQVSPlaceable* placeable = new CQVSPlaceable(kId);
    placeable->m_sScripts[CQVSPlaceable::SCRIPT_ON_HEARTBEAT] = "beat";
    placeable->AIUpdate();
    EXPECT_EQ(Scripts(), "beat@48");
    // The first pass beats at once, having no earlier stamp to wait for, and stamps 1 rather than
    // the 1000 that SetUp gave the timer.
    EXPECT_EQ(placeable->m_nLastHeartbeatTime, 1u);
    placeable->AIUpdate();
    EXPECT_EQ(Scripts(), "beat@48") << "the stamp of 1 ms waits for six seconds";
    // Counted from the stamp of 1, the second pass at 1000 came after 999 ms, short of the 6000
    // needed. At 7001 the difference is 7000 ms, so the script runs again.
    m_cTimer.SetWorldTime(10, 7001, 0);
    placeable->AIUpdate();
    EXPECT_EQ(Scripts(), "beat@48 beat@48");
    delete placeable;
}

TEST_F(Placeables, ChargeRollAddsOneForEveryTwentyDemolitionRanks) {
    // The bonus is the rank divided by 20 without the remainder: 19 gives 0, while 20 and 39 both
    // give 1. That single point decides whether the lock with DC 21 opens.
    struct Case {
        int rank;
        int locked;
    } cases[] = {{19, 1}, {20, 0}, {39, 0}};
    Creature(kHero);
    for (const Case& c : cases) {
        m_world.demolitionsRank = c.rank;
        CQVSPlaceable* placeable = new CQVSPlaceable(kId);
        placeable->m_bLocked = 1;
        placeable->m_bTrapFlag = 1;
        // With this difficulty class the DC comes from m_nOpenLockDC, and the fixture's default
        // difficulty of 1 leaves 21 unshifted.
        placeable->m_nOpenLockDiff = 4;
        placeable->m_nOpenLockDC = 21;
        placeable->EventHandler(CServerAIMaster::EVENT_SIGNAL_EVENT, kHero, Event(26, kHero, {0, 0, 1, 0}), 0,
                                0);
        EXPECT_EQ(placeable->m_bLocked, c.locked) << c.rank;
        // The trap flag is cleared whether or not the lock gives way.
        EXPECT_EQ(placeable->m_bTrapFlag, 0);
        std::vector<Queued> queued = Drain();
        // An event is queued only when the lock opens.
        EXPECT_EQ(queued.size(), c.locked ? 0u : 1u);
        delete placeable;
    }
}

TEST_F(Placeables, DCsFollowDifficulty) {
    // The expected values fit a shift of -5 at difficulty 0, none at 1 and +5 at 2. Lock class 1
    // has a base of 21 here: 21 + 2 - 5 = 18 and 21 + 5 = 26. Class 4 uses lockDC itself, and 4 -
    // 5 stops at 0. The trap DC ignores the modifier and stops at 1: 3 - 5 gives 1, 3 + 5 gives 8
    // and 10 - 5 gives 5.
    struct Case {
        int difficulty;
        uint8_t diff;
        int8_t mod;
        uint8_t lockDC;
        uint8_t trapDC;
        uint8_t openLock;
        uint8_t trap;
    } cases[] = {
        {0, 1, 2, 0, 3, 18, 1}, {2, 1, 0, 0, 3, 26, 8}, {0, 4, 0, 4, 10, 0, 5}, {1, 3, 0, 0, 0, 33, 1}};
    // One placeable serves the four cases because each case sets every field that differs between
    // them.
    CQVSPlaceable placeable(kId);
    placeable.m_nPCLevelAtSpawn = 5;
    for (const Case& c : cases) {
        m_world.difficulty = c.difficulty;
        placeable.m_nOpenLockDiff = c.diff;
        placeable.m_nOpenLockDiffMod = c.mod;
        placeable.m_nOpenLockDC = c.lockDC;
        placeable.m_nTrapDetectDC = c.trapDC;
        EXPECT_EQ(placeable.GetOpenLockDC(), c.openLock);
        EXPECT_EQ(placeable.GetDetectDC(), c.trap);
    }
}

// There is nothing to compare: EventHandler takes over the data it is given, even for an event it
// ignores, so the test does not free it. A leak would show only under a memory checker.
TEST_F(Placeables, IgnoredEventDataIsFreed) {
    CQVSPlaceable* placeable = new CQVSPlaceable(kId);
    placeable->EventHandler(CServerAIMaster::EVENT_SIGNAL_EVENT, kHero, Event(99, kHero), 0, 0);
    placeable->EventHandler(CServerAIMaster::EVENT_FEEDBACK_MESSAGE, kHero, new CQVCCMessageData, 0, 0);
    // Null data has to be accepted for a spell impact as well.
    placeable->EventHandler(CServerAIMaster::EVENT_SPELL_IMPACT, kHero, nullptr, 0, 0);
    delete placeable;
}

TEST_F(Placeables, SavedPlaceableReadsBackItemsAndBearing) {
    CQVSPlaceable* saved = Container({"rifle", "medpac"});
    // Facing along +y is a quarter turn from +x, so the bearing read back below is pi / 2, about
    // 1.5707964.
    saved->SetOrientation(Vector(0.0f, 1.0f, 0.0f));
    saved->m_sTag = "crate01";
    saved->m_nAppearance = 1;
    saved->m_bUseable = 1;
    saved->m_nHardness = 0;
    qeltest::RoundTripGff(
        "UTP ", [&](CResGFF& gff, CResStruct& top) { saved->SavePlaceable(&gff, &top); },
        [&](CResGFF& gff, CResStruct& top) {
            int found = 0;
            EXPECT_NEAR(gff.ReadFieldFLOAT(&top, "Bearing", found, 0.0f), 1.5707964f, 1e-5f);
            // Forgets the original names, so the names checked below can only have come from the
            // saved data.
            m_world.items.clear();
            // Uses another id because the saved placeable still exists under kId.
            CQVSPlaceable loaded(0x31);
            ASSERT_EQ(loaded.LoadPlaceable(&gff, &top, 0), 1);
            EXPECT_STREQ(loaded.m_sTag.CStr(), "crate01");
            EXPECT_EQ(loaded.m_nAppearance, 1u);
            EXPECT_EQ(loaded.m_bHasInventory, 1);
            ASSERT_EQ(loaded.m_lItems.m_nCount, 2);
            EXPECT_EQ(m_world.items[loaded.m_lItems[0]], "rifle");
            EXPECT_EQ(m_world.items[loaded.m_lItems[1]], "medpac");
        });
    delete saved;
}

TEST_F(Placeables, LightNeedsALightColour) {
    CQVSPlaceable placeable(kId);
    // Row 0 has no light colour, so the call leaves the changed flag alone. Row 1 has colour 7,
    // and there even switching the light off marks a change and fills in the colour.
    placeable.m_nAppearance = 0;
    placeable.SetLightIsOn(0);
    EXPECT_EQ(placeable.m_bLightStateChanged, 0);
    EXPECT_EQ(placeable.GetLightIsOn(), 0);
    placeable.m_nAppearance = 1;
    placeable.SetLightIsOn(0);
    EXPECT_EQ(placeable.m_bLightStateChanged, 1);
    EXPECT_EQ(placeable.m_nLightColor, 7u);
}

}  // namespace
}  // namespace plctest

namespace plctest {
namespace {

TEST_F(Placeables, BodyBags) {
    struct Case {
        uint16_t row;
        uint8_t hardness;
    } cases[] = {{217, 1}, {3, 5}};
    for (const Case& c : cases) {
        CQVSPlaceable bag(kId);
        // Both scripts are set beforehand to show that loading a body bag clears the on-used
        // script but leaves the fail-to-open script alone.
        bag.m_sScripts[CQVSPlaceable::SCRIPT_ON_FAIL_TO_OPEN] = "kept";
        bag.m_sScripts[CQVSPlaceable::SCRIPT_ON_USED] = "dropped";
        ASSERT_EQ(bag.LoadBodyBag(c.row), 1);
        EXPECT_EQ(bag.m_nHardness, c.hardness);
        EXPECT_STREQ(bag.m_sTag.CStr(), "body bag");
        EXPECT_EQ(bag.m_bHasInventory, 1);
        EXPECT_EQ(bag.m_nOpenLockDC, 18);
        EXPECT_STREQ(bag.m_sScripts[CQVSPlaceable::SCRIPT_ON_FAIL_TO_OPEN].CStr(), "kept");
        EXPECT_STREQ(bag.m_sScripts[CQVSPlaceable::SCRIPT_ON_USED].CStr(), "");
        EXPECT_EQ(bag.m_appliedEffects.m_nCount, 1) << "hardness becomes damage resistance";
        EXPECT_EQ(bag.GetBodyBagAppearance(), 3) << "neither table has an entry";
    }
}

TEST_F(Placeables, TakesEverythingFromAnotherContainer) {
    CQVSPlaceable* from = Container({"a", "b", "c"});
    CQVSPlaceable* to = new CQVSPlaceable(0x31);
    to->m_bHasInventory = 1;
    // The source is looked up by its id, so it must still exist. The result is the number of items
    // moved.
    EXPECT_EQ(to->AcquireItemsFromObject(kId, 0), 3);
    EXPECT_EQ(from->m_lItems.m_nCount, 0);
    EXPECT_EQ(to->GetItemCount(0), 3);
    EXPECT_EQ(to->RemoveItem(0x100), 1);
    // Removing an item that is no longer in the list returns 0 and changes nothing.
    EXPECT_EQ(to->RemoveItem(0x100), 0);
    delete from;
    delete to;
}

TEST_F(Placeables, ItemsComeOnlyFromTheirHolder) {
    struct Case {
        bool party;
        int taken;
    } cases[] = {{false, 0}, {true, 1}};
    Creature(kHero);
    Creature(0x11);
    for (const Case& c : cases) {
        // The item is held by 0x11 but asked for from kHero. That is refused between strangers and
        // allowed when both are in the party.
        m_world.partyMembers = c.party ? std::set<uint64_t>{kHero, 0x11} : std::set<uint64_t>{};
        // Set again on each pass, because a successful transfer may have changed the holder.
        m_world.possessors[0x200] = 0x11;
        CQVSPlaceable placeable(kId);
        EXPECT_EQ(placeable.AcquireItem(0x200, kHero, 1), c.taken);
        EXPECT_EQ(placeable.m_lItems.m_nCount, c.taken);
        // Empties the list so that the destructor finds no items to deal with.
        placeable.m_lItems.SetSize(0);
    }
}

TEST_F(Placeables, PowerActionNeedsATargetInTheSameArea) {
    CQVSObject* hero = Creature(kHero);
    CQVSPlaceable placeable(kId);
    placeable.SetArea(m_pArea);
    // Refused because the hero has no area yet. The same call succeeds once both share m_pArea.
    EXPECT_EQ(placeable.AddCastSpellActions(7, 0, Vector(1, 2, 3), kHero, 1, 4), 0);
    hero->SetArea(m_pArea);
    EXPECT_EQ(placeable.AddCastSpellActions(7, 0, Vector(1, 2, 3), kHero, 1, 4), 1);
    ASSERT_EQ(placeable.m_lQueuedActions.Count(), 1);
    CQVSObjectActionNode* node = placeable.m_lQueuedActions.GetAtPos(placeable.m_lQueuedActions.GetHeadPos());
    EXPECT_EQ(node->m_nActionId, 15u);
    // The last argument, 4, is stored together with the top bit. The cast is needed because the
    // stored integer is negative when read as signed.
    EXPECT_EQ(static_cast<uint32_t>(node->GetInteger(6)), 0x80000004u);
    // The fixture does not set PowerExists, so no power is known at this point. The same node is
    // run again below once power 7 exists.
    EXPECT_EQ(CQVSPlaceable::AIActionCastSpell(&placeable, node), int(CQVSObject::ACTION_FAILED))
        << "unknown power";
    // Starts from the installed calls and replaces only two, so the fixture's other fakes stay in
    // use. TearDown clears the table.
    CQVSPlaceable::Calls calls = CQVSPlaceable::GetCalls();
    calls.PowerExists = [](int32_t power) { return int(power == 7); };
    calls.BroadcastSafeProjectile = [](CQVSObject*, int32_t power, const Vector&, uint64_t target) {
        g_world->scripts.push_back("projectile " + std::to_string(power) + "@" + std::to_string(target));
    };
    CQVSPlaceable::SetCalls(calls);
    EXPECT_EQ(CQVSPlaceable::AIActionCastSpell(&placeable, node), int(CQVSObject::ACTION_COMPLETE));
    EXPECT_EQ(Scripts(), "projectile 7@16");
    EXPECT_EQ(placeable.m_nLastSpellId, 7);
    // The areas were set directly, without AddToArea, so they are cleared by hand before the
    // objects are destroyed.
    hero->SetArea(nullptr);
    placeable.SetArea(nullptr);
}

// A walkmesh that loads is placed with the placeable even when it holds no
// faces, only its use points: they are then found where the placeable
// stands and turned with its facing.
TEST_F(Placeables, UsePointsOfAFacelessWalkmeshFollowThePlaceable) {
    qeltest::WalkmeshText text;
    qeltest::WalkmeshNode use1;
    use1.header = "dummy plc_pwk_use01";
    use1.hasPosition = true;
    use1.position = {1, 2, 0};
    qeltest::WalkmeshNode use2 = use1;
    use2.header = "dummy plc_pwk_use02";
    use2.position = {-1, 0, 0};
    text.nodes = {use1, use2};
    // Static because the lambda below captures nothing and can only reach variables with static
    // storage.
    static std::string s_model;
    s_model = qeltest::WriteWalkmeshText(text);
    g_pWalkMeshModelTextSource = [](const CResRef& name, std::string& out) {
        out = s_model;
        // Only the model name in row 2 of the placeables table counts as found.
        return int(name == "plc_cons");
    };
    CQVSPlaceable placeable(kId);
    placeable.m_nAppearance = 2;
    // Facing +y turns a point (x, y) into (-y, x). With the placeable at (10, 20), use point (1,
    // 2) lands at (8, 21) and (-1, 0) at (10, 19).
    placeable.m_vOrientation = Vector(0, 1, 0);
    placeable.AddToArea(m_pArea, Vector(10, 20, 0), 0);
    EXPECT_EQ(placeable.m_cWalkMesh.GetTriangleCount(), 0);
    // This spot is 1 away from (8, 21) and about 3.6 from (10, 19). The second query, at (10, 18),
    // reverses those distances.
    const Vector first = placeable.GetNearestActionPoint(Vector(7, 21, 0));
    EXPECT_NEAR(first.x, 8.0f, 1e-4f);
    EXPECT_NEAR(first.y, 21.0f, 1e-4f);
    const Vector second = placeable.GetNearestActionPoint(Vector(10, 18, 0));
    EXPECT_NEAR(second.x, 10.0f, 1e-4f);
    EXPECT_NEAR(second.y, 19.0f, 1e-4f);
    placeable.RemoveFromArea();
    // The text source is a global that the fixture does not reset, so it would otherwise stay set
    // for later tests.
    g_pWalkMeshModelTextSource = nullptr;
}

// A power's impact reaches a placeable that cast it: the impact script runs
// for the placeable with the power as its effect power, and a target in the
// placeable's area gives the impact its place. A record from another caster
// does nothing.
TEST_F(Placeables, OwnPowerImpactRunsItsScript) {
    CQVSObject* hero = Creature(kHero);
    hero->SetArea(m_pArea);
    hero->SetPosition(Vector(4, 5, 6), 0, 0, 0);
    CQVSPlaceable placeable(kId);
    placeable.SetArea(m_pArea);
    static uint32_t s_effectPower;
    static CQVSPlaceable* s_placeable;
    // Assigned here rather than in the static declarations, whose initialisers would run only once
    // even if the test is repeated.
    s_effectPower = 0;
    s_placeable = &placeable;
    CQVSPlaceable::Calls calls = CQVSPlaceable::GetCalls();
    calls.RunScript = [](const CQelString& name, uint64_t caller) {
        // The effect power has to be read while the script runs, since afterwards it is back to
        // 0xFFFFFFFF, as checked below.
        s_effectPower = s_placeable->GetEffectSpellId();
        g_world->scripts.push_back(std::string(name.CStr()) + "@" + std::to_string(caller));
    };
    CQVSPlaceable::SetCalls(calls);
    // The hero's record comes first and must leave no trace. The placeable's own record then runs
    // the script.
    for (uint64_t caster : {kHero, kId}) {
        CQVSSpellScriptData* impact = new CQVSSpellScriptData();
        impact->m_nSpellId = 7;
        impact->m_oidCaster = caster;
        impact->m_oidTarget = kHero;
        // Differs from the hero's position on purpose: the expected (4, 5, 6) shows that the
        // target's place replaces this one.
        impact->m_vTargetPosition = Vector(1, 1, 1);
        impact->m_sScript = "k_impact";
        placeable.EventHandler(CServerAIMaster::EVENT_SPELL_IMPACT, kId, impact, 0, 0);
    }
    EXPECT_EQ(Scripts(), "k_impact@48") << "only the placeable's own impact";
    EXPECT_EQ(s_effectPower, 7u);
    EXPECT_EQ(placeable.GetEffectSpellId(), 0xFFFFFFFFu);
    EXPECT_EQ(placeable.m_nLastSpellId, 7);
    EXPECT_EQ(placeable.m_oidLastSpellTarget, kHero);
    EXPECT_EQ(placeable.m_vLastSpellTarget, Vector(4, 5, 6));
    hero->SetArea(nullptr);
    placeable.SetArea(nullptr);
}

// A power cast at a placeable: the caster, the power and whether it was
// harmful are kept, a harmful caster becomes the last hostile actor, and the
// placeable's power-cast-at script runs.
TEST_F(Placeables, PowerCastAtRunsItsScript) {
    Creature(kHero);
    CQVSPlaceable placeable(kId);
    placeable.m_sScripts[CQVSPlaceable::SCRIPT_ON_SPELL_CAST_AT] = "k_castat";
    // The integers are the power, 9, and the harmful flag, 1, and the event's object is the
    // caster. With the flag at 1 the caster is also kept as last hostile actor.
    placeable.EventHandler(CServerAIMaster::EVENT_SIGNAL_EVENT, kHero, Event(2, kHero, {9, 1}), 0, 0);
    EXPECT_EQ(Scripts(), "k_castat@48");
    EXPECT_EQ(placeable.m_oidLastSpellCaster, kHero);
    EXPECT_EQ(placeable.m_nLastSpellCastAt, 9);
    EXPECT_EQ(placeable.m_bLastSpellHarmful, 1);
    EXPECT_EQ(placeable.m_oidLastHostileActor, kHero);
}

// A heartbeat event sent to a placeable stamps its heartbeat with the
// event's time, so its own beat waits six seconds from then.
TEST_F(Placeables, HeartbeatEventStampsTheHeartbeat) {
    CQVSPlaceable placeable(kId);
    placeable.m_sScripts[CQVSPlaceable::SCRIPT_ON_HEARTBEAT] = "k_beat";
    // Day 12 and time 3456 differ from the timer's day 10 and time 1000, so the stamps below must
    // come from the event's own time.
    placeable.EventHandler(CServerAIMaster::EVENT_SIGNAL_EVENT, kId, Event(0, kId), 12, 3456);
    EXPECT_EQ(Scripts(), "k_beat@48");
    EXPECT_EQ(placeable.m_nLastHeartbeatDay, 12u);
    EXPECT_EQ(placeable.m_nLastHeartbeatTime, 3456u);
}

}  // namespace
}  // namespace plctest
