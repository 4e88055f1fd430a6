// The per-frame animation step of 200 objects of 50 parts each playing a
// looping run, beside a baseline that applies the same controllers to the
// same parts directly; and one update of a 256 x 256 water texture beside
// its blur alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "AnimationFixture.h"
#include "COzmScene.h"
#include "COzmTextureBasic.h"
#include "OzmImage.h"
#include "TextureControllers.h"

namespace {

// One pass over these objects animates 200 x 50 = 10,000 parts.
constexpr int kObjects = 200;
constexpr int kNodes = 50;

// A model of 50 nodes as a binary tree (six levels), and an animation that moves and
// turns every node.
struct BenchModel {
    BenchModel() : builder("benchgob") {
        nodes.push_back(builder.Dummy("root"));
        for (int i = 1; i < kNodes; ++i) {
            char name[16];
            std::snprintf(name, sizeof(name), "n%d", i);
            // Node i hangs under node (i - 1) / 2, so nodes 1 and 2 go under the root and node 49
            // under node 24. A parent's index is lower than its child's, so the parent has been
            // made by the time it is needed.
            nodes.push_back(builder.Dummy(name, nodes[static_cast<size_t>((i - 1) / 2)]));
        }
        builder.m_pModel->m_pAnimationRoot = nodes[0];
        Animation* animation = new Animation("cycle");
        animation->m_pModel = builder.m_pModel;
        animation->m_fLength = 2.0f;
        std::vector<MdlNode*> copies;
        for (size_t i = 0; i < nodes.size(); ++i) {
            MdlNode* node = new MdlNode;
            node->m_pOwner = animation;
            node->m_nNodeNumber = nodes[i]->m_nNodeNumber;
            if (i > 0) {
                // Finds the copy of this node's parent through the index the model parent has in
                // nodes. copies grows in the same order as nodes, so that index is already filled.
                // Adding children in model order also keeps both trees' child lists in step, which
                // ApplyTree needs.
                MdlNode* parent = nullptr;
                for (size_t j = 0; j < i; ++j)
                    if (nodes[j] == nodes[i]->m_pParent)
                        parent = copies[j];
                node->m_pParent = parent;
                parent->m_pChildren.Add(node);
            }
            // The last key, at the animation's length of 2 seconds, equals the first, so a looping
            // run wraps without a jump.
            animtest::AddPositionTrack(
                node, {{0.0f, Vector(0, 0, 0)}, {1.0f, Vector(1, 0, 0)}, {2.0f, Vector(0, 0, 0)}});
            copies.push_back(node);
        }
        animation->m_pRootNode = copies[0];
        builder.m_pModel->m_pAnimations.Add(animation);
    }
    // The last object showing the model frees it.
    ~BenchModel() {
        if (!shown)
            scenetest::FreeModel(builder.m_pModel);
    }
    // A benchmark sets this before creating objects. From then on their deletion frees the model,
    // and the destructor here must not free it a second time.
    bool shown = false;
    scenetest::ModelBuilder builder;
    std::vector<MdlNode*> nodes;
};

void BM_AnimateObjects(benchmark::State& state) {
    BenchModel model;
    model.shown = true;
    COzmScene scene("benchscene");
    std::vector<Gob*> objects;
    for (int i = 0; i < kObjects; ++i) {
        Gob* gob = NewCOzmObject("benchgob", nullptr, nullptr, nullptr);
        gob->AttachToScene(&scene);
        // The last argument runs from 0.0 to 1.9 in steps of 0.1 and then repeats, so object 27
        // gets 0.7. It stays below the 2-second length.
        gob->PlayAnimation("cycle", 1.0f, 0, static_cast<float>(i % 20) / 10.0f);
        objects.push_back(gob);
    }
    for (auto _ : state) {
        // The stamp moves once per pass, before the objects are animated, so the 200 of them share
        // one value.
        ++scene.m_nAnimationStamp;
        for (Gob* gob : objects)
            gob->Animate(0.033f);
    }
    // The objects go while the scene they are attached to is still alive; it is destroyed only
    // when the function returns.
    for (Gob* gob : objects)
        delete gob;
}
BENCHMARK(BM_AnimateObjects)->Unit(benchmark::kMillisecond);

// Pairs parts with animation nodes by their position among the children, not by name or number,
// and stops at the shorter list. This matches only because BenchModel builds both trees in the
// same order.
void ApplyTree(Part* part, MdlNode* node, float t) {
    node->ControlDispatch(part, -100.0f, t, 1.0f);
    for (int i = 0; i < part->m_pChildren.count && i < node->m_pChildren.count; ++i)
        ApplyTree(part->m_pChildren[i], node->m_pChildren[i], t);
}

void BM_ApplyControllersBaseline(benchmark::State& state) {
    BenchModel model;
    model.shown = true;
    std::vector<Gob*> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(NewCOzmObject("benchgob", nullptr, nullptr, nullptr));
    MdlNode* root = model.builder.m_pModel->m_pAnimations[0]->m_pRootNode;
    float t = 0.0f;
    for (auto _ : state) {
        // Time restarts once it has passed 1.9: 1.881 still steps to 1.914, and the next pass
        // begins at 0. It thus stays inside the 2-second animation.
        t = t > 1.9f ? 0.0f : t + 0.033f;
        for (Gob* gob : objects)
            ApplyTree(gob->m_pRootPart, root, t);
    }
    for (Gob* gob : objects)
        delete gob;
}
BENCHMARK(BM_ApplyControllersBaseline)->Unit(benchmark::kMillisecond);

struct WaterTexture {
    WaterTexture() : image(256 * 256 * 4, 127) {
        texture.m_nWidth = 256;
        texture.m_nHeight = 256;
        texture.m_nBPP = 4;
        texture.m_bMipMap = false;
        texture.m_pImage = image.data();
        texture.m_pController = water = new WaterTextureController(&texture);
        water->Init();
    }
    // The pixels belong to the vector, which is destroyed before the texture because it is
    // declared after it. Clearing the pointer keeps the texture from being left with freed memory.
    ~WaterTexture() { texture.m_pImage = nullptr; }
    COzmTextureBasic texture{"benchwater", "benchwater"};
    std::vector<unsigned char> image;
    WaterTextureController* water;
};

void BM_WaterUpdate(benchmark::State& state) {
    WaterTexture t;
    DeltaT = 0.033f;
    for (auto _ : state) {
        // Parity is put back to 0 and the frame counter moved on before each call, so every
        // iteration enters Control with the same parity in a new frame.
        t.water->m_nFrameParity = 0;
        ++texcurrentframe;
        t.water->Control();
    }
}
BENCHMARK(BM_WaterUpdate)->Unit(benchmark::kMicrosecond);

void BM_WaterBlurBaseline(benchmark::State& state) {
    // One byte for each of the 65,536 texels, where WaterTexture's image has four.
    std::vector<unsigned char> heights(256 * 256, 127);
    for (auto _ : state) {
        ImageLowpassLowQualityBlur2(heights.data(), 256, 256);
        benchmark::DoNotOptimize(heights.data());
    }
}
BENCHMARK(BM_WaterBlurBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
