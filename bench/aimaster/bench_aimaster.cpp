// The AI pass over 2,000 objects whose updates do nothing, with 1,000 events
// due; and one insertion into a queue of 10,000 timed events.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "CQVSCreature.h"
#include "CQVSObject.h"
#include "CServerAIMaster.h"
#include "CWorldTimer.h"

namespace {

// LookUp treats an id as an index, so objects must be added in id order to an empty list and none
// may be removed singly.
std::vector<CGameObject*> g_objects;  // index = id
// The master's callbacks are plain functions that cannot carry a World, so the world's state is
// reached through globals. Only one World may therefore exist at a time.
CWorldTimer* g_timer = nullptr;

CGameObject* LookUp(CServerQelAppInternal*, uint64_t id) {
    return id < g_objects.size() ? g_objects[id] : nullptr;
}

CWorldTimer* Timer(CServerQelAppInternal*) {
    return g_timer;
}

// Empty overrides leave the master's own work, walking lists, finding objects and dispatching
// events, as what the benchmark measures.
class NoOpObject : public CQVSObject {
public:
    explicit NoOpObject(uint64_t id) : CQVSObject(9, id) {}
    void AIUpdate() override {}
    void EventHandler(uint32_t, uint64_t, void*, uint32_t, uint32_t) override {}
};

class NoOpCreature : public CQVSCreature {
public:
    explicit NoOpCreature(uint64_t id) : CQVSCreature(id) {}
    void AIUpdate() override {}
    void EventHandler(uint32_t, uint64_t, void*, uint32_t, uint32_t) override {}
};

// One self-contained setting for a benchmark: a clock fixed at day 10, time 1000, and a master
// wired to the lookups above. The destructor empties g_objects, so the next World numbers its
// objects from 0 again.
struct World {
    CWorldTimer timer;
    CServerAIMaster master;

    World() {
        g_timer = &timer;
        timer.SetWorldTime(10, 1000, 0);
        CServerAIMaster::ServerCalls calls{};
        calls.GetGameObject = &LookUp;
        calls.GetWorldTimer = &Timer;
        master.SetServerCalls(calls);
    }
    ~World() {
        master.ClearEventQueue();
        for (CGameObject* object : g_objects) {
            delete object;
        }
        g_objects.clear();
    }
    template <typename T>
    void Populate(int count) {
        for (int i = 0; i < count; ++i) {
            T* object = new T(uint64_t(i));
            g_objects.push_back(object);
            // Deals the objects out in turn, so the AI levels hold equal shares to within one
            // object.
            master.AddObject(object, i % CServerAIMaster::AI_LEVEL_COUNT);
        }
    }
};

template <typename T>
void UpdateState(benchmark::State& state) {
    World world;
    // Built once before the loop, so creating the objects is not timed; the iterations all share
    // this world.
    world.Populate<T>(2000);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 1000; ++i) {
            // The events carry exactly the world's current time, so they are due at once. Their
            // targets are ids 0 to 999, which gives half of the 2,000 objects one event each per
            // iteration.
            world.master.AddEventAbsoluteTime(10, 1000, 0, uint64_t(i), CServerAIMaster::EVENT_OPEN_OBJECT,
                                              nullptr);
        }
        state.ResumeTiming();
        world.master.UpdateState();
    }
}

void BM_UpdateState_2000NoOpObjects_1000Events(benchmark::State& state) {
    UpdateState<NoOpObject>(state);
}
BENCHMARK(BM_UpdateState_2000NoOpObjects_1000Events)->Unit(benchmark::kMicrosecond);

// Creatures add the quick-walk check, which runs before every update.
void BM_UpdateState_2000NoOpCreatures_1000Events(benchmark::State& state) {
    UpdateState<NoOpCreature>(state);
}
BENCHMARK(BM_UpdateState_2000NoOpCreatures_1000Events)->Unit(benchmark::kMicrosecond);

// Insertion among 10,000 queued events spread over 100 days; the argument
// is where the new one lands: 0 first, 1 in the middle, 2 last.
void BM_InsertInto10000Events(benchmark::State& state) {
    World world;
    for (uint32_t i = 0; i < 10000; ++i) {
        // Puts 100 events on each of the days 20 to 119, at times 0 to 99,000: i = 5,050 falls on
        // day 70 at time 50,000. Their caller is 0, which sets them apart from the inserted event.
        world.master.AddEventAbsoluteTime(20 + i / 100, (i % 100) * 1000, 0, 1,
                                          CServerAIMaster::EVENT_OPEN_OBJECT, nullptr);
    }
    // Day 11 comes before all queued events and day 200 after them. Day 70 at time 500 lands
    // between events 5,000 and 5,001, so 5,001 are ahead of it and 4,999 behind.
    const uint32_t days[] = {11, 70, 200};
    // The argument is used directly as an index, so the values registered below must stay within 0
    // to 2.
    uint32_t day = days[state.range(0)];
    uint32_t d = 0, t = 0;
    uint64_t caller = 0, object = 0;
    uint32_t kind = 0;
    void* data = nullptr;
    for (auto _ : state) {
        world.master.AddEventAbsoluteTime(day, 500, 1, 1, CServerAIMaster::EVENT_OPEN_OBJECT, nullptr);
        state.PauseTiming();
        // Take the new event out again so the queue stays at 10,000.
        if (state.range(0) == 0) {
            world.master.GetPendingEvent(&d, &t, &caller, &object, &kind, &data);
        } else {
            for (CQelLinkedListNode* pos = world.master.m_lEventQueue.GetHeadPos(); pos; pos = pos->m_pNext) {
                // Only the inserted event has caller 1, so the walk from the head stops at that
                // one. The loop must end after the removal, because pos no longer belongs to the
                // list.
                if (static_cast<CServerAIEventNode*>(pos->m_pData)->m_oidCaller == 1) {
                    delete world.master.m_lEventQueue.Remove(pos);
                    break;
                }
            }
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertInto10000Events)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
