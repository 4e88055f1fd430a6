#pragma once
// Projected shadows and beams of static geometry. No part kind answers as
// one yet, so the partition's lists of them stay empty; the shadow code
// fills them in. Game thread only.
#include "Part.h"

class PartProjection : public Part {
public:
    explicit PartProjection(MdlNode* node) : Part(node) {}
    PartProjection* AsPartProjection() override { return this; }
    Vector m_vBoxMin;
    Vector m_vBoxMax;
};

class PartShadow : public PartProjection {
public:
    explicit PartShadow(MdlNode* node) : PartProjection(node) {}
    PartShadow* AsPartShadow() override { return this; }
};

class PartBeam : public PartProjection {
public:
    explicit PartBeam(MdlNode* node) : PartProjection(node) {}
    PartBeam* AsPartBeam() override { return this; }
};
