/*
 * Turns a raw path of x, y pairs into way points by thinning the points with line tests and then
 * cutting corners. Selection runs in three passes, each feeding the next, and SmoothCornerOptimize
 * works on the last result. SmoothPointsOnPath does this in one go, while
 * SmoothPointsOnPathRestartable can spread the selection over several calls, with stage, index,
 * pending points and partial outputs kept in the planner state. Both rely on SelectNodesCore, and
 * both copy a grid leg unsmoothed.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "CPathfindInformation.h"
#include "CQVSArea.h"

namespace {

constexpr double kNoDeadline = -1.0;

float* ToArray(const std::vector<float>& v, int32_t* count) {
    *count = static_cast<int32_t>(v.size());
    return CPathfindInformation::CopyFloats(v.data(), *count);
}

}  // namespace

// Points (0, 0), (3, 4) and (3, 10) give 5 + 6 = 11. Fewer than two points give 0, and an odd last
// value is ignored.
float CQVSArea::ComputePathDistance(int32_t count, const float* in) {
    float total = 0.0f;
    for (int32_t i = 2; i + 1 < count; i += 2) {
        total += std::hypot(in[i] - in[i - 2], in[i + 1] - in[i - 1]);
    }
    return total;
}

// One selection pass; resumable from f and the pending points. Returns 1
// when the deadline passed before the pass ended.
int CQVSArea::SelectNodesCore(int32_t count, const float* in, std::vector<float>& out, int subdivide,
                              int select, float threshold, float radius, int32_t& f,
                              std::vector<float>& pending, double deadline) {
    // Counts points, not floats: 8 values give last = 3. f is the input point reached so far and
    // must not start above last.
    const int32_t last = count / 2 - 1;
    if (out.empty()) {
        out.push_back(in[0]);
        out.push_back(in[1]);
    }
    while (f < last || !pending.empty()) {
        const Vector from(out[out.size() - 2], out[out.size() - 1], 0.0f);
        bool advanced = false;
        if (select) {
            // Tries the farthest point first, then shorter jumps: with 20 points left it tests 20,
            // 10, 5, 2 and 1 ahead, with 8 left 8, 4, 3, 2 and 1.
            for (int32_t m = last - f; m > 0; m = m >= 5 ? m / 2 : m - 1) {
                if (PlannerLineClear(from, Vector(in[2 * (f + m)], in[2 * (f + m) + 1], 0.0f), radius)) {
                    f += m;
                    advanced = true;
                    break;
                }
            }
        } else if (pending.empty()) {
            ++f;
            advanced = true;
        }
        float px;
        float py;
        if (advanced) {
            // Points still pending lead to an input point that has now been bypassed, so they are
            // dropped.
            pending.clear();
            px = in[2 * f];
            py = in[2 * f + 1];
        } else if (!pending.empty()) {
            // Pending points are kept farthest first.
            py = pending.back();
            pending.pop_back();
            px = pending.back();
            pending.pop_back();
        } else {
            // No jump was clear and nothing is pending. The next input point is taken although its
            // line test failed, which keeps the pass moving.
            ++f;
            px = in[2 * f];
            py = in[2 * f + 1];
        }
        const float dx = px - from.x;
        const float dy = py - from.y;
        const float d = std::hypot(dx, dy);
        if (subdivide && d >= threshold) {
            std::vector<float> spaced;
            // A gap of 3.5 gives points at 3.5, 2.5, 1.5 and 0.5 from the last output; the nearest
            // is output now and the others wait. Their spacing of 1 is below the thresholds passed
            // in here, 1.1 and 5, so they are not split again.
            for (float j = d; j > 0.0f; j -= 1.0f) {
                spaced.push_back(from.x + dx * j / d);
                spaced.push_back(from.y + dy * j / d);
            }
            py = spaced.back();
            spaced.pop_back();
            px = spaced.back();
            spaced.pop_back();
            pending.insert(pending.end(), spaced.begin(), spaced.end());
        }
        out.push_back(px);
        out.push_back(py);
        // Checked after a point is stored, so a call with work left gains at least one point
        // however late it is.
        if (deadline >= 0.0 && CQVSArea::PlannerNowUs() > deadline) {
            return 1;
        }
    }
    return 0;
}

void CQVSArea::SmoothSelectNodes(int32_t count, const float* in, int32_t* outCount, float** out,
                                 int subdivide, int select) {
    std::vector<float> result;
    if (count < 3) {
        if (count >= 2) {
            result = {in[0], in[1]};
        }
    } else {
        int32_t f = 0;
        std::vector<float> pending;
        const float radius = m_pPlannerState != nullptr ? m_pPlannerState->m_fPersonalSpace : 0.0f;
        SelectNodesCore(count, in, result, subdivide, select, 1.1f, radius, f, pending, kNoDeadline);
    }
    *out = ToArray(result, outCount);
}

// The first pass fills gaps so that the second has more places to jump to. The second fills its
// own long jumps again, and the third selects without filling, which leaves long legs.
void CQVSArea::SmoothSelection(int32_t count, const float* in, int32_t* outCount, float** out) {
    int32_t n1 = 0;
    int32_t n2 = 0;
    float* p1 = nullptr;
    float* p2 = nullptr;
    SmoothSelectNodes(count, in, &n1, &p1, 1, 0);
    SmoothSelectNodes(n1, p1, &n2, &p2, 1, 1);
    SmoothSelectNodes(n2, p2, outCount, out, 0, 1);
    delete[] p1;
    delete[] p2;
}

// Looks for a chord to replace corner b, with both ends equally far from b. Returns 0 and leaves
// p1 and p2 untouched if a leg is shorter than 0.0001, the turn is about 26 degrees or less
// (cosine 0.9 or more), or no probe is clear.
int CQVSArea::ComputeBestCorner(const Vector& a, const Vector& b, const Vector& c, float radius, float,
                                Vector* p1, Vector* p2) {
    const float abx = b.x - a.x;
    const float aby = b.y - a.y;
    const float bcx = c.x - b.x;
    const float bcy = c.y - b.y;
    const float m = std::hypot(abx, aby);
    const float o = std::hypot(bcx, bcy);
    if (m < 0.0001f || o < 0.0001f || (abx * bcx + aby * bcy) / (m * o) >= 0.9f) {
        return 0;
    }
    const float l = std::min(m, o);
    float u = 0.5f;
    float step = 0.25f;
    int found = 0;
    // With a shorter leg of 4 the chord is tried 2 away from b, then 3 if that was clear or 1 if
    // not. It ends after four probes, when the next step would be 0.0625.
    do {
        const float s = l * u;
        const Vector q1(b.x + (a.x - b.x) * s / m, b.y + (a.y - b.y) * s / m, 0.0f);
        const Vector q2(b.x + (c.x - b.x) * s / o, b.y + (c.y - b.y) * s / o, 0.0f);
        if (PlannerLineClear(q1, q2, radius)) {
            *p1 = q1;
            *p2 = q2;
            found = 1;
            u += step;
        } else {
            u -= step;
        }
        step *= 0.5f;
    } while (l * step > 0.1f);
    return found;
}

void CQVSArea::SmoothCornerOptimize(int32_t count, const float* in, int32_t* outCount, float** out) {
    std::vector<float> r;
    const int32_t n = count / 2;
    const float radius = m_pPlannerState != nullptr ? m_pPlannerState->m_fPersonalSpace : 0.0f;
    const float height = m_pPlannerState != nullptr ? m_pPlannerState->m_fHeight : 0.0f;
    auto put = [&](const Vector& v) {
        r.push_back(v.x);
        r.push_back(v.y);
    };
    auto point = [&](int32_t i) { return Vector(in[2 * i], in[2 * i + 1], 0.0f); };
    if (n >= 1) {
        put(point(0));
    }
    for (int32_t i = 1; i + 1 < n; ++i) {
        // Starts from the last point output, since an earlier cut may have replaced the input
        // point before this one.
        const Vector a(r[r.size() - 2], r[r.size() - 1], 0.0f);
        const Vector b = point(i);
        const Vector c = point(i + 1);
        Vector p1, p2, q1, q2, r1, r2;
        if (!ComputeBestCorner(a, b, c, radius, height, &p1, &p2)) {
            // A cut leaves two new corners at p1 and p2, which are tried in turn, so one input
            // corner can become up to four points.
            put(b);
        } else if (ComputeBestCorner(a, p1, p2, radius, height, &q1, &q2)) {
            put(q1);
            put(q2);
            if (ComputeBestCorner(q2, p2, c, radius, height, &r1, &r2)) {
                put(r1);
                put(r2);
            } else {
                put(p2);
            }
        } else {
            put(p1);
            if (ComputeBestCorner(p1, p2, c, radius, height, &r1, &r2)) {
                put(r1);
                put(r2);
            } else {
                put(p2);
            }
        }
    }
    if (n >= 2) {
        put(point(n - 1));
    }
    *out = ToArray(r, outCount);
}

int CQVSArea::SmoothPointsOnPath() {
    CPathfindInformation* s = m_pPlannerState;
    CPathfindInformation::FreeFloats(s->m_pfWayPoints, s->m_nWayPoints);
    if (s->m_nRawPath < 2 || s->m_pfRawPath == nullptr) {
        return 1;
    }
    if (s->m_bGridLeg) {
        std::vector<float> copy(s->m_pfRawPath, s->m_pfRawPath + s->m_nRawPath);
        s->m_pfWayPoints = ToArray(copy, &s->m_nWayPoints);
        return 1;
    }
    int32_t n = 0;
    float* selected = nullptr;
    SmoothSelection(s->m_nRawPath, s->m_pfRawPath, &n, &selected);
    SmoothCornerOptimize(n, selected, &s->m_nWayPoints, &s->m_pfWayPoints);
    delete[] selected;
    return 1;
}

int CQVSArea::SmoothSelectNodesRestartable(int32_t count, const float* in, int32_t* outCount, float** out,
                                           int subdivide, int select, float threshold) {
    CPathfindInformation* s = m_pPlannerState;
    // Shares the budget of SmoothPointsOnPathRestartable when one is set, otherwise starts its
    // own.
    const double deadline =
        m_dSmoothDeadlineUs >= 0.0 ? m_dSmoothDeadlineUs : CQVSArea::PlannerNowUs() + s_nSmoothTime;
    std::vector<float> result;
    // Takes up the output of an interrupted call, so *out must be null or hold *outCount floats.
    if (*out != nullptr) {
        result.assign(*out, *out + *outCount);
    }
    int unfinished = 0;
    if (count < 3) {
        result.clear();
        if (count >= 2) {
            result = {in[0], in[1]};
        }
    } else {
        int32_t f = std::max<int32_t>(0, std::min(s->m_nRestartIndex, count / 2 - 1));
        std::vector<float> pending;
        if (s->m_nPending > 0 && s->m_pfPending != nullptr) {
            pending.assign(s->m_pfPending, s->m_pfPending + s->m_nPending);
        }
        unfinished = SelectNodesCore(count, in, result, subdivide, select, threshold,
                                     s->m_fPersonalSpace + 0.001f, f, pending, deadline);
        // The old pending points were copied above. The restart fields are cleared first and
        // filled again if the deadline cut the pass short.
        delete[] s->m_pfPending;
        s->m_pfPending = nullptr;
        s->m_nPending = -1;
        s->m_nRestartIndex = 0;
        if (unfinished) {
            s->m_nRestartIndex = f;
            s->m_nPending = static_cast<int32_t>(pending.size());
            s->m_pfPending = pending.empty() ? nullptr : ToArray(pending, &s->m_nPending);
        }
    }
    delete[] * out;
    *out = ToArray(result, outCount);
    return unfinished;
}

int CQVSArea::SmoothSelectionRestartable(int32_t count, const float* in, int32_t* outCount, float** out) {
    CPathfindInformation* s = m_pPlannerState;
    struct Pass {
        int subdivide;
        int select;
        float threshold;
    };
    // The first threshold differs from SmoothSelection: a gap of 6 is filled with points 1 apart,
    // while a gap of 4 stays whole.
    static const Pass kPasses[3] = {{1, 0, 5.0f}, {1, 1, 1.1f}, {0, 1, 1.1f}};
    // Stages 2, 3 and 4 stand for passes 0, 1 and 2. An unfinished pass returns with its stage
    // unchanged, so the next call resumes it; a finished one resets the restart fields, or the
    // next pass would begin in the middle.
    while (s->m_nSmoothStage >= 2 && s->m_nSmoothStage <= 4) {
        const int k = s->m_nSmoothStage - 2;
        const int32_t srcCount = k == 0 ? count : s->m_nPass[k - 1];
        const float* src = k == 0 ? in : s->m_pfPass[k - 1];
        int32_t* dstCount = k == 2 ? outCount : &s->m_nPass[k];
        float** dst = k == 2 ? out : &s->m_pfPass[k];
        if (SmoothSelectNodesRestartable(srcCount, src, dstCount, dst, kPasses[k].subdivide,
                                         kPasses[k].select, kPasses[k].threshold)) {
            return 1;
        }
        ++s->m_nSmoothStage;
        s->m_nRestartIndex = 0;
        s->m_nPending = -1;
    }
    CPathfindInformation::FreeFloats(s->m_pfPass[0], s->m_nPass[0]);
    CPathfindInformation::FreeFloats(s->m_pfPass[1], s->m_nPass[1]);
    return 0;
}

int CQVSArea::SmoothPointsOnPathRestartable() {
    // One budget for every pass this call runs.
    m_dSmoothDeadlineUs = PlannerNowUs() + s_nSmoothTime;
    const int unfinished = SmoothRestartableStep();
    // A negative value lets a later direct call of the selection set its own deadline.
    m_dSmoothDeadlineUs = -1.0;
    return unfinished;
}

int CQVSArea::SmoothRestartableStep() {
    CPathfindInformation* s = m_pPlannerState;
    if (s->m_nRawPath < 2 || s->m_pfRawPath == nullptr) {
        CPathfindInformation::FreeFloats(s->m_pfWayPoints, s->m_nWayPoints);
        return 0;
    }
    // A stage of 1 or less starts over. Earlier pass outputs are freed, as the selection would
    // otherwise append to them.
    if (s->m_nSmoothStage <= 1) {
        CPathfindInformation::FreeFloats(s->m_pfWayPoints, s->m_nWayPoints);
        if (s->m_bGridLeg) {
            std::vector<float> copy(s->m_pfRawPath, s->m_pfRawPath + s->m_nRawPath);
            s->m_pfWayPoints = ToArray(copy, &s->m_nWayPoints);
            return 0;
        }
        s->m_nRestartIndex = 0;
        s->m_nPending = -1;
        delete[] s->m_pfPending;
        s->m_pfPending = nullptr;
        s->m_nSmoothStage = 2;
        for (int k = 0; k < 3; ++k) {
            CPathfindInformation::FreeFloats(s->m_pfPass[k], s->m_nPass[k]);
        }
    }
    if (SmoothSelectionRestartable(s->m_nRawPath, s->m_pfRawPath, &s->m_nPass[2], &s->m_pfPass[2])) {
        return 1;
    }
    // Replaces the way points once the selection is complete; the corner cutting itself has no
    // deadline.
    CPathfindInformation::FreeFloats(s->m_pfWayPoints, s->m_nWayPoints);
    SmoothCornerOptimize(s->m_nPass[2], s->m_pfPass[2], &s->m_nWayPoints, &s->m_pfWayPoints);
    CPathfindInformation::FreeFloats(s->m_pfPass[2], s->m_nPass[2]);
    return 0;
}
