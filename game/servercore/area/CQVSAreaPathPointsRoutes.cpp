// The area's transitions into other areas, listed for the module's route
// search.
#include "CQVSArea.h"
#include "CQVSDoor.h"
#include "CQVSObject.h"
#include "CQVSTrigger.h"

// Resolves objects of the area to the areas they lead to and lists the ones a route search can
// still use. A trigger leads to its target area if it is marked as an area transition, and a door
// leads to the area of its linked object. Anything that cannot be resolved gives null and is
// passed over by the listing. Areas already marked as visited are passed over too, so the marks
// steer what successive listings return.
CQVSArea* CQVSArea::TransitionTargetArea(uint64_t id) {
    CGameObject* object = LookUp(id);
    if (object == nullptr) {
        return nullptr;
    }
    if (CQVSTrigger* trigger = object->AsQVSTrigger()) {
        if (trigger->m_bAreaTransition != 1) {
            return nullptr;
        }
        CGameObject* target = LookUp(trigger->GetTargetArea());
        return target != nullptr ? target->AsQVSArea() : nullptr;
    }
    if (CQVSDoor* door = object->AsQVSDoor()) {
        CQVSObject* linked = door->GetIsLinked() ? door->GetLinkedObject() : nullptr;
        CGameObject* target = linked != nullptr ? LookUp(linked->GetAreaId()) : nullptr;
        return target != nullptr ? target->AsQVSArea() : nullptr;
    }
    return nullptr;
}

// Works in two modes. Without out it counts the matches and marks nothing, so two triggers into
// the same area count as 2. With out it marks each target as it is listed, so the second trigger
// is skipped and the count is 1. The marks are left set on return.
int CQVSArea::CountAreaTransitionTriggers(uint64_t* out, int capacity, int excludedCount,
                                          const uint64_t* excluded) {
    int count = 0;
    for (int i = 0; i < m_aGameObjects.m_nCount; ++i) {
        const uint64_t id = m_aGameObjects.m_pData[i];
        CQVSArea* target = TransitionTargetArea(id);
        if (target == nullptr || target->m_nRouteVisited != 0) {
            continue;
        }
        bool skip = false;
        for (int k = 0; excluded != nullptr && k < excludedCount && !skip; ++k) {
            skip = excluded[k] == id;
        }
        if (skip) {
            continue;
        }
        if (out != nullptr) {
            // The capacity check comes before the mark, so a target that no longer fits stays
            // unvisited.
            if (count >= capacity) {
                break;
            }
            out[count] = id;
            target->m_nRouteVisited = 1;
        }
        ++count;
    }
    return count;
}
