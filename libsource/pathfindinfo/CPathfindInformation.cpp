/*
 * Keeps the state of one movement request between planning calls: setting it up, copying and
 * releasing its arrays, and clearing it in layers. The resets are nested: ending a path clears the
 * request and then the inter-area search, which clears the area route, which in turn clears the
 * grid, way-point and tile data. Shutdown starts from the inter-area reset and then frees the
 * arrays that the resets leave alone.
 */
#include "CPathfindInformation.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace {

// Nulling the pointer makes a second release harmless, since delete[] on null does nothing.
template <typename T>
void FreeArray(T*& p) {
    delete[] p;
    p = nullptr;
}

// Truncates toward zero; NaN gives 0 and values beyond int32 saturate, where
// a plain conversion would be undefined.
int32_t TruncateToInt(float f) {
    if (!(f == f)) {
        return 0;
    }
    // INT32_MAX has no exact float; the literal rounds to 2147483648, the first value too large to
    // convert, so smaller floats stay below the limit.
    if (f >= 2147483647.0f) {
        return INT32_MAX;
    }
    if (f <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(f);
}

}  // namespace

// Sets fields that Initialize leaves alone, then calls it. m_pnBestPartial must be null here
// because the resets pass it to delete[]; m_oidIgnore keeps its value through a later Initialize.
CPathfindInformation::CPathfindInformation() {
    m_fGridReserved = 0.0f;
    m_nGridStartDistance = 0;
    m_fGridReserved2 = 0.0f;
    m_vGridOrigin = m_vGridU = m_vGridV = m_vGridW = Vector();
    m_vGridSavedStart = m_vGridSavedEnd = Vector();
    m_vPathPointSavedStart = m_vPathPointSavedEnd = Vector();
    m_vParkedStart = m_vParkedLegEnd = Vector();
    m_vCutPosition = Vector();
    m_nWalkFlag = 0;
    m_vWalkTarget = Vector();
    m_vBlockerPosition = Vector();
    m_pnBestPartial = nullptr;
    m_oidIgnore = INVALID_OBJECT_ID;
    Initialize();
}

CPathfindInformation::~CPathfindInformation() {
    Shutdown();
}

void CPathfindInformation::Initialize() {
    m_bNoPartialPath = 0;
    m_fPersonalSpace = 0.6f;
    m_fCreaturePersonalSpace = 0.6f;
    m_nSpare = 0;
    m_fCameraSpace = 0.6f;
    m_fHeight = 0.5f;
    m_bGridLeg = m_bReserved = m_bClosestResult = m_nMoveResult = 0;
    m_oidOwner = m_oidTarget = m_oidReserved = INVALID_OBJECT_ID;
    m_nSearchCalls = m_nReserved = 0;
    m_vParkedEnd = Vector();
    m_fParkedEndTolerance = 0.0f;
    m_oidParkedEndArea = 0;
    m_bNewSearch = 0;
    m_vEnd = Vector();
    m_fEndTolerance = 0.0f;
    m_oidEndArea = 0;
    m_vStart = Vector();
    m_oidStartArea = 0;
    m_bReversed = 0;
    m_bComplete = 1;

    m_nWayPoints = m_nRawPath = m_nCurrentWayPoint = 0;
    m_pfWayPoints = m_pfRawPath = nullptr;

    m_bRouteFound = m_bKeepRoute = m_nRouteLength = m_nExcludedTransitions = 0;
    m_poidRouteAreas = m_poidRouteTransitions = m_poidExcludedTransitions = nullptr;
    m_oidIgnoreStatic = INVALID_OBJECT_ID;

    m_bCut = m_nCutValue = m_nCutWayPointsLeft = 0;
    m_nCutCounter = 0;
    m_vCutOrientation = Vector(1.0f, 0.0f, 0.0f);

    m_pnCellPath = nullptr;
    m_fGridReservedDepth = 700.0f;
    m_nGridSavedBound = 0;
    m_nGridSavedIterations = 0;
    m_pGridSavedTable = nullptr;
    m_nGridSavedTableSize = 0;
    m_nBestPartial = 0;
    m_nBestDistance = 700;

    m_bUseGrid = m_bPartialLine = 0;
    m_nReservedByte = 0;
    m_nStartPathPoint = m_nEndPathPoint = -1;
    m_pnPathPointChain = nullptr;
    m_nPathPointChain = 0;
    m_pPathPointSavedTable = nullptr;
    m_nPathPointSavedTableSize = 0;
    m_fPathPointSavedBound = 0.0f;
    m_fBestChainThreshold = 100000.0f;
    m_pnBestChain = nullptr;
    m_nBestChain = 0;
    m_nPathPointStage = 1;
    m_nFirstLeg = m_nLastLeg = 0;
    m_pfFirstLeg = m_pfLastLeg = nullptr;
    m_fPathPointReserved = 700.0f;
    m_bIgnoreCreatures = m_nSmoothStage = 0;
    for (int i = 0; i < 3; ++i) {
        m_nPass[i] = 0;
        m_pfPass[i] = nullptr;
    }
    m_nRestartIndex = 0;
    m_nPending = -1;
    m_pfPending = nullptr;
    m_nReserved2 = m_bKeepEnd = 0;
    m_oidBlockingCreature = m_oidFoundEnemy = INVALID_OBJECT_ID;
    for (float& f : m_fMoveData) {
        f = 0.0f;
    }
}

// The inter-area reset frees the route, way points, raw path and best results. What follows are
// the arrays it keeps, such as the saved tables, legs and smoothing passes.
void CPathfindInformation::Shutdown() {
    ResetInterAreaSearchData();
    FreeArray(m_pnCellPath);
    FreeArray(m_pGridSavedTable);
    m_nGridSavedTableSize = 0;
    FreeArray(m_pnPathPointChain);
    m_nPathPointChain = 0;
    FreeArray(m_pPathPointSavedTable);
    m_nPathPointSavedTableSize = 0;
    FreeArray(m_pfFirstLeg);
    FreeArray(m_pfLastLeg);
    m_nFirstLeg = m_nLastLeg = 0;
    for (int i = 0; i < 3; ++i) {
        FreeArray(m_pfPass[i]);
        m_nPass[i] = 0;
    }
    FreeArray(m_pfPending);
}

// Clears the start, end and parked end before dropping the search built on them. Radii and the
// owner and target ids stay.
void CPathfindInformation::ResetAtEndOfPath() {
    m_bUseGrid = 0;
    m_vStart = Vector();
    m_oidStartArea = 0;
    m_vParkedEnd = Vector();
    m_fParkedEndTolerance = 0.0f;
    m_oidParkedEndArea = 0;
    m_bNewSearch = 0;
    m_vEnd = Vector();
    m_fEndTolerance = 0.0f;
    m_oidEndArea = 0;
    ResetInterAreaSearchData();
}

// Excluded transitions are dropped here and not in the route reset called below, so the route
// alone can be reset without forgetting which transitions were ruled out.
void CPathfindInformation::ResetInterAreaSearchData() {
    FreeArray(m_poidExcludedTransitions);
    m_nExcludedTransitions = 0;
    m_bReversed = 0;
    m_bComplete = 1;
    m_bGridLeg = m_bReserved = m_bClosestResult = 0;
    ResetInterAreaPathSearchData();
}

void CPathfindInformation::ResetInterAreaPathSearchData() {
    FreeArray(m_poidRouteAreas);
    FreeArray(m_poidRouteTransitions);
    m_bRouteFound = m_bKeepRoute = m_nRouteLength = 0;
    ResetGridSearchData();
    ResetWayPointData();
    ResetInterTileSearchData();
    m_vPathPointSavedStart = m_vPathPointSavedEnd = Vector();
    m_fPathPointSavedBound = 0.0f;
    FreeArray(m_pnBestChain);
    m_nBestChain = 0;
    m_fPathPointReserved = 700.0f;
    // Must come after ResetGridSearchData, which sets the same field to 100000: a route reset ends
    // with FLT_MAX, a grid reset alone with 100000.
    m_fBestChainThreshold = FLT_MAX;
}

void CPathfindInformation::ResetGridSearchData() {
    m_fGridReservedDepth = 700.0f;
    m_nGridSavedBound = 0;
    m_nGridSavedIterations = 0;
    m_vGridSavedStart = m_vGridSavedEnd = Vector();
    m_nBestPartial = 0;
    FreeArray(m_pnBestPartial);
    m_nBestDistance = 700;
    m_fBestChainThreshold = 100000.0f;
}

void CPathfindInformation::ResetWayPointData() {
    FreeArray(m_pfWayPoints);
    FreeArray(m_pfRawPath);
    m_nWayPoints = m_nRawPath = m_nCurrentWayPoint = 0;
    m_bCut = m_nCutValue = m_nCutWayPointsLeft = 0;
    m_nCutCounter = 0;
    m_vCutPosition = Vector();
    m_vCutOrientation = Vector(1.0f, 0.0f, 0.0f);
}

void CPathfindInformation::ResetInterTileSearchData() {
    ResetIntraTileSearchData();
}

void CPathfindInformation::ResetIntraTileSearchData() {}

// The end tolerance and m_bReversed stay unchanged; a second call restores the order.
void CPathfindInformation::FlipStartEndPoints() {
    std::swap(m_vStart, m_vEnd);
    std::swap(m_oidStartArea, m_oidEndArea);
}

// Exchanges the destination with the parked one, tolerance and area included, so a second call
// brings the first one back.
void CPathfindInformation::FlipTempEndPoints() {
    std::swap(m_vEnd, m_vParkedEnd);
    std::swap(m_fEndTolerance, m_fParkedEndTolerance);
    std::swap(m_oidEndArea, m_oidParkedEndArea);
}

// Expresses the end tolerance in whole steps of personal space: 1.5 with a space of 0.6 gives 2.5,
// truncated to 2. With a zero space the division is skipped and the tolerance itself is truncated,
// so 1.5 gives 1.
void CPathfindInformation::ComputeStepTolerance() {
    float steps = m_fPersonalSpace == 0.0f ? m_fEndTolerance : m_fEndTolerance / m_fPersonalSpace;
    m_nStepTolerance = TruncateToInt(steps);
}

// Allocates at least one float, so a zero or negative count still yields a pointer to release;
// values is not read then. The caller owns the copy.
float* CPathfindInformation::CopyFloats(const float* values, int32_t count) {
    float* copy = new float[count > 0 ? count : 1];
    for (int32_t i = 0; i < count; ++i) {
        copy[i] = values[i];
    }
    return copy;
}

void CPathfindInformation::FreeFloats(float*& array, int32_t& count) {
    FreeArray(array);
    count = 0;
}

void CPathfindInformation::HandlePathfindError(int /*severity*/, const char* /*message*/) {}
