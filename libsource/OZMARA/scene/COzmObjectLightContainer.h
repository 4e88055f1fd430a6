#pragma once
// The lights that affect one scene object, kept by the light manager: the
// light parts with one weight each, and one distinguished light. Owned by
// its object; the light parts are not. Game thread only.
#include "List.h"

class PartLight;

class COzmObjectLightContainer {
public:
    virtual ~COzmObjectLightContainer() = default;

    // Takes the light out of both lists (same index) and clears the
    // distinguished light when it is that light.
    void RemoveLight(PartLight* light);

    List<PartLight*> m_pLights;
    List<float> m_pWeights;
    PartLight* m_pDistinguishedLight = nullptr;
    float m_fDistinguishedWeight = 0.0f;
};
