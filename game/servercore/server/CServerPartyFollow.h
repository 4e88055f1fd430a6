#pragma once
// The client party's follow data as the world server walks it: the
// leader's trail of recent positions and each member slot's follow record.
// The client party owns both; the server reaches them only through
// g_cServerQelAppServices (GetFollowTrail, GetFollowSlot), which give null
// without a client. The client party's trail records and resets in its own
// way (ProcessPoint and Reset are virtual). Game thread only.
#include <cstdint>

#include "Vector.h"

class CServerFollowTrail {
public:
    static constexpr int kPoints = 100;

    virtual ~CServerFollowTrail() = default;

    static int Next(int i) { return i >= kPoints - 1 ? 0 : i + 1; }
    static int Prev(int i) { return i <= 0 ? kPoints - 1 : i - 1; }

    // The trail restarts with the one point.
    virtual void Reset(const Vector& point, float yawDegrees);
    // Adds the point as the newest when it lies at least spacing (horizontally)
    // from the newest one.
    virtual void ProcessPoint(const Vector& point, float yawDegrees, float spacing);
    // Moves point (lying before trail point index) along the trail by
    // distance, no farther than target (lying before targetIndex); the
    // distance left over.
    float AdvancePointOnPath(Vector* point, int32_t* index, const Vector& target, int32_t targetIndex,
                             float distance) const;
    // The point distance back along the trail from the newest point, and the
    // index of the trail point after it; 0 when the trail is shorter.
    int GetPointBackFromStart(float distance, Vector* out, int32_t* index) const;
    // The offset rotated about the vertical axis by trail point i's facing.
    Vector RotatedOffset(int32_t i, const Vector& offset) const;

    Vector m_vPoints[kPoints];
    float m_fFacing[kPoints] = {};  // degrees
    int32_t m_nNewest = -1;
    int32_t m_nCount = 0;
};

// One member slot's follow record (slot 0 is the leader).
struct CServerFollowSlot {
    // -1 reset, 0 find path, 1 offset, 2 moving to path, 3 following path,
    // 4 moving to offset, 5 waiting for path, 6-9 waiting for the
    // destination, 10 teleport forward.
    int32_t m_nFollowState = -1;
    float m_fFollowDistance = 2.0f;
    Vector m_vTrailPoint;
    int32_t m_nTrailIndex = 0;
    Vector m_vFollowTargetPoint;
    int32_t m_nFollowTargetIndex = 0;
    Vector m_vFormationOffset;
    int32_t m_nStepCounter = 0;
    float m_fMeasuredSpeed = 0.0f;  // mm/s
    Vector m_vFacing;
    float m_fOffsetPathScale = 1.0f;
    Vector m_vCurrentFollowPosition;
    int32_t m_bResync = 0;
    int32_t m_bWaitForLeader = 0;
    uint32_t m_nTimeOnPath = 0;  // ms
    Vector m_vLeaderPosition;
};
