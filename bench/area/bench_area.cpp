// An area's object list kept in x order while 1,000 objects move each frame,
// and the load of an area with 20 rooms and 300 placed objects.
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

void Objects(CResGFF& g, CResStruct& top) {
    g.WriteFieldBYTE(&top, 1, "UseTemplates");
    const char* lists[3] = {"Creature List", "Placeable List", "WaypointList"};
    const uint32_t ids[3] = {4, 9, 5};
    for (int k = 0; k < 3; ++k) {
        CResList list;
        g.AddList(&list, &top, lists[k]);
        for (int i = 0; i < 100; ++i) {
            CResStruct s;
            g.AddListElement(&s, &list, ids[k]);
            g.WriteFieldCResRef(&s, CResRef("tmpl"), "TemplateResRef");
            float x = float((i * 37) % 200);
            g.WriteFieldFLOAT(&s, x, k == 1 ? "X" : "XPosition");
            g.WriteFieldFLOAT(&s, 5.0f, k == 1 ? "Y" : "YPosition");
        }
    }
}

// A game-data folder, the rules' surface materials and a running server.
struct World {
    qeltest::IsolatedEnvironment env;
    qeltest::TempDir data;
    std::unique_ptr<CQelBase> base{new CQelBase()};
    std::unique_ptr<CQelResMan> resman;

    World() {
        g_pQelBase = base.get();
        base->m_pcAliasList->Add("AREABENCH", data.Path().c_str());
        qeltest::TwoDATable table;
        table.columns = {"Label", "Walk", "WalkCheck", "LineOfSight"};
        table.rowLabels = {"0", "1"};
        table.cells = {{"Nothing", "0", "0", "0"}, {"Floor", "1", "1", "0"}};
        data.WriteFile("surfacemat.2da", qeltest::WriteTwoDAText(table));
        qeltest::LytLayout layout;
        for (int i = 0; i < 20; ++i) {
            std::string name = "benchroom" + std::to_string(i);
            layout.rooms.push_back({name, float(10 * i), 0, 0});
            data.WriteFile(name + ".wok", qeltest::WriteFlatFloorWalkmesh(name, 10.0f));
        }
        data.WriteFile("bencharea.lyt", qeltest::WriteLayout(layout));
        data.WriteFile("bencharea.are", Gff("ARE ", [](CResGFF&, CResStruct&) {}));
        data.WriteFile("bencharea.git", Gff("GIT ", Objects));
        data.WriteFile("tmpl.utp", Gff("UTP ", [](CResGFF& g, CResStruct& top) {
                           g.WriteFieldCQelString(&top, CQelString("crate"), "Tag");
                       }));
        resman.reset(new CQelResMan());
        g_pQelResMan = resman.get();
        g_pQelResMan->AddResourceDirectory("AREABENCH:");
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

void BM_ReorderMovingObjects(benchmark::State& state) {
    World world;
    CQVSArea* area = new CQVSArea(CResRef("movers"), 0, 0x7F000000);
    std::vector<CQVSPlaceable*> objects;
    for (int i = 0; i < 1000; ++i) {
        CQVSPlaceable* object = new CQVSPlaceable();
        object->m_vPosition = Vector(float((i * 7919) % 1000) * 0.1f, 0.0f, 0.0f);
        object->SetAreaId(area->m_idSelf);
        area->AddObjectToArea(object->m_idSelf, 0);
        objects.push_back(object);
    }
    uint32_t step = 0;
    for (auto _ : state) {
        // Every object walks a short way, half of them to the left.
        ++step;
        for (size_t i = 0; i < objects.size(); ++i) {
            Vector to = objects[i]->m_vPosition;
            to.x += ((i + step) % 2 == 0 ? 0.35f : -0.35f);
            objects[i]->SetPosition(to, 1, 1, 0);
        }
    }
    area->ClearObjects();
    delete area;
}
BENCHMARK(BM_ReorderMovingObjects)->Unit(benchmark::kMicrosecond);

void BM_LoadAreaWith20RoomsAnd300Objects(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        CQVSArea* area = new CQVSArea(CResRef("bencharea"), 0, 0x7F000000);
        if (!area->LoadArea(0) || area->m_nRoomCount != 20 || area->m_aGameObjects.m_nCount != 300) {
            state.SkipWithError("the area did not load in full");
        }
        area->ClearObjects();
        delete area;
    }
}
BENCHMARK(BM_LoadAreaWith20RoomsAnd300Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
