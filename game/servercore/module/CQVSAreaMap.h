#pragma once
#include <cstdint>

#include "Vector.h"

// The explored state of the current area's map and the map places of up to
// three party members. Three coordinate systems meet here: world metres,
// pixels of the 588 x 294 map image, and cells of the explored bitmap. The
// module owns one; the map screens read it directly. Game thread only.
class CQVSAreaMap {
public:
    static constexpr int MAP_WIDTH = 588;
    static constexpr int MAP_HEIGHT = 294;
    static constexpr int MAX_COLUMNS = 88;
    static constexpr int PARTY_SLOTS = 3;

    CQVSAreaMap();
    ~CQVSAreaMap();
    CQVSAreaMap(const CQVSAreaMap&) = delete;
    CQVSAreaMap& operator=(const CQVSAreaMap&) = delete;

    // Map points in map pixels. Nothing without enabled; the grid size, zoom
    // and north axis are taken on every call, the bitmap and the world-to-map
    // conversion only when there is no bitmap yet. Map or world points that
    // coincide on an axis give no map.
    void Initialize(int enabled, int32_t columns, uint32_t northAxis, int32_t mapPt1X, int32_t mapPt1Y,
                    float worldPt1X, float worldPt1Y, float worldPt2X, float worldPt2Y, int32_t mapPt2X,
                    int32_t mapPt2Y, int32_t zoom);
    // Copies the words only when they were saved for the current grid.
    void LoadSavedAreaMapData(const uint32_t* words, uint32_t count, int32_t columns, int32_t rows);

    // 1 when inside the map image; else 0 with x = y = -1.
    int GetMapPixelFromWorldCoord(const Vector& point, int32_t& x, int32_t& y) const;
    // 1, or 0 with gx = gy = -1 for a pixel outside the image.
    int GetGridPixelFromMapPixel(int32_t x, int32_t y, int32_t& gx, int32_t& gy) const;

    void SetMapPointExplored(int32_t x, int32_t y);
    // Marks the cells within radius cells (|i| + |j| <= radius) of the point.
    void SetWorldPointExplored(const Vector& point, int32_t radius);
    void SetEntireMapExplored();
    int IsWorldPointExplored(const Vector& point) const;
    // The words (count, columns and rows written), or null with the outputs
    // untouched when there is no bitmap.
    const uint32_t* GetMapData(uint32_t& count, int32_t& columns, int32_t& rows) const;

    // Degrees, not wrapped into 0 ... 360.
    float GetMapRotateCCWFromWorldOrientation(const Vector& direction) const;
    void SetPartyMemberWorldLocation(int index, const Vector& point);
    void SetPartyMemberWorldOrientation(int index, const Vector& direction);
    int GetPartyMemberMapLocation(int index, int32_t& x, int32_t& y) const;
    float GetPartyMemberMapOrientation(int index) const;

    uint32_t* m_pExploredBits;  // owned; null when there is no map
    uint32_t m_nWordCount;
    int32_t m_nColumns;
    int32_t m_nRows;
    uint32_t m_nNorthAxis;
    float m_fZoomScale;
    float m_fScaleX;
    float m_fScaleY;
    float m_fOffsetX;
    float m_fOffsetY;
    int32_t m_nPartyMapX[PARTY_SLOTS];  // -1: none
    int32_t m_nPartyMapY[PARTY_SLOTS];
    float m_fPartyMapOrientation[PARTY_SLOTS];  // degrees

private:
    void Rotate(float x, float y, float& rx, float& ry) const;
    int PartySlotUsable(int index) const;
};
