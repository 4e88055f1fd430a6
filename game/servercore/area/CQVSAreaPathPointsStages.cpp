// The first stages of a path-point search: safe end points with their
// nearest path points, and the deepening chain search that resumes over
// several calls.
#include <cmath>
#include <cstring>

#include "CPathfindInformation.h"
#include "CQVSArea.h"
#include "CQVSObject.h"

namespace {

// Prepares the ends of a search and then looks for a chain of path points under a cost bound that
// grows with each attempt. The start stage moves unsafe ends, finds their nearest path points and
// hands over to the chain stage. When time runs out, the chain stage saves the table, the bound
// and both ends in the planner state and clears the area's own table. A later call resumes from
// that copy only if the ends have not moved. A found chain is copied into the state for the leg
// stages.
constexpr size_t kTableBytes = CQVSArea::kPathPointTableEntries * 4 * sizeof(float);

float SquaredDistance2D(const Vector& a, const Vector& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    return dx * dx + dy * dy;
}

}  // namespace

int CQVSArea::PathPointSliceUsed(double entryUs, int32_t slice) {
    return PlannerNowUs() - entryUs >= static_cast<double>(slice);
}

int CQVSArea::PathPointStartStage(CPathfindInformation* state, int32_t slice, double entryUs) {
    SearchState* search = m_pCurrentSearchState;
    Vector safe;
    if (search != nullptr && !TestSafeLocationPoint(state->m_vStart, search) &&
        ComputeSafeLocation(state->m_vStart, 2.0f, search, 1, &safe)) {
        // The owner is moved along with the start, so that the path begins where the object
        // stands. An unchanged position needs no move.
        if (!(safe == state->m_vStart)) {
            CGameObject* owner = LookUp(state->m_oidOwner);
            if (CQVSObject* object = owner != nullptr ? owner->AsQVSObject() : nullptr) {
                object->SetPosition(safe, 1, 0, 0);
            }
        }
        state->m_vStart = safe;
    }
    // If no safe location is found, the original point is kept and the search still goes ahead.
    if (search != nullptr && !TestSafeLocationPoint(state->m_vEnd, search) &&
        ComputeSafeLocation(state->m_vEnd, 2.0f, search, 1, &safe)) {
        state->m_vEnd = safe;
    }
    int32_t start = -1;
    int32_t end = -1;
    if (!ClosestPathPoint(state->m_vStart, &start) || !ClosestPathPoint(state->m_vEnd, &end)) {
        state->HandlePathfindError(0, "Error could not find closest path node to start or end");
        state->m_nPathPointStage = 1;
        return 3;
    }
    state->m_nStartPathPoint = start;
    state->m_nEndPathPoint = end;
    // The stage is advanced before the time check, so the next call goes on with the chain search
    // instead of repeating this work.
    state->m_nPathPointStage = 4;
    return PathPointSliceUsed(entryUs, slice) ? 1 : 0;
}

// Used when a search ends by success or abort. Dropping the saved table forces the next search to
// begin with a fresh one, even for the same ends.
void CQVSArea::PathPointForgetSavedSearch(CPathfindInformation* state) {
    delete[] state->m_pPathPointSavedTable;
    state->m_pPathPointSavedTable = nullptr;
    state->m_nPathPointSavedTableSize = 0;
    state->m_fPathPointSavedBound = 0.0f;
    state->m_vPathPointSavedStart = Vector();
    state->m_vPathPointSavedEnd = Vector();
    m_aPathPointTable.clear();
}

void CQVSArea::PathPointTakeChain(CPathfindInformation* state) {
    delete[] state->m_pnPathPointChain;
    state->m_nPathPointChain = static_cast<int32_t>(m_aPathPointChain.size());
    // The state owns this copy, since the area's chain is overwritten by the next search. At least
    // one element is allocated even for an empty chain.
    state->m_pnPathPointChain = new int32_t[m_aPathPointChain.empty() ? 1 : m_aPathPointChain.size()];
    for (size_t i = 0; i < m_aPathPointChain.size(); ++i) {
        state->m_pnPathPointChain[i] = m_aPathPointChain[i];
    }
}

// Repeats the depth-first search with a rising bound until a chain is found, the slice is used up
// or a limit is hit. Short chains are thus tried before long ones without measuring the route in
// advance.
int CQVSArea::PathPointChainStage(CPathfindInformation* state, int32_t slice, double entryUs) {
    const int32_t start = state->m_nStartPathPoint;
    const int32_t end = state->m_nEndPathPoint;
    if (start < 0 || end < 0 || static_cast<uint32_t>(start) >= m_nPathPointCount ||
        static_cast<uint32_t>(end) >= m_nPathPointCount) {
        state->m_nPathPointStage = 1;
        return 3;
    }
    // With the same nearest point at both ends the chain is that single point, and returning 0
    // moves on to the first leg at once.
    if (start == end) {
        m_aPathPointChain.assign(1, start);
        PathPointTakeChain(state);
        state->m_nPathPointStage = 2;
        return 0;
    }
    // The step is a quarter of the distance between the ends, height included. For ends 100 apart
    // it is 25: a fresh bound starts at 35 and the loop adds 25 before searching, so the attempts
    // use 60, 85, 110 and so on.
    const float step =
        0.25f * std::sqrt(SquaredDistance2D(state->m_vStart, state->m_vEnd) +
                          (state->m_vEnd.z - state->m_vStart.z) * (state->m_vEnd.z - state->m_vStart.z));
    float bound = 0.0f;
    // The limit is squared, so a shift of 0.01 in the plane counts as a move. Old table entries
    // belong to the old ends and must not prune a search between new ones.
    const bool moved = SquaredDistance2D(state->m_vStart, state->m_vPathPointSavedStart) >= 0.0001f ||
                       SquaredDistance2D(state->m_vEnd, state->m_vPathPointSavedEnd) >= 0.0001f;
    if (moved || state->m_pPathPointSavedTable == nullptr ||
        state->m_nPathPointSavedTableSize != static_cast<int32_t>(kTableBytes)) {
        PathPointDFSTransTableInitialize();
        bound = 10.0f + step;
    } else {
        m_aPathPointTable.resize(kPathPointTableEntries * 4);
        std::memcpy(m_aPathPointTable.data(), state->m_pPathPointSavedTable, kTableBytes);
        bound = state->m_fPathPointSavedBound + step;
    }
    int found = 0;
    // The time check comes after the search, so each call makes at least one attempt with a higher
    // bound even if its slice is already spent.
    do {
        bound += step;
        m_nPathPointExpansions = 0;
        m_bPathPointAbort = 0;
        found = PathPointDFSearch(0, 0.0f, bound, static_cast<uint32_t>(start), static_cast<uint32_t>(end));
        // After an abort the attempt is incomplete and its table cannot be resumed, so everything
        // saved is dropped and the search fails.
        if (m_bPathPointAbort) {
            PathPointForgetSavedSearch(state);
            state->HandlePathfindError(0, "we exceeded 4096 levels of searching.. ");
            state->m_nPathPointStage = 1;
            return 3;
        }
    } while (!found && !PathPointSliceUsed(entryUs, slice));
    if (found) {
        PathPointTakeChain(state);
        PathPointForgetSavedSearch(state);
        state->m_nPathPointStage = 2;
        return 1;
    }
    if (state->m_pPathPointSavedTable == nullptr) {
        state->m_pPathPointSavedTable = new uint8_t[kTableBytes];
        state->m_nPathPointSavedTableSize = static_cast<int32_t>(kTableBytes);
    }
    // The copy must be made before the table is cleared below. The ends and the bound are saved
    // with it, because the next call needs all of them to decide whether and where to resume.
    std::memcpy(state->m_pPathPointSavedTable, m_aPathPointTable.data(), kTableBytes);
    state->m_vPathPointSavedStart = state->m_vStart;
    state->m_vPathPointSavedEnd = state->m_vEnd;
    state->m_fPathPointSavedBound = bound;
    m_aPathPointTable.clear();
    return 1;
}
