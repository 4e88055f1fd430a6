#pragma once
#include <cstdint>

#include "Vector.h"

class CPathfindInformation;

// Extra clearance, in metres, added to both creatures' spaces around a blocker.
extern float fPlotAroundCreatureAditionalSpace;

// A detour candidate: the entry point, hexagon corners, the exit point.
struct CAvoidCreaturePath {
    static constexpr int MAX_POINTS = 8;
    Vector points[MAX_POINTS];
    int count = 0;
};

// Plans a walker's way around a creature standing in its path: a hexagon
// around the blocker, the way points' crossings of it, and the better of the
// two ways round spliced into the walker's way points. Way-point segment k
// runs from point k - 1 to point k. The side toggle survives between detours
// so that successive detours start on alternate sides.
class CAvoidCreature {
public:
    CAvoidCreature();

    // 1 detour spliced in, 0 none, -2 the walker's destination is inside the
    // hexagon (way points untouched).
    int PlotPathAroundCreature(uint64_t walkerId, uint64_t blockerId);

    void ComputeHexPoints(const Vector& centre, const Vector& direction, float radius);
    int IsPointInHex(const Vector& p) const;
    int FindEntryAndExit(const CPathfindInformation& info);
    int GetClosestPointTo(const Vector& p) const;
    // Uses the side toggle: set goes left, clear goes right.
    CAvoidCreaturePath FindPath() const;
    CAvoidCreaturePath FindPath_Left() const;
    CAvoidCreaturePath FindPath_Right() const;
    // 1 when every leg is clear; otherwise 0 with the creature that blocked
    // (or none) in blockingId.
    int IsPathClear(uint64_t walkerId, const CAvoidCreaturePath& path, uint64_t* blockingId) const;
    int SideClearOfObstructions(uint64_t walkerId, const Vector& from, const Vector& to,
                                uint64_t* blockingId) const;
    void InsertPathSegmentBetween(int entrySegment, int exitSegment, const CAvoidCreaturePath& path,
                                  CPathfindInformation& info) const;

    int32_t m_nSide;  // 0: the next detour tries the right-hand way first
    Vector m_vCorners[6];
    int32_t m_nEntrySegment;
    int32_t m_nEntrySide;
    Vector m_vEntry;
    int32_t m_nExitSegment;
    int32_t m_nExitSide;
    Vector m_vExit;

private:
    void Reset();
    void RecordCrossing(int side, int segment, const Vector& p, int& count);
    void NoteFoundEnemy(uint64_t walkerId, uint64_t creatureId) const;
};
