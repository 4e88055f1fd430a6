#include "PartTrigger.h"

#include <algorithm>

#include "Scene.h"

PartTrigger::~PartTrigger() {
    Scene::RemoveFromSceneManager(this);
}

PartTrigger* OzmPartTriggerCreate(COzmScene* scene, const Vector* vertices, int count, int, const float*,
                                  void* owner) {
    if (vertices == nullptr || count <= 0) {
        return nullptr;
    }
    PartTrigger* trigger = new PartTrigger(nullptr);
    trigger->m_aVertices.assign(vertices, vertices + count);
    trigger->m_vBoxMin = vertices[0];
    trigger->m_vBoxMax = vertices[0];
    for (int i = 1; i < count; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            trigger->m_vBoxMin[axis] = std::min(trigger->m_vBoxMin[axis], vertices[i][axis]);
            trigger->m_vBoxMax[axis] = std::max(trigger->m_vBoxMax[axis], vertices[i][axis]);
        }
    }
    trigger->m_pOwner = owner;
    trigger->m_pOwnerScene = scene;
    return trigger;
}

void OzmPartTriggerDelete(COzmScene*, PartTrigger* trigger, bool free) {
    if (trigger == nullptr) {
        return;
    }
    Scene::RemoveFromSceneManager(trigger);
    trigger->m_pOwnerScene = nullptr;
    if (free) {
        delete trigger;
    }
}

void OzmPartTriggerReleaseMemory(PartTrigger* trigger) {
    delete trigger;
}

void OzmPartTriggerSetHighlightParams(PartTrigger* trigger, const Vector& colour, float strength, bool, float, bool) {
    if (trigger == nullptr) {
        return;
    }
    trigger->m_fColour[0] = colour.x;
    trigger->m_fColour[1] = colour.y;
    trigger->m_fColour[2] = colour.z;
    trigger->m_fHighlightStrength = strength;
}

void OzmPartTriggerSetHighlight(PartTrigger* trigger, bool on, float height, bool) {
    if (trigger == nullptr) {
        return;
    }
    trigger->m_bHighlighted = on;
    trigger->m_fHighlightHeight = height;
}
