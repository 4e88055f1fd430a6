// Equipping and unequipping an item with 8 properties on a creature that
// already carries 200 effects of other creators. The remove handlers start
// their scan at the first effect of the type sought; the baseline removes
// the same effects with a scan of the whole list from its start.
#include <benchmark/benchmark.h>

#include <vector>

#include "CGameEffect.h"
#include "CQVSCreature.h"
#include "ItemWorld.h"
#include "../PairTimer.h"

namespace {

struct Wearer {
    itemtest::ItemWorld world;
    CQVSCreature* creature = world.sandbox->NewCreature();
    CQVSItem* item = world.NewItem(itemtest::kSword);

    explicit Wearer(int otherEffects) {
        for (int i = 0; i < otherEffects; ++i) {
            CGameEffect* effect = new CGameEffect(1);
            // Types spread over the common kinds the handlers look for.
            effect->m_nType = static_cast<uint16_t>(2 + (i * 7) % 60);
            effect->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
            effect->SetInteger(0, i);
            creature->ApplyEffect(effect, 0, 0);
        }
        const std::vector<CQVItemProperty> properties = {
            itemtest::ItemWorld::Property(0, 1, 2),  itemtest::ItemWorld::Property(1, 0, 2),
            itemtest::ItemWorld::Property(5, 0, 2),  itemtest::ItemWorld::Property(11, 2, 3),
            itemtest::ItemWorld::Property(16, 1, 2), itemtest::ItemWorld::Property(17, 3, 1),
            itemtest::ItemWorld::Property(36, 4, 2), itemtest::ItemWorld::Property(38, 0, 1)};
        item->SetNumPassiveProperties(static_cast<int>(properties.size()));
        for (size_t i = 0; i < properties.size(); ++i) {
            *item->GetPassiveProperty(static_cast<int>(i)) = properties[i];
        }
    }
};

// The plain form of unequipping: every effect of the item found by a scan of
// the whole list, one removal at a time.
void RemoveByFullScan(CQVSCreature* creature, uint64_t itemId) {
    for (int i = 0; i < creature->m_appliedEffects.m_nCount;) {
        if (creature->m_appliedEffects[i]->m_oidCreator == itemId) {
            creature->RemoveEffectById(creature->m_appliedEffects[i]->m_nID);
            i = 0;
        } else {
            ++i;
        }
    }
}

void BM_EquipUnequip(benchmark::State& state) {
    Wearer w(static_cast<int>(state.range(0)));
    qelbench::PairTimer timer;
    for (auto _ : state) {
        const double ours = timer.Ours([&] {
            w.item->ApplyItemProperties(w.creature, 16, 0);
            w.item->RemoveItemProperties(w.creature, 16);
        });
        state.SetIterationTime(ours);
        timer.Baseline([&] {
            w.item->ApplyItemProperties(w.creature, 16, 0);
            RemoveByFullScan(w.creature, w.item->m_idSelf);
        });
    }
    timer.Report(state);
}
BENCHMARK(BM_EquipUnequip)->Arg(0)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
