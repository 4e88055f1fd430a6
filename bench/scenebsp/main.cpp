// The partition step of one frame (ManageSceneBSP) with no GL context: a
// scene of 20 rooms holding 5,000 static meshes, 500 objects and 200 of
// their emitters, seen by a camera in the middle. Baseline: testing every
// mesh, object and emitter against the same planes in one flat loop.
// Target: under 2 ms a step.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "COzmRoom.h"
#include "Camera.h"
#include "Gob.h"
#include "MaxTree.h"
#include "MdlNode.h"
#include "MdlNodeEmitter.h"
#include "MdlNodeMeshKinds.h"
#include "NewCOzmObject.h"
#include "../PairTimer.h"
#include "Part.h"
#include "RenderBuckets.h"
#include "Scene.h"
#include "SceneBSP.h"
#include "nodedata.h"

namespace {

// The setup lays a grid of rooms, scatters meshes and objects over it and points a camera across
// it; after that nothing moves, so each iteration handles the same view. ManageSceneBSP is timed
// first, then a flat loop that tests the same items against the camera's planes and collects the
// survivors. The drawn counts are read from the global buckets after the loop, before those are
// cleared and the objects leave the scene.
constexpr int kRoomsX = 5;
constexpr int kRoomsY = 4;
constexpr float kRoomSide = 20.0f;
constexpr int kMeshes = 5000;
constexpr int kObjects = 500;
constexpr int kEmitters = 200;

// Deterministic spread in [0, 1).
float Spread(unsigned& state) {
    // Unsigned arithmetic wraps, so the sequence is well defined. From seed 7 the state becomes
    // 4029102, whose upper bits give 61, and the result is 61 / 32768, about 0.0019.
    state = state * 214013u + 2531011u;
    return static_cast<float>((state >> 16) & 0x7FFF) / 32768.0f;
}

void BuildModels() {
    auto add = [](Model* model, MdlNode* node, const char* name, MdlNode* parent) {
        node->m_pOwner = model;
        node->m_nNameIndex = model->AddName(name);
        // A null parent marks the root; other nodes are linked from both sides.
        if (parent == nullptr) {
            model->m_pRootNode = node;
        } else {
            node->m_pParent = parent;
            parent->m_pChildren.Add(node);
        }
        return node;
    };
    Model* plain = new Model("benchbody");
    add(plain, new MdlNode, "root", nullptr);
    Model* fire = new Model("benchfire");
    // Objects made from benchfire carry an emitter below the root, while those from benchbody have
    // none.
    add(fire, new MdlNodeEmitter, "flame", add(fire, new MdlNode, "root", nullptr));
}

// A view looking along +x from the middle of the area (a 90 degree cone
// left, right, up and down, and a far plane 60 units out).
void SetView(Camera& camera, const Vector& eye) {
    camera.SetPosition(eye);
    List<Plane>& planes = camera.m_ViewVolume;
    // Emptying the list first keeps the far plane at index 4, which the last line of this function
    // relies on.
    planes.Reset();
    // The normals point out of the view, so a positive distance means outside. For the first one,
    // a point is outside when it lies further along y than along x from the eye.
    const Vector normals[] = {normalize(Vector(-1, 1, 0)), normalize(Vector(-1, -1, 0)),
                              normalize(Vector(-1, 0, 1)), normalize(Vector(-1, 0, -1)), Vector(1, 0, 0)};
    for (const Vector& n : normals)
        planes.Add(Plane(n, -dot(n, eye)));
    // The loop put this plane through the eye as well; here it is pushed out. With the eye at x =
    // 50 it lies at x = 110, beyond the area's edge at 100.
    planes[4].d = -(eye.x + 60.0f);
}

void SceneBSPStep(benchmark::State& state) {
    BuildModels();
    // Outlives the scene, which destroys the rooms' meshes.
    MdlNodeTriMesh meshNode;
    Scene scene("benchbsp");
    for (int y = 0; y < kRoomsY; ++y)
        for (int x = 0; x < kRoomsX; ++x) {
            COzmRoom* room = new COzmRoom("room");
            // Boxes tile the area without gaps: the last room spans 80 to 100 in x and 60 to 80 in
            // y.
            room->boxmin = Vector(x * kRoomSide, y * kRoomSide, -5.0f);
            room->boxmax = Vector((x + 1) * kRoomSide, (y + 1) * kRoomSide, 15.0f);
            scene.m_pRooms.Add(room);
        }
    // Meshes and objects draw from one sequence, so changing the number of meshes also shifts
    // where the objects land.
    unsigned seed = 7;
    std::vector<PartTriMesh*> meshes;
    for (int i = 0; i < kMeshes; ++i) {
        // Going round the rooms in turn gives each of the 20 rooms 250 meshes.
        COzmRoom* room = scene.m_pRooms[i % scene.m_pRooms.count];
        PartTriMesh* mesh = new PartTriMesh(&meshNode);
        // The offset stays below 19 so that the unit-sized box still fits inside the 20-unit room;
        // its top stays below 11, under the room's ceiling of 15.
        const Vector at(room->boxmin.x + Spread(seed) * (kRoomSide - 1.0f),
                        room->boxmin.y + Spread(seed) * (kRoomSide - 1.0f), Spread(seed) * 10.0f);
        mesh->m_vWorldBoxMin = at;
        mesh->m_vWorldBoxMax = at + Vector(1, 1, 1);
        NodeData(room)->m_pMeshes.Add(mesh);
        // This list only borrows the meshes; it gives the baseline a flat view of what the rooms
        // hold.
        meshes.push_back(mesh);
    }
    std::vector<std::unique_ptr<Gob>> objects;
    for (int i = 0; i < kObjects; ++i) {
        // The first 200 objects use the model with an emitter, the other 300 the plain one.
        objects.emplace_back(
            NewCOzmObject(i < kEmitters ? "benchfire" : "benchbody", "benchgob", nullptr, nullptr));
        objects.back()->SetPosition(
            Vector(Spread(seed) * kRoomsX * kRoomSide, Spread(seed) * kRoomsY * kRoomSide, 0.0f));
        objects.back()->SetScene(&scene);
    }
    Camera camera("benchcamera");
    SetView(camera, Vector(kRoomsX * kRoomSide * 0.5f, kRoomsY * kRoomSide * 0.5f, 2.0f));
    CurrentCamera = &camera;
    qelbench::PairTimer timer;
    std::vector<void*> flat;
    // Room for 6,000 pointers covers at most 5,000 meshes, 500 objects and 200 emitters, so the
    // timed loop never has to reallocate.
    flat.reserve(kMeshes + kObjects * 2);
    List<Plane>& planes = camera.m_ViewVolume;
    for (auto _ : state) {
        state.SetIterationTime(timer.Ours([&] { ManageSceneBSP(&scene); }));
        timer.Baseline([&] {
            flat.clear();
            for (PartTriMesh* mesh : meshes)
                if (!PartOutside(mesh, planes))
                    flat.push_back(mesh);
            for (auto& gob : objects) {
                gob->DisableInViewVolume();
                if (!GobOutside(gob.get(), planes))
                    flat.push_back(gob.get());
            }
            for (int i = 0; i < scene.m_pEmitters.count; ++i)
                if (!PartOutside(scene.m_pEmitters[i], planes))
                    flat.push_back(scene.m_pEmitters[i]);
        });
        benchmark::DoNotOptimize(flat.data());
    }
    timer.Report(state);
    // The buckets still hold the result of the last ManageSceneBSP call, so these counts must be
    // read before ClearBuckets.
    state.counters["meshes_drawn"] = static_cast<double>(meshshadowbucket.count);
    state.counters["objects_drawn"] = static_cast<double>(gobbucket.count);
    state.counters["emitters_drawn"] = static_cast<double>(emitterbucket.count);
    // The global points at a local camera and must not outlive it.
    CurrentCamera = nullptr;
    ClearBuckets(&scene);
    // Each object leaves the scene before it is deleted, while the scene is still alive.
    for (auto& gob : objects)
        gob->SetScene(nullptr);
    objects.clear();
}

}  // namespace

BENCHMARK(SceneBSPStep)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
