// One frame's stencil-shadow work for 30 casters: each a closed,
// finely split cube of 768 faces, its silhouette found from a light above
// and its volume extruded and written to the shadow pools (no context, so
// the draw calls themselves are skipped).
#include <benchmark/benchmark.h>

#include <array>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "Gob.h"
#include "MaxTree.h"
#include "MdlNodeTriMesh.h"
#include "NewCOzmObject.h"
#include "Part.h"
#include "Plane.h"

namespace {

// Casters builds one cube model and places 30 objects made from it in a grid; the benchmark then
// projects each object's shadow volume from the same light. FillSplitCube does the careful part:
// it shares vertices between faces, winds all faces outward and records which face lies across
// each edge. Those links make the cube a closed surface, where the silhouette runs between faces
// turned toward and away from the light.
constexpr int kCasters = 30;
constexpr int kSplit = 8;  // 8 x 8 cells a side, 2 faces a cell: 768 faces

// The cube's surface grid with shared corners, faces outward and linked
// across their edges.
void FillSplitCube(MdlNodeTriMesh* mesh) {
    std::map<std::tuple<int, int, int>, int> index;
    std::vector<Vector> points;
    auto vertex = [&](int x, int y, int z) {
        // The candidate number is the next free slot and is kept only if the grid point is new.
        // Sharing corners this way leaves 9³ - 7³ = 386 vertices.
        auto [it, added] = index.try_emplace({x, y, z}, static_cast<int>(points.size()));
        // Maps grid steps 0 to 8 onto -1 to 1, so step 4 lands on 0.
        if (added)
            points.emplace_back(x * 2.0f / kSplit - 1.0f, y * 2.0f / kSplit - 1.0f, z * 2.0f / kSplit - 1.0f);
        return it->second;
    };
    std::vector<std::array<int, 3>> faces;
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
            for (int u = 0; u < kSplit; ++u)
                for (int v = 0; v < kSplit; ++v) {
                    auto at = [&](int a, int b) {
                        int c[3];
                        // The other two axes follow in cyclic order, so u, v and the fixed axis
                        // stay right-handed. For axis 1, a goes to z and b to x.
                        c[axis] = side * kSplit;
                        c[(axis + 1) % 3] = a;
                        c[(axis + 2) % 3] = b;
                        return vertex(c[0], c[1], c[2]);
                    };
                    int q[4] = {at(u, v), at(u + 1, v), at(u + 1, v + 1), at(u, v + 1)};
                    // On the low side the same corner order would face inward; swapping two
                    // opposite corners reverses the winding.
                    if (side == 0)
                        std::swap(q[1], q[3]);
                    faces.push_back({q[0], q[1], q[2]});
                    faces.push_back({q[0], q[2], q[3]});
                }
    mesh->m_nVertexCount = static_cast<uint16_t>(points.size());
    mesh->m_pVertexPositions = new float[points.size() * 3];
    for (size_t i = 0; i < points.size(); ++i) {
        mesh->m_pVertexPositions[3 * i] = points[i].x;
        mesh->m_pVertexPositions[3 * i + 1] = points[i].y;
        mesh->m_pVertexPositions[3 * i + 2] = points[i].z;
    }
    // Maps each directed edge to its face. With consistent winding a direction occurs once, and
    // the face across the edge runs it the other way.
    std::map<std::pair<int, int>, int> owner;
    for (size_t f = 0; f < faces.size(); ++f)
        for (int k = 0; k < 3; ++k)
            owner[{faces[f][k], faces[f][(k + 1) % 3]}] = static_cast<int>(f);
    for (const auto& f : faces) {
        MaxFace face{};
        face.m_vNormal = NormalOf(points[f[0]], points[f[1]], points[f[2]]);
        face.m_fPlaneDistance = -dot(face.m_vNormal, points[f[0]]);
        for (int k = 0; k < 3; ++k) {
            face.m_nVertexIndices[k] = static_cast<uint16_t>(f[k]);
            // Looks up the edge reversed to find the neighbour. On this closed cube each lookup
            // succeeds; -1 would mark an open edge.
            auto it = owner.find({f[(k + 1) % 3], f[k]});
            face.m_nAdjacentFaces[k] = static_cast<int16_t>(it == owner.end() ? -1 : it->second);
        }
        mesh->m_pFaces.Add(face);
    }
    mesh->m_vBoundingMin = Vector(-1, -1, -1);
    mesh->m_vBoundingMax = Vector(1, 1, 1);
    // Slightly more than the distance from the centre to a corner, about 1.732.
    mesh->m_fRadius = 1.8f;
}

struct Casters {
    Casters() {
        Model* model = new Model("benchcaster");
        MdlNode* root = new MdlNode;
        root->m_pOwner = model;
        root->m_nNameIndex = model->AddName("root");
        model->m_pRootNode = root;
        auto* mesh = new MdlNodeTriMesh;
        mesh->m_pOwner = model;
        mesh->m_nNameIndex = model->AddName("body");
        mesh->m_pParent = root;
        root->m_pChildren.Add(mesh);
        FillSplitCube(mesh);
        for (int i = 0; i < kCasters; ++i) {
            Gob* gob = NewCOzmObject("benchcaster", nullptr, nullptr, nullptr);
            // Six columns and five rows, 4 units apart, leave gaps of 2 between cubes. At height 1
            // their undersides rest at z = 0; number 29 stands at (20, 16, 1).
            gob->SetPosition(Vector(static_cast<float>(i % 6) * 4.0f, static_cast<float>(i / 6) * 4.0f, 1.0f));
            objects.push_back(gob);
        }
    }
    ~Casters() {
        for (Gob* gob : objects)
            delete gob;
    }
    std::vector<Gob*> objects;
};

void ThirtyCasters(benchmark::State& state) {
    // Static, so the casters are built once even though the library may call this function several
    // times to settle the iteration count.
    static Casters casters;
    // Describes the plane z = -0.1, just below the cubes' undersides, facing down.
    const Plane far(Vector(0, 0, -1), -0.1f);
    // Above the middle of the grid, which spans 0 to 20 in x and 0 to 16 in y, and well over the
    // cube tops at z = 2.
    const Vector light(10.0f, 8.0f, 12.0f);
    for (auto _ : state)
        for (Gob* gob : casters.objects)
            gob->PartVolumeProject(gob->m_pRootPart, light, 40.0f, far);
    // 768 comes from 6 sides of 8 x 8 cells with 2 faces each, so it has to follow any change to
    // kSplit.
    state.counters["faces"] = 768.0 * kCasters;
}
BENCHMARK(ThirtyCasters)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
