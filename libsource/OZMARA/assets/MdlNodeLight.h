#pragma once
// A light node: flare settings and the light's switches.
#include "MdlNode.h"

class COzmTexture;

class MdlNodeLight : public MdlNode {
public:
    MdlNodeLight();
    ~MdlNodeLight() override;

    void InternalControl(Part* part, float fromTime, float time, float weight);
    int InternalParseField(char* line);
    void InternalPostProcess();
    // The light part, copying the light's switches; with a scene object, a
    // dynamic light marks the object and a static one joins its light list.
    Part* InternalCreateInstance(Gob* gob);
    // Releases the flare textures, then the plain node's resources.
    void InternalDestructor();
    // Releases the flare textures from the last to the first, leaving the
    // list empty.
    void BinaryInternalDestructor();

    float m_fFlareRadius = 0.0f;
    List<COzmTexture*> m_pFlareTextures;
    List<float> m_pFlareSizes;
    List<float> m_pFlarePositions;
    List<Vector> m_pFlareColorShifts;
    List<char*> m_pFlareTextureNames;
    int m_nLightPriority = 5;
    int m_bAmbientOnly = 0;
    int m_nDynamicType = 1;
    int m_bAffectDynamic = 1;
    int m_bShadow = 1;
    int m_bGenerateFlare = 0;
    int m_bFadingLight = 1;
};
