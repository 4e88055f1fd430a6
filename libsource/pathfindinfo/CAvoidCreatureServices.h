#pragma once
#include <cstdint>

#include "Vector.h"

class CPathfindInformation;

// What the detour planner needs from the world server. The server installs
// its implementation in g_pAvoidCreatureServices at start-up; without one
// the planner plans no detour. Game thread only.
class CAvoidCreatureServices {
public:
    virtual ~CAvoidCreatureServices();

    // The creature's path-search state; null when the id names no creature.
    virtual CPathfindInformation* GetPathfindInformation(uint64_t creatureId) = 0;
    virtual Vector GetPosition(uint64_t creatureId) = 0;
    // The creature's facing as a direction vector.
    virtual Vector GetOrientation(uint64_t creatureId) = 0;
    // How creatureId regards towardId, 0 (hostile) to 100.
    virtual int GetReputation(uint64_t creatureId, uint64_t towardId) = 0;
    virtual int GetCommandable(uint64_t creatureId) = 0;
    // Runs the named script with the creature as its caller.
    virtual void RunScript(const char* scriptName, uint64_t callerId) = 0;
    // Walkable ground height of the current area under the point.
    virtual float ComputeHeight(const Vector& point) = 0;
    // The area's straight-line walk test for the walker: 1 clear, 0 left the
    // rooms, -1 not walkable, -2 door or placeable, -3 creature (its id goes
    // to blockingId), -4 no such walker.
    virtual int TestDirectLine(uint64_t walkerId, const Vector& from, const Vector& to, float radius,
                               float height, uint64_t* blockingId) = 0;
};

extern CAvoidCreatureServices* g_pAvoidCreatureServices;
