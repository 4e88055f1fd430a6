// An area's object list kept in x order while 1,000 objects move each frame,
// and the load of an area with 20 rooms and 300 placed objects.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CQVSArea.h"
#include "CQVSAreaServices.h"
#include "CQVSCreature.h"
#include "CQVSPlaceable.h"
#include "CResGFF.h"
#include "CResList.h"
#include "GffWriter.h"
#include "ServerWorld.h"

namespace {

void Objects(CResGFF& g, CResStruct& top) {
    g.WriteFieldBYTE(&top, 1, "UseTemplates");
    const char* lists[3] = {"Creature List", "Placeable List", "WaypointList"};
    const uint32_t ids[3] = {4, 9, 5};
    // Three lists of 100 make the 300 objects that the load benchmark checks for. All of them name
    // the template "tmpl".
    for (int k = 0; k < 3; ++k) {
        CResList list;
        g.AddList(&list, &top, lists[k]);
        for (int i = 0; i < 100; ++i) {
            CResStruct s;
            g.AddListElement(&s, &list, ids[k]);
            g.WriteFieldCResRef(&s, CResRef("tmpl"), "TemplateResRef");
            // 37 and 200 share no factor, so the 100 x values in a list differ and arrive
            // unsorted: i = 5 gives 185, i = 6 gives 22.
            float x = float((i * 37) % 200);
            // The placeable list, k == 1, names its position fields differently from the other
            // two.
            g.WriteFieldFLOAT(&s, x, k == 1 ? "X" : "XPosition");
            g.WriteFieldFLOAT(&s, 5.0f, k == 1 ? "Y" : "YPosition");
        }
    }
}

// 20 rooms in a row and an area placing 300 objects.
void WriteAreaData(const qeltest::TempDir& data) {
    qeltest::WriteRoomRowArea(data, "bencharea", "benchroom", 20);
    data.WriteFile("bencharea.git", qeltest::WriteGffBytes("GIT ", Objects));
    data.WriteFile("tmpl.utp", qeltest::WriteGffBytes("UTP ", [](CResGFF& g, CResStruct& top) {
                       g.WriteFieldCQelString(&top, CQelString("crate"), "Tag");
                   }));
}

// A running server over that data; creatures load from any template.
struct World {
    qeltest::ServerWorld server{"AREABENCH", qeltest::FloorMaterials(), WriteAreaData};

    World() {
        // Reports success without reading anything, so the data needs no creature template, only
        // the placeable one.
        g_cQVSAreaServices.CreatureLoadFromTemplate = [](CQVSCreature*, const CResRef&) { return 1; };
    }
};

void BM_ReorderMovingObjects(benchmark::State& state) {
    World world;
    CQVSArea* area = new CQVSArea(CResRef("movers"), 0, 0x7F000000);
    std::vector<CQVSPlaceable*> objects;
    for (int i = 0; i < 1000; ++i) {
        CQVSPlaceable* object = new CQVSPlaceable();
        // Gives 1,000 different x values 0.1 apart, added out of order: object 1 starts at 91.9.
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
            // The sign flips with each step, so an object swings between two places and the layout
            // does not drift however long the run. Objects next to each other in x have indices of
            // opposite parity, so they move in opposite directions and cross, which forces real
            // reordering.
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
        // A partial load would look fast, so it is reported as an error. The code still goes on to
        // clear and delete the area.
        if (!area->LoadArea(0) || area->m_nRoomCount != 20 || area->m_aGameObjects.m_nCount != 300) {
            state.SkipWithError("the area did not load in full");
        }
        // Clearing and deleting are inside the timed loop, so the result covers teardown as well
        // as loading.
        area->ClearObjects();
        delete area;
    }
}
BENCHMARK(BM_LoadAreaWith20RoomsAnd300Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
