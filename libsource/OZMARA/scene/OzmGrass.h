#pragma once
// The grass information table: per walk-surface row (0 to 31), the grass
// texture, density, blade size, colours and the chances of the four
// texture variants. The area fills it when it loads (before it spawns its
// rooms) and empties it when it unloads. Game thread only.
#include "List.h"
#include "Vector.h"

struct COzmGrassInfo {
    static constexpr int kNameBytes = 32;
    // An unused row: no texture, no blades, equal variant chances.
    COzmGrassInfo();

    char m_szTextureName[kNameBytes];
    // Blades per unit of area.
    float m_fDensity;
    // Width and height of one blade.
    float m_fQuadSize;
    Vector m_vDiffuse;
    Vector m_vAmbient;
    Vector m_vEmissive;
    // Lower-left, lower-right, upper-left and upper-right quarter of the
    // texture.
    float m_fProbability[4];
    bool m_bInUse;
};

// The surface rows grass can grow on.
constexpr int kGrassSurfaceRows = 32;

extern List<COzmGrassInfo> g_GrassInfo;

// Empties the table (its storage stays).
void OzmGrassClearInfo();
// Stores the row (0 to 31; others are refused), filling the rows below it
// with unused defaults; the variant chances are scaled to sum to 1 (all 0:
// equal chances).
void OzmGrassAddInfo(int row, const COzmGrassInfo& info);
bool OzmGrassMaterialInUse(int row);
// The row when it is in use, else null.
const COzmGrassInfo* OzmGrassGetInfo(int row);
