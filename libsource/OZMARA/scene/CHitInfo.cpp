/*
 * Fills hit records for reuse: construction goes through Reset, which takes the three query
 * settings, puts the other options at their defaults and ends in ClearOutput, so no old answer
 * survives. ClearOutput alone keeps the query, ignore list included, for another test.
 */
#include "CHitInfo.h"

#include "COzmObject.h"

CHitInfo DefaultHitInfo(0, CHitInfo::kDefaultSurfaceMask, 0);
Vector g_HitCheckBoxExpansion;
float mindooralpha = 0.25f;
float gobspherescaling = 1.35f;
int alwaysdominspheres = 0;

CHitInfo::CHitInfo(int staticOnly, int surfaceMask, int boxMode) {
    Reset(staticOnly, surfaceMask, boxMode);
}

CHitInfo::~CHitInfo() {
    m_pHitObject.Set(nullptr);
}

void CHitInfo::Reset(int staticOnly, int surfaceMask, int boxMode) {
    m_nStaticOnly = staticOnly;
    m_nSurfaceMask = surfaceMask;
    m_nBoxMode = boxMode;
    m_pIgnoreList.Reset();
    m_nKeepEnd = 0;
    m_bSkipClassifiedModels = false;
    // The one option that starts on, so mindooralpha applies unless a caller clears it.
    m_bSkipFaded = true;
    m_bHonourIgnoreFlag = false;
    m_bSkipStaticGeometry = false;
    m_bIncludeFlaggedModels = false;
    ClearOutput();
}

void CHitInfo::ClearOutput() {
    m_nResult = 0;
    m_pHitObject.Set(nullptr);
    m_nHitSurface = 0;
    m_vHitNormal = Vector();
    m_pHitPartName = nullptr;
    m_nHitFace = -1;
    m_vHitPoint = Vector();
    m_vLocalHitPoint = Vector();
    m_pHitUserData = nullptr;
    m_pHitNode = nullptr;
}
