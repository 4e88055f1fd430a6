#pragma once
// What both halves know of an area: the lighting, fog, weather chances and
// grass of the area file, the static bounding boxes of doors and
// placeables, and the flat segment test used by triggers, encounters and
// area-of-effect objects. The client area fills the fields from the area
// message. Game thread only.
#include <cstdint>

#include "CResRef.h"
#include "Vector.h"

class CQVArea {
public:
    CQVArea();
    virtual ~CQVArea();
    CQVArea(const CQVArea&) = delete;
    CQVArea& operator=(const CQVArea&) = delete;

    // 0 here; the server area knows its exclude lists.
    virtual int GetIsIDInExcludeList(uint64_t id, void* objects);
    // Store and answer 1.
    virtual int SetFog(float fogNear, float fogFar, Vector colour);
    virtual int SetIsNight(int night);
    virtual int SetWind(uint8_t power);

    // Empties the static-object tables and boxes without freeing them.
    void InitializeStaticObjects();
    // The new box count; the arrays double (at least 8) when full.
    int AddStaticBoundingBox(uint64_t id, const Vector& boxMin, const Vector& boxMax);
    // 1 when the first box of the id was removed, the rest keeping order.
    int RemoveStaticBoundingBox(uint64_t id);
    // 1 when segment (x1,y1)-(x2,y2) meets (x3,y3)-(x4,y4) in the x-y
    // plane, end points included; the meeting point is written out.
    // Parallel segments (equal slopes, or both vertical) answer 0.
    static int IntersectLineSegments(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                     float* x, float* y);

    uint32_t m_nFlags;
    int32_t m_nBSPWidth;
    int32_t m_nBSPHeight;
    int32_t m_nStaticBoxCapacity;
    int32_t m_nStaticBoxCount;
    // Minimum and maximum corner per box.
    Vector* m_pStaticBoxCorners;
    uint64_t* m_pStaticBoxIds;
    Vector m_vFogColor;
    float m_fFogNear;
    float m_fFogFar;
    uint32_t m_nMoonAmbientColor;
    uint32_t m_nMoonDiffuseColor;
    uint32_t m_nMoonFogColor;
    float m_fMoonFogNear;
    float m_fMoonFogFar;
    uint8_t m_bMoonFogOn;
    int32_t m_bMoonShadows;
    uint32_t m_nSunAmbientColor;
    uint32_t m_nSunDiffuseColor;
    uint32_t m_nSunFogColor;
    float m_fSunFogNear;
    float m_fSunFogFar;
    uint8_t m_bSunFogOn;
    int32_t m_bSunShadows;
    int32_t m_bDayNightCycle;
    int32_t m_bIsNight;
    uint8_t m_nChanceRain;
    uint8_t m_nChanceSnow;
    uint8_t m_nChanceLightning;
    uint8_t m_nWindPower;
    uint32_t m_nDynAmbientColor;
    int32_t m_bNoRest;
    uint8_t m_nShadowOpacity;
    int32_t m_nCameraStyle;
    CResRef m_cDefaultEnvMap;
    uint32_t m_nGrassAmbient;
    uint32_t m_nGrassDiffuse;
    uint32_t m_nGrassEmissive;
    float m_fGrassDensity;
    float m_fGrassQuadSize;
    float m_fGrassProb[4];  // lower left, lower right, upper left, upper right
    CResRef m_cGrassTexture;
    float m_fAlphaTest;
};

// A packed colour (red in the lowest byte) as floats, each byte / 255.
Vector UnpackColor(uint32_t packed);
