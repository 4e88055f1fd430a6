/*
 * Keeps grass settings in a list indexed directly by surface row; rows that were never set hold
 * unused defaults, which the lookups report as absent.
 */
#include "OzmGrass.h"

#include <cstring>

List<COzmGrassInfo> g_GrassInfo;

COzmGrassInfo::COzmGrassInfo()
    : m_szTextureName{}, m_fDensity(0.0f), m_fQuadSize(0.0f), m_fProbability{0.25f, 0.25f, 0.25f, 0.25f},
      m_bInUse(false) {}

void OzmGrassClearInfo() {
    g_GrassInfo.Reset();
}

void OzmGrassAddInfo(int row, const COzmGrassInfo& info) {
    if (row < 0 || row >= kGrassSurfaceRows)
        return;
    // Row 5 on an empty table grows it to six entries, 0 to 5, and only row 5 is then marked in
    // use.
    while (g_GrassInfo.count <= row)
        g_GrassInfo.Add(COzmGrassInfo());
    COzmGrassInfo& stored = g_GrassInfo[row];
    stored = info;
    const float* p = info.m_fProbability;
    const float sum = p[0] + p[1] + p[2] + p[3];
    // Chances 1, 1, 2, 0 sum to 4 and become 0.25, 0.25, 0.5, 0; a sum of exactly 1 leaves the
    // values copied above.
    for (int k = 0; k < 4; ++k) {
        if (sum == 0.0f)
            stored.m_fProbability[k] = 0.25f;
        else if (sum != 1.0f)
            stored.m_fProbability[k] = p[k] / sum;
    }
    std::memcpy(stored.m_szTextureName, info.m_szTextureName, sizeof stored.m_szTextureName);
    stored.m_szTextureName[COzmGrassInfo::kNameBytes - 1] = '\0';
    stored.m_bInUse = true;
}

bool OzmGrassMaterialInUse(int row) {
    return row >= 0 && row < g_GrassInfo.count && g_GrassInfo[row].m_bInUse;
}

const COzmGrassInfo* OzmGrassGetInfo(int row) {
    return OzmGrassMaterialInUse(row) ? &g_GrassInfo[row] : nullptr;
}
