// One AI update's RunActions over 1,000 objects waiting on their head action,
// and ApplyEffect into an effect list of 500.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CGameEffect.h"
#include "CQVSObject.h"

namespace {

class BenchObject : public CQVSObject {
public:
    explicit BenchObject(uint64_t id) : CQVSObject(OBJECT_TYPE_PLACEABLE, id) {}
    void AIUpdate() override {}
    void EventHandler(uint32_t, uint64_t, void*, uint32_t, uint32_t) override {}
};

int Waiting(CQVSObject*, CQVSObjectActionNode*) {
    return CQVSObject::ACTION_IN_PROGRESS;
}

void BM_RunActions1000Waiting(benchmark::State& state) {
    CQVSObject::SetActionHandler(30, &Waiting);
    std::vector<std::unique_ptr<BenchObject>> objects;
    for (uint64_t id = 1; id <= 1000; ++id) {
        objects.push_back(std::make_unique<BenchObject>(id));
        objects.back()->AddAction(30, 0xFFFF, nullptr, nullptr, 0);
    }
    for (auto _ : state) {
        for (auto& object : objects) {
            object->RunActions(10, 1000, 0);
        }
    }
    CQVSObject::SetActionHandler(30, nullptr);
}
BENCHMARK(BM_RunActions1000Waiting)->Unit(benchmark::kMicrosecond);

// Each iteration applies one effect into the middle of the type order and
// removes it again, so the list stays at 500.
void BM_ApplyEffectInto500(benchmark::State& state) {
    BenchObject object(1);
    for (int i = 0; i < 500; ++i) {
        CGameEffect* effect = new CGameEffect(1);
        effect->m_nType = static_cast<uint16_t>(1 + i % 100);
        object.ApplyEffect(effect, 0, 0);
    }
    for (auto _ : state) {
        CGameEffect* effect = new CGameEffect(1);
        effect->m_nType = 50;
        object.ApplyEffect(effect, 0, 0);
        object.RemoveEffect(effect);
    }
}
BENCHMARK(BM_ApplyEffectInto500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
