/*
 * Checks how effect types are dispatched to apply and remove handlers, on bare handler tables and
 * on creatures in a sandbox server. A test that builds its own table calls InitializeEffects
 * before using it, and the Apply and Remove helpers then send it an effect with no target, so only
 * the returned code is judged. The tests that use creatures go through ApplyEffect instead and
 * look at m_appliedEffects afterwards. The global g_pRules is read only while a sandbox is alive.
 */
#include <gtest/gtest.h>

#include "CGameEffect.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSEffectListHandler.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CreatureSandbox.h"
#include "EffectConstructorRows.h"

namespace {

using H = CQVSEffectListHandler;

// The effect lives on the stack, so it exists only for this one call. The null first argument
// means there is no creature to act on.
int Apply(H& handlers, uint16_t type) {
    CGameEffect effect(0);
    effect.m_nType = type;
    return handlers.OnEffectApplied(nullptr, &effect, 0);
}

int Remove(H& handlers, uint16_t type) {
    CGameEffect effect(0);
    effect.m_nType = type;
    return handlers.OnEffectRemoved(nullptr, &effect);
}

// The effects made by the script commands that stay on an ordinary
// creature once applied: the visibility effects, and the conditions,
// speed, skill and Psi markers.
bool KeepsScriptEffects(int type) {
    // These are m_nType values. A type listed here must survive ApplyEffect on a plain creature,
    // because the last test expects to find it in the list; a type left out only has its apply
    // handler checked there.
    static const int kKept[] = {47, 62, 63, 69, 70, 71, 72, 73, 74, 75, 76, 79, 80, 81,
                                1,  7,  8,  18, 20, 28, 29, 44, 55, 56, 91, 92, 93, 98,
                                99, 101, 104, 110, 111, 112, 113, 114};
    for (int kept : kKept) {
        if (kept == type) {
            return true;
        }
    }
    return false;
}

TEST(EffectHandlerTable, EveryTypeReachesItsOwnSlot) {
    H handlers;
    handlers.InitializeEffects();
    int applies = 0;
    int removes = 0;
    for (int type = 1; type < H::MAX_EFFECTS; ++type) {
        // Each comparison adds 0 or 1, so the totals count filled slots, not distinct handlers:
        // types 1 and 3 share one handler and still add 2.
        applies += handlers.GetApplyHandler(type) != nullptr;
        removes += handlers.GetRemoveHandler(type) != nullptr;
        // Without a target every handler does nothing, and a removal is allowed.
        Apply(handlers, static_cast<uint16_t>(type));
        EXPECT_EQ(Remove(handlers, static_cast<uint16_t>(type)), H::DELETE_EFFECT) << type;
    }
    EXPECT_EQ(applies, 116);
    EXPECT_EQ(removes, 95);
    EXPECT_EQ(handlers.GetApplyHandler(1), handlers.GetApplyHandler(3));
    EXPECT_EQ(handlers.GetRemoveHandler(1), handlers.GetRemoveHandler(3));
    EXPECT_EQ(handlers.GetApplyHandler(77), handlers.GetApplyHandler(88));
    EXPECT_EQ(handlers.GetRemoveHandler(77), handlers.GetRemoveHandler(88));
    EXPECT_EQ(handlers.GetApplyHandler(85), nullptr);
    // These have an apply handler but no remove handler, yet the loop above already got
    // DELETE_EFFECT when removing them. The list is a sample: totals of 116 and 95 mean at least
    // 21 such types, and 11 are named.
    for (int type : {40, 51, 52, 86, 90, 95, 96, 105, 106, 116, 117}) {
        EXPECT_NE(handlers.GetApplyHandler(type), nullptr) << type;
        EXPECT_EQ(handlers.GetRemoveHandler(type), nullptr) << type;
    }
}

TEST(EffectHandlerTable, TypesWithoutHandlersAreDroppedAndMayBeRemoved) {
    H handlers;
    handlers.InitializeEffects();
    // Covers 0, which the loop in the first test skips, the empty slot 85, and numbers up to the
    // largest a uint16_t can hold.
    for (uint16_t type : {0, 85, 118, 500, 0xFFFF}) {
        EXPECT_EQ(Apply(handlers, type), H::DELETE_EFFECT) << type;
        EXPECT_EQ(Remove(handlers, type), H::DELETE_EFFECT) << type;
    }
    EXPECT_EQ(Remove(handlers, 38), H::DELETE_EFFECT);
    EXPECT_EQ(handlers.OnEffectApplied(nullptr, nullptr, 0), H::DELETE_EFFECT);
}

// The running server's AI master dispatches: an effect without a handler
// never enters the list, one with a handler is kept.
TEST(EffectHandlerTable, TheServersObjectsApplyThroughTheTable) {
    qeltest::CreatureSandbox sandbox;
    CQVSCreature* creature = sandbox.NewCreature(sandbox.Area(), 5.0f, 5.0f);
    // Later counts are compared with this baseline, so the test does not depend on a new creature
    // starting with an empty list.
    int before = creature->m_appliedEffects.m_nCount;
    for (uint16_t type : {85, 118, 0}) {
        CGameEffect* effect = new CGameEffect(1);
        effect->m_nType = type;
        effect->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
        creature->ApplyEffect(effect, 0, 0);
    }
    EXPECT_EQ(creature->m_appliedEffects.m_nCount, before);
    CGameEffect* kept = new CGameEffect(1);
    kept->m_nType = H::EFFECT_ABILITY_INCREASE;
    kept->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
    kept->SetInteger(1, 2);
    creature->ApplyEffect(kept, 0, 0);
    ASSERT_EQ(creature->m_appliedEffects.m_nCount, before + 1);
}

TEST(EffectHandlerTable, DeathSparesWhatTheTableNamesAndBeamVisuals) {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    qeltest::TwoDATable table;
    table.columns = {"Label", "EffectType"};
    table.rowLabels = {"0", "1", "2"};
    table.cells = {{"beam", "21"}, {"blank", "****"}, {"damimm", "45"}};
    // The table has to be in the rules before the sandbox is constructed from them; the load call
    // below then reads it through g_pRules.
    rules.tables["removefxondeath"] = table;
    qeltest::CreatureSandbox sandbox(rules);
    g_pRules->m_p2DArrays->Load2DArrays_RemoveFXOnDeath();
    H handlers;
    handlers.InitializeEffects();

    struct Case {
        uint16_t type;
        int32_t visual;
        int expect;
    };
    // The EffectType column holds script type numbers, not m_nType values: the row with 45 is what
    // the case with m_nType 17 matches. The two cases of type 30 differ only in integer 0, so the
    // visual number alone must decide between them.
    const Case cases[] = {
        {30, 2026, 1},  // a beam visual
        {30, 100, 0},   // another visual
        {17, 0, 1},     // script type 45
        {36, 0, 0},     // script type 38: not named
        {0, 0, 0},      // script type 0 is not the blank row
    };
    for (const Case& c : cases) {
        CGameEffect effect(0);
        effect.m_nType = c.type;
        effect.SetInteger(0, c.visual);
        EXPECT_EQ(handlers.IsEffectToIgnoreOnDeath(&effect), c.expect) << c.type << "/" << c.visual;
    }
}

// The constructors' rows seen from the handlers: every type a script can
// build has an apply handler, and the handlers whose rules are written keep
// an effect whose slots are laid out as the constructor lays them out.
TEST(EffectHandlerTable, EveryConstructedTypeReachesAHandlerReadingItsSlots) {
    qeltest::CreatureSandbox sandbox;
    // This is the table the sandbox server itself dispatches through, so it is not initialized
    // here.
    H* handlers = sandbox.Internal()->m_pServerAIMaster->m_pEffectListHandler;
    int real = 0;
    for (const qeltest::EffectConstructorRow& row : qeltest::EffectConstructorRows()) {
        // Type 0 has no handler, as the second test shows, so such rows would fail the check
        // below.
        if (row.type == 0) {
            continue;
        }
        // Stands before the filter so that it covers rows whose effects are not expected to stay.
        EXPECT_NE(handlers->GetApplyHandler(row.type), nullptr) << row.command;
        if (!KeepsScriptEffects(row.type)) {
            continue;
        }
        ++real;
        // A new creature for each row keeps one effect from influencing the next. The counter has
        // already been raised, so the first stands at x = 3, the second at x = 4.
        CQVSCreature* creature = sandbox.NewCreature(sandbox.Area(), 2.0f + real, 5.0f);
        auto* effect = new CGameEffect(1);
        effect->m_nType = row.type;
        effect->SetSubType(row.subtype);
        effect->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
        effect->SetNumIntegers(row.integers);
        for (const qeltest::EffectRowSlot& slot : row.slots) {
            // kRaceCountSlot is a marker, replaced by the race count of the loaded rules. A double
            // carries both kinds of slot, since it holds any int32_t exactly.
            const double value = slot.value == qeltest::kRaceCountSlot ? g_pRules->m_nNumRaces : slot.value;
            if (slot.kind == 'i') {
                effect->SetInteger(slot.index, static_cast<int32_t>(value));
            } else if (slot.kind == 'f') {
                effect->SetFloat(slot.index, static_cast<float>(value));
            }
        }
        // Copied before ApplyEffect so that the search below never has to read through the effect
        // pointer again.
        const uint64_t id = effect->m_nID;
        creature->ApplyEffect(effect, 0, 1);
        int kept = 0;
        for (int i = 0; i < creature->m_appliedEffects.m_nCount; ++i) {
            // Matching on both id and type ignores other entries in the list, and the sum also
            // catches an effect that was added twice.
            kept += creature->m_appliedEffects[i]->m_nID == id && creature->m_appliedEffects[i]->m_nType == row.type;
        }
        EXPECT_EQ(kept, 1) << row.command;
    }
    // Without this the test could pass with nothing applied, if no row's type were in the kept
    // list.
    EXPECT_GE(real, 5);
}

}  // namespace
