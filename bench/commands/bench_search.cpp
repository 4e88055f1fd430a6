// The nearest-object search that every AI heartbeat runs: the nth nearest
// object of a type among 2,000 objects of an area, found by walking the
// area's x-sorted object list outward from the target. The baseline looks
// at every object of the list and keeps the nearest match. Both run over
// the same world; the search through the script command adds the argument
// pops and the result push.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "CQVNearestObjectSearch.h"
#include "CQVSArea.h"
#include "CQVSPlaceable.h"
#include "CQVSWaypoint.h"
#include "CQVVirtualMachineCommands.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "ServerWorld.h"

namespace {

const int kObjects = 2000;
const int kPlaceableEvery = 5;  // one object in five is a placeable
const float kAreaLength = 1000.0f;
const float kAreaWidth = 50.0f;
const int kTargets = 64;
const uint32_t kPlaceableMask = 64;
const int kNearestOfType = 227;

// 2,000 waypoints and placeables spread over a 1,000 by 50 m area, and
// waypoints to search from.
struct World {
    qeltest::ServerWorld server{"SEARCHBENCH", qeltest::FloorMaterials()};
    CQVSArea* area = nullptr;
    std::vector<CQVSObject*> objects;
    std::vector<CQVSObject*> targets;

    World() {
        area = new CQVSArea(CResRef("searcharea"), 0, 0x7F000000);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(0.0f, kAreaLength);
        std::uniform_real_distribution<float> y(0.0f, kAreaWidth);
        for (int i = 0; i < kObjects; ++i) {
            CQVSObject* object = i % kPlaceableEvery == 0 ? static_cast<CQVSObject*>(new CQVSPlaceable())
                                                           : static_cast<CQVSObject*>(new CQVSWaypoint());
            object->m_vPosition = Vector(x(random), y(random), 0.0f);
            object->SetAreaId(area->m_idSelf);
            area->AddObjectToArea(object->m_idSelf, 0);
            objects.push_back(object);
            if (i % kPlaceableEvery == 1 && static_cast<int>(targets.size()) < kTargets) {
                targets.push_back(object);
            }
        }
    }
    ~World() {
        area->ClearObjects();
        delete area;
    }
};

int AcceptPlaceable(CQVSObject* candidate, void*) {
    return candidate->m_nObjectType == CGameObject::OBJECT_TYPE_PLACEABLE;
}

void BM_NearestObject_Walk(benchmark::State& state) {
    World world;
    CQVNearestObjectSearch search;
    size_t next = 0;
    for (auto _ : state) {
        CQVSObject* target = world.targets[next++ % world.targets.size()];
        const int start = CQVNearestObjectSearch::IndexOf(world.area, target);
        benchmark::DoNotOptimize(
            search.Find(world.area, target->m_vPosition, start, 0, 1, AcceptPlaceable, nullptr));
    }
}
BENCHMARK(BM_NearestObject_Walk)->Unit(benchmark::kMicrosecond);

// Baseline: every object of the list is looked up and measured.
void BM_NearestObject_FullScan(benchmark::State& state) {
    World world;
    size_t next = 0;
    for (auto _ : state) {
        CQVSObject* target = world.targets[next++ % world.targets.size()];
        uint64_t best = 0x7F000000;
        float bestDistance = 0.0f;
        for (int i = 0; i < world.area->m_aGameObjects.m_nCount; ++i) {
            CQVSObject* object = CServerQelAppInternal::GetServerObject(world.area->m_aGameObjects[i]);
            if (object == nullptr || object == target || !AcceptPlaceable(object, nullptr)) {
                continue;
            }
            const Vector d = object->m_vPosition - target->m_vPosition;
            const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
            if (best == 0x7F000000 || distance < bestDistance) {
                best = object->m_idSelf;
                bestDistance = distance;
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_NearestObject_FullScan)->Unit(benchmark::kMicrosecond);

// The script command GetNearestObjectOfType(placeable, target, 1).
void BM_NearestObject_Command(benchmark::State& state) {
    World world;
    CQVVirtualMachineCommands* commands = world.server.Internal()->m_pVirtualMachineCommands;
    size_t next = 0;
    uint32_t found = 0;
    for (auto _ : state) {
        CQVSObject* target = world.targets[next++ % world.targets.size()];
        g_pVirtualMachine->StackPushInteger(1);
        g_pVirtualMachine->StackPushObject(static_cast<uint32_t>(target->m_idSelf));
        g_pVirtualMachine->StackPushInteger(kPlaceableMask);
        commands->ExecuteCommand(kNearestOfType, 3);
        g_pVirtualMachine->StackPopObject(&found);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_NearestObject_Command)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
