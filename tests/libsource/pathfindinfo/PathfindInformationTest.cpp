/*
 * Checks the record that holds one creature's path request: its starting values, the step
 * tolerance, the swaps of end points and two resets of different reach. ResetAtEndOfPath clears
 * the request and its results, while ResetGridSearchData drops only what the grid search left.
 * FillBuffers gives both reset tests a record with its fields moved off their defaults, so that a
 * field the reset forgets shows up.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>

#include "CPathfindInformation.h"

namespace {

TEST(PathfindInformation, Defaults) {
    CPathfindInformation info;
    EXPECT_FLOAT_EQ(info.m_fPersonalSpace, 0.6f);
    EXPECT_FLOAT_EQ(info.m_fHeight, 0.5f);
    EXPECT_EQ(info.m_bComplete, 1);
    EXPECT_EQ(info.m_oidOwner, CPathfindInformation::INVALID_OBJECT_ID);
    EXPECT_EQ(info.m_oidIgnore, CPathfindInformation::INVALID_OBJECT_ID);
    EXPECT_EQ(info.m_nStartPathPoint, -1);
    EXPECT_EQ(info.m_nPathPointStage, 1);
    EXPECT_EQ(info.m_nPending, -1);
    EXPECT_EQ(info.m_nBestDistance, 700);
    EXPECT_FLOAT_EQ(info.m_fBestChainThreshold, 100000.0f);
    EXPECT_EQ(info.m_vCutOrientation, Vector(1, 0, 0));
}

TEST(PathfindInformation, ComputeStepTolerance) {
    // The tolerance is divided by the space and cut toward zero: 1.5 / 0.6 = 2.5 gives 2, and -2.5
    // gives -2. A space of 0 skips the division, so 2.7 gives 2, and a quotient too large for the
    // integer is held at INT32_MAX.
    struct Case {
        float tolerance, space;
        int32_t steps;
    } cases[] = {
        {1.5f, 0.6f, 2}, {1.19f, 0.6f, 1}, {-1.5f, 0.6f, -2}, {2.7f, 0.0f, 2}, {1e30f, 1e-30f, INT32_MAX},
    };
    for (const Case& c : cases) {
        CPathfindInformation info;
        info.m_fEndTolerance = c.tolerance;
        info.m_fPersonalSpace = c.space;
        info.ComputeStepTolerance();
        EXPECT_EQ(info.m_nStepTolerance, c.steps) << c.tolerance << " / " << c.space;
    }
}

TEST(PathfindInformation, FlipsSwapAndRestore) {
    CPathfindInformation info;
    info.m_vEnd = Vector(1, 2, 3);
    info.m_fEndTolerance = 1.5f;
    info.m_oidEndArea = 7;
    info.m_vParkedEnd = Vector(4, 5, 6);
    info.m_fParkedEndTolerance = 0.5f;
    info.m_oidParkedEndArea = 8;
    // The end point, its tolerance and its area must move together, or the point would be paired
    // with the wrong area. The second flip brings back the first values.
    info.FlipTempEndPoints();
    EXPECT_EQ(info.m_vEnd, Vector(4, 5, 6));
    EXPECT_FLOAT_EQ(info.m_fEndTolerance, 0.5f);
    EXPECT_EQ(info.m_oidEndArea, 8u);
    info.FlipTempEndPoints();
    EXPECT_EQ(info.m_vEnd, Vector(1, 2, 3));
    EXPECT_FLOAT_EQ(info.m_fEndTolerance, 1.5f);
    EXPECT_EQ(info.m_oidEndArea, 7u);

    info.m_vStart = Vector(9, 9, 9);
    info.m_oidStartArea = 3;
    // This swap is between start and end, and the parked end takes no part.
    info.FlipStartEndPoints();
    EXPECT_EQ(info.m_vStart, Vector(1, 2, 3));
    EXPECT_EQ(info.m_oidStartArea, 7u);
    EXPECT_EQ(info.m_vEnd, Vector(9, 9, 9));
    EXPECT_EQ(info.m_oidEndArea, 3u);
}

// Fills every buffer the resets free so the sanitizer build sees leaks or
// double frees.
void FillBuffers(CPathfindInformation& info) {
    // The record takes ownership, so each buffer must come from new[] to match how it is freed.
    info.m_pfWayPoints = new float[4]{0, 0, 1, 1};
    info.m_nWayPoints = 4;
    info.m_nCurrentWayPoint = 2;
    info.m_pfRawPath = new float[2]{};
    info.m_nRawPath = 2;
    info.m_poidRouteAreas = new uint64_t[CPathfindInformation::MAX_ROUTE_AREAS]{};
    // One fewer than the areas, since a transition joins two neighbouring areas.
    info.m_poidRouteTransitions = new uint64_t[CPathfindInformation::MAX_ROUTE_AREAS - 1]{};
    info.m_nRouteLength = 2;
    info.m_bRouteFound = 1;
    info.m_poidExcludedTransitions = new uint64_t[1]{};
    info.m_nExcludedTransitions = 1;
    info.m_pnBestPartial = new int32_t[2]{};
    info.m_nBestPartial = 1;
    info.m_pGridSavedTable = new uint8_t[16]{};
    info.m_nGridSavedTableSize = 16;
    info.m_pnBestChain = new int32_t[1]{};
    info.m_nBestChain = 1;
    info.m_pfPass[1] = new float[2]{};
    info.m_pfFirstLeg = new float[2]{};
    // These values differ from the defaults on purpose: m_bComplete starts as 1, so only a 0 here
    // can show that the reset restores it.
    info.m_bComplete = 0;
    info.m_bReversed = 1;
    info.m_vStart = Vector(1, 1, 1);
    info.m_oidEndArea = 5;
    info.m_bCut = 1;
    info.m_vCutOrientation = Vector(0, 1, 0);
}

TEST(PathfindInformation, ResetAtEndOfPathClearsTheRequest) {
    CPathfindInformation info;
    FillBuffers(info);
    info.ResetAtEndOfPath();
    EXPECT_EQ(info.m_pfWayPoints, nullptr);
    EXPECT_EQ(info.m_nWayPoints, 0);
    EXPECT_EQ(info.m_nCurrentWayPoint, 0);
    EXPECT_EQ(info.m_poidRouteAreas, nullptr);
    EXPECT_EQ(info.m_nRouteLength, 0);
    EXPECT_EQ(info.m_nExcludedTransitions, 0);
    EXPECT_EQ(info.m_pnBestPartial, nullptr);
    EXPECT_EQ(info.m_pnBestChain, nullptr);
    EXPECT_EQ(info.m_bComplete, 1);
    EXPECT_EQ(info.m_bReversed, 0);
    EXPECT_EQ(info.m_vStart, Vector());
    EXPECT_EQ(info.m_oidEndArea, 0u);
    EXPECT_EQ(info.m_bCut, 0);
    EXPECT_EQ(info.m_vCutOrientation, Vector(1, 0, 0));
    // This reset leaves the threshold at FLT_MAX, unlike construction and the grid reset, which
    // set 100000.
    EXPECT_EQ(info.m_fBestChainThreshold, FLT_MAX);
    // Kept for reuse by the next grid search; freed with the record.
    EXPECT_NE(info.m_pGridSavedTable, nullptr);
}

TEST(PathfindInformation, GridResetKeepsWayPoints) {
    CPathfindInformation info;
    FillBuffers(info);
    info.ResetGridSearchData();
    EXPECT_EQ(info.m_pnBestPartial, nullptr);
    EXPECT_EQ(info.m_nBestDistance, 700);
    EXPECT_FLOAT_EQ(info.m_fBestChainThreshold, 100000.0f);
    // Way points and route are results that outlast a grid search, so they must come through
    // untouched.
    EXPECT_EQ(info.m_nWayPoints, 4);
    EXPECT_EQ(info.m_nRouteLength, 2);
}

}  // namespace
