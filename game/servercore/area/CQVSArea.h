#pragma once
#include <cstdint>

#include "CGameObject.h"
#include "CQelArrayList.h"
#include "Vector.h"

// A server area (object type 4). Only what the server application and the
// module ask of it is here: its object list, its events, its update and its
// load. Loading reads nothing and succeeds with an empty area; safe-location
// searches and walkmesh queries come with the area's spatial queries and
// find nothing yet. Game thread only.
class CQVSArea : public CGameObject {
public:
    explicit CQVSArea(uint64_t id = INVALID_OBJECT_ID);
    ~CQVSArea() override;

    CQVSArea* AsQVSArea() override { return this; }

    // Owns eventData from the call on; it is freed here.
    virtual void EventHandler(uint32_t kind, uint64_t callerId, void* eventData, uint32_t day, uint32_t time);
    // A walkable point within radius of position, written to out; 0 when
    // there is none (out is left alone).
    virtual int ComputeSafeLocation(const Vector& position, float radius, uint64_t creatureId, int flag,
                                    Vector* out);
    // 1 when the area loaded (savedGame: from a saved game's object list).
    virtual int LoadArea(int savedGame);
    // Takes every object out of the area before it is destroyed.
    virtual void ClearObjects();
    // The area's share of an AI pass; its result.
    virtual int AIUpdate();
    // Records the exiting object and runs the area's on-exit script.
    virtual void RunOnExitScript(uint64_t exitingId);

    // Ids of the objects in the area, kept in ascending x order.
    CQelArrayList<uint64_t> m_aGameObjects;
    uint64_t m_oidLastExited;
};
