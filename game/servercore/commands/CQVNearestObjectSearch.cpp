/*
 * Finds the nth nearest accepted object by walking an area's x-sorted list outward from a start
 * index. Find stores the query in the members, then calls Visit for one index at a time on either
 * side. Visit keeps a short list of the best matches, sorted by distance, and tells Find when a
 * side can hold nothing nearer. The query lives in the object, so an accept function must not
 * start another Find on the same search.
 */
#include "CQVNearestObjectSearch.h"

#include "CQVSArea.h"
#include "CQVSObject.h"
#include "CServerQelAppInternal.h"

namespace {

// The same value that marks an unset object id elsewhere, so a caller can test the result as it
// would any id.
const uint64_t kNoMatch = 0x7F000000;

// Distances stay squared because only their order matters and a square root would not change it.
// An offset of 3, 4 and 0 gives 25, so any value compared with it must be squared too.
float SquaredDistance(const Vector& a, const Vector& b) {
    const float x = a.x - b.x;
    const float y = a.y - b.y;
    const float z = a.z - b.z;
    return x * x + y * y + z * z;
}

}  // namespace

int CQVNearestObjectSearch::IndexOf(CQVSArea* area, CQVSObject* object) {
    int index = 0;
    // The lookup by x gives the place to start scanning. Objects can share an x, so the entry
    // found there need not be the one wanted and the ids are compared from it onward.
    if (area == nullptr || object == nullptr || !area->GetFirstObjectIndiceByX(&index, object->m_vPosition.x)) {
        return -1;
    }
    for (; index < area->m_aGameObjects.m_nCount; ++index) {
        if (area->m_aGameObjects[index] == object->m_idSelf) {
            return index;
        }
    }
    return -1;
}

// Returning 0 means the walk goes on, whether or not the object matched; 1 closes this side.
int CQVNearestObjectSearch::Visit(CQVSArea* area, int index) {
    const uint64_t id = area->m_aGameObjects[index];
    CQVSObject* candidate = CServerQelAppInternal::GetServerObject(id);
    // The list can hold an id whose object is not found; it is passed over and the side stays
    // open.
    if (candidate == nullptr) {
        return 0;
    }
    const int held = static_cast<int>(m_aMatches.size());
    const float dx = candidate->m_vPosition.x - m_vOrigin.x;
    // This comes before the accept call, so objects out of reach cost no test. With nth 1 and a
    // match at squared distance 25, a candidate 6 away along x gives 36 and ends the side, while
    // one 5 away gives 25 and is still examined.
    if (held >= m_nNth && dx * dx > m_aMatches[m_nNth - 1].m_fDistance) {
        return 1;
    }
    // An id already held must not take a second of the nth places.
    for (const Match& match : m_aMatches) {
        if (match.m_id == id) {
            return 0;
        }
    }
    if (!m_pAccept(candidate, m_pContext)) {
        return 0;
    }
    const float distance = SquaredDistance(candidate->m_vPosition, m_vOrigin);
    int at = held;
    // The comparison is strict, so a candidate at the same distance as a held match goes behind
    // it.
    while (at > 0 && m_aMatches[at - 1].m_fDistance > distance) {
        --at;
    }
    // The nth places are filled by nearer matches, though an object further along may still beat
    // them, so the side is not closed.
    if (at >= m_nNth) {
        return 0;
    }
    m_aMatches.insert(m_aMatches.begin() + at, Match{distance, id});
    // Dropping the farthest match keeps the list at nth entries, which makes entry nth - 1 the
    // limit for the x test above.
    if (static_cast<int>(m_aMatches.size()) > m_nNth) {
        m_aMatches.pop_back();
    }
    return 0;
}

uint64_t CQVNearestObjectSearch::Find(CQVSArea* area, const Vector& origin, int start, int startIsCandidate, int nth,
                                      Accept accept, void* context) {
    if (area == nullptr || accept == nullptr || nth < 1) {
        return kNoMatch;
    }
    m_aMatches.clear();
    m_vOrigin = origin;
    m_nNth = nth;
    m_pAccept = accept;
    m_pContext = context;
    const int count = area->m_aGameObjects.m_nCount;
    // A start equal to the count is allowed: the upward side closes at its first step and the
    // downward side begins with the last object.
    if (start < 0 || start > count) {
        return kNoMatch;
    }
    if (startIsCandidate && start >= 0 && start < count) {
        Visit(area, start);
    }
    int upOpen = 1;
    int downOpen = 1;
    for (int step = 1; upOpen || downOpen; ++step) {
        // Odd steps go up first, even steps down first.
        for (int pass = 0; pass < 2; ++pass) {
            const int up = (pass == 0) == (step % 2 == 1);
            if (up && upOpen) {
                const int index = start + step;
                // The bounds test has to stand before Visit, which indexes the list without a
                // check of its own. The same holds for the downward side.
                upOpen = index < count && !Visit(area, index);
            } else if (!up && downOpen) {
                const int index = start - step;
                downOpen = index >= 0 && !Visit(area, index);
            }
        }
    }
    const uint64_t found = static_cast<int>(m_aMatches.size()) >= nth ? m_aMatches[nth - 1].m_id : kNoMatch;
    // The function and its context belong to the caller and may be gone after this call, so they
    // are not kept.
    m_pAccept = nullptr;
    m_pContext = nullptr;
    return found;
}
