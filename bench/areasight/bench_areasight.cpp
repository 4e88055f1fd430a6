// Walk tests, safe-location search and sound obstruction in a crowded area.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CGameObjectArray.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSAreaServices.h"
#include "CQVSCreature.h"
#include "CQVSPlaceable.h"
#include "CWalkHitInfo.h"
#include "Intersect.h"
#include "CQVReentrantServerStats.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"
#include "LipLytWriter.h"
#include "TempDir.h"
#include "TwoDAWriter.h"
#include "WalkmeshWriter.h"

namespace {

CQVReentrantServerStats g_stats;
CServerQelApp* g_server = nullptr;

std::string Gff(const char* type, void (*fill)(CResGFF&, CResStruct&)) {
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, type, "V3.2");
    fill(gff, top);
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    gff.WriteGFFData(bytes, size);
    return std::string(bytes.begin(), bytes.end());
}

// A game-data folder, the rules' surface materials and a running server.
struct World {
    qeltest::IsolatedEnvironment env;
    qeltest::TempDir data;
    std::unique_ptr<CQelBase> base{new CQelBase()};
    std::unique_ptr<CQelResMan> resman;

    World() {
        g_pQelBase = base.get();
        base->m_pcAliasList->Add("SIGHTBENCH", data.Path().c_str());
        qeltest::TwoDATable table;
        table.columns = {"Label", "Walk", "WalkCheck", "LineOfSight"};
        table.rowLabels = {"0", "1"};
        table.cells = {{"Nothing", "0", "0", "0"}, {"Floor", "1", "1", "0"}};
        data.WriteFile("surfacemat.2da", qeltest::WriteTwoDAText(table));
        qeltest::LytLayout layout;
        for (int i = 0; i < 4; ++i) {
            std::string name = "sightroom" + std::to_string(i);
            layout.rooms.push_back({name, float(10 * i), 0, 0});
            data.WriteFile(name + ".wok", qeltest::WriteFlatFloorWalkmesh(name, 10.0f));
        }
        data.WriteFile("sightarea.lyt", qeltest::WriteLayout(layout));
        data.WriteFile("sightarea.are", Gff("ARE ", [](CResGFF&, CResStruct&) {}));
        resman.reset(new CQelResMan());
        g_pQelResMan = resman.get();
        g_pQelResMan->AddResourceDirectory("SIGHTBENCH:");
        g_pRules = new CQVRules();
        g_pRules->m_p2DArrays->Load2DArrays_SurfaceMaterial();
        g_cServerQelAppServices.GetReentrantServerStats = [] { return &g_stats; };
        g_server = new CServerQelApp();
        g_server->StartServices();
        g_server->Initialize();
        CQVSObject::ServerCalls calls = CQVSObject::GetServerCalls();
        calls.GetObjectArray = [] { return g_server->m_pcInternal->m_pGameObjectArray; };
        CQVSObject::SetServerCalls(calls);
        g_cQVSAreaServices.CreatureLoadFromTemplate = [](CQVSCreature*, const CResRef&) { return 1; };
    }
    ~World() {
        CQVSObject::SetServerCalls(CQVSObject::ServerCalls{});
        g_server->Uninitialize();
        g_server->StopServices();
        delete g_server;
        delete g_pRules;
        g_pRules = nullptr;
        resman.reset();
        g_pQelResMan = nullptr;
        base.reset();
        g_pQelBase = nullptr;
    }
};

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
    CQVSArea::SearchState search;

    Crowd() {
        CQVSArea::SightCalls calls;
        calls.GetCreatureSpace = [](CQVSCreature*) { return 0.4f; };
        calls.StaticObjectTest = BoxTest;
        CQVSArea::s_cSightCalls = calls;
        area = new CQVSArea(CResRef("sightarea"), 0, 0x7F000000);
        area->LoadArea(0);
        for (int i = 0; i < 50; ++i) {
            CQVSCreature* c = new CQVSCreature();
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
    Crowd crowd;
    for (auto _ : state) {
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
        if (!crowd.area->ComputeSafeLocation(Vector(20, 6, 0), 20.0f, &crowd.search, 1, &out)) {
            state.SkipWithError("no place found");
        }
    }
}
BENCHMARK(BM_ComputeSafeLocationRadius20)->Unit(benchmark::kMicrosecond);

void BM_ObstructionThroughThreePlaceables(benchmark::State& state) {
    World world;
    Crowd crowd;
    static CQVSArea* s_area = crowd.area;
    s_area = crowd.area;
    CQVSArea::s_cSightCalls.CurrentArea = [] { return s_area; };
    for (int i = 0; i < 3; ++i) {
        CQVSPlaceable* p = new CQVSPlaceable();
        p->m_vPosition = Vector(5.0f + 10.0f * float(i), 1.0f, 0.0f);
        p->SetAreaId(crowd.area->m_idSelf);
        crowd.area->AddObjectToArea(p->m_idSelf, 0);
        crowd.area->AddStaticBoundingBox(p->m_idSelf, Vector(5.0f + 10.0f * float(i), 0, -1),
                                         Vector(5.5f + 10.0f * float(i), 3, 3));
    }
    for (auto _ : state) {
        if (GetObstructionFactor(Vector(1, 1, 1), Vector(39, 1, 1)) < 1.0f) {
            state.SkipWithError("three placeables should obstruct fully");
        }
    }
}
BENCHMARK(BM_ObstructionThroughThreePlaceables)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
