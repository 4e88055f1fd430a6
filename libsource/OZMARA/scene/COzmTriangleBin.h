#pragma once
// One cell of the grass grid: the grass faces that fell into it, its box
// and the blades built from them while the camera is near. The grass code
// fills in building and drawing; until then a bin builds and draws nothing.
// Owned by the partition node that holds it. Game thread only.
#include "Vector.h"

class WindManager;

class COzmTriangleBin {
public:
    COzmTriangleBin() = default;
    virtual ~COzmTriangleBin() = default;
    COzmTriangleBin(const COzmTriangleBin&) = delete;
    COzmTriangleBin& operator=(const COzmTriangleBin&) = delete;

    void SetMinDistanceSquared(float d2) { m_fDistanceSquared = d2; }
    virtual void BuildGrassPolys() {}
    virtual void DestroyGrassPolys() {}
    virtual void RenderGrassPolys(int, const Vector&, WindManager*) {}
    Vector Centre() const { return (m_vBoxMin + m_vBoxMax) * 0.5f; }

    // Squared distance beyond which no grass is built (30 units).
    static float m_fFarRadiusSquared;

    float m_fDistanceSquared = 0.0f;
    // Half the box's diagonal.
    float m_fRadius = 0.0f;
    Vector m_vBoxMin;
    Vector m_vBoxMax;
};
