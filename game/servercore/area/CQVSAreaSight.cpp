/*
 * Answers whether a straight line through an area is clear, what the ground at a point is, and how
 * strongly obstacles lie between two points. Doors and placeables register bounding boxes in
 * m_aStaticBoxes; a line test first rejects boxes it cannot touch, then asks the object behind
 * each remaining box. ClearLineOfSight joins that test with the rooms' own, and
 * ComputeObstructionFactor calls it repeatedly to walk from obstacle to obstacle. In the line
 * tests 1 means clear and 0 blocked. InstallSightHooks connects doors and placeables to the box
 * list and fills the calls that are still unset.
 */
#include <algorithm>
#include <cmath>

#include "C2DA.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSPlaceable.h"
#include "CQVSRoom.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CWalkHitInfo.h"
#include "PVXPerformanceCounter.h"

// Both calls used here have a fallback when null, so line tests and timing work even before
// InstallSightHooks has run.
CQVSArea::SightCalls CQVSArea::s_cSightCalls;

namespace {

double NowMs() {
    return CQVSArea::s_cSightCalls.NowMs != nullptr ? CQVSArea::s_cSightCalls.NowMs() : CQVSArea::CounterNowMs();
}

// A coarse test: the line's bounding rectangle, grown by the radius in x and y, against the box;
// the height range is not grown. A line from x 2 to 6 with radius 0.5 covers 1.5 to 6.5, so a box
// starting at 6.4 passes in x and one at 7 does not. A diagonal line can pass without touching the
// box, so the object itself must still be asked.
bool BoxOverlaps(const CQVSArea::StaticBox& b, const Vector& from, const Vector& to, float lowZ, float highZ,
                 float radius) {
    return b.m_vMax.x >= std::min(from.x, to.x) - radius && b.m_vMin.x <= std::max(from.x, to.x) + radius &&
           b.m_vMax.y >= std::min(from.y, to.y) - radius && b.m_vMin.y <= std::max(from.y, to.y) + radius &&
           b.m_vMax.z >= lowZ && b.m_vMin.z <= highZ;
}

}  // namespace

// Calling this again changes nothing, as entries already set are kept.
void CQVSArea::InstallSightHooks() {
    // A world a test set up keeps its own line tests and clocks.
    if (s_cPlannerCalls.LineTest == nullptr) {
        s_cPlannerCalls.LineTest = DirectLineTest;
    }
    if (s_cPlannerCalls.NowUs == nullptr) {
        s_cPlannerCalls.NowUs = CounterNowUs;
    }
    if (s_cSightCalls.StaticObjectTest == nullptr) {
        s_cSightCalls.StaticObjectTest = StaticObjectLineTest;
    }
    if (s_cSightCalls.NowMs == nullptr) {
        s_cSightCalls.NowMs = CounterNowMs;
    }
    // This is a local copy, so the changes take effect only through SetCalls below. The add call
    // stands for the whole group: when it is set, the other two are left as they are too.
    CQVSDoor::Calls door = CQVSDoor::GetCalls();
    if (!door.AreaAddStaticBoundingBox) {
        door.AreaAddStaticBoundingBox = [](CQVSArea* area, uint64_t id, const Vector& boxMin,
                                           const Vector& boxMax) {
            area->AddStaticBoundingBox(id, boxMin, boxMax);
            // The new box is always last, so its index is the size less one. The index goes stale
            // once an earlier box is removed, for example from 2 to 1, which is why removal goes
            // by id.
            return static_cast<int>(area->m_aStaticBoxes.size()) - 1;
        };
        door.AreaRemoveStaticBoundingBox = [](CQVSArea* area, uint64_t id) {
            area->RemoveStaticBoundingBox(id);
        };
        door.PositionWalkable = [](CQVSArea* area, const Vector& p) { return area->PositionWalkable(p); };
        CQVSDoor::SetCalls(door);
    }
    // Same scheme as for doors, but placeables are given no walkability call here.
    CQVSPlaceable::Calls placeable = CQVSPlaceable::GetCalls();
    if (!placeable.AreaAddStaticBoundingBox) {
        placeable.AreaAddStaticBoundingBox = [](CQVSArea* area, uint64_t id, const Vector& boxMin,
                                                const Vector& boxMax) {
            area->AddStaticBoundingBox(id, boxMin, boxMax);
            return static_cast<int>(area->m_aStaticBoxes.size()) - 1;
        };
        placeable.AreaRemoveStaticBoundingBox = [](CQVSArea* area, uint64_t id) {
            area->RemoveStaticBoundingBox(id);
        };
        CQVSPlaceable::SetCalls(placeable);
    }
}

// Removing first keeps at most one box per id, so a repeated add replaces the old box and moves it
// to the end of the list.
void CQVSArea::AddStaticBoundingBox(uint64_t id, const Vector& boxMin, const Vector& boxMax) {
    RemoveStaticBoundingBox(id);
    m_aStaticBoxes.push_back(StaticBox{id, boxMin, boxMax});
}

// Later boxes move up and keep their order; an unknown id leaves the list as it was.
void CQVSArea::RemoveStaticBoundingBox(uint64_t id) {
    m_aStaticBoxes.erase(std::remove_if(m_aStaticBoxes.begin(), m_aStaticBoxes.end(),
                                        [id](const StaticBox& b) { return b.m_oid == id; }),
                         m_aStaticBoxes.end());
}

// Compares ids rather than pointers. A null list excludes nothing, and null entries are passed
// over.
int CQVSArea::GetIsIDInExcludeList(uint64_t id, const CQelArrayList<CGameObject*>* list) {
    if (list == nullptr) {
        return 0;
    }
    for (int i = 0; i < list->m_nCount; ++i) {
        if (list->m_pData[i] != nullptr && list->m_pData[i]->m_idSelf == id) {
            return 1;
        }
    }
    return 0;
}

int CQVSArea::NoNoneWalkPolysInStaticObject(uint64_t id, const Vector& from, const Vector& to, float lowZ,
                                            float highZ, float radius, CWalkHitInfo* hit) {
    return s_cSightCalls.StaticObjectTest != nullptr
               ? s_cSightCalls.StaticObjectTest(this, id, from, to, lowZ, highZ, radius, hit)
               : StaticObjectLineTest(this, id, from, to, lowZ, highZ, radius, hit);
}

// Passes the line to the door's or placeable's own test. An id that finds no object, or one of
// another kind, gives 0, so its box counts as blocking.
int CQVSArea::StaticObjectLineTest(CQVSArea* area, uint64_t id, const Vector& from, const Vector& to, float lowZ,
                                   float highZ, float radius, CWalkHitInfo* hit) {
    CGameObject* object = area->LookUp(id);
    if (object == nullptr) {
        return 0;
    }
    if (CQVSDoor* door = object->AsQVSDoor()) {
        return door->NoNonWalkPolysInDoor(from, to, lowZ, highZ, radius, hit);
    }
    if (CQVSPlaceable* placeable = object->AsQVSPlaceable()) {
        return placeable->NoNonWalkPolys(from, to, lowZ, highZ, radius, hit);
    }
    return 0;
}

// Goes through the whole list instead of stopping at the first blocker, because the nearest one
// must be reported. When nothing blocks, blockingId and hit are left untouched.
int CQVSArea::NoNonWalkPolysDetailed(const Vector& from, const Vector& to, float lowZ, float highZ,
                                     float radius, uint64_t* blockingId, CQelArrayList<CGameObject*>* exclude,
                                     int handleTransparent, CWalkHitInfo* hit, int closedDoorsOnly) {
    int result = 1;
    // The nearest blocker is the one reported, so that a search stepping
    // past it meets the next one.
    float nearest = -1.0f;
    for (size_t i = 0; i < m_aStaticBoxes.size(); ++i) {
        // A copy, not a reference, so it stays valid even if a call below changes the list.
        const StaticBox box = m_aStaticBoxes[i];
        if (closedDoorsOnly) {
            CGameObject* object = LookUp(box.m_oid);
            CQVSDoor* door = object != nullptr ? object->AsQVSDoor() : nullptr;
            // Passes over known objects that are not doors and doors whose open state is not 0. A
            // box whose object cannot be found is still tested.
            if (object != nullptr && (door == nullptr || door->GetOpenState() != 0)) {
                continue;
            }
        }
        if (!BoxOverlaps(box, from, to, lowZ, highZ, radius) || GetIsIDInExcludeList(box.m_oid, exclude)) {
            continue;
        }
        CWalkHitInfo local;
        // Preset to the start, so a test that blocks without giving a stop position counts as
        // distance 0 and thus as nearest.
        local.m_vStopPosition = from;
        if (NoNoneWalkPolysInStaticObject(box.m_oid, from, to, lowZ, highZ, radius, &local)) {
            continue;
        }
        Vector d = local.m_vStopPosition - from;
        // Squared distances are enough for comparing and save the root. On a tie the box met first
        // stays.
        float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (nearest < 0.0f || distance < nearest) {
            nearest = distance;
            local.m_oidObject = box.m_oid;
            if (blockingId != nullptr) {
                *blockingId = box.m_oid;
            }
            if (hit != nullptr) {
                *hit = local;
            }
        }
        if (handleTransparent) {
            // The retest writes its own blocker through this pointer; a local copy keeps the
            // caller's nearest blocker from being overwritten.
            uint64_t id = box.m_oid;
            // With &=, one blocker that cannot be seen through settles the result at 0 for good. A
            // door that can be is added to the exclude list, so blockingId may name such a door
            // although the result is 1.
            result &= HandleTransparentDoors(from, to, lowZ, highZ, radius, &id, exclude);
        } else {
            result = 0;
        }
    }
    return result;
}

// The plain form: nothing is excluded, and a door blocks whether or not it can be seen through.
int CQVSArea::NoNonWalkPolys(const Vector& from, const Vector& to, float lowZ, float highZ, float radius,
                             CWalkHitInfo* hit, int closedDoorsOnly) {
    return NoNonWalkPolysDetailed(from, to, lowZ, highZ, radius, nullptr, nullptr, 0, hit, closedDoorsOnly);
}

// Gives 0, still blocked, unless the blocker is a door that does not block sight and there is a
// list to add it to. The door is then excluded and the same line tested again. The retest passes 0
// for handleTransparent, which keeps the recursion one level deep.
int CQVSArea::HandleTransparentDoors(const Vector& from, const Vector& to, float lowZ, float highZ,
                                     float radius, uint64_t* blockingId,
                                     CQelArrayList<CGameObject*>* exclude) {
    if (blockingId == nullptr || *blockingId == kNoObject) {
        return 0;
    }
    CGameObject* object = LookUp(*blockingId);
    CQVSDoor* door = object != nullptr ? object->AsQVSDoor() : nullptr;
    if (door == nullptr || exclude == nullptr) {
        return 0;
    }
    if (door->GetBlockSight() != 0) {
        return 0;
    }
    exclude->Add(object);
    return NoNonWalkPolysDetailed(from, to, lowZ, highZ, radius, blockingId, exclude, 0, nullptr, 0);
}

// Looks at doors only, and the first blocking door in list order decides, not the nearest. With
// handleTransparent set, the retest covers placeables as well.
int CQVSArea::NoNonWalkPolysInDoors(const Vector& from, const Vector& to, float lowZ, float highZ,
                                    float radius, uint64_t* blockingId, CQelArrayList<CGameObject*>* exclude,
                                    int handleTransparent) {
    for (size_t i = 0; i < m_aStaticBoxes.size(); ++i) {
        const StaticBox box = m_aStaticBoxes[i];
        CGameObject* object = LookUp(box.m_oid);
        if (object == nullptr || object->AsQVSDoor() == nullptr ||
            !BoxOverlaps(box, from, to, lowZ, highZ, radius) || GetIsIDInExcludeList(box.m_oid, exclude) ||
            NoNoneWalkPolysInStaticObject(box.m_oid, from, to, lowZ, highZ, radius, nullptr)) {
            continue;
        }
        uint64_t id = box.m_oid;
        if (blockingId != nullptr) {
            *blockingId = id;
        }
        if (!handleTransparent) {
            return 0;
        }
        // HandleTransparentDoors refuses a null list, so a temporary one stands in for the length
        // of the call.
        CQelArrayList<CGameObject*> empty;
        return HandleTransparentDoors(from, to, lowZ, highZ, radius, &id,
                                      exclude != nullptr ? exclude : &empty);
    }
    return 1;
}

int CQVSArea::ClearLineOfSight(const Vector& from, const Vector& to, Vector* hitPoint, uint64_t* blockingId,
                               uint64_t excluded1, uint64_t excluded2, int handleTransparent,
                               int alwaysTestRooms) {
    CQelArrayList<CGameObject*> exclude;
    // Ids that are unset, not found or not a CQVSObject are left out of the list, so they exclude
    // nothing.
    for (uint64_t id : {excluded1, excluded2}) {
        CGameObject* object = id != kNoObject ? LookUp(id) : nullptr;
        if (object != nullptr && object->AsQVSObject() != nullptr) {
            exclude.Add(object);
        }
    }
    CWalkHitInfo hit;
    hit.m_vStopPosition = to;
    // The height range is the line's own and the radius is tiny, so this tests almost a bare line.
    int result = NoNonWalkPolysDetailed(from, to, std::min(from.z, to.z), std::max(from.z, to.z), 0.001f,
                                        blockingId, &exclude, handleTransparent, &hit, 0);
    if (!result && hitPoint != nullptr) {
        *hitPoint = hit.m_vStopPosition;
    }
    // Once an object blocks, the rooms are skipped unless alwaysTestRooms asks for them.
    if ((result || alwaysTestRooms) && m_nRoomCount > 0) {
        // Starts at the largest finite float so that the first room hit is taken; every room is
        // then tried and the nearest hit kept.
        float best = 3.4028235e38f;
        for (int i = 0; i < m_nRoomCount; ++i) {
            Vector roomHit = to;
            if (m_pRooms[i].ClearLineOfSight(from, to, &roomHit, blockingId)) {
                continue;
            }
            result = 0;
            Vector d = roomHit - from;
            float distance = d.x * d.x + d.y * d.y + d.z * d.z;
            if (distance < best) {
                best = distance;
                if (hitPoint != nullptr) {
                    *hitPoint = roomHit;
                }
                // A room hit reports no object, which is how ComputeObstructionFactor tells it
                // from a door or placeable.
                if (blockingId != nullptr) {
                    *blockingId = kNoObject;
                }
            }
        }
    }
    return result;
}

int CQVSArea::GetSurfaceMaterial(const Vector& p) {
    int triangle = -1;
    CQVSRoom* room = GetRoom(p, &triangle, nullptr);
    return room != nullptr && room->m_pWalkMesh != nullptr ? room->m_pWalkMesh->GetSurfaceMaterial(p) : 0;
}

// The material under the point picks the row, and a nonzero "Walk" entry means walkable. A point
// in no room, a missing walk mesh or table, or a failed read all give 0.
int CQVSArea::PositionWalkable(const Vector& p) {
    int triangle = -1;
    CQVSRoom* room = GetRoom(p, &triangle, nullptr);
    if (room == nullptr || room->m_pWalkMesh == nullptr) {
        return 0;
    }
    int material = room->m_pWalkMesh->GetSurfaceMaterialWalkCheckOnly(p);
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->m_pSurfaceMaterialTable
                      : nullptr;
    int walk = 0;
    return table != nullptr && table->GetINTEntry(material, CQelString("Walk"), &walk) && walk != 0 ? 1 : 0;
}

// Adds 0.4 for each room hit or new placeable and 0.55 for each new door, up to 1. A door and then
// a wall give 0.95; a placeable after them makes 1.35, returned as 1.
float CQVSArea::ComputeObstructionFactor(const Vector& first, const Vector& second) {
    double start = NowMs();
    Vector hitPoint = second;
    uint64_t blocking = kNoObject;
    if (ClearLineOfSight(first, second, &hitPoint, &blocking, kNoObject, kNoObject, 0, 0)) {
        return 0.0f;
    }
    float factor = 0.0f;
    // A door or placeable counts once: where two overlap (or a line starts
    // inside one) each hop steps only 0.1 on, and the two would take turns.
    uint64_t counted[kMaxObstructionHops];
    int countedObjects = 0;
    // Each hop passes one obstacle; the hop cap bounds the loop where the
    // clock alone would not.
    for (int hop = 0; hop < kMaxObstructionHops && NowMs() - start < kObstructionTimeMs; ++hop) {
        CGameObject* object = blocking != kNoObject ? LookUp(blocking) : nullptr;
        const bool again = blocking != kNoObject && std::find(counted, counted + countedObjects, blocking) !=
                                                        counted + countedObjects;
        if (blocking != kNoObject && !again) {
            counted[countedObjects++] = blocking;
        }
        if (blocking == kNoObject || (!again && object != nullptr && object->AsQVSPlaceable() != nullptr)) {
            factor += 0.4f;
        } else if (!again && object != nullptr && object->AsQVSDoor() != nullptr) {
            factor += 0.55f;
        }
        if (factor > 1.0f) {
            return 1.0f;
        }
        // The next test starts 0.1 beyond the last hit, towards the target, so that it does not
        // meet the same surface again.
        Vector direction = second - hitPoint;
        direction.Normalize();
        Vector next = hitPoint + direction * 0.1f;
        // Saved before the reset, because the obstacle just passed must be excluded from the next
        // test: the short step may still end inside it. Only this latest one is excluded, so an
        // earlier one can turn up again.
        uint64_t excluded = blocking;
        blocking = kNoObject;
        if (ClearLineOfSight(next, second, &hitPoint, &blocking, excluded, kNoObject, 0, 0)) {
            return factor;
        }
    }
    // When the hops or the time run out, the sum so far is the answer.
    return factor;
}

// Uses the server's current area. A second point exactly at the origin gives 0 without any line
// test.
float GetObstructionFactor(const Vector& first, const Vector& second) {
    if (second == Vector(0.0f, 0.0f, 0.0f)) {
        return 0.0f;
    }
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return GetObstructionFactorIn(server != nullptr ? server->GetCurrentArea() : nullptr, first, second);
}

float GetObstructionFactorIn(CQVSArea* area, const Vector& first, const Vector& second) {
    if (second == Vector(0.0f, 0.0f, 0.0f)) {
        return 0.0f;
    }
    // No area also gives 0, so a caller cannot tell that case from a clear line.
    return area != nullptr ? area->ComputeObstructionFactor(first, second) : 0.0f;
}
