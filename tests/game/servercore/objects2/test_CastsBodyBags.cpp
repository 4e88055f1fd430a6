/*
 * Checks the cast helpers in CQVSObjectCast against the fake world: projectile flight time, the
 * messages and impact event of a cast, who receives a projectile, where a missed shot lands, and
 * when a dead object leaves a body bag. Most tests walk a table of cases, building new objects for
 * each one and clearing the recorder where earlier output would blur the result. Messages are
 * compared as text from gRecord.sent, scheduled work through Events. The cast message goes to the
 * object in gFirstPC while projectile messages go to those in gPlayers, so a test fills only the
 * one it needs.
 */
#include <cmath>

#include "CGameEffect.h"
#include "CQVSObjectCast.h"
#include "Objects2World.h"
#include "WinRuntimeExtras.h"

using namespace obj2test;

namespace {

const uint64_t kNone = CGameObject::INVALID_OBJECT_ID;

}  // namespace

class Casts : public Objects2World {
protected:
    // The map takes ownership, but storing a second spell under the same id would lose the first
    // without freeing it. Tests that add one per case therefore delete it and clear the map at the
    // end of each round.
    CQVSpell* AddSpell(int32_t id, int32_t projectile, int32_t type) {
        CQVSpell* s = new CQVSpell();
        s->m_nID = id;
        s->m_bProjectile = projectile;
        s->m_nProjectileType = type;
        gSpells[id] = s;
        return s;
    }
};
class BodyBags : public Objects2World {};

// Over 50 m the plain case takes 1820 ms, and the same distance to an object instead of a point
// gives the same time. The 2000 ms cases amount to 25 m per second, and argument type 9 takes
// 3640, twice the plain time. A spell without a projectile gets 0, while one with a projectile
// gets at least 1 ms, even at distance 0.
TEST_F(Casts, ProjectileTimeFollowsDistanceAndType) {
    struct Case {
        float distance;
        int32_t proj;
        int32_t powerType;
        int argType;
        bool targetObject;
        int32_t ms;
    } cases[] = {
        {50, 1, 1, 0, false, 1820}, {50, 1, 1, 0, true, 1820},  {50, 1, 1, 3, false, 2000},
        {50, 0, 1, 0, false, 0},    {50, 1, 7, 0, false, 2000}, {50, 1, 6, 0, false, 6140},
        {0.5f, 1, 1, 0, false, 1},  {0, 1, 1, 0, false, 1},     {50, 1, 1, 9, false, 3640},
    };
    for (const Case& c : cases) {
        AddSpell(5, c.proj, c.powerType);
        FakeObject caster(CGameObject::OBJECT_TYPE_CREATURE, 0x20);
        FakeObject target(CGameObject::OBJECT_TYPE_CREATURE, 0x21);
        caster.SetPosition(Vector(10, 10, 0), 0, 1, 0);
        caster.m_nLastSpellId = 5;
        // No case expects -7, so a call that left the field untouched would fail, including in the
        // case that expects 0.
        caster.m_nLastSpellProjectileTime = -7;
        // An object target is placed along y and a point target along x, both c.distance away from
        // the caster at (10, 10). The invalid id is what makes the point count.
        if (c.targetObject) {
            target.SetPosition(Vector(10, 10 + c.distance, 0), 0, 1, 0);
            caster.m_oidLastSpellTarget = 0x21;
        } else {
            caster.m_vLastSpellTarget = Vector(10 + c.distance, 10, 0);
            caster.m_oidLastSpellTarget = CGameObject::INVALID_OBJECT_ID;
        }
        CQVSObjectCast::CalculateLastSpellProjectileTime(&caster, c.argType);
        EXPECT_EQ(caster.m_nLastSpellProjectileTime, c.ms)
            << c.distance << " " << c.powerType << " " << c.argType;
        delete gSpells[5];
        gSpells.clear();
    }
}

TEST_F(Casts, CastSendsAndSchedulesOnceUntilTheFlagIsCleared) {
    AddSpell(5, 1, 1);
    FakeObject caster(CGameObject::OBJECT_TYPE_CREATURE, 0x20);
    FakeObject hero(CGameObject::OBJECT_TYPE_CREATURE, 0x10);
    Place(caster, Vector(10, 10, 0));
    Place(hero, Vector(20, 10, 0));
    // Both lookups need the hero here: gFirstPC for the cast message and gPlayers for the
    // projectile.
    gPlayers = {&hero};
    gFirstPC = 0x10;
    caster.m_nLastSpellProjectileTime = 1820;
    // The second round repeats the cast with m_bSpellImpactDone already set, so it must add
    // neither a message nor an event. That leaves two texts and one event after two calls.
    for (int round = 0; round < 2; ++round) {
        CQVSObjectCast::SpellCastAndImpact(&caster, 5, Vector(60, 10, 0), CGameObject::INVALID_OBJECT_ID, 0,
                                           CGameObject::INVALID_OBJECT_ID, 0, 0, 0, 0);
    }
    ASSERT_EQ(gRecord.sent.size(), 2u);
    EXPECT_EQ(gRecord.sent[0], "cc 16 8 paid 0 hp 0 psi 0");
    // The time is the caster's stored 1820, passed on unchanged; the impact event below is delayed
    // by the same amount, so the hit lines up with the projectile's arrival.
    EXPECT_EQ(gRecord.sent[1], "proj 16 1820 6 255");
    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, uint32_t(CServerAIMaster::EVENT_SPELL_IMPACT));
    EXPECT_EQ(events[0].delayMs, 1820u);
    EXPECT_EQ(events[0].target, 0x20u);
    EXPECT_EQ(caster.m_bSpellImpactDone, 1);
}

// With a cost of 20, effect value 0 splits it into 10 and 10, value 1 into 8 and 8, value 2 into 6
// and 6, and value 3 makes it free. Value -1 behaves as if there were no effect. A player 30 m
// away still gets the message and one at 31 m does not. gPlayers stays empty, so no projectile
// text mixes in.
TEST_F(Casts, CastMessageSplitsThePsiBodyCostAndReachesOnlyANearPlayer) {
    struct Case {
        int32_t psiBody;  // integer 0 of a psi-body effect; -2: no effect
        float playerDistance;
        bool withItem;
        const char* message;  // "" for none
    } cases[] = {
        {-2, 10, false, "cc 16 8 paid 20 hp 0 psi 0"}, {-1, 10, false, "cc 16 8 paid 20 hp 0 psi 0"},
        {0, 10, false, "cc 16 8 paid 10 hp 10 psi 0"}, {1, 10, false, "cc 16 8 paid 8 hp 8 psi 0"},
        {2, 10, false, "cc 16 8 paid 6 hp 6 psi 0"},   {3, 10, false, "cc 16 8 paid 0 hp 0 psi 0"},
        {-2, 30, true, "cc 16 8 paid 20 hp 0 psi 44"}, {-2, 31, false, ""},
    };
    // The hook writes 44 for any id but reports success only for 0x30, so a caller that ignored
    // the return value would show 44 in the cases without an item.
    g_cQVSObjectCastServices.GetItemBaseItem = [](uint64_t id, int32_t* base) {
        *base = 44;
        return id == 0x30 ? 1 : 0;
    };
    for (const Case& c : cases) {
        CQVSpell* power = AddSpell(5, 1, 1);
        power->m_nPsiPoints = 20;
        FakeObject caster(CGameObject::OBJECT_TYPE_CREATURE, 0x20);
        FakeObject hero(CGameObject::OBJECT_TYPE_CREATURE, 0x10);
        Place(caster, Vector(0, 0, 0));
        Place(hero, Vector(c.playerDistance, 0, 0));
        gFirstPC = 0x10;
        // The effect is handed to ApplyEffect and not deleted here.
        if (c.psiBody != -2) {
            CGameEffect* effect = new CGameEffect(1);
            effect->m_nType = CQVSObjectCast::EFFECT_PSI_BODY;
            effect->SetInteger(0, c.psiBody);
            caster.ApplyEffect(effect, 1, 0);
        }
        gRecord.sent.clear();
        CQVSObjectCast::SpellCastAndImpact(&caster, 5, Vector(5, 0, 0), kNone, 0, c.withItem ? 0x30 : kNone,
                                           0, 0, 0, 0);
        std::vector<std::string> expected;
        if (*c.message) {
            expected.push_back(c.message);
        }
        EXPECT_EQ(gRecord.sent, expected) << c.psiBody << " " << c.playerDistance;
        // The result is dropped on purpose: each cast queues an impact, and this frees its data
        // before the caster and the spell go away.
        Events();
        delete gSpells[5];
        gSpells.clear();
    }
}

// Being near either end is enough. The player at x = 300 is too far from the start but 240 m from
// the end at x = 60; the one at -260 is 260 m from the start and 320 m from the end, so it gets
// nothing.
TEST_F(Casts, ProjectileReachesPlayersNearEitherEndOfTheShot) {
    struct Case {
        Vector player;
        bool sameArea;
        bool gets;
    } cases[] = {
        {{300, 0, 0}, true, true},   // 300 m from the start, 240 m from the end
        {{-240, 0, 0}, true, true},  // 240 m behind the start
        {{-260, 0, 0}, true, false},
        {{300, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        FakeObject shooter(CGameObject::OBJECT_TYPE_PLACEABLE, 0x20);
        FakeObject hero(CGameObject::OBJECT_TYPE_CREATURE, 0x10);
        Place(shooter, Vector(0, 0, 0));
        if (c.sameArea) {
            Place(hero, c.player);
        } else {
            // Only the position is set, so the hero has no area and must be skipped although its
            // distance would qualify.
            hero.SetPosition(c.player, 0, 1, 0);
        }
        gPlayers = {&hero};
        gRecord.sent.clear();
        CQVSObjectCast::BroadcastSafeProjectile(&shooter, 0x20, CGameObject::INVALID_OBJECT_ID,
                                                Vector(0, 0, 0), Vector(60, 0, 0), 100, 6, 0u, 0u, 0u, 0u);
        EXPECT_EQ(gRecord.sent.size(), c.gets ? 1u : 0u) << c.player.x;
    }
}

// The landing point is random, so the test checks bounds instead of exact points. Shooters at 4 m
// and 7 m take the near branch and the one at 40 m takes the far branch.
TEST_F(Casts, SeededMissLandsBesideTheTargetInEitherBranch) {
    struct Case {
        Vector shooter;
        float minOffset;
        float maxOffset;
        float z;  // target at height 2
    } cases[] = {
        {{40, 0, 2}, 0.0f, 2.0f, 3.0f},   // far: within the drawn radius, one metre up
        {{4, 0, 2}, 10.0f, 19.0f, 5.0f},  // near: thrown 10 to 19 m on, twice the height plus one
        {{7, 0, 2}, 10.0f, 19.0f, 5.0f},
    };
    for (const Case& c : cases) {
        for (unsigned seed : {1u, 2u, 3u, 77u}) {
            FakeObject shooter(CGameObject::OBJECT_TYPE_CREATURE, 0x20);
            FakeObject target(CGameObject::OBJECT_TYPE_PLACEABLE, 0x21);
            shooter.SetPosition(c.shooter, 0, 1, 0);
            target.SetPosition(Vector(0, 0, 2), 0, 1, 0);
            srand_wincompatible(seed);
            Vector a = CQVSObjectCast::CalculateSpellRangedMissTarget(&shooter, 0x20, 0x21);
            // Reseeding with the same value must reproduce the same point, which shows that the
            // result depends on this generator and on no other changing state.
            srand_wincompatible(seed);
            Vector b = CQVSObjectCast::CalculateSpellRangedMissTarget(&shooter, 0x20, 0x21);
            EXPECT_EQ(a, b);
            // The target stands at x = 0, y = 0, so the length of the result's x and y is its
            // horizontal distance from the target.
            float offset = std::sqrt(a.x * a.x + a.y * a.y);
            EXPECT_GE(offset, c.minOffset) << c.shooter.x << " seed " << seed;
            EXPECT_LE(offset, c.maxOffset) << c.shooter.x << " seed " << seed;
            EXPECT_FLOAT_EQ(a.z, c.z);
        }
    }
    // A null shooter yields the zero vector instead of a crash.
    EXPECT_EQ(CQVSObjectCast::CalculateSpellRangedMissTarget(nullptr, 0x20, 0x21), Vector(0, 0, 0));
}

// A creature leaves a bag if it has items or gold, or if its bag row is a corpse row. A placeable
// needs contents: with row 1 it leaves nothing when empty, and an ordinary bag, not a corpse, when
// it holds items. A door leaves nothing even with items, and a template that fails to load cancels
// the bag.
TEST_F(BodyBags, BagNeedsLootOrACorpseRow) {
    struct Case {
        const char* name;
        uint8_t type;
        int items;
        uint32_t gold;
        uint8_t row;
        int loads;
        bool bag;
        int corpse;
    } cases[] = {
        {"nothing to loot", CGameObject::OBJECT_TYPE_CREATURE, 0, 0, 2, 1, false, 0},
        {"gold only", CGameObject::OBJECT_TYPE_CREATURE, 0, 5, 2, 1, true, 0},
        {"items", CGameObject::OBJECT_TYPE_CREATURE, 3, 0, 2, 1, true, 0},
        {"corpse row", CGameObject::OBJECT_TYPE_CREATURE, 0, 0, 1, 1, true, 1},
        {"row from appearance", CGameObject::OBJECT_TYPE_CREATURE, 0, 0, 0, 1, true, 1},
        {"template missing", CGameObject::OBJECT_TYPE_CREATURE, 3, 0, 2, 0, false, 0},
        {"empty placeable", CGameObject::OBJECT_TYPE_PLACEABLE, 0, 0, 1, 1, false, 0},
        {"placeable with items", CGameObject::OBJECT_TYPE_PLACEABLE, 2, 0, 1, 1, true, 0},
        {"door", CGameObject::OBJECT_TYPE_DOOR, 2, 0, 2, 1, false, 0},
    };
    // InstallServices sets no appearance hook, so this test adds one. With bag row 0 the lookup
    // goes on to appearance 0, whose BODY_BAG is 1, and row 1 is the corpse row.
    g_cQVSObjectCastServices.GetAppearanceType = [](CQVSObject*, uint16_t* a) {
        *a = 0;
        return 1;
    };
    for (const Case& c : cases) {
        gBag = BagInputs{c.items, c.gold, c.row, c.loads, 0x20};
        gRecord.bags.clear();
        FakeObject dead(c.type, 0x20);
        Place(dead, Vector(3, 4, 5));
        dead.SetOrientation(Vector(0, 1, 0));
        uint64_t id = CQVSObjectCast::SpawnBodyBag(&dead);
        // The queue is emptied before the outcome is checked, so a case that ends early leaves no
        // event for the next one.
        auto events = Events();
        if (!c.bag) {
            EXPECT_EQ(id, kNone) << c.name;
            EXPECT_TRUE(events.empty()) << c.name;
            continue;
        }
        ASSERT_NE(id, kNone) << c.name;
        ASSERT_EQ(gRecord.bags.size(), 1u) << c.name;
        const CQVSBodyBagSetup& setup = gRecord.bags[0];
        EXPECT_EQ(setup.m_bIsCorpse, c.corpse) << c.name;
        // A corpse and a loot bag are opposites here: the loot bag has an inventory, disappears
        // when empty and is a plot object, while the corpse is none of these.
        EXPECT_EQ(setup.m_bDieWhenEmpty, !c.corpse) << c.name;
        EXPECT_EQ(setup.m_bHasInventory, !c.corpse) << c.name;
        EXPECT_EQ(setup.m_bIsBodyBagVisible, c.type == CGameObject::OBJECT_TYPE_CREATURE ? 0 : 1) << c.name;
        CGameObject* bag = nullptr;
        ASSERT_EQ(m_cTable.GetGameObject(id, bag), CGameObjectArray::SUCCESS);
        CQVSObject* placed = bag->AsQVSObject();
        EXPECT_EQ(placed->m_bPlotObject, !c.corpse) << c.name;
        EXPECT_EQ(placed->m_bPartyInteract, 1) << c.name;
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0].kind, uint32_t(CServerAIMaster::EVENT_SPAWN_BODY_BAG));
        EXPECT_EQ(events[0].delayMs, 500u);
        // The event is addressed to the area the dead object stood in, 0x200, and its data carries
        // the id of the bag.
        EXPECT_EQ(events[0].target, 0x200u);
        EXPECT_EQ(events[0].bag, id);
        // The table only finds the bag by id; the test deletes it itself before the next case.
        delete bag;
    }
}
