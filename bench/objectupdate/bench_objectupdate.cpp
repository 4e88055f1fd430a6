// One player's object comparison over 500 objects (250 creatures, 250
// placeables): the steady state of an unchanged world, and the first fill
// that announces every object. Goals: steady state 0.3 ms, first fill 3 ms.
// The baseline compares only the positions of the same objects.
// The whole stream for the same world (every object known, nothing
// changed, all 250 creatures perceived): goal 1 ms per built message; the
// candidate sort beside the insertion it replaces. The stream at 51, 501
// and 5001 objects shows its growth: the time an object should stay flat.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "CLastUpdateObject.h"
#include "CQVSCreature.h"
#include "CQVSMessage.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSPlayerLastUpdateObject.h"
#include "CServerQelAppInternal.h"
#include "CreatureSandbox.h"
#include "GateNetLayer.h"
#include "../PairTimer.h"

namespace {

// Holds the server sandbox, one player and the objects compared for that player. Creatures sit at
// even indices of objects and placeables at odd ones; after Fill, records[i] belongs to
// objects[i]. The sandbox is declared first, so it is built before the constructor body uses the
// server and destroyed after the other members.
struct World {
    qeltest::CreatureSandbox sandbox{qeltest::DefaultCreatureRules(), 10};
    std::vector<CQVSObject*> objects;
    std::vector<CLastUpdateObject*> records;
    CQVSPlayer* player = nullptr;
    CQVSMessage message;
    qeltest::GateNetLayer net;
    CNetLayer* savedNet = nullptr;

    // The player's own creature and pairs creature + placeable.
    explicit World(int pairs = 250) {
        net.m_bKeep = 0;
        // The server's own net layer is kept so that the destructor can put it back; net is a
        // member and dies with this object.
        savedNet = CServerQelAppInternal::s_pInternal->m_pNetLayer;
        CServerQelAppInternal::s_pInternal->m_pNetLayer = &net;
        CQVSCreature* own = sandbox.NewCreature(sandbox.Area(), 1.0f, 1.0f);
        // At 250 the range spans every creature placed below, whose x stays under 100 and y under
        // 9.
        own->m_fSpotRange = 250.0f;
        player = sandbox.MakePlayer(own->m_idSelf);
        for (int i = 0; i < pairs; ++i) {
            // The factor 7919 scatters x over 0 to 99.9 in steps of 0.1 instead of in creation
            // order: pair 1 lands at x 91.9, y 2.
            CQVSCreature* c = sandbox.NewCreature(sandbox.Area(), float((i * 7919) % 1000) * 0.1f, 1.0f + float(i % 8));
            c->m_nAnimation = 10001;
            objects.push_back(c);
            own->AddToVisibleList(c->m_idSelf, 1);
            CQVSPlaceable* p = new CQVSPlaceable();
            p->m_bStatic = 0;
            p->AddToArea(sandbox.Area(), Vector(float(i % 100), float(i / 100), 0.0f), 0);
            objects.push_back(p);
        }
    }
    ~World() {
        // The server must stop pointing at net before the members are destroyed.
        CServerQelAppInternal::s_pInternal->m_pNetLayer = savedNet;
        Forget();
        // Deletes the odd entries only, the placeables made with new in the constructor. The
        // creatures came from the sandbox and are not deleted here.
        for (size_t i = 1; i < objects.size(); i += 2) {
            delete objects[i];
        }
    }
    std::vector<Vector> Positions() const {
        std::vector<Vector> positions;
        for (CQVSObject* object : objects) {
            positions.push_back(object->m_vPosition);
        }
        return positions;
    }
    // The objects that moved 0.1 m or more since the stored positions.
    int CountMoved(const std::vector<Vector>& stored) const {
        int moved = 0;
        for (size_t i = 0; i < objects.size(); ++i) {
            const Vector& a = objects[i]->m_vPosition;
            const float dx = a.x - stored[i].x;
            const float dy = a.y - stored[i].y;
            const float dz = a.z - stored[i].z;
            // Compares squared lengths to spare the square root: 0.1 squared is 0.01, so a move of
            // 0.05 gives 0.0025 and is not counted.
            moved += dx * dx + dy * dy + dz * dz >= 0.01f;
        }
        return moved;
    }
    // Records are deleted through the player's list; the vector holds bare pointers to them and is
    // cleared in the same call, so that Steady cannot reach a deleted record.
    void Forget() {
        while (player->m_lLastUpdateObjects.Count() > 0) {
            delete player->m_lLastUpdateObjects.RemoveHead();
        }
        records.clear();
    }
    // Creates a record for every object and writes its first update, each into a fresh message.
    // The two masks go from CreateNewLastUpdateObject to the write and then to the record updates.
    // Call Forget before filling again: a second Fill would append another 500 records, while
    // Steady reads only the first 500.
    void Fill() {
        for (CQVSObject* object : objects) {
            message.CreateWriteMessage(2000, 0, 1);
            uint32_t mask = 0;
            uint32_t appearance = 0;
            CLastUpdateObject* record = message.CreateNewLastUpdateObject(player, object, mask, appearance);
            message.WriteGameObjUpdate_UpdateObject(player, object, record, mask, appearance);
            message.UpdateLastUpdateObject(player, object, record, mask);
            message.UpdateLastUpdateObjectAppearance(object, record, appearance);
            records.push_back(record);
        }
    }
    // Compares every object with its record inside one message and returns how many needed
    // writing. Fill must have run, because records is indexed without a check.
    int Steady() {
        message.CreateWriteMessage(2000, 0, 1);
        int written = 0;
        for (size_t i = 0; i < objects.size(); ++i) {
            uint32_t mask = message.ComputeUpdateRequired(player, objects[i], records[i], 0);
            uint32_t appearance = message.ComputeAppearanceUpdateRequired(objects[i], records[i]);
            if (mask != 0 || appearance != 0) {
                message.WriteGameObjUpdate_UpdateObject(player, objects[i], records[i], mask, appearance);
                // The record is updated after the write, which still receives it in its old state.
                // Without this step the same difference would be found again on the next pass.
                message.UpdateLastUpdateObject(player, objects[i], records[i], mask);
                message.UpdateLastUpdateObjectAppearance(objects[i], records[i], appearance);
                ++written;
            }
        }
        return written;
    }
};

// One world at a time: the sandbox installs the server.
std::unique_ptr<World>& Current() {
    static std::unique_ptr<World> world;
    return world;
}

World& TheWorld(int pairs = 250) {
    std::unique_ptr<World>& world = Current();
    // The size check counts two objects a pair and leaves out the player's creature: 250 pairs
    // give 500.
    if (world == nullptr || world->objects.size() != size_t(2 * pairs)) {
        // The old world must be gone before the new one is built. Assignment alone would construct
        // the new one first, and the old destructor would then put its saved net layer over the
        // new world's.
        world.reset();
        world = std::make_unique<World>(pairs);
    }
    return *world;
}

void BM_FirstFill(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        w.Fill();
        // Each fill has to start without records, and the cost of deleting them is kept out of the
        // timing.
        state.PauseTiming();
        w.Forget();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFill)->Unit(benchmark::kMicrosecond);

void BM_SteadyState(benchmark::State& state) {
    World& w = TheWorld();
    w.Fill();
    // One untimed pass writes whatever still differs after the fill, so the timed passes start
    // from settled records.
    w.Steady();
    int written = 0;
    for (auto _ : state) {
        written = w.Steady();
    }
    // In an unchanged world this should read 0; another value means that the last pass spent time
    // writing updates too.
    state.counters["written"] = written;
    // The world is shared with the other benchmarks, so the records are removed before the next
    // one uses it.
    w.Forget();
}
BENCHMARK(BM_SteadyState)->Unit(benchmark::kMicrosecond);

void BM_PositionsOnlyBaseline(benchmark::State& state) {
    World& w = TheWorld();
    const std::vector<Vector> stored = w.Positions();
    for (auto _ : state) {
        const int moved = w.CountMoved(stored);
        benchmark::DoNotOptimize(moved);
    }
}
BENCHMARK(BM_PositionsOnlyBaseline)->Unit(benchmark::kMicrosecond);

void BM_StreamSteadyState(benchmark::State& state) {
    World& w = TheWorld();
    w.Forget();
    // Starts without records and lets the stream itself bring the player up to date over 400
    // untimed frames. BM_StreamPerObject calls Fill instead and needs only 3.
    for (int frame = 0; frame < 400; ++frame) {
        w.message.SendServerToPlayerGameObjUpdate(w.player, w.player->m_nPlayerID);
    }
    for (auto _ : state) {
        w.message.SendServerToPlayerGameObjUpdate(w.player, w.player->m_nPlayerID);
    }
    state.counters["bytes"] = w.message.PeekAtWriteMessageSize();
    state.counters["records"] = w.player->m_lLastUpdateObjects.Count();
    w.Forget();
}
BENCHMARK(BM_StreamSteadyState)->Unit(benchmark::kMicrosecond);

// The stream of an unchanged world whose every object the player knows, at
// three sizes (the own creature and range(0) pairs): per object, the built
// message beside the positions-only comparison of the same objects.
void BM_StreamPerObject(benchmark::State& state) {
    World& w = TheWorld(static_cast<int>(state.range(0)));
    w.Forget();
    w.Fill();
    const std::vector<Vector> stored = w.Positions();
    for (int frame = 0; frame < 3; ++frame) {
        w.message.SendServerToPlayerGameObjUpdate(w.player, w.player->m_nPlayerID);
    }
    qelbench::PairTimer timer;
    int moved = 0;
    for (auto _ : state) {
        // Both sides run in each iteration, but only the seconds of the stream are given to the
        // benchmark as its time, which is why it is registered with UseManualTime.
        const double seconds =
            timer.Ours([&] { w.message.SendServerToPlayerGameObjUpdate(w.player, w.player->m_nPlayerID); });
        state.SetIterationTime(seconds);
        timer.Baseline([&] {
            moved += w.CountMoved(stored);
        });
    }
    benchmark::DoNotOptimize(moved);
    timer.Report(state);
    // The player's own creature is not in objects, hence the 1 added: 25 pairs give 51.
    const double objects = static_cast<double>(w.objects.size() + 1);
    state.counters["objects"] = objects;
    // Must follow Report, since ours_us is not set in this function; reading an absent counter
    // would yield 0.
    state.counters["ours_us_per_object"] = state.counters["ours_us"] / objects;
    state.counters["records"] = w.player->m_lLastUpdateObjects.Count();
    w.Forget();
}
BENCHMARK(BM_StreamPerObject)->Arg(25)->Arg(250)->Arg(2500)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Builds 500 entries in scattered order, with categories cycling from 4 to 8; entry 1 has distance
// 91.9 and category 5. The distances are all different, so no two entries tie.
std::vector<CQVSPlayerLUOSortedObjectList> Unsorted() {
    std::vector<CQVSPlayerLUOSortedObjectList> list;
    for (uint32_t i = 0; i < 500; ++i) {
        list.push_back({i, float((i * 7919) % 1000) * 0.1f, 4 + (i % 5)});
    }
    return list;
}

// Category decides first and distance only within a category: category 4 at 90.0 comes before
// category 5 at 1.0. Equal entries give false both ways, as std::stable_sort requires.
bool Before(const CQVSPlayerLUOSortedObjectList& a, const CQVSPlayerLUOSortedObjectList& b) {
    return a.m_nCategory != b.m_nCategory ? a.m_nCategory < b.m_nCategory : a.m_fDistance < b.m_fDistance;
}

void BM_CandidateStableSort(benchmark::State& state) {
    const std::vector<CQVSPlayerLUOSortedObjectList> source = Unsorted();
    for (auto _ : state) {
        // The sort works in place, so each iteration needs a new unsorted copy; its cost is part
        // of the measured time.
        std::vector<CQVSPlayerLUOSortedObjectList> list = source;
        std::stable_sort(list.begin(), list.end(), Before);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_CandidateStableSort)->Unit(benchmark::kMicrosecond);

// Baseline: insertion while collecting, after every equal entry.
void BM_CandidateInsertionBaseline(benchmark::State& state) {
    const std::vector<CQVSPlayerLUOSortedObjectList> source = Unsorted();
    for (auto _ : state) {
        std::vector<CQVSPlayerLUOSortedObjectList> list;
        for (const CQVSPlayerLUOSortedObjectList& entry : source) {
            size_t at = list.size();
            // Walks back from the end past entries that must come later and stops at an equal one,
            // which keeps equal entries in collecting order, as the stable sort does.
            while (at > 0 && Before(entry, list[at - 1])) {
                --at;
            }
            list.insert(list.begin() + static_cast<long>(at), entry);
        }
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_CandidateInsertionBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
