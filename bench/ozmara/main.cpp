// Binary models and keyed controllers.
// - A 4 MB model of 300 nodes read by name and freed again; baseline: one
//   copy of the same model and vertex bytes.
// - 10,000 samples of position, orientation and scale controllers of 64 keys
//   at spread times; baseline: the same samples with a key-by-key search.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "MaxTree.h"
#include "MdlNode.h"
#include "ModelRegistry.h"
#include "ModelWriter.h"
#include "NewController.h"
#include "OzmResource.h"

namespace {

using qeltest::ModelWriter;

// Both strings are filled once by BuildBigModel, and a non-empty gModel marks them as built. They
// own the bytes that Serve hands out, so they must stay unchanged while a model is being read.
std::string gModel;
std::string gVertex;

// Chooses by extension alone and ignores the name: ".mdx" gets the vertex bytes, anything else the
// model bytes.
void* Serve(char*, char* extension, int* size) {
    std::string& bytes = std::string(extension) == ".mdx" ? gVertex : gModel;
    *size = static_cast<int>(bytes.size());
    return bytes.data();
}
// Nothing to free, as the served bytes belong to the global strings.
void Release(void*, int) {}

// One root and 299 meshes of 300 vertices, 300 faces and one strip each.
void BuildBigModel() {
    if (!gModel.empty())
        return;
    ModelWriter w("big");
    w.AddName("root");
    const uint32_t root = w.AddNode(ModelWriter::kBase, 0, 0, 0);
    std::vector<uint32_t> children;
    std::vector<float> positions;
    for (int v = 0; v < 300; ++v) {
        positions.push_back(static_cast<float>(v));
        positions.push_back(static_cast<float>(v % 17));
        positions.push_back(0.0f);
    }
    std::vector<std::vector<uint16_t>> faces;
    std::vector<uint16_t> strip;
    for (uint16_t f = 0; f < 300; ++f) {
        // The indices wrap at 300, so the last face is 299, 0, 1 and none points past the
        // vertices.
        faces.push_back({f, static_cast<uint16_t>((f + 1) % 300), static_cast<uint16_t>((f + 2) % 300)});
        strip.push_back(f);
    }
    for (int i = 0; i < 299; ++i) {
        const uint32_t mesh = w.AddNode(ModelWriter::kMesh, 0, root, 0);
        w.SetMeshVertices(mesh, positions, 32);
        w.SetFaces(mesh, faces);
        w.SetStrips(mesh, {strip});
        // One controller of two keys: the data starts with the times 0 and 1, and from index 2 on
        // come the vectors (0, 0, 0) and (1, 1, 1).
        w.SetControllers(mesh, {{8, -1, 2, 0, 2, 3}}, {0, 1, 0, 0, 0, 1, 1, 1});
        children.push_back(mesh);
    }
    w.SetChildren(root, children);
    w.SetRoot(0, root);
    gModel = w.ModelFile();
    gVertex = w.VertexFile();
}

void BM_ReadBigModel(benchmark::State& state) {
    BuildBigModel();
    // The hooks must be in place before FindModel, which gets its bytes through them.
    OzmGetResource = Serve;
    OzmReleaseResource = Release;
    for (auto _ : state) {
        Model* model = FindModel("big");
        if (model == nullptr) {
            state.SkipWithError("the model did not read");
            break;
        }
        // Only the read is timed; the model is freed between the pauses so that models do not pile
        // up over the iterations.
        state.PauseTiming();
        MaxTree::foobar(model);
        state.ResumeTiming();
    }
    // Reached after a failed read as well, since that path leaves by break and not by return.
    OzmGetResource = nullptr;
    OzmReleaseResource = nullptr;
    state.counters["model_bytes"] = static_cast<double>(gModel.size());
}
BENCHMARK(BM_ReadBigModel)->Unit(benchmark::kMillisecond);

void BM_CopyBigModelBaseline(benchmark::State& state) {
    BuildBigModel();
    std::vector<char> copy(gModel.size() + gVertex.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), gModel.data(), gModel.size());
        std::memcpy(copy.data() + gModel.size(), gVertex.data(), gVertex.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as used, so the copies cannot be dropped.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyBigModelBaseline)->Unit(benchmark::kMillisecond);

constexpr int kKeys = 64;
constexpr int kSamples = 10000;

// Times 0..63 then vector, quaternion and float values.
struct KeyedNode {
    MdlNode node;
    KeyedNode() {
        auto add = [&](float value) {
            uint32_t word;
            // The array holds 32-bit words, so the float's bits are copied instead of its value
            // being converted.
            std::memcpy(&word, &value, 4);
            node.m_pControllerData.Add(word);
        };
        for (int k = 0; k < kKeys; ++k)
            add(static_cast<float>(k));
        for (int k = 0; k < kKeys * 3; ++k)
            add(static_cast<float>(k % 7));
        for (int k = 0; k < kKeys; ++k) {
            add(0.0f);
            add(0.0f);
            // Neighbouring keys alternate between (0, 0, 0, 1) and (0, 0, 1, 0), both of unit
            // length, so the value changes across every key interval.
            add(k % 2 == 0 ? 0.0f : 1.0f);
            add(k % 2 == 0 ? 1.0f : 0.0f);
        }
        for (int k = 0; k < kKeys; ++k)
            add(1.0f + static_cast<float>(k % 3));
        controllers[0] = Make(8, 0, kKeys, 3);
        controllers[1] = Make(20, 0, kKeys * 4, 4);
        controllers[2] = Make(36, 0, kKeys * 8, 1);
    }
    static NewController Make(uint32_t type, uint16_t times, int values, uint8_t kind) {
        NewController c{};
        c.m_nType = type;
        c.m_nBase = -1;
        c.m_nKeys = kKeys;
        c.m_nTimeIndex = times;
        // The largest start passed in is 512, which fits 16 bits; many more keys could overflow
        // the cast.
        c.m_nDataIndex = static_cast<uint16_t>(values);
        c.m_nColumns = kind;
        return c;
    }
    NewController controllers[3];
};

void BM_SampleControllers(benchmark::State& state) {
    KeyedNode keyed;
    float sink = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            // Times run from 0 to 62.99 in steps of 0.01 and then start over, so they stay below
            // the last key at 63.
            const float time = static_cast<float>(i % 6300) * 0.01f;
            const NewController& c = keyed.controllers[i % 3];
            Vector v;
            Quaternion q;
            float f = 0.0f;
            // The getters are tried in turn until one returns true, so a sample also pays for the
            // calls that returned false before it.
            if (c.GetVectorValue(time, &keyed.node, &v))
                sink += v.x;
            else if (c.GetQuaternionValue(time, &keyed.node, &q))
                sink += q.w;
            else if (c.GetFloatValue(time, &keyed.node, &f))
                sink += f;
        }
        benchmark::DoNotOptimize(sink);
    }
    state.counters["samples"] = kSamples;
}
BENCHMARK(BM_SampleControllers)->Unit(benchmark::kMicrosecond);

// The key-by-key search the sampling replaced, on the same keys.
void BM_LinearKeySearchBaseline(benchmark::State& state) {
    KeyedNode keyed;
    int sink = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            const float time = static_cast<float>(i % 6300) * 0.01f;
            const NewController& c = keyed.controllers[i % 3];
            int index = 0;
            // Counts the keys below the time and stops at the first one not below it: time 2.5
            // passes keys 0, 1 and 2 and gives index 3. Only the search is measured here; no value
            // is read or blended.
            while (index < c.m_nKeys) {
                float key;
                std::memcpy(&key, &keyed.node.m_pControllerData[c.m_nTimeIndex + index], 4);
                if (!(time > key))
                    break;
                ++index;
            }
            sink += index;
        }
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_LinearKeySearchBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
