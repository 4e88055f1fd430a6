#pragma once
// A trigger volume: a part without an object that lives directly in a
// scene's partition or rooms. The trigger code fills in its polygon,
// triangles, highlight band and drawing; this keeps what the partition and
// the frame read. Game thread only.
#include "Part.h"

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
};
