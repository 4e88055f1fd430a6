// The client party's trail smoothing on a full trail with walk tests that
// always pass (goal: under 50 us), beside the plain recording of one step;
// and one frame of the camera-relative player control driving a creature
// forward (goal: under 2 us), beside building its input alone.
#include <benchmark/benchmark.h>

#include <cmath>

#include "CQVCCreature.h"
#include "CQVCCreatureAppearance.h"
#include "CQVCCreatureServices.h"
#include "CQVParty.h"
#include "CQVPlayerControl.h"
#include "CQVSCreature.h"
#include "ClientObjectServerLink.h"
#include "COzmCamera.h"
#include "CreatureSandbox.h"
#include "Quaternion.h"

namespace {

// A party whose leader is a sandbox creature and whose walk tests pass.
class BenchParty : public CQVParty {
public:
    // Only the fixed leader id resolves; any other id gets null, as does every client lookup
    // below.
    CQVSCreature* ServerCreature(uint64_t id) override { return id == m_oidLeader ? m_pLeader : nullptr; }
    CQVCCreature* ClientCreature(uint64_t) override { return nullptr; }
    // Reports a clear walk whatever the two points are. The blocker is written unconditionally, so
    // callers must pass a valid pointer.
    int TestWalkLine(const Vector&, const Vector&, uint64_t* blocker) override {
        *blocker = kNoObject;
        return 1;
    }
    // Ignores the row and column asked for: every range reads as 4.0 and every read succeeds.
    int ReadRange(int, const char*, float* out) override {
        *out = 4.0f;
        return 1;
    }
    uint64_t m_oidLeader = 0x80001000;
    CQVSCreature* m_pLeader = nullptr;
};

struct PartyWorld {
    qeltest::CreatureSandbox sandbox;
    BenchParty party;
    PartyWorld() {
        // The sandbox creates the leader, while ServerCreature finds it under the fixed
        // m_oidLeader, so member 0 must carry that id and not the creature's own.
        party.m_pLeader = sandbox.NewCreature(sandbox.Area(), 1.0f, 1.0f);
        party.m_nCount = 1;
        party.m_aMembers[0].m_oidCharacter = party.m_oidLeader;
    }
    // A full trail: a wavering walk of 100 records.
    void Fill() {
        // Resetting first lets Fill run repeatedly on one party and rebuild the same trail each
        // time.
        party.Reset(Vector(0.0f, 0.0f, 0.0f), 0.0f, 0);
        for (int i = 1; i <= 100; ++i) {
            // Each step advances 0.8 in y and sways at most 0.4 in x: i = 1 gives about (0.26,
            // 0.8), and i = 100 ends at y = 80.
            party.m_cFollowData.ProcessPoint(Vector(std::sin(i * 0.7f) * 0.4f, i * 0.8f, 0.0f), 0.0f, 0.0f);
        }
        // Read only after the loop, because recording points is what moves the write index.
        party.m_aMembers[1].m_nTrailIndex = party.m_cFollowData.WriteIndex();
        party.m_aMembers[2].m_nTrailIndex = party.m_cFollowData.WriteIndex();
    }
};

void BM_SmoothFollowPath(benchmark::State& state) {
    PartyWorld world;
    for (auto _ : state) {
        // Refilling happens off the clock, so every timed call starts from the same unsmoothed 100
        // records.
        state.PauseTiming();
        world.Fill();
        state.ResumeTiming();
        world.party.SmoothFollowPath();
        benchmark::DoNotOptimize(world.party.m_cFollowData.m_vPoints[0]);
    }
}
BENCHMARK(BM_SmoothFollowPath);

void BM_ProcessPointBaseline(benchmark::State& state) {
    PartyWorld world;
    world.Fill();
    // Starts beyond the filled trail's last y of 80 and moves on by the same 0.8 spacing, so each
    // call records a fresh step forward.
    float y = 100.0f;
    for (auto _ : state) {
        y += 0.8f;
        world.party.m_cFollowData.ProcessPoint(Vector(0.0f, y, 0.0f), 0.0f, 0.0f);
    }
}
BENCHMARK(BM_ProcessPointBaseline);

class BenchCamera : public COzmCamera {
public:
    // A constant view along +y, the same direction the creature faces at the start of each frame.
    Quaternion GetOrientation() override { return pointto(Vector(0.0f, 1.0f, 0.0f)); }
};

class BenchControl : public CQVPlayerControlCamRelative {
public:
    BenchControl(uint64_t id, COzmCamera* camera) : CQVPlayerControlCamRelative(id, camera) {}
    CQVCCreature* GetCreature() override { return m_pCreature; }
    int GetCameraMode() override { return 3; }
    int GetTurbo() override { return 0; }
    CQVCCreature* m_pCreature = nullptr;
};

struct ControlWorld {
    qeltest::CreatureSandbox sandbox;
    BenchCamera camera;
    CQVCCreature* creature = nullptr;
    BenchControl* control = nullptr;
    // Member initialisers run before the constructor body, so this copies the global services
    // before InstallClientObjectServerLink is called. The destructor puts the copy back.
    CQVCCreatureServices saved = g_cQVCCreatureServices;
    ControlWorld() {
        InstallClientObjectServerLink();
        CQVSCreature* server = sandbox.NewCreature(sandbox.Area(), 1.0f, 1.0f);
        server->m_nCurrentHitPoints = 10;
        server->m_nAIStateMask |= 0x2;
        // The client id is the server id with bit 31 set: 0x5 would become 0x80000005.
        creature = new CQVCCreature(server->m_idSelf | 0x80000000u);
        creature->AttachmentFromServerObject(server);
        creature->m_pAppearance->m_fDriveMaxSpeed = 4.0f;
        creature->m_pAppearance->m_fDriveAcceleration = 8.0f;
        creature->m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
        control = new BenchControl(creature->m_idSelf, &camera);
        // GetCreature is overridden to return this pointer, so it must be set before the control
        // is used.
        control->m_pCreature = creature;
        control->m_bEnabled = 1;
        control->m_fMinTurnRate = 90.0f;
        control->m_fMaxTurnRate = 360.0f;
        // The stick input is set once here; neither benchmark loop sets it again.
        control->UpDown(1.0f);
        control->LeftRight(0.3f);
    }
    // The control goes first because it refers to the creature and camera. The creature is
    // detached before deletion, while the sandbox that made its server object is still alive,
    // since members are destroyed after this body. The services are restored last.
    ~ControlWorld() {
        delete control;
        creature->DetachFromServerObject();
        delete creature;
        g_cQVCCreatureServices = saved;
    }
};

void BM_ControlFrame(benchmark::State& state) {
    ControlWorld world;
    for (auto _ : state) {
        // The step of 0.016 is about one frame at 60 per second. Only the orientation is put back
        // afterwards; anything else the call changes carries over.
        benchmark::DoNotOptimize(world.control->Control(0.016f));
        // Keep it turning and driving: back to the start each frame.
        world.creature->m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
    }
}
BENCHMARK(BM_ControlFrame);

void BM_ControlInputBaseline(benchmark::State& state) {
    ControlWorld world;
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.control->GetInput());
    }
}
BENCHMARK(BM_ControlInputBaseline);

}  // namespace

BENCHMARK_MAIN();
