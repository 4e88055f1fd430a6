/*
 * Stores an area's shared settings and keeps the bounding boxes of its static objects, next to two
 * free-standing calculations: a segment intersection and a colour conversion. The boxes live in
 * two parallel arrays: box i has its corners at 2i and 2i + 1 and its id at i. Adding and removing
 * must therefore change both arrays and the count in step. The setters only store their values.
 */
#include "CQVArea.h"

#include <algorithm>
#include <cmath>

CQVArea::CQVArea()
    : m_nFlags(0),
      m_nBSPWidth(0),
      m_nBSPHeight(0),
      m_nStaticBoxCapacity(0),
      m_nStaticBoxCount(0),
      m_pStaticBoxCorners(nullptr),
      m_pStaticBoxIds(nullptr),
      m_fFogNear(0.0f),
      m_fFogFar(0.0f),
      m_nMoonAmbientColor(0),
      m_nMoonDiffuseColor(0),
      m_nMoonFogColor(0),
      m_fMoonFogNear(0.0f),
      m_fMoonFogFar(0.0f),
      m_bMoonFogOn(0),
      m_bMoonShadows(0),
      m_nSunAmbientColor(0),
      m_nSunDiffuseColor(0),
      m_nSunFogColor(0),
      m_fSunFogNear(0.0f),
      m_fSunFogFar(0.0f),
      m_bSunFogOn(0),
      m_bSunShadows(0),
      m_bDayNightCycle(1),
      m_bIsNight(0),
      m_nChanceRain(0),
      m_nChanceSnow(0),
      m_nChanceLightning(0),
      m_nWindPower(0),
      m_nDynAmbientColor(0),
      m_bNoRest(0),
      m_nShadowOpacity(50),
      m_nCameraStyle(0),
      m_nGrassAmbient(0),
      m_nGrassDiffuse(0),
      m_nGrassEmissive(0),
      m_fGrassDensity(0.0f),
      m_fGrassQuadSize(0.0f),
      m_fGrassProb{0.0f, 0.0f, 0.0f, 0.0f},
      m_fAlphaTest(0.0f) {}

CQVArea::~CQVArea() {
    delete[] m_pStaticBoxCorners;
    delete[] m_pStaticBoxIds;
}

int CQVArea::GetIsIDInExcludeList(uint64_t, void*) {
    return 0;
}

int CQVArea::SetFog(float fogNear, float fogFar, Vector colour) {
    m_vFogColor = colour;
    m_fFogNear = fogNear;
    m_fFogFar = fogFar;
    return 1;
}

int CQVArea::SetIsNight(int night) {
    m_bIsNight = night;
    return 1;
}

int CQVArea::SetWind(uint8_t power) {
    m_nWindPower = power;
    return 1;
}

void CQVArea::InitializeStaticObjects() {
    m_nStaticBoxCapacity = 0;
    m_nStaticBoxCount = 0;
    m_pStaticBoxCorners = nullptr;
    m_pStaticBoxIds = nullptr;
}

// Ids are not checked for duplicates, so one id can hold several boxes, and each removal takes out
// just one of them.
int CQVArea::AddStaticBoundingBox(uint64_t id, const Vector& boxMin, const Vector& boxMax) {
    if (m_nStaticBoxCount == m_nStaticBoxCapacity) {
        // An empty table gets room for 8 boxes, a full one of 8 grows to 16, with two corners per
        // box. The old contents are copied before the old arrays are freed.
        const int32_t capacity = std::max(m_nStaticBoxCount * 2, 8);
        Vector* corners = new Vector[static_cast<size_t>(capacity) * 2];
        uint64_t* ids = new uint64_t[capacity];
        std::copy(m_pStaticBoxCorners, m_pStaticBoxCorners + m_nStaticBoxCount * 2, corners);
        std::copy(m_pStaticBoxIds, m_pStaticBoxIds + m_nStaticBoxCount, ids);
        delete[] m_pStaticBoxCorners;
        delete[] m_pStaticBoxIds;
        m_pStaticBoxCorners = corners;
        m_pStaticBoxIds = ids;
        m_nStaticBoxCapacity = capacity;
    }
    m_pStaticBoxCorners[m_nStaticBoxCount * 2] = boxMin;
    m_pStaticBoxCorners[m_nStaticBoxCount * 2 + 1] = boxMax;
    m_pStaticBoxIds[m_nStaticBoxCount] = id;
    return ++m_nStaticBoxCount;
}

int CQVArea::RemoveStaticBoundingBox(uint64_t id) {
    for (int32_t i = 0; i < m_nStaticBoxCount; ++i) {
        if (m_pStaticBoxIds[i] == id) {
            // Closes the gap by moving the later boxes down. Removing box 0 of 3 moves corners 2
            // to 5 to places 0 to 3. The capacity stays, so the room is used again.
            std::copy(m_pStaticBoxCorners + (i + 1) * 2, m_pStaticBoxCorners + m_nStaticBoxCount * 2,
                      m_pStaticBoxCorners + i * 2);
            std::copy(m_pStaticBoxIds + i + 1, m_pStaticBoxIds + m_nStaticBoxCount, m_pStaticBoxIds + i);
            --m_nStaticBoxCount;
            return 1;
        }
    }
    return 0;
}

namespace {

// The two ends may come in either order, since a segment can run towards smaller coordinates.
int Between(float v, float a, float b) {
    return v >= std::min(a, b) && v <= std::max(a, b);
}

}  // namespace

int CQVArea::IntersectLineSegments(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                   float* x, float* y) {
    const float ax = x2 - x1, ay = y2 - y1, bx = x4 - x3, by = y4 - y3;
    const float lengths = std::sqrt((ax * ax + ay * ay) * (bx * bx + by * by));
    // The quotient is the cosine of the angle between the segments; 1 means the same direction. A
    // segment of zero length skips the test, which would divide by zero. Opposite directions give
    // -1 and are left to the slope tests below.
    if (lengths > 0.0f && (ax * bx + ay * by) / lengths == 1.0f) {
        return 0;
    }
    // A vertical segment has no slope, as ay / ax would divide by zero, so its x is used directly
    // in the other line's equation.
    const int verticalA = x1 == x2, verticalB = x3 == x4;
    if (verticalA && verticalB) {
        // Two vertical lines are parallel: no single meeting point.
        return 0;
    }
    float px, py;
    if (verticalA) {
        const float m2 = by / bx;
        px = x1;
        py = y3 + m2 * (px - x3);
    } else if (verticalB) {
        const float m1 = ay / ax;
        px = x3;
        py = y1 + m1 * (px - x1);
    } else {
        const float m1 = ay / ax, m2 = by / bx;
        if (m1 == m2) {
            return 0;
        }
        // Solves y = m * x + b for both lines. For (0,0)-(2,2) and (0,2)-(2,0) the slopes are 1
        // and -1, b1 is 0 and b2 is 2, so px = 2 / 2 = 1 and py = -1 + 2 = 1.
        const float b1 = y1 - m1 * x1, b2 = y3 - m2 * x3;
        px = (b2 - b1) / (m1 - m2);
        py = m2 * px + b2;
    }
    // Written even when the lines cross outside the segments, so the point is a real meeting point
    // only if the result is 1. The earlier returns leave both outputs untouched.
    if (x != nullptr) {
        *x = px;
    }
    if (y != nullptr) {
        *y = py;
    }
    return Between(px, x1, x2) && Between(py, y1, y2) && Between(px, x3, x4) && Between(py, y3, y4) ? 1 : 0;
}

// 0x00FF8000 gives 0, about 0.502 and 1. The top byte is ignored.
Vector UnpackColor(uint32_t packed) {
    return Vector(static_cast<float>(packed & 0xFF) / 255.0f, static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
                  static_cast<float>((packed >> 16) & 0xFF) / 255.0f);
}
