// 100,000 segments hit-checked against a scene object whose walk mesh is a
// 10,000-face box-tree mesh (a rolling height field), against the baseline
// of the same faces in a plain mesh, tested face by face (200 segments).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CHitInfo.h"
#include "Gob.h"
#include "MaxTree.h"
#include "MdlNodeTriMesh.h"
#include "NewCOzmObject.h"
#include "WinRuntimeExtras.h"

namespace {

// Two models get the same height field, one as a box-tree mesh and one as a plain mesh, and an
// object is made from each. A fixed set of random segments is then run through HitCheck on either
// object. Both benchmarks share one lazily built Scene, and the baseline uses the first 200 of the
// same segments. The box tree is built from the finished faces, so FillHeightField has to run
// before BuildBoxes.
constexpr int kCellsX = 100;
constexpr int kCellsY = 50;  // 2 faces a cell: 10,000 faces
constexpr int kSegments = 100000;
constexpr int kBaselineSegments = 200;

// The result stays within -0.5 and 0.5, which the mesh's bounding box and the height of the
// segments depend on.
float Height(int x, int y) {
    return 0.5f * std::sin(x * 0.3f) * std::cos(y * 0.2f);
}

void FillHeightField(MdlNodeTriMesh* mesh) {
    const int columns = kCellsX + 1;
    // 101 x 51 gives 5,151 vertices, which fits the 16-bit count and the 16-bit indices in the
    // faces. A larger grid has to stay below that limit.
    const int vertices = columns * (kCellsY + 1);
    mesh->m_nVertexCount = static_cast<uint16_t>(vertices);
    mesh->m_pVertexPositions = new float[static_cast<size_t>(vertices) * 3];
    for (int y = 0; y <= kCellsY; ++y)
        for (int x = 0; x <= kCellsX; ++x) {
            float* p = mesh->m_pVertexPositions + 3 * (y * columns + x);
            p[0] = static_cast<float>(x);
            p[1] = static_cast<float>(y);
            p[2] = Height(x, y);
        }
    auto corner = [&](int index) {
        const float* p = mesh->m_pVertexPositions + 3 * index;
        return Vector(p[0], p[1], p[2]);
    };
    for (int y = 0; y < kCellsY; ++y)
        for (int x = 0; x < kCellsX; ++x) {
            // Vertices are stored row by row, so a step in y adds 101. For x = 2, y = 1 the
            // corners are a = 103, b = 104, c = 205 and d = 204.
            const int a = y * columns + x, b = a + 1, c = a + columns + 1, d = a + columns;
            // Both triangles run counterclockwise seen from above and share the diagonal from a to
            // c, so their normals point upward.
            const int faces[2][3] = {{a, b, c}, {a, c, d}};
            for (const auto& f : faces) {
                MaxFace face{};
                face.m_vNormal = NormalOf(corner(f[0]), corner(f[1]), corner(f[2]));
                // Chosen so that dot(normal, point) plus the distance is zero on the face's plane.
                face.m_fPlaneDistance = -dot(face.m_vNormal, corner(f[0]));
                for (int i = 0; i < 3; ++i) {
                    face.m_nVertexIndices[i] = static_cast<uint16_t>(f[i]);
                    // The faces are not linked to each other; -1 marks an edge without a
                    // neighbour.
                    face.m_nAdjacentFaces[i] = -1;
                }
                mesh->m_pFaces.Add(face);
            }
        }
    mesh->m_vBoundingMin = Vector(0, 0, -0.5f);
    mesh->m_vBoundingMax = Vector(kCellsX, kCellsY, 0.5f);
    mesh->m_vAveragePoint = (mesh->m_vBoundingMin + mesh->m_vBoundingMax) * 0.5f;
    // Half the box's diagonal: for 100 x 50 x 1 that is about 55.9.
    mesh->m_fRadius = magnitude(mesh->m_vBoundingMax - mesh->m_vBoundingMin) * 0.5f;
}

// A median-split box tree over the faces' centres; each inner node's
// direction bit is its split axis.
AABB* BuildBoxes(MdlNodeTriMesh* mesh, std::vector<int>& faces, int first, int last) {
    // The limits start inside out so that the first vertex replaces them. The range runs from
    // first up to but not including last and must hold at least one face, since the recursion
    // stops at exactly one.
    Vector low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    auto centre = [&](int face) {
        Vector sum;
        for (uint16_t index : mesh->m_pFaces[face].m_nVertexIndices) {
            const float* p = mesh->m_pVertexPositions + 3 * index;
            sum += Vector(p[0], p[1], p[2]);
        }
        return sum * (1.0f / 3.0f);
    };
    // The box encloses whole triangles and not just their centres, so sibling boxes may overlap
    // along the split but no part of a face sticks out.
    for (int i = first; i < last; ++i)
        for (uint16_t index : mesh->m_pFaces[faces[i]].m_nVertexIndices) {
            const float* p = mesh->m_pVertexPositions + 3 * index;
            low = VectorMin(low, Vector(p[0], p[1], p[2]));
            high = VectorMax(high, Vector(p[0], p[1], p[2]));
        }
    // A leaf carries its face index and no children; inner nodes carry -1 instead.
    if (last - first == 1)
        return new AABB{low, high, nullptr, nullptr, faces[first], 0};
    // Splits the wider of x and y, with x winning a tie. Height is left out because the field is
    // far wider than it is tall. The full 100 x 50 field splits on x first.
    const int axis = high.x - low.x >= high.y - low.y ? 0 : 1;
    // With two or more faces both halves are non-empty: three faces split into one and two.
    // Halving 10,000 faces this way takes 14 levels at most.
    const int middle = (first + last) / 2;
    // Only a partition around the median is needed, so this avoids a full sort. It reorders
    // entries within this range alone, leaving the sibling ranges intact.
    std::nth_element(faces.begin() + first, faces.begin() + middle, faces.begin() + last,
                     [&](int a, int b) { return centre(a)[axis] < centre(b)[axis]; });
    AABB* left = BuildBoxes(mesh, faces, first, middle);
    AABB* right = BuildBoxes(mesh, faces, middle, last);
    return new AABB{low, high, left, right, -1, axis == 0 ? 0x01 : 0x02};
}

struct Scene {
    Scene() {
        for (int kind = 0; kind < 2; ++kind) {
            Model* model = new Model(kind == 0 ? "benchboxes" : "benchplain");
            MdlNode* root = new MdlNode;
            root->m_pOwner = model;
            root->m_nNameIndex = model->AddName("root");
            model->m_pRootNode = root;
            MdlNodeTriMesh* mesh = kind == 0 ? new MdlNodeAABB : new MdlNodeTriMesh;
            mesh->m_pOwner = model;
            mesh->m_nNameIndex = model->AddName("walk");
            mesh->m_pParent = root;
            root->m_pChildren.Add(mesh);
            FillHeightField(mesh);
            if (kind == 0) {
                // Starts as the identity order. BuildBoxes shuffles this list, while the mesh's
                // own faces keep their places, so leaf indices stay valid.
                std::vector<int> faces(static_cast<size_t>(mesh->m_pFaces.count));
                for (size_t i = 0; i < faces.size(); ++i)
                    faces[i] = static_cast<int>(i);
                // The cast holds because kind 0 was created as a MdlNodeAABB above.
                static_cast<MdlNodeAABB*>(mesh)->m_pAABBRoot = BuildBoxes(mesh, faces, 0, mesh->m_pFaces.count);
            }
            objects[kind] = NewCOzmObject(model->m_szName, nullptr, nullptr, nullptr);
        }
        // A fixed seed, set before the first draw, gives each run the same segments.
        srand_wincompatible(87);
        auto random = [](float range) { return static_cast<float>(rand_wincompatible()) / 32767.0f * range; };
        for (int i = 0; i < kSegments; ++i) {
            // Segments start at height 3 and end at -3, so they pass through the whole height
            // range of the field. The end drifts up to 2 units sideways, which can carry those
            // near the border off the field.
            const Vector top(random(kCellsX), random(kCellsY), 3.0f);
            starts.push_back(top);
            ends.push_back(top + Vector(random(4.0f) - 2.0f, random(4.0f) - 2.0f, -6.0f));
        }
    }
    ~Scene() {
        delete objects[0];
        delete objects[1];
    }
    Gob* objects[2] = {nullptr, nullptr};
    std::vector<Vector> starts;
    std::vector<Vector> ends;
};

Scene& TheScene() {
    // Built on the first call, which HitSegments makes before its timed loop, and then shared by
    // both benchmarks.
    static Scene scene;
    return scene;
}

void HitSegments(benchmark::State& state, int kind, int segments) {
    Scene& scene = TheScene();
    CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
    int hits = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter shows the hits of one pass however many iterations
        // run.
        hits = 0;
        for (int i = 0; i < segments; ++i) {
            Vector hit;
            if (scene.objects[kind]->HitCheck(scene.starts[i], scene.ends[i], &hit, &info) != nullptr)
                ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    // Counting segments as items gives a rate per segment, which makes the 100,000 and 200 segment
    // runs comparable.
    state.SetItemsProcessed(state.iterations() * segments);
}

void BM_BoxTreeMesh100kSegments(benchmark::State& state) {
    HitSegments(state, 0, kSegments);
}
BENCHMARK(BM_BoxTreeMesh100kSegments)->Unit(benchmark::kMillisecond);

// Baseline: every face of the same mesh, for 200 segments.
void BM_PlainMesh200Segments(benchmark::State& state) {
    HitSegments(state, 1, kBaselineSegments);
}
BENCHMARK(BM_PlainMesh200Segments)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
