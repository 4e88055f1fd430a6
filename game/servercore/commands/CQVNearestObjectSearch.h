#pragma once
#include <cstdint>
#include <vector>

#include "Vector.h"

class CQVSArea;
class CQVSObject;

// The nth nearest object of an area that a test accepts, found by walking
// the area's x-sorted object list outward from a start index: s+1, s-1,
// s-2, s+2, s+3, s-3, ... (after the first step each side is visited twice
// in a row). A side ends at the list's end, or once nth matches are held,
// at the first object that lies farther from the origin along x alone than
// the nth match does in 3D: every object beyond it on that side does too.
// Matches at equal distances keep the order the walk found them in. The
// match buffer is kept between calls. Game thread only.
class CQVNearestObjectSearch {
public:
    // 1 when the candidate counts as a match.
    typedef int (*Accept)(CQVSObject* candidate, void* context);

    // The id of the nth (1-based) match; the invalid id when fewer match or
    // nth is below 1. startIsCandidate: the object at start is tested too
    // (start may be the list's count then, for an origin right of every
    // object); otherwise the walk leaves it out.
    uint64_t Find(CQVSArea* area, const Vector& origin, int start, int startIsCandidate, int nth, Accept accept,
                  void* context);

    // The index of the object in its area's list, -1 when it is not there.
    static int IndexOf(CQVSArea* area, CQVSObject* object);

private:
    struct Match {
        float m_fDistance;  // squared, 3D
        uint64_t m_id;
    };
    // Tests the object at index; 1 when its side of the walk ends there.
    int Visit(CQVSArea* area, int index);

    std::vector<Match> m_aMatches;
    Vector m_vOrigin;
    int m_nNth = 1;
    Accept m_pAccept = nullptr;
    void* m_pContext = nullptr;
};
