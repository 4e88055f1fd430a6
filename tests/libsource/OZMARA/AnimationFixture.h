#pragma once
// Hand-built models with animations for the playback and part-step tests:
// a root with an "arm" and a "hand" below it, animations whose arm key is a
// position track, and a scene object showing the model whose events are
// recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "AnimRun.h"
#include "Gob.h"
#include "MaxTree.h"
#include "NewCOzmObject.h"
#include "NewController.h"
#include "SceneModelBuilder.h"

namespace animtest {

inline uint32_t Bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// A linear position track on the node: (time, position) keys.
inline void AddPositionTrack(MdlNode* node, const std::vector<std::pair<float, Vector>>& keys) {
    NewController controller{};
    controller.m_nType = GetOffset64(NewController::kPosition, MdlNode::MDLNODE_BASE_ID);
    controller.m_nBase = -1;
    controller.m_nKeys = static_cast<uint16_t>(keys.size());
    controller.m_nTimeIndex = static_cast<uint16_t>(node->m_pControllerData.count);
    controller.m_nDataIndex = static_cast<uint16_t>(controller.m_nTimeIndex + keys.size());
    controller.m_nColumns = NewController::kVector;
    for (const auto& key : keys)
        node->m_pControllerData.Add(Bits(key.first));
    for (const auto& key : keys)
        for (int i = 0; i < 3; ++i)
            node->m_pControllerData.Add(Bits(key.second[i]));
    node->m_pControllers.Add(controller);
}

inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

inline void RecordEvent(COzmObject*, const char* event, void*) {
    Events().push_back(event);
}

inline int Count(const char* event) {
    int n = 0;
    for (const std::string& e : Events())
        n += e == event ? 1 : 0;
    return n;
}

class AnimatedModel {
public:
    explicit AnimatedModel(const char* name) : builder(name) {
        root = builder.Dummy("root");
        arm = builder.Dummy("arm", root);
        hand = builder.Dummy("hand", arm);
        builder.m_pModel->m_pAnimationRoot = root;
    }
    // An animation of the model: the arm moves from (0,0,0) to (length,0,0).
    Animation* AddAnimation(const char* name, float length, float transition,
                            const std::vector<std::pair<float, const char*>>& events = {}) {
        Animation* animation = new Animation(name);
        animation->m_pModel = builder.m_pModel;
        animation->m_fLength = length;
        animation->m_fTransitionTime = transition;
        MdlNode* animRoot = new MdlNode;
        animRoot->m_pOwner = animation;
        animRoot->m_nNodeNumber = root->m_nNodeNumber;
        MdlNode* animArm = new MdlNode;
        animArm->m_pOwner = animation;
        animArm->m_nNodeNumber = arm->m_nNodeNumber;
        animArm->m_pParent = animRoot;
        animRoot->m_pChildren.Add(animArm);
        AddPositionTrack(animArm, {{0.0f, Vector(0, 0, 0)}, {length, Vector(length, 0, 0)}});
        animation->m_pRootNode = animRoot;
        for (const auto& e : events)
            animation->AddEvent(e.first, e.second);
        builder.m_pModel->m_pAnimations.Add(animation);
        return animation;
    }
    Model* model() { return builder.m_pModel; }

    scenetest::ModelBuilder builder;
    bool shown = false;
    MdlNode* root;
    MdlNode* arm;
    MdlNode* hand;
};

// An object showing a model; events of every name are recorded.
class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override { Events().clear(); }
    void TearDown() override {
        // The last object of a model frees it; models never shown are freed here.
        for (Gob* gob : gobs)
            delete gob;
        for (AnimatedModel* m : models) {
            if (!m->shown)
                scenetest::FreeModel(m->model());
            delete m;
        }
        Events().clear();
        position_scale_factor = 1.0f;
    }
    AnimatedModel& NewModel(const char* name) {
        models.push_back(new AnimatedModel(name));
        return *models.back();
    }
    Gob* Show(AnimatedModel& m, const char* name = nullptr) {
        Gob* gob = NewCOzmObject(m.model()->m_szName, name, nullptr, nullptr);
        if (gob != nullptr) {
            m.shown = true;
            gobs.push_back(gob);
            gob->RegisterCallBack(RecordEvent, "", nullptr, 1000.0f, 0);
        }
        return gob;
    }
    // Deletes an object the test made itself (for objects a callback deletes).
    void Forget(Gob* gob) {
        for (size_t i = 0; i < gobs.size(); ++i)
            if (gobs[i] == gob)
                gobs.erase(gobs.begin() + static_cast<long>(i));
    }
    static AnimRun* Run(Gob* gob, const char* name) {
        float time = 0.0f, length = 0.0f;
        return static_cast<AnimRun*>(gob->GetAnimation(name, time, length));
    }
    static Part* ArmOf(Gob* gob) { return FindPart(gob->m_pRootPart, "arm"); }

    std::vector<AnimatedModel*> models;
    std::vector<Gob*> gobs;
};

}  // namespace animtest
