// One animation step of a scene holding 2,000 objects attached to the hand
// parts of 20 parents (100 each), against the baseline of placing the same
// 2,000 objects at the same parts directly. Target: under 1 ms a step.
#include <benchmark/benchmark.h>

#include <vector>

#include "Gob.h"
#include "MaxTree.h"
#include "MdlNode.h"
#include "NewCOzmObject.h"
#include "OzmSceneControl.h"
#include "../PairTimer.h"
#include "Part.h"
#include "Scene.h"

namespace {

// Each step moves the parents untimed, then times Scene::Animate carrying the attached children
// along, then times a loop that puts the same children at the hand parts by hand. Parents and
// children are all made by name from the two-node model that BuildModel creates, so that call has
// to come first. PairTimer gathers both timings and reports them after the loop.
constexpr int kParents = 20;
constexpr int kChildrenPerParent = 100;

void BuildModel() {
    Model* model = new Model("benchhand");
    auto add = [&](MdlNode* node, const char* name, MdlNode* parent) {
        node->m_pOwner = model;
        node->m_nNameIndex = model->AddName(name);
        // A node without a parent becomes the model's root; any other is linked in both
        // directions, parent to child and child to parent.
        if (parent == nullptr) {
            model->m_pRootNode = node;
        } else {
            node->m_pParent = parent;
            parent->m_pChildren.Add(node);
        }
        return node;
    };
    // The inner call finishes before the outer body starts, so the root is in place when the hand
    // is linked to it.
    add(new MdlNode, "hand", add(new MdlNode, "root", nullptr));
}

void SceneAttachStep(benchmark::State& state) {
    OzmDisableInterleavedAnimations();
    BuildModel();
    Scene scene("benchscene");
    std::vector<Gob*> parents;
    std::vector<Gob*> children;
    for (int p = 0; p < kParents; ++p) {
        Gob* parent = NewCOzmObject("benchhand", "parent", nullptr, nullptr);
        // The root has one child, so index 0 is the hand. Moving it off the parent's origin makes
        // a turn of the parent move the attachment point as well.
        parent->m_pRootPart->m_pChildren[0]->m_vPosition = Vector(1.0f, 0.0f, 0.5f);
        parent->SetScene(&scene);
        parents.push_back(parent);
        for (int c = 0; c < kChildrenPerParent; ++c) {
            Gob* child = NewCOzmObject("benchhand", "child", nullptr, nullptr);
            // The remainder spreads the last argument evenly over 0 to 3, 25 children for each
            // value.
            child->AttachToObject(parent, "hand", c % 4);
            children.push_back(child);
        }
    }
    std::vector<Part*> hands;
    for (Gob* parent : parents)
        hands.push_back(parent->m_pRootPart->m_pChildren[0]);
    qelbench::PairTimer timer;
    float turn = 0.0f;
    for (auto _ : state) {
        turn += 1.0f;
        for (int p = 0; p < kParents; ++p) {
            // The parents change on every step, outside both timed blocks, so both sides work from
            // the same new poses.
            parents[p]->SetPosition(Vector(static_cast<float>(p), turn * 0.01f, 0.0f));
            parents[p]->SetOrientation(YawPitchRoll(turn, 0.0f, 0.0f));
        }
        const double seconds = timer.Ours([&] {
            ++scene.m_nAnimationStamp;
            scene.Animate(0.033f);
        });
        // With manual time, only this value counts as the iteration's time; the parent moves and
        // the baseline stay out of it.
        state.SetIterationTime(seconds);
        timer.Baseline([&] {
            for (size_t i = 0; i < children.size(); ++i) {
                Vector position;
                Quaternion orientation;
                // Children were stored parent by parent, so integer division finds the owner:
                // child 250 belongs to parent 2.
                hands[i / kChildrenPerParent]->GetWorld(position, orientation);
                children[i]->SetPosition(position);
                children[i]->SetOrientation(orientation);
            }
        });
        benchmark::DoNotOptimize(children[0]->GetPosition());
    }
    timer.Report(state);
    // Children go before the parents they are attached to, and both go while the local scene still
    // exists.
    for (Gob* child : children)
        delete child;
    for (Gob* parent : parents)
        delete parent;
}

}  // namespace

BENCHMARK(SceneAttachStep)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
