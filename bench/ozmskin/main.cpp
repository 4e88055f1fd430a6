// The CPU skin blend of a 5,000-vertex skin with four influences a vertex
// over 16 bones.
// - BlendSkinVertices: every vertex blended once, rotations as matrices.
// - Baseline: every corner of a triangle list over the same vertices
//   blended at each use (about six uses a vertex), rotating by quaternion.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "OzmSkin.h"

namespace {

constexpr int kVertices = 5000;
// Fourteen packed floats: 3 + 3 + 4 + 4, times 4 bytes, gives 56. The layout offsets below and the
// baseline's memcpy offsets must change together with it.
constexpr int kStride = 56;  // position, normal, weights, slots
constexpr int kBones = 16;

// Input built the same way for both benchmarks, so they blend identical vertices, weights and
// bones and differ only in method.
struct Skin {
    std::vector<unsigned char> block;
    std::vector<uint16_t> corners;
    int16_t slotToPart[kSkinSlots];
    std::vector<Vector> translations;
    std::vector<Matrix> rotations;
    std::vector<Quaternion> orientations;
    SkinBlendLayout layout;

    Skin() : block(static_cast<size_t>(kVertices) * kStride) {
        layout.stride = kStride;
        layout.offsetPosition = 0;
        layout.offsetNormal = 12;
        layout.offsetWeights = 24;
        layout.offsetSlots = 40;
        for (int v = 0; v < kVertices; ++v) {
            const float f = static_cast<float>(v);
            // The weights add up to 1 and the four slots always differ, so each vertex really
            // mixes four bones. Slots are stored as floats: v = 10 gives 10, 13, 1 and 5 after the
            // wrap at 16.
            const float record[14] = {std::sin(f),
                                      std::cos(f),
                                      f * 0.001f,
                                      0,
                                      0,
                                      1,
                                      0.4f,
                                      0.3f,
                                      0.2f,
                                      0.1f,
                                      static_cast<float>(v % kBones),
                                      static_cast<float>((v + 3) % kBones),
                                      static_cast<float>((v + 7) % kBones),
                                      static_cast<float>((v + 11) % kBones)};
            std::memcpy(block.data() + static_cast<size_t>(v) * kStride, record, sizeof record);
        }
        // A strip of quads, two triangles each.
        for (int v = 0; v + 51 < kVertices; ++v)
            if (v % 50 != 49)
                corners.insert(corners.end(), {static_cast<uint16_t>(v), static_cast<uint16_t>(v + 1),
                                               static_cast<uint16_t>(v + 51), static_cast<uint16_t>(v),
                                               static_cast<uint16_t>(v + 51), static_cast<uint16_t>(v + 50)});
        // The identity map makes slot s select bone s, so slot values from 0 to 15 index the
        // 16-entry bone arrays directly.
        for (int s = 0; s < kSkinSlots; ++s)
            slotToPart[s] = static_cast<int16_t>(s);
        for (int b = 0; b < kBones; ++b) {
            // One quaternion per bone feeds both the orientation and the matrix, so the two
            // benchmarks turn vertices by the same rotation.
            const Quaternion q(Vector(0.3f, 0.5f, 0.8f), 0.1f * static_cast<float>(b + 1));
            orientations.push_back(q);
            rotations.push_back(SkinMatrixOf(q));
            translations.emplace_back(0.1f * static_cast<float>(b), 0.0f, 1.0f);
        }
    }
};

void BM_BlendSkinVertices(benchmark::State& state) {
    Skin skin;
    std::vector<float> positions(3 * kVertices), normals(3 * kVertices);
    for (auto _ : state) {
        BlendSkinVertices(skin.block.data(), kVertices, skin.layout, skin.slotToPart,
                          skin.translations.data(), skin.rotations.data(), 0.0f, positions.data(),
                          normals.data());
        // Together with ClobberMemory this makes the output count as observed; otherwise the
        // optimiser could drop the blend's writes.
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_BlendSkinVertices)->Unit(benchmark::kMicrosecond);

void BM_BlendEveryCornerByQuaternion(benchmark::State& state) {
    Skin skin;
    std::vector<float> positions(3 * kVertices), normals(3 * kVertices);
    for (auto _ : state) {
        // A vertex shared by several triangles is blended again at each of its corners, which is
        // the repeated work this baseline measures.
        for (uint16_t v : skin.corners) {
            const unsigned char* record = skin.block.data() + static_cast<size_t>(v) * kStride;
            Vector x, n;
            float weights[4], slots[4];
            // Copies 12 bytes straight into a Vector, so its x, y and z must be three adjacent
            // floats.
            std::memcpy(&x, record, 12);
            std::memcpy(&n, record + 12, 12);
            std::memcpy(weights, record + 24, 16);
            std::memcpy(slots, record + 40, 16);
            Vector p, m;
            for (int k = 0; k < 4; ++k) {
                // Every weight in this data is above zero, so the test costs time here but skips
                // nothing.
                if (weights[k] == 0.0f)
                    continue;
                const int bone = skin.slotToPart[static_cast<int>(slots[k])];
                const Quaternion& q = skin.orientations[static_cast<size_t>(bone)];
                // Position is rotated first, then moved by the bone's translation, then weighted.
                // The normal below is only rotated and is not rescaled to unit length afterwards.
                p += weights[k] * (q * x + skin.translations[static_cast<size_t>(bone)]);
                m += weights[k] * (q * n);
            }
            std::memcpy(positions.data() + 3 * v, &p, 12);
            std::memcpy(normals.data() + 3 * v, &m, 12);
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    // Counts vertices rather than corner blends, so the rate compares directly with the other
    // benchmark although about 29,000 blends run per pass.
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_BlendEveryCornerByQuaternion)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
