// A circular zone of radius 5 sweeping back and forth across an area of 200
// creatures spread over 100 m: one creature-tracking update per step.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "CQVSArea.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSCreature.h"
#include "CServerAIMaster.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "TempDir.h"

namespace {

// The hooks below capture nothing and read this pointer when called, so it has to be set before
// they are installed and stay valid while objects use them.
CServerQelAppInternal* g_app = nullptr;

void BM_UpdateSubAreasMovingZone(benchmark::State& state) {
    qeltest::IsolatedEnvironment env;
    CServerQelApp* server = new CServerQelApp();
    server->StartServices();
    server->Initialize();
    g_app = server->m_pcInternal;
    // Starts from the calls already installed, so replacing two of them keeps the rest.
    CQVSObject::ServerCalls calls = CQVSObject::GetServerCalls();
    calls.GetObjectArray = [] { return g_app->m_pGameObjectArray; };
    calls.GetServerAIMaster = [] { return g_app->m_pServerAIMaster; };
    CQVSObject::SetServerCalls(calls);
    CQVSAreaOfEffectObject::SetCalls({});

    CQVSArea* area = new CQVSArea(CResRef(), 0, CGameObject::INVALID_OBJECT_ID);
    std::vector<CQVSCreature*> creatures;
    // A fixed seed gives the same crowd on every run, which keeps timings comparable.
    uint32_t seed = 12345;
    for (int i = 0; i < 200; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The shift drops the generator's low bits, which repeat in short cycles. x falls in 0 to
        // 99.99 and y in 0 to 19.99, while the zone at y 10 covers only y 5 to 15.
        float x = static_cast<float>((seed >> 8) % 10000) / 100.0f;
        seed = seed * 1103515245u + 12345u;
        float y = static_cast<float>((seed >> 8) % 2000) / 100.0f;
        CQVSCreature* creature = new CQVSCreature();
        creature->SetArea(area);
        creature->SetPosition(Vector(x, y, 0.0f), 0, 1, 0);
        area->AddObjectToArea(creature->m_idSelf, 0);
        creatures.push_back(creature);
    }
    CQVSAreaOfEffectObject* zone = new CQVSAreaOfEffectObject();
    zone->SetShape(CQVSAreaOfEffectObject::SHAPE_CIRCLE, 5.0f, 0.0f);
    zone->AddToArea(area, 0.0f, 10.0f, 0.0f, 0);
    float step = 0.5f;
    int n = 0;
    for (auto _ : state) {
        Vector next = zone->m_vPosition;
        next.x += step;
        // Turns round at the ends without leaving the area: from 100 the next x is 100.5, so step
        // becomes -0.5 and adding twice that gives 99.5.
        if (next.x > 100.0f || next.x < 0.0f) {
            step = -step;
            next.x += 2 * step;
        }
        // UpdateSubAreas gets the new point while m_vPosition still holds the old one; SetPosition
        // then moves the zone, and the next step starts from there.
        zone->UpdateSubAreas(&next);
        zone->SetPosition(next, 1, 1, 0);
        // Emptied now and then so that queued events cannot pile up over a long run, with the
        // clock stopped to keep the clearing out of the result.
        if (++n % 1000 == 0) {
            state.PauseTiming();
            g_app->m_pServerAIMaster->ClearEventQueue();
            state.ResumeTiming();
        }
    }
    // The zone goes while its area and the creatures still exist, and each creature leaves the
    // area before it is deleted.
    delete zone;
    for (CQVSCreature* creature : creatures) {
        area->RemoveObjectFromArea(creature->m_idSelf);
        delete creature;
    }
    delete area;
    g_app->m_pServerAIMaster->ClearEventQueue();
    server->Uninitialize();
    server->StopServices();
    delete server;
    g_app = nullptr;
    CQVSObject::SetServerCalls({});
    CQVSAreaOfEffectObject::SetCalls({});
}
BENCHMARK(BM_UpdateSubAreasMovingZone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
