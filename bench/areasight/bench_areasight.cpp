// Walk tests, safe-location search and sound obstruction in a crowded area.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "CQVSArea.h"
#include "CQVSAreaServices.h"
#include "CQVSCreature.h"
#include "CQVSPlaceable.h"
#include "CWalkHitInfo.h"
#include "Intersect.h"
#include "ServerWorld.h"

namespace {

// Four 10 m rooms in a row.
void WriteSightData(const qeltest::TempDir& data) {
    qeltest::WriteRoomRowArea(data, "sightarea", "sightroom", 4);
}

// A running server over that data; creatures load from any template.
struct World {
    qeltest::ServerWorld server{"SIGHTBENCH", qeltest::FloorMaterials(), WriteSightData};

    World() {
        g_cQVSAreaServices.CreatureLoadFromTemplate = [](CQVSCreature*, const CResRef&) { return 1; };
    }
};

// Returns 1 when the way is clear and 0 when a box is hit. Only boxes registered under id count,
// so an object without one never blocks. The first matching box hit in list order ends the test,
// even if another lies nearer, and the unnamed float arguments are ignored.
int BoxTest(CQVSArea* area, uint64_t id, const Vector& from, const Vector& to, float, float, float,
            CWalkHitInfo* hit) {
    for (const CQVSArea::StaticBox& box : area->m_aStaticBoxes) {
        Vector point;
        if (box.m_oid == id && BoxIntersect(from, to, box.m_vMin, box.m_vMax, &point)) {
            if (hit != nullptr) {
                hit->m_vStopPosition = point;
            }
            return 0;
        }
    }
    return 1;
}

// Four rooms in a row (x 0 to 40) with 50 creatures crowded around (20, 6).
struct Crowd {
    CQVSArea* area;
    // The area keeps a pointer to this member, so a Crowd must not be copied or moved while in
    // use.
    CQVSArea::SearchState search;

    Crowd() {
        CQVSArea::SightCalls calls;
        calls.GetCreatureSpace = [](CQVSCreature*) { return 0.4f; };
        calls.StaticObjectTest = BoxTest;
        // The calls are static and shared by all areas, so the destructor puts the defaults back
        // for the next benchmark.
        CQVSArea::s_cSightCalls = calls;
        area = new CQVSArea(CResRef("sightarea"), 0, 0x7F000000);
        area->LoadArea(0);
        for (int i = 0; i < 50; ++i) {
            CQVSCreature* c = new CQVSCreature();
            // A grid of ten by five, 0.8 m apart, over x 16 to 23.2 and y 4 to 7.2: creature 27
            // stands at (21.6, 5.6).
            c->m_vPosition = Vector(16.0f + 0.8f * float(i % 10), 4.0f + 0.8f * float(i / 10), 0.0f);
            c->m_nCurrentHitPoints = 10;
            c->SetAreaId(area->m_idSelf);
            area->AddObjectToArea(c->m_idSelf, 0);
        }
        search.m_fPersonalSpace = 0.6f;
        search.m_fCreatureSpace = 0.4f;
        area->m_pCurrentSearchState = &search;
    }
    ~Crowd() {
        area->ClearObjects();
        delete area;
        CQVSArea::s_cSightCalls = CQVSArea::SightCalls();
    }
};

void BM_TestDirectLineFourRoomsFiftyCreatures(benchmark::State& state) {
    World world;
    // Declared after world so that it is destroyed first, while the server is still running.
    Crowd crowd;
    for (auto _ : state) {
        // The line is only at about y 1.9 when it passes the end of the crowd at x 23.2, more than
        // 2 m below the lowest row at y 4, so 1 is expected.
        int r = crowd.area->TestDirectLine(Vector(1, 1, 0), Vector(39, 2.5f, 0), 0.6f, 1.8f, nullptr);
        if (r != 1) {
            state.SkipWithError("the line should be clear");
        }
    }
}
BENCHMARK(BM_TestDirectLineFourRoomsFiftyCreatures)->Unit(benchmark::kMicrosecond);

void BM_ComputeSafeLocationRadius20(benchmark::State& state) {
    World world;
    Crowd crowd;
    Vector out;
    for (auto _ : state) {
        // The start point is inside the crowd, 0.4 m from the creatures at (20, 5.6) and (20,
        // 6.4), closer than the personal space of 0.6.
        if (!crowd.area->ComputeSafeLocation(Vector(20, 6, 0), 20.0f, &crowd.search, 1, &out)) {
            state.SkipWithError("no place found");
        }
    }
}
BENCHMARK(BM_ComputeSafeLocationRadius20)->Unit(benchmark::kMicrosecond);

void BM_ObstructionThroughThreePlaceables(benchmark::State& state) {
    World world;
    Crowd crowd;
    for (int i = 0; i < 3; ++i) {
        CQVSPlaceable* p = new CQVSPlaceable();
        p->m_vPosition = Vector(5.0f + 10.0f * float(i), 1.0f, 0.0f);
        p->SetAreaId(crowd.area->m_idSelf);
        crowd.area->AddObjectToArea(p->m_idSelf, 0);
        // The box carries the placeable's own id because BoxTest matches on it. The boxes start at
        // x 5, 15 and 25 and span y 0 to 3 and z -1 to 3, so the line at y 1, z 1 runs through all
        // three.
        crowd.area->AddStaticBoundingBox(p->m_idSelf, Vector(5.0f + 10.0f * float(i), 0, -1),
                                         Vector(5.5f + 10.0f * float(i), 3, 3));
    }
    for (auto _ : state) {
        if (GetObstructionFactorIn(crowd.area, Vector(1, 1, 1), Vector(39, 1, 1)) < 1.0f) {
            state.SkipWithError("three placeables should obstruct fully");
        }
    }
}
BENCHMARK(BM_ObstructionThroughThreePlaceables)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
