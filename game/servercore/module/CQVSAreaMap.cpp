/*
 * Converts world points to map pixels and on to grid cells, and keeps one explored bit for each
 * cell. Initialize has to succeed first: it derives the scale and offset from two reference points
 * and allocates the bitmap, and without a bitmap the marking, loading and party methods do
 * nothing. Marking and querying follow the same path, from world through Rotate to pixel, cell and
 * bit. Party members are stored as map pixels and degrees.
 */
#include "CQVSAreaMap.h"

#include <cmath>
#include <cstring>

#include "Quaternion.h"

CQVSAreaMap::CQVSAreaMap()
    : m_pExploredBits(nullptr),
      m_nWordCount(0),
      m_nColumns(0),
      m_nRows(0),
      m_nNorthAxis(0),
      m_fZoomScale(1.0f),
      m_fScaleX(0.0f),
      m_fScaleY(0.0f),
      m_fOffsetX(0.0f),
      m_fOffsetY(0.0f) {
    for (int i = 0; i < PARTY_SLOTS; ++i) {
        m_nPartyMapX[i] = -1;
        m_nPartyMapY[i] = -1;
        m_fPartyMapOrientation[i] = 0.0f;
    }
}

CQVSAreaMap::~CQVSAreaMap() {
    delete[] m_pExploredBits;
}

// Turns a world point in quarter turns: axis 1 is a half turn, axis 2 takes (1, 0) to (0, -1) and
// axis 3 takes it to (0, 1). The reference points and later lookups both pass through here, so
// they share one frame.
void CQVSAreaMap::Rotate(float x, float y, float& rx, float& ry) const {
    switch (m_nNorthAxis) {
        case 1:
            rx = -x;
            ry = -y;
            break;
        case 2:
            rx = y;
            ry = -x;
            break;
        case 3:
            rx = -y;
            ry = x;
            break;
        default:
            rx = x;
            ry = y;
            break;
    }
}

void CQVSAreaMap::Initialize(int enabled, int32_t columns, uint32_t northAxis, int32_t mapPt1X,
                             int32_t mapPt1Y, float worldPt1X, float worldPt1Y, float worldPt2X,
                             float worldPt2Y, int32_t mapPt2X, int32_t mapPt2Y, int32_t zoom) {
    if (!enabled) {
        return;
    }
    m_nColumns = (columns >= 1 && columns <= MAX_COLUMNS) ? columns : MAX_COLUMNS;
    // The grid keeps the shape of the image: 88 columns give 88 * 294 / 588 = 44 rows. A single
    // column would give 0, which is raised to 1 because the row count is a divisor later.
    m_nRows = m_nColumns * MAP_HEIGHT / MAP_WIDTH;
    if (m_nRows < 1) {
        m_nRows = 1;
    }
    m_fZoomScale = 1.0f / static_cast<float>(zoom);
    m_nNorthAxis = northAxis;
    if (m_pExploredBits != nullptr) {
        return;
    }
    float w1x, w1y, w2x, w2y;
    Rotate(worldPt1X, worldPt1Y, w1x, w1y);
    Rotate(worldPt2X, worldPt2Y, w2x, w2y);
    // Coinciding points would divide by zero here or when converting.
    if (mapPt1X == mapPt2X || mapPt1Y == mapPt2Y) {
        return;
    }
    float scaleX = (w2x - w1x) / (static_cast<float>(mapPt2X) - static_cast<float>(mapPt1X));
    float scaleY = (w2y - w1y) / (static_cast<float>(mapPt2Y) - static_cast<float>(mapPt1Y));
    // World points that coincide on an axis give a scale of 0. The fields are written only after
    // this test, so a scale of 0 in them still means that there is no conversion.
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || scaleX == 0.0f || scaleY == 0.0f) {
        return;
    }
    m_fScaleX = scaleX;
    m_fScaleY = scaleY;
    // The offset is the turned world coordinate of map pixel 0. If pixels 100 and 300 stand for 10
    // and 50 metres, the scale is 0.2 and the offset 10 - 100 * 0.2 = -10, so 10 metres converts
    // back to (10 + 10) / 0.2 = 100.
    m_fOffsetX = w1x - static_cast<float>(mapPt1X) * scaleX;
    m_fOffsetY = w1y - static_cast<float>(mapPt1Y) * scaleY;
    // Rounding to the nearest cell can yield an index equal to the column or row count, hence one
    // extra of each. For 88 x 44 that is 89 * 45 = 4005 bits, which need 4005 / 32 + 1 = 126
    // words.
    m_nWordCount = static_cast<uint32_t>((m_nColumns + 1) * (m_nRows + 1) / 32 + 1);
    m_pExploredBits = new uint32_t[m_nWordCount]();
}

void CQVSAreaMap::LoadSavedAreaMapData(const uint32_t* words, uint32_t count, int32_t columns, int32_t rows) {
    // A bit's position depends on the column count, so words saved for another grid would mark the
    // wrong cells.
    if (m_pExploredBits == nullptr || words == nullptr || columns != m_nColumns || rows != m_nRows ||
        count != m_nWordCount) {
        return;
    }
    std::memcpy(m_pExploredBits, words, count * sizeof(uint32_t));
}

int CQVSAreaMap::GetMapPixelFromWorldCoord(const Vector& point, int32_t& x, int32_t& y) const {
    x = -1;
    y = -1;
    if (m_fScaleX == 0.0f || m_fScaleY == 0.0f) {
        return 0;
    }
    float rx, ry;
    Rotate(point.x, point.y, rx, ry);
    float px = (rx - m_fOffsetX) / m_fScaleX + 0.5f;
    float py = (ry - m_fOffsetY) / m_fScaleY + 0.5f;
    // Truncation toward zero lands in 0 ... 588 exactly for -1 < px < 589;
    // testing the float first keeps far or NaN values from the conversion.
    if (!(px > -1.0f && px < MAP_WIDTH + 1.0f && py > -1.0f && py < MAP_HEIGHT + 1.0f)) {
        return 0;
    }
    x = static_cast<int32_t>(px);
    y = static_cast<int32_t>(py);
    return 1;
}

int CQVSAreaMap::GetGridPixelFromMapPixel(int32_t x, int32_t y, int32_t& gx, int32_t& gy) const {
    if (x < 0 || x > MAP_WIDTH || y < 0 || y > MAP_HEIGHT || m_nColumns < 1 || m_nRows < 1) {
        gx = -1;
        gy = -1;
        return 0;
    }
    // Rounds to the nearest cell: with 88 columns a cell is about 6.68 pixels wide, so pixel 100
    // gives 14.97 + 0.5 and lands in cell 15, and pixel 588 lands in cell 88.
    gx = static_cast<int32_t>(x / (static_cast<float>(MAP_WIDTH) / m_nColumns) + 0.5f);
    gy = static_cast<int32_t>(y / (static_cast<float>(MAP_HEIGHT) / m_nRows) + 0.5f);
    return 1;
}

void CQVSAreaMap::SetMapPointExplored(int32_t x, int32_t y) {
    int32_t gx, gy;
    if (m_pExploredBits == nullptr || !GetGridPixelFromMapPixel(x, y, gx, gy)) {
        return;
    }
    // Cells are numbered row by row with columns + 1 cells in a row. With 88 columns, cell (15, 3)
    // is bit 89 * 3 + 15 = 282, which is bit 26 of word 8. IsWorldPointExplored must use the same
    // formula.
    uint32_t bit = static_cast<uint32_t>((m_nColumns + 1) * gy + gx);
    if (bit / 32 < m_nWordCount) {
        m_pExploredBits[bit / 32] |= 1u << (bit % 32);
    }
}

static int32_t Clamp(int32_t v, int32_t high) {
    return v < 0 ? 0 : (v > high ? high : v);
}

void CQVSAreaMap::SetWorldPointExplored(const Vector& point, int32_t radius) {
    int32_t mx, my;
    if (m_pExploredBits == nullptr || !GetMapPixelFromWorldCoord(point, mx, my)) {
        return;
    }
    // Whole-number division makes the step no wider than a cell, 6 pixels against 6.68 for 88
    // columns, so neighbouring steps may share a cell but do not skip one.
    const int32_t stepX = MAP_WIDTH / m_nColumns;
    const int32_t stepY = MAP_HEIGHT / m_nRows;
    for (int32_t i = -radius; i <= radius; ++i) {
        int32_t reach = radius - (i < 0 ? -i : i);
        for (int32_t j = -reach; j <= reach; ++j) {
            // Without clamping, SetMapPointExplored would refuse pixels beyond the image; this way
            // they mark cells on its edge.
            SetMapPointExplored(Clamp(mx + i * stepX, MAP_WIDTH), Clamp(my + j * stepY, MAP_HEIGHT));
        }
    }
}

void CQVSAreaMap::SetEntireMapExplored() {
    if (m_pExploredBits != nullptr) {
        std::memset(m_pExploredBits, 0xFF, m_nWordCount * sizeof(uint32_t));
    }
}

int CQVSAreaMap::IsWorldPointExplored(const Vector& point) const {
    int32_t mx, my, gx, gy;
    if (m_pExploredBits == nullptr || !GetMapPixelFromWorldCoord(point, mx, my) ||
        !GetGridPixelFromMapPixel(mx, my, gx, gy)) {
        return 0;
    }
    uint32_t bit = static_cast<uint32_t>((m_nColumns + 1) * gy + gx);
    return bit / 32 < m_nWordCount && (m_pExploredBits[bit / 32] >> (bit % 32)) & 1u;
}

const uint32_t* CQVSAreaMap::GetMapData(uint32_t& count, int32_t& columns, int32_t& rows) const {
    if (m_pExploredBits == nullptr) {
        return nullptr;
    }
    count = m_nWordCount;
    columns = m_nColumns;
    rows = m_nRows;
    return m_pExploredBits;
}

float CQVSAreaMap::GetMapRotateCCWFromWorldOrientation(const Vector& direction) const {
    static const float kAxisTurn[4] = {0.0f, 180.0f, 90.0f, 270.0f};
    // An axis of 4 or more adds nothing, just as Rotate leaves such points unturned. A yaw of 30
    // with axis 3 gives 300.
    return Yaw(direction) + (m_nNorthAxis < 4 ? kAxisTurn[m_nNorthAxis] : 0.0f);
}

int CQVSAreaMap::PartySlotUsable(int index) const {
    return index >= 0 && index < PARTY_SLOTS && m_pExploredBits != nullptr;
}

void CQVSAreaMap::SetPartyMemberWorldLocation(int index, const Vector& point) {
    int32_t x, y;
    // A point outside the image leaves the member's last stored place unchanged.
    if (PartySlotUsable(index) && GetMapPixelFromWorldCoord(point, x, y)) {
        m_nPartyMapX[index] = x;
        m_nPartyMapY[index] = y;
    }
}

void CQVSAreaMap::SetPartyMemberWorldOrientation(int index, const Vector& direction) {
    if (PartySlotUsable(index)) {
        m_fPartyMapOrientation[index] = GetMapRotateCCWFromWorldOrientation(direction);
    }
}

int CQVSAreaMap::GetPartyMemberMapLocation(int index, int32_t& x, int32_t& y) const {
    // Both coordinates are stored together and valid pixels start at 0, so x alone shows whether a
    // place was ever set.
    if (!PartySlotUsable(index) || m_nPartyMapX[index] == -1) {
        return 0;
    }
    x = m_nPartyMapX[index];
    y = m_nPartyMapY[index];
    return 1;
}

float CQVSAreaMap::GetPartyMemberMapOrientation(int index) const {
    return PartySlotUsable(index) ? m_fPartyMapOrientation[index] : 0.0f;
}
