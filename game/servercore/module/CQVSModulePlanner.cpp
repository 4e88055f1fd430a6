// Path planning entry: routes of areas linked by transitions, and the
// in-area planner that tries the straight line before searching.
#include <cmath>

#include "CPathfindInformation.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSModule.h"
#include "CQVSTrigger.h"

namespace {

// An unfinished search may answer 1 on calls 1 to 100; from call 101 on, PlotPathInArea turns that
// 1 into a failure.
constexpr int kMaxPlanningCalls = 100;
// Counts transitions, one fewer than the areas they link, which is also the size of the transition
// array.
constexpr int kMaxRouteDepth = CPathfindInformation::MAX_ROUTE_AREAS - 1;

// The array holds flat x, y pairs and m_nWayPoints counts floats, so a path of two points has the
// count 4. The old array is freed here, so no pointer into it may be kept across a call.
void SetWayPoints(CPathfindInformation* s, const Vector& from, const Vector& to) {
    delete[] s->m_pfWayPoints;
    s->m_pfWayPoints = new float[4]{from.x, from.y, to.x, to.y};
    s->m_nWayPoints = 4;
    s->m_nCurrentWayPoint = 0;
}

// The end the in-area search aims at: short of the request's end by the end
// tolerance, so the walker stops within it.
Vector EffectiveEnd(const CPathfindInformation* s) {
    const Vector& start = s->m_vStart;
    const Vector& end = s->m_vEnd;
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float d2 = dx * dx + dy * dy;
    // The length test also keeps d, the divisor below, away from zero.
    if (s->m_fEndTolerance <= 0.001f || s->m_bKeepEnd || d2 < 1e-8f) {
        return Vector(end.x, end.y, 0.0f);
    }
    const float d = std::sqrt(d2);
    if (d <= s->m_fEndTolerance) {
        return Vector(start.x, start.y, 0.0f);
    }
    // Start (0, 0), end (10, 0) and tolerance 2 give back = 0.1999 and a goal at x = 8.001, which
    // is 1.999 from the end and so just inside the tolerance.
    const float back = (s->m_fEndTolerance - 0.001f) / d;
    return Vector(end.x - dx * back, end.y - dy * back, 0.0f);
}

// Bisects along from -> to for the farthest point the walker reaches in a
// straight line: six tests, the last passing one being the farthest.
int PartialWalk(CQVSArea* area, const CPathfindInformation* s, const Vector& from, const Vector& to,
                Vector* farthest) {
    // With a wall at 0.6 of the way the tests fall at 0.5, 0.75, 0.625, 0.5625, 0.59375 and
    // 0.609375, and 0.59375 is kept. With no obstacle the last test is at 0.984375, so the end
    // itself is not reached. If every test fails, farthest stays unset and the result is 0.
    float u = 0.5f;
    int found = 0;
    for (float step = 0.25f; step >= 0.0078125f; step *= 0.5f) {
        const Vector p(from.x + (to.x - from.x) * u, from.y + (to.y - from.y) * u, 0.0f);
        if (area->PlannerLineTest(from, p, s->m_fPersonalSpace) == 1) {
            *farthest = p;
            found = 1;
            u += step;
        } else {
            u -= step;
        }
    }
    return found;
}

// Swaps whole x, y pairs, never single floats: (1, 2) (3, 4) (5, 6) becomes (5, 6) (3, 4) (1, 2).
void ReverseWayPoints(CPathfindInformation* s) {
    const int n = s->m_nWayPoints / 2;
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        std::swap(s->m_pfWayPoints[2 * i], s->m_pfWayPoints[2 * j]);
        std::swap(s->m_pfWayPoints[2 * i + 1], s->m_pfWayPoints[2 * j + 1]);
    }
}

// Both arrays get their full size, zeroed, so InterAreaDFS can write at any depth it allows
// without growing them.
void AllocateRoute(CPathfindInformation* s) {
    delete[] s->m_poidRouteAreas;
    delete[] s->m_poidRouteTransitions;
    s->m_poidRouteAreas = new uint64_t[CPathfindInformation::MAX_ROUTE_AREAS]();
    s->m_poidRouteTransitions = new uint64_t[CPathfindInformation::MAX_ROUTE_AREAS - 1]();
}

// Grows the list by one on each call; the old entries must be copied before their array is freed.
void ExcludeTransition(CPathfindInformation* s, uint64_t id) {
    uint64_t* grown = new uint64_t[s->m_nExcludedTransitions + 1];
    for (int i = 0; i < s->m_nExcludedTransitions; ++i) {
        grown[i] = s->m_poidExcludedTransitions[i];
    }
    grown[s->m_nExcludedTransitions++] = id;
    delete[] s->m_poidExcludedTransitions;
    s->m_poidExcludedTransitions = grown;
}

}  // namespace

// Answers 3 for failure, 2 for a finished path and 1 when the caller must call again to continue
// the search.
int CQVSModule::PlotPath(CPathfindInformation* s, int32_t timeSlice) {
    if (s == nullptr) {
        return 3;
    }
    if (s->m_bNewSearch) {
        // Keeping the route is good for one search only: the in-area data is reset, the areas and
        // transitions stay.
        if (s->m_bKeepRoute) {
            s->ResetInterTileSearchData();
            s->ResetGridSearchData();
            s->m_bKeepRoute = 0;
        } else {
            // Saved around the reset so that the direction the request asked for holds in the new
            // search.
            const int32_t reversed = s->m_bReversed;
            s->ResetInterAreaSearchData();
            s->m_bReversed = reversed;
        }
        // Must be zero here, because PlotPathInArea makes its direct line test only when its own
        // increment brings the count to 1.
        s->m_nSearchCalls = 0;
        s->m_bComplete = 0;
        s->m_bNewSearch = 0;
    } else if (s->m_bComplete) {
        return 2;
    }
    return PlotInterAreaPath(s, timeSlice);
}

int CQVSModule::PlotInterAreaPath(CPathfindInformation* s, int32_t timeSlice) {
    if (s->m_oidStartArea == s->m_oidEndArea) {
        if (!s->m_bRouteFound) {
            AllocateRoute(s);
            s->m_poidRouteAreas[0] = s->m_oidStartArea;
            s->m_nRouteLength = 1;
            s->m_bRouteFound = 1;
        }
    } else if (s->m_bRouteFound) {
        // The previous call put the real end back before it returned, so the leg's goal at the
        // first transition is swapped in again for this call.
        s->FlipTempEndPoints();
    } else if (!ComputeInterAreaPath(s)) {
        return 3;
    }
    int result = PlotPathInArea(s, timeSlice);
    // The first leg cannot be walked, so its transition is barred and another route is sought.
    // Each such failure adds one transition to the excluded list.
    if (result == 3 && s->m_nRouteLength >= 2 && s->m_poidRouteTransitions != nullptr) {
        ExcludeTransition(s, s->m_poidRouteTransitions[0]);
        s->ResetInterAreaPathSearchData();
        // The real end has to be back in place first: the route search compares against
        // m_oidEndArea, and SetIntraAreaGoal parks whatever end it finds.
        s->FlipTempEndPoints();
        if (!ComputeInterAreaPath(s)) {
            return 3;
        }
        // The new leg is a search of its own: counted afresh and not yet
        // complete, or the next call would report a path it never planned.
        s->m_nSearchCalls = 0;
        s->m_bComplete = 0;
        result = 1;
    }
    if (s->m_nRouteLength >= 2) {
        s->FlipTempEndPoints();
    }
    return result;
}

// Deepens the search one transition at a time, so the first route found uses the fewest
// transitions the search can find: a route over two is tried only after limit 1 has failed.
int CQVSModule::ComputeInterAreaPath(CPathfindInformation* s) {
    AllocateRoute(s);
    s->m_nRouteLength = CPathfindInformation::MAX_ROUTE_AREAS;
    s->m_bRouteFound = 0;
    for (int limit = 1; limit <= kMaxRouteDepth && !s->m_bRouteFound; ++limit) {
        s->m_poidRouteAreas[0] = s->m_oidStartArea;
        ClearRouteMarks();
        if (CQVSArea* area = GetArea()) {
            // The module's own area is cleared separately, as the marked list holds only targets
            // of transitions.
            area->m_nRouteVisited = 0;
        }
        s->m_bRouteFound = InterAreaDFS(0, limit, s);
    }
    ClearRouteMarks();
    if (!s->m_bRouteFound) {
        return 0;
    }
    SetIntraAreaGoal(s);
    return 1;
}

// Ids that no longer lead to an area are skipped, and an id listed twice does no harm.
void CQVSModule::ClearRouteMarks() {
    for (int i = 0; i < m_aRouteMarkedAreas.m_nCount; ++i) {
        CGameObject* object = LookUpObject(m_aRouteMarkedAreas.m_pData[i]);
        if (CQVSArea* area = object != nullptr ? object->AsQVSArea() : nullptr) {
            area->m_nRouteVisited = 0;
        }
    }
    m_aRouteMarkedAreas.SetSize(0);
}

// The caller has already stored the area for this depth. Transition [depth] leads from area
// [depth] to area [depth + 1], and a failed branch is simply overwritten by the next one. An end
// found at depth 2 gives a length of 3 areas and 2 transitions.
int CQVSModule::InterAreaDFS(int depth, int limit, CPathfindInformation* s) {
    if (s->m_poidRouteAreas[depth] == s->m_oidEndArea) {
        s->m_nRouteLength = depth + 1;
        return 1;
    }
    // Tested after the end area, so an area exactly at the limit can still match. The second bound
    // keeps the writes at depth and depth + 1 inside both arrays.
    if (depth >= limit || depth >= kMaxRouteDepth) {
        return 0;
    }
    uint64_t* list = nullptr;
    const int n = GenerateInterAreaDFSSuccessors(depth, s, &list);
    CGameObject* here = LookUpObject(s->m_poidRouteAreas[depth]);
    CQVSArea* area = here != nullptr ? here->AsQVSArea() : nullptr;
    int found = 0;
    for (int i = 0; i < n && !found && area != nullptr; ++i) {
        s->m_poidRouteTransitions[depth] = list[i];
        CQVSArea* next = area->TransitionTargetArea(list[i]);
        if (next == nullptr) {
            continue;
        }
        s->m_poidRouteAreas[depth + 1] = next->m_idSelf;
        found = InterAreaDFS(depth + 1, limit, s);
    }
    delete[] list;
    return found;
}

// Counts first with no buffer, then fills one of that size. The caller owns the list and frees it
// with delete[]; it stays null when the result is 0 for want of an area or a transition.
int CQVSModule::GenerateInterAreaDFSSuccessors(int depth, CPathfindInformation* s, uint64_t** out) {
    *out = nullptr;
    // The transitions leading out of the area the route has reached.
    CGameObject* object = LookUpObject(s->m_poidRouteAreas[depth]);
    CQVSArea* area = object != nullptr ? object->AsQVSArea() : nullptr;
    if (area == nullptr) {
        return 0;
    }
    const int capacity =
        area->CountAreaTransitionTriggers(nullptr, 0, s->m_nExcludedTransitions, s->m_poidExcludedTransitions);
    if (capacity == 0) {
        return 0;
    }
    *out = new uint64_t[capacity];
    const int n =
        area->CountAreaTransitionTriggers(*out, capacity, s->m_nExcludedTransitions, s->m_poidExcludedTransitions);
    for (int i = 0; i < n; ++i) {
        if (CQVSArea* target = area->TransitionTargetArea((*out)[i])) {
            m_aRouteMarkedAreas.Add(target->m_idSelf);
        }
    }
    return n;
}

// Turns a route into a goal inside the start area: the real end is parked and the first transition
// takes its place. A route of one area keeps its end.
void CQVSModule::SetIntraAreaGoal(CPathfindInformation* s) {
    if (s->m_nRouteLength < 2 || s->m_poidRouteTransitions == nullptr) {
        return;
    }
    s->m_vParkedEnd = s->m_vEnd;
    s->m_fParkedEndTolerance = s->m_fEndTolerance;
    s->m_oidParkedEndArea = s->m_oidEndArea;
    const uint64_t transition = s->m_poidRouteTransitions[0];
    CGameObject* object = LookUpObject(transition);
    if (CQVSTrigger* trigger = object != nullptr ? object->AsQVSTrigger() : nullptr) {
        Vector inside;
        if (!trigger->GetClosestPointWithinTrigger(s->m_vStart, inside)) {
            return;
        }
        s->m_vEnd = inside;
        // No tolerance, so the walker goes to the point inside the trigger and does not stop short
        // of it.
        s->m_fEndTolerance = 0.0f;
    } else if (CQVSDoor* door = object != nullptr ? object->AsQVSDoor() : nullptr) {
        s->m_vEnd = door->GetNearestActionPoint(s->m_vStart, 1);
        // A door is approached, not entered: a personal space of 0.3 gives a tolerance of 0.8
        // around the action point.
        s->m_fEndTolerance = s->m_fPersonalSpace + 0.5f;
    }
    // Has to follow the changes to the end and its tolerance above.
    s->ComputeStepTolerance();
    s->m_oidEndArea = s->m_oidStartArea;
    s->m_oidTarget = transition;
}

int CQVSModule::PlotPathInArea(CPathfindInformation* s, int32_t timeSlice) {
    CQVSArea* area = GetArea();
    // Only the module's current area can be planned in, and the request must start there.
    if (area == nullptr || area->m_idSelf != s->m_oidStartArea) {
        return 3;
    }
    ++s->m_nSearchCalls;
    // Lent to the area for this call only; the pointer is cleared before the return, so a return
    // added in between must clear it too.
    area->m_pPlannerState = s;
    const Vector start(s->m_vStart.x, s->m_vStart.y, 0.0f);
    Vector end = EffectiveEnd(s);
    // Tested once per search; later calls reuse the stored answer, also for the fallback below.
    if (s->m_nSearchCalls == 1) {
        s->m_nFirstDirectLine = area->PlannerLineTest(start, end, s->m_fPersonalSpace);
    }
    int line = s->m_nFirstDirectLine;
    if (s->m_bPartialLine) {
        if (line != 1 && !s->m_bReversed) {
            Vector farthest;
            // -4 matches no search branch below, so a failed partial walk goes on to the failure
            // handling without a search.
            line = PartialWalk(area, s, start, end, &farthest) ? 1 : -4;
            if (line == 1) {
                end = farthest;
            }
        }
        s->m_bPartialLine = 0;
        s->m_bUseGrid = 0;
    }
    int outcome = 3;
    CGameObject* owner = LookUpObject(s->m_oidOwner);
    CQVSCreature* creature = owner != nullptr ? owner->AsQVSCreature() : nullptr;
    if (line == 1) {
        SetWayPoints(s, start, end);
        // A creature at AI level 0 gets no search, only the straight line or the partial walk
        // below.
        outcome = 2;
    } else if (creature != nullptr && creature->m_nAILevel == 0) {
        outcome = 3;
    } else if (s->m_bUseGrid) {
        outcome = area->PlotGridPath(s, timeSlice);
    } else if (line == 0 || line == -1 || line == -2 || line == -3) {
        outcome = area->m_nPathPointCount > 0 ? area->PlotPathPointPath(s, timeSlice)
                                               : area->PlotGridPath(s, timeSlice);
    }
    if (outcome == 1 && s->m_nSearchCalls > kMaxPlanningCalls) {
        outcome = 3;
    }
    // Falls back to walking as far as possible towards the full end, not the one shortened by the
    // tolerance. A first line test of -1 rules this out.
    if (outcome == 3) {
        s->m_nPathPointStage = 1;
        if (!s->m_bNoPartialPath) {
            // These way points already run from the start, so the reversal below must not touch
            // them.
            s->m_bReversed = 0;
            Vector farthest;
            const Vector goal(s->m_vEnd.x, s->m_vEnd.y, 0.0f);
            if (s->m_nFirstDirectLine != -1 && PartialWalk(area, s, start, goal, &farthest)) {
                SetWayPoints(s, start, farthest);
                outcome = 2;
            }
        }
    }
    // A reversed search ran from the far end, so the points and the two ends are turned round
    // together to keep them in agreement.
    if (outcome == 2 && s->m_bReversed) {
        ReverseWayPoints(s);
        s->m_bReversed = 0;
        s->FlipStartEndPoints();
    }
    if (outcome == 2 || outcome == 3) {
        s->m_bComplete = 1;
    }
    area->m_pPlannerState = nullptr;
    return outcome;
}
