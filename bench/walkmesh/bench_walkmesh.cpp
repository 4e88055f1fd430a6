// Walkmesh queries on meshes of game size: ground height under a point
// through the bounding-box tree, and the segment test of a move.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CQVPlaceableSurfaceMesh.h"
#include "CQVRoomSurfaceMesh.h"
#include "CWalkHitInfo.h"
#include "WalkmeshWriter.h"

namespace {

// A rolling floor of columns x rows squares, two triangles each.
qeltest::WalkmeshNode Terrain(int columns, int rows, float cell) {
    qeltest::WalkmeshNode node;
    node.header = "aabb bench_wok";
    for (int y = 0; y <= rows; ++y) {
        for (int x = 0; x <= columns; ++x) {
            node.verts.push_back({x * cell, y * cell, static_cast<float>((x * 7 + y * 13) % 5) * 0.1f});
        }
    }
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            int a = y * (columns + 1) + x;
            node.faces.push_back({a, a + 1, a + columns + 2, 1});
            node.faces.push_back({a, a + columns + 2, a + columns + 1, 1});
        }
    }
    node.aabb = qeltest::BuildAabbTree(node.verts, node.faces);
    return node;
}

void LoadRoom(CQVRoomSurfaceMesh& mesh, const qeltest::WalkmeshNode& node) {
    qeltest::WalkmeshText text;
    text.nodes = {node};
    std::string bytes = qeltest::WriteWalkmeshText(text);
    mesh.LoadMeshText(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // No rule tables here: every material takes part in every query.
    mesh.m_nWalkCheckMask = mesh.m_nLOSMask = mesh.m_nWalkableMask = 0xFFFFFFFF;
    mesh.TransformToWorld(Vector());
    mesh.ComputeMeshNormals();
}

std::vector<Vector> Points(float width, float height, int count) {
    std::vector<Vector> points;
    for (int i = 0; i < count; ++i) {
        points.push_back(Vector(width * ((i * 37) % 101) / 101.0f, height * ((i * 61) % 97) / 97.0f, 0.0f));
    }
    return points;
}

void BM_ComputeHeight10k(benchmark::State& state) {
    CQVRoomSurfaceMesh mesh;
    LoadRoom(mesh, Terrain(100, 50, 1.0f));  // 10,000 triangles
    std::vector<Vector> points = Points(100, 50, 1024);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mesh.ComputeHeight(points[i++ & 1023], 1));
    }
}
BENCHMARK(BM_ComputeHeight10k);

// 2,000 non-walkable triangles: a field of small upright fins over a 100 x 100
// room, and moves of 10 units with a record (the nearest obstacle wanted).
void BM_NoNonWalkPolys2k(benchmark::State& state) {
    qeltest::WalkmeshText text;
    qeltest::WalkmeshNode node;
    node.header = "trimesh fins";
    for (int i = 0; i < 2000; ++i) {
        float x = static_cast<float>((i * 53) % 100) + 0.5f;
        float y = static_cast<float>((i * 29 + i / 100) % 100) + 0.5f;
        int v = static_cast<int>(node.verts.size());
        node.verts.push_back({x, y, 0});
        node.verts.push_back({x + 0.4f, y, 0});
        node.verts.push_back({x + 0.2f, y, 2});
        node.faces.push_back({v, v + 1, v + 2, 2});
    }
    text.nodes = {node};
    std::string bytes = qeltest::WriteWalkmeshText(text);
    CQVPlaceableSurfaceMesh mesh;
    mesh.LoadMeshText(bytes.data(), static_cast<uint32_t>(bytes.size()));
    mesh.ComputeMeshNormals();
    std::vector<Vector> starts = Points(90, 90, 1024);
    size_t i = 0;
    for (auto _ : state) {
        const Vector& s = starts[i++ & 1023];
        CWalkHitInfo hit;
        benchmark::DoNotOptimize(mesh.NoNonWalkPolys(s, s + Vector(7, 7, 0), 0.0f, 1.8f, 0.5f, &hit));
    }
}
BENCHMARK(BM_NoNonWalkPolys2k);

}  // namespace

BENCHMARK_MAIN();
