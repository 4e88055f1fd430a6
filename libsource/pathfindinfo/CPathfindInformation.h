#pragma once
#include <cstdint>

#include "Vector.h"

// A creature's path-search state: one movement request and everything each
// planning stage needs to resume on a later AI update. Owned by the creature
// (or by an area for its sound paths); game thread only. Every array here is
// owned, allocated with new[] and freed by the resets or by Shutdown.
// Way-point and path counts are numbers of floats (two per x, y point).
class CPathfindInformation {
public:
    static constexpr uint64_t INVALID_OBJECT_ID = 0x7F000000;
    static constexpr int32_t MAX_ROUTE_AREAS = 10;

    CPathfindInformation();
    ~CPathfindInformation();
    CPathfindInformation(const CPathfindInformation&) = delete;
    CPathfindInformation& operator=(const CPathfindInformation&) = delete;

    // Sets every field to its default; owned arrays are dropped, not freed,
    // so call it only on a fresh record or after Shutdown.
    void Initialize();
    void Shutdown();

    void ResetAtEndOfPath();
    void ResetInterAreaSearchData();
    void ResetInterAreaPathSearchData();
    // The saved grid table is kept: the next grid search reuses its memory.
    void ResetGridSearchData();
    void ResetWayPointData();
    // The tile stages of earlier designs hold no data here; these remain the
    // reset points the planners call.
    void ResetInterTileSearchData();
    void ResetIntraTileSearchData();

    void FlipStartEndPoints();
    void FlipTempEndPoints();
    void ComputeStepTolerance();
    // severity 0 or 2; diagnostics are dropped.
    void HandlePathfindError(int severity, const char* message);

    // The owned float arrays (way points, raw path, legs, smoothing passes):
    // a new copy of count floats, never null; and a release that empties.
    static float* CopyFloats(const float* values, int32_t count);
    static void FreeFloats(float*& array, int32_t& count);

    // Request and radii
    int32_t m_bNoPartialPath;
    float m_fPersonalSpace;
    float m_fCreaturePersonalSpace;
    int32_t m_nSpare;
    float m_fCameraSpace;
    float m_fHeight;
    float m_fHitDistance = 0.5f;
    int32_t m_bGridLeg;
    int32_t m_bReserved;
    int32_t m_bClosestResult;
    int32_t m_nMoveResult;
    uint64_t m_oidOwner;
    uint64_t m_oidTarget;
    uint64_t m_oidIgnore;
    uint64_t m_oidReserved;
    int32_t m_nSearchCalls;
    int32_t m_nReserved;
    Vector m_vParkedEnd;
    float m_fParkedEndTolerance;
    uint64_t m_oidParkedEndArea;
    int32_t m_bNewSearch;
    Vector m_vEnd;
    float m_fEndTolerance;
    int32_t m_nStepTolerance = 0;
    uint64_t m_oidEndArea;
    Vector m_vStart;
    uint64_t m_oidStartArea;
    int32_t m_bReversed;
    int32_t m_bComplete;

    // Way points: x, y pairs from the start to the destination.
    int32_t m_nWayPoints;
    float* m_pfWayPoints;
    int32_t m_nRawPath;
    float* m_pfRawPath;
    int32_t m_nCurrentWayPoint;  // float index of the point being walked to

    // Area route
    int32_t m_bRouteFound;
    int32_t m_bKeepRoute;
    int32_t m_nRouteLength;
    uint64_t* m_poidRouteAreas;        // room for MAX_ROUTE_AREAS
    uint64_t* m_poidRouteTransitions;  // room for MAX_ROUTE_AREAS - 1
    int32_t m_nExcludedTransitions;
    uint64_t* m_poidExcludedTransitions;
    uint64_t m_oidIgnoreStatic;

    // Way-point cut, written by the creature's walking
    int32_t m_bCut;
    int32_t m_nCutValue;
    uint8_t m_nCutCounter;
    int32_t m_nCutWayPointsLeft;
    Vector m_vCutPosition;
    Vector m_vCutOrientation;

    // Grid search
    float m_fGridReserved;
    int32_t m_nGridStartDistance;
    float m_fGridReserved2;
    Vector m_vGridOrigin;
    Vector m_vGridU;
    Vector m_vGridV;
    Vector m_vGridW;
    int32_t* m_pnCellPath;  // allocated per call by the grid search
    int32_t m_nCellPath = 0;
    float m_fGridReservedDepth;
    int32_t m_nGridSavedBound;
    // Deepening passes the kept search has run; its first-pass limits
    // apply to the search's first pass only, not to each call going on with it.
    int32_t m_nGridSavedIterations = 0;
    uint8_t* m_pGridSavedTable;  // bytes; kept between calls of one search
    int32_t m_nGridSavedTableSize;
    Vector m_vGridSavedStart;
    Vector m_vGridSavedEnd;
    int32_t m_nBestPartial;
    int32_t* m_pnBestPartial;
    int32_t m_nBestDistance;

    // In-area planning, path-point search and smoothing
    int32_t m_bUseGrid;
    int32_t m_bPartialLine;
    int32_t m_nFirstDirectLine = 0;
    uint8_t m_nReservedByte;
    int32_t m_nStartPathPoint;
    int32_t m_nEndPathPoint;
    int32_t* m_pnPathPointChain;
    int32_t m_nPathPointChain;
    uint8_t* m_pPathPointSavedTable;  // bytes; kept between calls of one search
    int32_t m_nPathPointSavedTableSize;
    Vector m_vPathPointSavedStart;
    Vector m_vPathPointSavedEnd;
    float m_fPathPointSavedBound;
    float m_fBestChainThreshold;
    int32_t* m_pnBestChain;
    int32_t m_nBestChain;
    int32_t m_nPathPointStage;
    Vector m_vParkedStart;
    Vector m_vParkedLegEnd;
    int32_t m_nFirstLeg;
    float* m_pfFirstLeg;
    int32_t m_nLastLeg;
    float* m_pfLastLeg;
    float m_fPathPointReserved;
    int32_t m_bIgnoreCreatures;
    int32_t m_nSmoothStage;
    int32_t m_nPass[3];
    float* m_pfPass[3];
    int32_t m_nRestartIndex;
    int32_t m_nPending;
    float* m_pfPending;
    int32_t m_nReserved2;
    int32_t m_bKeepEnd;
    int32_t m_nWalkFlag;
    Vector m_vWalkTarget;
    uint64_t m_oidBlockingCreature;
    Vector m_vBlockerPosition;
    uint64_t m_oidFoundEnemy;
    float m_fMoveData[4];
    // The walker's own request state, kept by the creature's movement.
    int32_t m_bClientPath = 0;
    int32_t m_nClientPathNumber = 0;
    int32_t m_nBumpCount = 0;
    int32_t m_bStopInReach = 0;
    int32_t m_bMoveAway = 0;
    int32_t m_bCloseToAttackTarget = 0;
    int32_t m_nAvoidanceSide = 0;
    uint32_t m_nForcedDeadlineDay = 0;
    uint32_t m_nForcedDeadlineTime = 0;
};
