#pragma once
// A trigger volume: a part without an object that lives directly in a
// scene's partition or rooms. The trigger code fills in its polygon,
// triangles, highlight band and drawing; this keeps what the partition and
// the frame read. Game thread only.
#include <vector>

#include "Part.h"

class COzmScene;

class PartTrigger : public Part {
public:
    explicit PartTrigger(MdlNode* node) : Part(node) {}
    // Leaves the render buckets first.
    ~PartTrigger() override;
    PartTrigger* AsPartTrigger() override { return this; }

    float m_fColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Vector m_vBoxMin;
    Vector m_vBoxMax;
    bool m_bHighlighted = false;
    bool m_bLatePass = false;
    // The polygon, its owner and the highlight band as the client set them.
    std::vector<Vector> m_aVertices;
    void* m_pOwner = nullptr;
    COzmScene* m_pOwnerScene = nullptr;
    float m_fHighlightStrength = 0.0f;
    float m_fHighlightHeight = 0.0f;
};

// The client's trigger outlines. Create makes a polygon volume in the scene
// from count vertices (heights from the vertices when the four floats are
// 0) for the owner; null without vertices. Delete takes it out of its scene
// and frees it only with free set; ReleaseMemory frees one taken out.
// SetHighlightParams gives the band's colour and strength, SetHighlight
// switches the band of the height on or off. Null volumes are ignored.
PartTrigger* OzmPartTriggerCreate(COzmScene* scene, const Vector* vertices, int count, int kind,
                                  const float heights[4], void* owner);
void OzmPartTriggerDelete(COzmScene* scene, PartTrigger* trigger, bool free);
void OzmPartTriggerReleaseMemory(PartTrigger* trigger);
void OzmPartTriggerSetHighlightParams(PartTrigger* trigger, const Vector& colour, float strength, bool flag,
                                      float value, bool second);
void OzmPartTriggerSetHighlight(PartTrigger* trigger, bool on, float height, bool flag);
