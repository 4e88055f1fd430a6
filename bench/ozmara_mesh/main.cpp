// Keyword-text meshes post-processed into render form.
// - A grid mesh of 6,728 faces (20,184 corners) read from text and
//   post-processed: welding by hash, corner normals by position, neighbours
//   by edge map, index pool and vertex pool.
// - Baseline: welding the same corners by comparing each with every vertex
//   welded before it, as an exhaustive search does.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "MaxTree.h"
#include "MdlNodeTriMesh.h"
#include "NodeVertex.h"
#include "OzmResource.h"

namespace {

// 58 squares a side give 59 by 59, or 3,481, grid points.
constexpr int kGrid = 58;

std::string gText;

// Gives the same text for whatever name and extension are asked; gText keeps ownership, so Release
// has nothing to do.
void* Serve(char*, char*, int* size) {
    *size = static_cast<int>(gText.size());
    return gText.data();
}
void Release(void*, int) {}

Vector Position(int x, int y) {
    // The height varies between 0 and 4, so the surface is not flat.
    return Vector(static_cast<float>(x), static_cast<float>(y), static_cast<float>((x * y) % 5));
}

// Corners of the grid: three per face, two faces per square.
std::vector<int> Corners() {
    std::vector<int> corners;
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
            // Points are numbered row by row, 59 to a row. The first square has a 0, b 1, c 59 and
            // d 60 and yields the faces 0, 1, 60 and 0, 60, 59, which share the edge from a to d.
            const int a = y * (kGrid + 1) + x, b = a + 1, c = a + kGrid + 1, d = c + 1;
            corners.insert(corners.end(), {a, b, d, a, d, c});
        }
    return corners;
}

void BuildText() {
    if (!gText.empty())
        return;
    gText = "node trimesh grid\nparent NULL\nverts " + std::to_string((kGrid + 1) * (kGrid + 1)) + "\n";
    char line[96];
    // Must write points in the numbering Corners uses, x running fastest, or the faces would join
    // the wrong points.
    for (int y = 0; y <= kGrid; ++y)
        for (int x = 0; x <= kGrid; ++x) {
            const Vector p = Position(x, y);
            std::snprintf(line, sizeof line, "%g %g %g\n", p.x, p.y, p.z);
            gText += line;
        }
    gText += "tverts 4\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n";
    const std::vector<int> corners = Corners();
    gText += "faces " + std::to_string(corners.size() / 3) + "\n";
    for (size_t i = 0; i < corners.size(); i += 3) {
        // The fourth number changes every 400 faces through 1, 2, 4 and 8, then starts over at
        // face 1,600. The next three pick one of the four tverts by point number modulo 4.
        std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d 0\n", corners[i], corners[i + 1],
                      corners[i + 2], 1 << (i / 3 / 400 % 4), corners[i] % 4, corners[i + 1] % 4,
                      corners[i + 2] % 4);
        gText += line;
    }
    gText += "endnode\n";
}

void BM_KeywordMeshRead(benchmark::State& state) {
    BuildText();
    OzmGetResource = Serve;
    OzmReleaseResource = Release;
    for (auto _ : state) {
        Model* model = new Model("benchgrid");
        // The resource must be opened before the loop, as OzmResGetNextLine takes no stream
        // argument.
        OpenResource* stream = OzmResGet("benchgrid", ".txt", nullptr, true);
        for (char* line = OzmResGetNextLine(); line != nullptr; line = OzmResGetNextLine())
            model->m_pParseField(model, line);
        OzmResFree(stream, 0);
        benchmark::DoNotOptimize(model->m_nVertexDataSize);
        // Unlike the binary model benchmark, the time here includes freeing the model.
        MaxTree::foobar(model);
    }
    OzmGetResource = nullptr;
    OzmReleaseResource = nullptr;
    // Two faces a square and three corners a face make 20,184 items, the same count as in the
    // baseline, so the two rates can be compared.
    state.SetItemsProcessed(state.iterations() * 2 * kGrid * kGrid * 3);
}
BENCHMARK(BM_KeywordMeshRead)->Unit(benchmark::kMillisecond);

void BM_ExhaustiveWeldBaseline(benchmark::State& state) {
    const std::vector<int> corners = Corners();
    for (auto _ : state) {
        List<NodeVertex*> welded;
        for (size_t i = 0; i < corners.size(); ++i) {
            NodeVertex* v = new NodeVertex;
            // Turns a point number back into its column and row: 60 gives x 1, y 1.
            v->m_vPosition = Position(corners[i] % (kGrid + 1), corners[i] / (kGrid + 1));
            // Rebuilds the tvert the text assigns to this point: remainder 2 gives (0, 1) and
            // remainder 3 gives (1, 1).
            v->m_vTexCoords[0] =
                Vector(static_cast<float>(corners[i] % 4 & 1), static_cast<float>(corners[i] % 4 >> 1), 0);
            // The normal's z follows the text's 400-face bands, 0 to 3, so corners at one point
            // but in different bands carry different normals.
            v->m_vNormal = Vector(0, 0, static_cast<float>(i / 3 / 400 % 4));
            int found = -1;
            // Each corner may be compared with all vertices kept so far, so the work grows with
            // corners times distinct vertices.
            for (int w = 0; w < welded.count && found < 0; ++w)
                if (*welded[w] == *v)
                    found = w;
            if (found < 0)
                welded.Add(v);
            else
                delete v;
        }
        benchmark::DoNotOptimize(welded.count);
        // The list holds the vertices kept by the loop above; duplicates were deleted there
        // already.
        for (int w = 0; w < welded.count; ++w)
            delete welded[w];
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(corners.size()));
}
BENCHMARK(BM_ExhaustiveWeldBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
