/*
 * Checks the effects held by an object and how they and its immunities change incoming damage.
 * ApplyEffect files an effect in m_appliedEffects by type, handlers can refuse it or its removal,
 * and UpdateEffectList drops what has expired. The damage filters return what is left of a hit and
 * may use up a limit stored in the effect itself, which is why the tests keep pointers to effects
 * they have applied.
 */
#include "ObjectsWorld.h"

namespace objtest {
namespace {

class EffectsDamage : public ObjectsWorld {};

TEST_F(EffectsDamage, ListIsKeptInTypeOrder) {
    FakeObject object(CGameObject::OBJECT_TYPE_PLACEABLE);
    std::vector<CGameEffect*> applied;
    for (uint16_t type : {12, 7, 12, 3}) {
        applied.push_back(MakeEffect(type));
        object.ApplyEffect(applied.back(), 0, 0);
    }
    EXPECT_EQ(Types(object), std::vector<uint16_t>({3, 7, 12, 12}));
    // Equal types keep the order in which they were applied: the first 12 comes before the second.
    EXPECT_EQ(object.m_appliedEffects[2], applied[0]);
    EXPECT_EQ(object.m_appliedEffects[3], applied[2]);
}

TEST_F(EffectsDamage, RefusedEffectsAndRemovals) {
    FakeObject object(CGameObject::OBJECT_TYPE_PLACEABLE);
    g_dropOnApply.insert(39);
    object.ApplyEffect(MakeEffect(39, CGameEffect::DURATION_TYPE_INSTANTANEOUS), 0, 0);
    EXPECT_TRUE(Types(object).empty());

    CGameEffect* kept = MakeEffect(10);
    object.ApplyEffect(kept, 0, 0);
    // An effect not on the list: nothing is asked, changed or deleted.
    CGameEffect stranger(1);
    // It shares its type with the kept effect, so a search by type instead of by identity would
    // show up here.
    stranger.m_nType = 10;
    object.RemoveEffect(&stranger);
    EXPECT_EQ(g_removalsAsked, 0);
    EXPECT_EQ(Types(object), std::vector<uint16_t>({10}));

    g_refuseRemoval.insert(kept->m_nID);
    object.RemoveEffect(kept);
    object.ClearAllEffects(0);  // must end although the handlers refuse
    EXPECT_EQ(Types(object), std::vector<uint16_t>({10}));
    EXPECT_EQ(object.m_bCommandable, 1);
    g_refuseRemoval.clear();
    object.RemoveEffect(kept);
    EXPECT_TRUE(Types(object).empty());
}

TEST_F(EffectsDamage, ClearAllEffectsKeeps) {
    FakeObject object(CGameObject::OBJECT_TYPE_PLACEABLE);
    object.ApplyEffect(MakeEffect(10, CGameEffect::DURATION_TYPE_INNATE), 0, 0);
    object.ApplyEffect(MakeEffect(11, CGameEffect::DURATION_TYPE_EQUIPPED), 0, 0);
    object.ApplyEffect(MakeEffect(9), 0, 0);
    CGameEffect* own = MakeEffect(13);
    own->SetCreator(object.m_idSelf);
    object.ApplyEffect(own, 0, 0);
    object.ApplyEffect(MakeEffect(14), 0, 0);
    // With 1, effects the object created itself are spared too, which saves 13 but not 14; with 0
    // the 13 goes as well. Innate 10, equipped 11 and type 9 stay in both.
    object.ClearAllEffects(1);
    EXPECT_EQ(Types(object), std::vector<uint16_t>({9, 10, 11, 13}));
    object.ClearAllEffects(0);
    EXPECT_EQ(Types(object), std::vector<uint16_t>({9, 10, 11}));
}

TEST_F(EffectsDamage, TemporaryEffectExpiresOnlyOnceLater) {
    FakeObject object(CGameObject::OBJECT_TYPE_PLACEABLE);
    CGameEffect* effect = MakeEffect(20, CGameEffect::DURATION_TYPE_TEMPORARY);
    effect->m_fDuration = 6.0f;
    object.ApplyEffect(effect, 0, 0);
    // Applied at time 1000 of day 10, six seconds end at 7000. That millisecond still counts as
    // running, and 7001 is the first to expire it.
    EXPECT_EQ(effect->m_nExpiryCalendarDay, 10u);
    EXPECT_EQ(effect->m_nExpiryTimeOfDay, 7000u);
    object.UpdateEffectList(10, 7000);
    EXPECT_EQ(Types(object), std::vector<uint16_t>({20}));
    object.UpdateEffectList(10, 7001);
    EXPECT_TRUE(Types(object).empty());
}

TEST_F(EffectsDamage, CreatorTracksItsTargets) {
    FakeObject creator(CGameObject::OBJECT_TYPE_PLACEABLE);
    FakeObject carrier(CGameObject::OBJECT_TYPE_PLACEABLE);
    CGameEffect* effect = MakeEffect(20);
    effect->m_nSubType |= 8;
    effect->SetCreator(creator.m_idSelf);
    carrier.ApplyEffect(effect, 0, 0);
    EXPECT_EQ(creator.m_lstEffectTargets.Contains(carrier.m_idSelf), 1);
    carrier.RemoveEffectByCreator(creator.m_idSelf);
    EXPECT_EQ(creator.m_lstEffectTargets.m_nCount, 0);
}

TEST_F(EffectsDamage, DamageReductionUsesUpItsLimit) {
    FakeObject object(CGameObject::OBJECT_TYPE_PLACEABLE);
    CGameEffect* reduction = MakeEffect(12);
    reduction->SetInteger(0, 5);   // absorbed per hit
    reduction->SetInteger(1, 3);   // pierced from enhancement 3
    reduction->SetInteger(2, 12);  // limit
    object.ApplyEffect(reduction, 0, 0);
    EXPECT_EQ(object.DoDamageReduction(nullptr, 8, 0, 1, 0), 3);  // simulated: nothing used
    EXPECT_EQ(reduction->GetInteger(2), 12);
    // A real hit uses up the limit by its whole damage, not by the 5 absorbed: 12 - 8 leaves 4.
    // The next hit of 8 can then lose only 4, and the spent effect leaves the list, so its pointer
    // is not read afterwards.
    EXPECT_EQ(object.DoDamageReduction(nullptr, 8, 0, 0, 0), 3);
    EXPECT_EQ(reduction->GetInteger(2), 4);
    EXPECT_EQ(object.DoDamageReduction(nullptr, 8, 0, 0, 0), 4);
    EXPECT_TRUE(Types(object).empty());
}

TEST_F(EffectsDamage, DamageFilters) {
    struct Case {
        const char* name;
        int8_t immunity;  // percent for damage type bit 0
        int32_t damage;
        int32_t expected;
    };
    // The share absorbed is rounded down but is at least 1 for a positive percentage: half of 9
    // takes 4 and leaves 5, half of 1 takes 1. A negative percentage adds damage, 10 becoming 15.
    const Case immunity[] = {
        {"-50 % raises", -50, 10, 15},
        {"50 % of 1 absorbs 1", 50, 1, 0},
        {"50 % of 9", 50, 9, 5},
        {"none", 0, 10, 10},
    };
    for (const Case& c : immunity) {
        FakeObject object(CGameObject::OBJECT_TYPE_PLACEABLE);
        object.SetDamageImmunity(1, c.immunity);
        EXPECT_EQ(object.DoDamageImmunity(nullptr, c.damage, 1, 0, 0), c.expected) << c.name;
    }
    FakeObject object(CGameObject::OBJECT_TYPE_PLACEABLE);
    object.SetDamageImmunity(0, 30);
    object.SetDamageImmunity(4, 50);
    // The highest flag decides: 1 | 4 gives the 50 of flag 4, and 4 | 8 gives the 0 of flag 8,
    // neither a sum nor the best value.
    EXPECT_EQ(object.GetDamageImmunityByFlags(1 | 4), 50);
    EXPECT_EQ(object.GetDamageImmunityByFlags(4 | 8), 0);
    // Values above 100 are capped. Flag 8 is bit 3, the index GetDamageImmunity takes.
    object.SetDamageImmunity(8, 120);
    EXPECT_EQ(object.GetDamageImmunity(3), 100);
}

TEST_F(EffectsDamage, ResistanceWithFeats) {
    struct Case {
        const char* name;
        std::set<uint16_t> feats;
        int32_t resistance;  // amount absorbed, 0 for no effect
        int32_t limit;
        uint16_t doubled;  // flags using the limit up twice as fast
        int32_t damage;
        int32_t expected;
        int32_t limitAfter;
    };
    // The limit is charged with the damage, twice over for a doubled flag: 20 - 2 * 8 leaves 4. A
    // limit of 0 means none, so such an effect stays in place and can be read after the hit.
    const Case cases[] = {
        {"feats 152 and 225", {152, 225}, 0, 0, 0, 100, 70, 0},
        {"feat 123 cuts at least 2", {123}, 0, 0, 0, 10, 8, 0},
        {"resistance 5", {}, 5, 0, 0, 8, 3, 0},
        {"doubled use of a limit", {}, 5, 20, 1, 8, 3, 4},
        {"never below 0", {}, 10, 0, 0, 4, 0, 0},
    };
    for (const Case& c : cases) {
        g_feats = c.feats;
        FakeObject creature(CGameObject::OBJECT_TYPE_CREATURE);
        CGameEffect* resistance = nullptr;
        if (c.resistance > 0) {
            resistance = MakeEffect(2);
            resistance->SetInteger(0, 1);
            resistance->SetInteger(1, c.resistance);
            resistance->SetInteger(2, c.limit);
            resistance->SetInteger(3, c.doubled);
            creature.ApplyEffect(resistance, 0, 0);
        }
        EXPECT_EQ(creature.DoDamageResistance(nullptr, c.damage, 1, 0, 0, 0), c.expected) << c.name;
        if (resistance != nullptr) {
            EXPECT_EQ(resistance->GetInteger(2), c.limitAfter) << c.name;
        }
    }
}

}  // namespace
}  // namespace objtest
