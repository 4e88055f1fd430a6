// The staged path-point search: its driver, the legs that connect the start
// and the end to the chain of path points, and the join of both legs and the
// chain into one raw path that is smoothed over several calls.
#include <cstring>
#include <vector>

#include "CPathfindInformation.h"
#include "CQVSArea.h"

namespace {

// Replaces an owned float array by a copy of values.
void SetFloats(float** array, int32_t* count, const std::vector<float>& values) {
    // The old array is released together with its old count, so this has to happen before the
    // count is overwritten.
    CPathfindInformation::FreeFloats(*array, *count);
    *count = static_cast<int32_t>(values.size());
    *array = CPathfindInformation::CopyFloats(values.data(), *count);
}

}  // namespace

// Runs one time slice of the search. The result is 1 when the caller must call again, 2 when the
// path is finished and 3 on failure. The stages run in the order 1, 4, 2, 3, 5, and the stage
// number kept in the state lets the next call resume where this one stopped.
int CQVSArea::PlotPathPointPath(CPathfindInformation* state, int32_t timeSlice) {
    if (state == nullptr) {
        return 3;
    }
    const double entryUs = PlannerNowUs();
    CPathfindInformation* savedPlanner = m_pPlannerState;
    SearchState* savedSearch = m_pCurrentSearchState;
    // The search state lives on this stack frame, so the area's pointer to it must be put back
    // before returning. Saving the old pointers also keeps an outer search intact.
    SearchState search = SearchStateFor(state);
    m_pPlannerState = state;
    m_pCurrentSearchState = &search;
    const int result = PathPointRunStages(state, timeSlice, entryUs);
    m_pPlannerState = savedPlanner;
    m_pCurrentSearchState = savedSearch;
    return result;
}

int CQVSArea::PathPointRunStages(CPathfindInformation* state, int32_t slice, double entryUs) {
    // Each stage either returns or hands on to a later one, so one call
    // passes through at most the five stages.
    for (int visits = 0; visits < 5; ++visits) {
        int result = 0;
        switch (state->m_nPathPointStage) {
            case 4:
                result = PathPointChainStage(state, slice, entryUs);
                break;
            case 2:
                result = PathPointFirstLegStage(state, slice, entryUs);
                break;
            case 3:
                result = PathPointLastLegStage(state, slice, entryUs);
                break;
            // The join is the last stage and has nothing to hand on to, so its result goes
            // straight to the caller.
            case 5:
                return PathPointJoinStage(state, entryUs);
            // Stage 1 and any unknown number both start the search from the beginning.
            default:
                state->m_nPathPointStage = 1;
                result = PathPointStartStage(state, slice, entryUs);
                break;
        }
        // Zero means the stage finished with time to spare and has set the next stage number, so
        // the loop goes on within the same call.
        if (result != 0) {
            return result;
        }
    }
    return 1;
}

// Checks both the place in the chain and the point index stored there, since the chain is kept
// across calls. On failure out is left untouched.
int CQVSArea::PathPointChainPosition(const CPathfindInformation* state, int32_t i, Vector* out) const {
    if (state->m_pnPathPointChain == nullptr || i < 0 || i >= state->m_nPathPointChain) {
        return 0;
    }
    const int32_t point = state->m_pnPathPointChain[i];
    if (m_pPathPoints == nullptr || point < 0 || static_cast<uint32_t>(point) >= m_nPathPointCount) {
        return 0;
    }
    *out = Vector(m_pPathPoints[point].m_fX, m_pPathPoints[point].m_fY, 0.0f);
    return 1;
}

// The search state was built from the planner state when the call began, so a later change has to
// be written to both.
void CQVSArea::PathPointIgnoreCreatures(CPathfindInformation* state, int32_t flag) {
    state->m_bIgnoreCreatures = flag;
    if (m_pCurrentSearchState != nullptr) {
        m_pCurrentSearchState->m_bIgnoreCreatures = flag;
    }
}

// Borrows the grid planner for one leg by putting the leg's ends in place of the real start and
// end. The real ends come back after every call, even when the grid search needs more time, so the
// next call swaps them in again.
int CQVSArea::PathPointGridLeg(CPathfindInformation* state, const Vector& start, const Vector& end,
                               int32_t slice, float** leg, int32_t* count) {
    state->m_vParkedStart = state->m_vStart;
    state->m_vParkedLegEnd = state->m_vEnd;
    // One argument may refer to the state's own field: the first leg passes m_vStart as start and
    // the last leg passes m_vEnd as end. Each is then assigned to itself, so neither is
    // overwritten before it is read.
    state->m_vStart = start;
    state->m_vEnd = end;
    state->m_bGridLeg = 1;
    const int result = PlotGridPath(state, slice);
    state->m_bGridLeg = 0;
    state->m_vStart = state->m_vParkedStart;
    state->m_vEnd = state->m_vParkedLegEnd;
    // A finished grid path changes owner: the leg takes over the array and the raw path is
    // emptied, so the two never hold the same memory.
    if (result == 2) {
        delete[] * leg;
        *leg = state->m_pfRawPath;
        *count = state->m_nRawPath;
        state->m_pfRawPath = nullptr;
        state->m_nRawPath = 0;
    }
    return result;
}

// Connects the start to the first chain point, by a straight line if the line test returns 1 and
// by a grid search otherwise. If the grid search fails, that point is dropped and the next one
// becomes the goal, until one point is left.
int CQVSArea::PathPointFirstLegStage(CPathfindInformation* state, int32_t slice, double entryUs) {
    Vector p;
    if (!PathPointChainPosition(state, 0, &p)) {
        state->m_nPathPointStage = 1;
        return 3;
    }
    // Creatures are ignored while the chain has more than one point. With a single point left they
    // count. The flag is cleared again on the ways out below, so it does not leak into later
    // stages.
    PathPointIgnoreCreatures(state, state->m_nPathPointChain > 1);
    const Vector& start = state->m_vStart;
    if (PlannerLineTest(start, p, state->m_fPersonalSpace) == 1) {
        SetFloats(&state->m_pfFirstLeg, &state->m_nFirstLeg, {start.x, start.y, p.x, p.y});
    } else {
        const int grid = PathPointGridLeg(state, start, p, slice, &state->m_pfFirstLeg, &state->m_nFirstLeg);
        PathPointIgnoreCreatures(state, 0);
        // The stage number stays at 2, so the next call enters here again and continues the grid
        // search.
        if (grid == 1) {
            return 1;
        }
        if (grid != 2) {
            if (state->m_nPathPointChain < 2) {
                state->HandlePathfindError(0,
                                           "    failed to grid based pathfind from the creatures position to "
                                           "the starting path point.");
                state->m_nPathPointStage = 1;
                return 3;
            }
            // Plan to the next point of the chain instead.
            std::memmove(state->m_pnPathPointChain, state->m_pnPathPointChain + 1,
                         sizeof(int32_t) * (state->m_nPathPointChain - 1));
            // A chain of {7, 3, 9} has now become {3, 9}. The start point below must follow the
            // new first entry, and returning 1 with the stage unchanged retries the leg towards
            // point 3.
            --state->m_nPathPointChain;
            state->m_nStartPathPoint = state->m_pnPathPointChain[0];
            return 1;
        }
    }
    PathPointIgnoreCreatures(state, 0);
    state->m_nPathPointStage = 3;
    return PathPointSliceUsed(entryUs, slice) ? 1 : 0;
}

// Mirrors the first leg at the other end: it connects the last chain point to the destination and,
// on failure, shortens the chain from the back. The first leg stays valid because the chain keeps
// at least one point.
int CQVSArea::PathPointLastLegStage(CPathfindInformation* state, int32_t slice, double entryUs) {
    Vector q;
    const int32_t n = state->m_nPathPointChain;
    if (!PathPointChainPosition(state, n - 1, &q)) {
        state->m_nPathPointStage = 1;
        return 3;
    }
    PathPointIgnoreCreatures(state, n > 1);
    const Vector& end = state->m_vEnd;
    // A creature in the way of the last leg will have moved on by the time
    // the walker gets there.
    const int line = PlannerLineTest(end, q, state->m_fPersonalSpace);
    if (line == 1 || line == -3) {
        // The line was tested from the destination backwards, but the leg is stored in walking
        // order, from the path point to the end.
        SetFloats(&state->m_pfLastLeg, &state->m_nLastLeg, {q.x, q.y, end.x, end.y});
    } else {
        const int grid = PathPointGridLeg(state, q, end, slice, &state->m_pfLastLeg, &state->m_nLastLeg);
        PathPointIgnoreCreatures(state, 0);
        if (grid == 1) {
            return 1;
        }
        if (grid != 2) {
            if (n < 2) {
                state->HandlePathfindError(0,
                                           "    failed to grid based pathfind from the ending path point ot "
                                           "the destiantion.");
                state->m_nPathPointStage = 1;
                return 3;
            }
            --state->m_nPathPointChain;
            // n still holds the old count, so n - 2 is the new last entry. For {7, 3, 9} with n =
            // 3 that is index 1, point 3.
            state->m_nEndPathPoint = state->m_pnPathPointChain[n - 2];
            return 1;
        }
    }
    PathPointIgnoreCreatures(state, 0);
    state->m_nPathPointStage = 5;
    // Zero tells the join stage that the raw path has yet to be built.
    state->m_nSmoothStage = 0;
    return PathPointSliceUsed(entryUs, slice) ? 1 : 0;
}

// Builds the raw path once, then smooths it over as many calls as needed. The smoothing stage
// number separates the two parts, because the legs and the chain are released after the join.
int CQVSArea::PathPointJoinStage(CPathfindInformation* state, double entryUs) {
    if (state->m_nSmoothStage == 0) {
        std::vector<float> joined;
        // The leg's last point equals the first chain point and is left out here, as the last
        // leg's first point is below. Legs {0,0, 5,0} and {9,0, 9,4} with the chain (5,0), (9,0)
        // give 0,0, 5,0, 9,0, 9,4.
        for (int32_t i = 0; state->m_pfFirstLeg != nullptr && i + 2 < state->m_nFirstLeg; ++i) {
            joined.push_back(state->m_pfFirstLeg[i]);
        }
        for (int32_t i = 0; i < state->m_nPathPointChain; ++i) {
            Vector p;
            if (!PathPointChainPosition(state, i, &p)) {
                state->m_nPathPointStage = 1;
                return 3;
            }
            joined.push_back(p.x);
            joined.push_back(p.y);
        }
        for (int32_t i = 2; state->m_pfLastLeg != nullptr && i < state->m_nLastLeg; ++i) {
            joined.push_back(state->m_pfLastLeg[i]);
        }
        SetFloats(&state->m_pfRawPath, &state->m_nRawPath, joined);
        CPathfindInformation::FreeFloats(state->m_pfFirstLeg, state->m_nFirstLeg);
        CPathfindInformation::FreeFloats(state->m_pfLastLeg, state->m_nLastLeg);
        delete[] state->m_pnPathPointChain;
        state->m_pnPathPointChain = nullptr;
        state->m_nPathPointChain = 0;
        state->m_nSmoothStage = 1;
        // If joining alone took longer than the smoothing time, smoothing waits for the next call.
        if (PlannerNowUs() - entryUs > static_cast<double>(s_nSmoothTime)) {
            return 1;
        }
    }
    // A nonzero result means that smoothing is unfinished; the stage stays at 5 and the next call
    // continues it.
    if (SmoothPointsOnPathRestartable()) {
        return 1;
    }
    state->m_nPathPointStage = 1;
    return 2;
}
