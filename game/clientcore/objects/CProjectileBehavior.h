#pragma once
// One step of a client projectile's flight plan: where it goes, in what
// time and by which motion law. A value the plan does not name is 0, the
// object none and the sound row -1.
#include <cstdint>

#include "Vector.h"

class CProjectileBehavior {
public:
    // Motion laws.
    enum : uint8_t {
        kHoming = 1,
        kBallistic = 2,
        kBurstUp = 4,
        kAccelerating = 5,
        kSpiral = 6,
        kLinked = 7,
        kBurst = 9,
        kSpiralLeadIn = 10,
        kJump = 11,
        kLinkedBurstUp = 12,
        kHomingThenThrowBack = 13
    };

    // A world point; with an object, an offset from that object's aim point.
    Vector m_vDestination;
    // What facing mode 1 faces; refreshed each frame while the step has an
    // object.
    Vector m_vAimPoint;
    uint64_t m_oidObject = 0x7F000000;
    // Projectile type of the projectiles the step spawns when it starts.
    int32_t m_nChildType = 0;
    uint32_t m_nDuration = 0;  // ms
    // The next step starts when this much of the step is left (0: at its end).
    uint32_t m_nLeadTime = 0;  // ms
    // Below 0 the step runs its full time; 0 or more it ends on arrival at
    // its destination or within this distance of its object.
    float m_fArrivalRadius = 0.0f;
    uint8_t m_nChildCount = 0;
    uint8_t m_nKind = 0;
    // "GrenadeSND" row played when a ballistic step starts; -1 for none.
    int32_t m_nSoundRow = -1;
};
