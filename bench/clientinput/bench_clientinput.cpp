// The client's input frame around 100 objects: the input step (events,
// the mouse-over search through the nearby objects, the movement axes) and
// the passive selection with its sightings, over the input layer on SDL's
// offscreen driver. The baseline is the same frame with nobody around.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "COzmCamera.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CQVPlayerControl.h"
#include "CQelInput.h"
#include "OzmGlobals.h"
#include "TwinWorld.h"

namespace {

// A camera whose hit checks find nothing, so the mouse-over searches the
// passive list.
class EmptyCamera : public COzmObject, public COzmCamera {
public:
    using COzmObject::HitCheck;
    // With two base classes the object has two base subobjects, and these conversions give callers
    // the pointer that fits the one they need.
    COzmCamera* AsCOzmCamera() override { return this; }
    COzmObject* AsCOzmObject() override { return this; }
    Vector GetPosition() override { return Vector(0.0f, -5.0f, 2.0f); }
    int HitCheck(int, int, Vector*, CHitInfo*) override { return 0; }
};

// The world owns the application, while the module and the camera are plain members lent to it by
// pointer. The leader is added before the other creatures and so takes id 1000; the others follow
// from 1001.
struct InputFrame {
    explicit InputFrame(int objects) {
        CClientQelAppInternal& app = world.m_cApp;
        app.m_pGuiManager = new CQVGuiManager();
        app.m_pGuiManager->SetSize(800, 600);
        g_pQelInput = new CQelInput();
        g_pQelInput->SetActive(1);
        module.m_pCamera = &camera;
        app.m_pModule = &module;
        leader = Add(0.0f, 0.0f, 0);
        app.m_pParty->m_nCount = 1;
        app.m_pParty->m_aMembers[0].m_oidCharacter = leader->m_idSelf;
        app.m_oidPlayerCreature = leader->m_idSelf;
        app.SetPlayerCreature(leader->m_idSelf);
        app.m_pPlayerControl->SetEnabled(1);
        for (int i = 0; i < objects; ++i) {
            // The objects form a grid ten wide with a spacing of 2, x from -9 to 9 and y from 1
            // upward. Object 37 stands at x = 7 * 2 - 9 = 5 and y = 3 * 2 + 1 = 7, and is not
            // hostile because 37 % 3 is 1.
            CQVCCreature* c = Add(static_cast<float>(i % 10) * 2.0f - 9.0f,
                                  static_cast<float>(i / 10) * 2.0f + 1.0f, i % 3 == 0);
            // The lists take the ids with bit 31 cleared, whereas the leader above is registered
            // by its unmasked m_idSelf.
            around.Add(c->m_idSelf & ~0x80000000ull);
            // The objects ahead are a subset of those around: 25 of 100.
            if (i % 4 == 0)
                ahead.Add(c->m_idSelf & ~0x80000000ull);
        }
        app.m_bEnemySighted = 1;
    }
    // Members are destroyed in reverse order, so the camera and the module go before the world.
    // Clearing both pointers first keeps the world's teardown from reaching a destroyed module,
    // and the module's from reaching a destroyed camera.
    ~InputFrame() {
        world.m_cApp.m_pModule = nullptr;
        module.m_pCamera = nullptr;
        delete g_pQelInput;
        g_pQelInput = nullptr;
    }
    CQVCCreature* Add(float x, float y, int hostile) {
        CQVCCreature* c = new CQVCCreature();
        uint64_t id = next++;
        world.m_cApp.m_pGameObjectArray->AddExternalObject(id, c, 0);
        c->SetId(id);
        c->m_vPosition = Vector(x, y, 0.0f);
        c->m_nReputation = hostile ? 2 : 0;
        return c;
    }
    // The two lists stay as the constructor filled them, so each iteration selects among the same
    // objects.
    void Frame() {
        CClientQelAppInternal& app = world.m_cApp;
        app.ProcessInput(0.016f);
        app.SelectFromNearest(1, ahead, around, 0.016f);
        app.UpdateHostileHilite(0.016f);
    }
    twintest::TwinWorld world;
    CQVCModule module;
    EmptyCamera camera;
    CQVCCreature* leader = nullptr;
    CQelArrayList<uint64_t> ahead, around;
    uint64_t next = 1000;
};

// The setup lies outside the timed loop. With 0 objects both lists are empty and the leader is the
// one creature added.
void Run(benchmark::State& state, int objects) {
    InputFrame frame(objects);
    for (auto _ : state)
        frame.Frame();
}

void BM_InputFrameWith100Objects(benchmark::State& state) {
    Run(state, 100);
}
BENCHMARK(BM_InputFrameWith100Objects)->Unit(benchmark::kMicrosecond);

void BM_BaselineInputFrameAlone(benchmark::State& state) {
    Run(state, 0);
}
BENCHMARK(BM_BaselineInputFrameAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // SDL reads this variable when it picks its video driver, so it has to be set before SDL_Init.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return 1;
    // The screen size matches the 800 by 600 given to the GUI manager in InputFrame.
    g_nScreenWidth = 800;
    g_nScreenHeight = 600;
    benchmark::Initialize(&argc, argv);
    // The library may call a benchmark function several times to settle its iteration count,
    // building a new InputFrame each time, so SDL stays up until all runs are over.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}
