/*
 * Finds a grid path from start to end in passes of growing cost budget, spread over several calls
 * when time runs short. PlotGridPath builds the grid frame, takes over the table of an unfinished
 * call or starts afresh, runs GridDFSearch and turns the cells into raw points for smoothing.
 * GridDFSGenerateSuccessors supplies the moves for that search. The result is 1 for unfinished, 2
 * for a path, full or partial, and 3 for failure. The area owns the table during a call, the
 * planner state between unfinished ones.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "CPathfindInformation.h"
#include "CQVSArea.h"

namespace {

int CellDistance(const CQVSArea::CQVSAreaGridSuccessors& r) {
    return std::abs(r.m_nX) + std::abs(r.m_nY);
}

}  // namespace

// Returns either one long move toward the end or the clear neighbours, in a new list that the
// caller must delete. Up to eight neighbours are stored without a bounds check, so
// kGridMaxSuccessors may not drop below 8.
int CQVSArea::GridDFSGenerateSuccessors(int g, int c, int x, int y, int z, CQVSAreaGridSuccessors** out) {
    CPathfindInformation* s = m_pPlannerState;
    CQVSAreaGridSuccessors* list = new CQVSAreaGridSuccessors[kGridMaxSuccessors];
    *out = list;
    const float radius = s->m_fPersonalSpace;
    // The start can lie off its rounded cell, so the first move is tested from the real position.
    const Vector from = g == 0 ? s->m_vStart : GridCellPosition(x, y);
    auto passes = [&](int cx, int cy) { return PlannerLineClear(from, GridCellPosition(cx, cy), radius); };
    // Long moves are tried when the budget left is 4, or when it is larger and g is 4, 10, 16 and
    // so on.
    if (c == 4 || (c >= 5 && g % 6 == 4)) {
        const int t = s->m_nStepTolerance;
        int cx = 0;
        int cy = 0;
        if (t <= 1) {
            if (passes(0, 0)) {
                list[0] = {std::abs(x) + std::abs(y), 0, 0, 0};
                return 1;
            }
        } else {
            const int r2 = x * x + y * y + z * z;
            const float r = std::sqrt(static_cast<float>(r2));
            // Aims inside the tolerance circle: for t = 4 and cell (0, 12), cy is 12 / 12 * 4 /
            // 1.2 = 3.33, cut to 3, and the move costs 9. r is not 0, since the search returns at
            // (0, 0) before asking for moves.
            cx = static_cast<int>(x / r * t / 1.2f);
            cy = static_cast<int>(y / r * t / 1.2f);
            if (r2 >= t * t && passes(cx, cy)) {
                list[0] = {std::abs(x - cx) + std::abs(y - cy), cx, cy, 0};
                return 1;
            }
        }
        const float dx = static_cast<float>(cx - x);
        const float dy = static_cast<float>(cy - y);
        float u = 0.5f;
        int found = 0;
        // Bisects for the farthest clear cell on the way to the aim. From (0, 12) toward (0, 0)
        // the first probe is (0, 6); if clear, (0, 3) follows, otherwise (0, 9). Later probes do
        // not fall behind a clear one, so list[0] ends up with the farthest found.
        for (float step = 0.25f; step >= 0.0078125f; step *= 0.5f) {
            const int ox = static_cast<int>(dx * u);
            const int oy = static_cast<int>(dy * u);
            if (ox == 0 && oy == 0) {
                continue;
            }
            if (passes(x + ox, y + oy)) {
                list[0] = {std::abs(ox) + std::abs(oy), x + ox, y + oy, 0};
                found = 1;
                u += step;
            } else {
                u -= step;
            }
        }
        if (found) {
            return 1;
        }
    }
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if ((dx == 0 && dy == 0) || !passes(x + dx, y + dy)) {
                continue;
            }
            list[n] = {std::abs(dx) + std::abs(dy), x + dx, y + dy, 0};
            // Keeps the list ascending by distance to (0, 0), so from (0, 5) the search tries (0,
            // 4) first. Equal entries are swapped too, so ties do not stay in scan order.
            for (int i = n; i >= 1; --i) {
                if (!(CellDistance(list[i]) > CellDistance(list[i - 1]))) {
                    std::swap(list[i], list[i - 1]);
                }
            }
            ++n;
        }
    }
    return n;
}

namespace {

// Builds the grid frame along the line from the end to the start.
void BuildGridFrame(CPathfindInformation* s) {
    // With end (10, 0), start (10, 5) and d = 0.5 the grid is 10 cells long, V is (0, 0.5) and U
    // is (0.5, 0). The floor of 0.1 rules out a division by zero below.
    const float d = std::max(0.1f, s->m_fPersonalSpace);
    const float ex = s->m_vEnd.x;
    const float ey = s->m_vEnd.y;
    const float vx = s->m_vStart.x - ex;
    const float vy = s->m_vStart.y - ey;
    const float len = std::sqrt(vx * vx + vy * vy);
    s->m_nGridStartDistance = static_cast<int32_t>(len / d + 0.5f);
    s->m_vGridOrigin = Vector(ex, ey, 0.0f);
    const float nx = len > 0.0f ? vx / len : 0.0f;
    const float ny = len > 0.0f ? vy / len : 0.0f;
    s->m_vGridV = Vector(d * nx, d * ny, 0.0f);
    s->m_vGridU = Vector(s->m_vGridV.y, -s->m_vGridV.x, 0.0f);
    s->m_vGridW = Vector(0.0f, 0.0f, 1.0f);
}

bool Near(const Vector& a, const Vector& b) {
    // Compares squares, so points less than 0.01 apart count as equal.
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) < 0.0001f;
}

}  // namespace

int CQVSArea::PlotGridPath(CPathfindInformation* state, int32_t timeSlice) {
    const double entry = PlannerNowUs();
    auto elapsed = [&]() { return PlannerNowUs() - entry; };
    m_pPlannerState = state;
    const int previousB = state->m_nGridStartDistance;
    BuildGridFrame(state);
    const int B = state->m_nGridStartDistance;
    state->m_bClosestResult = 1;
    const int cells = B + kGridExtraCells;
    delete[] state->m_pnCellPath;
    state->m_pnCellPath = new int32_t[2 * cells];
    state->m_nCellPath = 0;
    if (state->m_pnBestPartial != nullptr && B > previousB) {
        // A larger grid needs a larger buffer for the best partial path.
        delete[] state->m_pnBestPartial;
        state->m_pnBestPartial = nullptr;
        state->m_nBestPartial = 0;
    }
    if (state->m_pnBestPartial == nullptr) {
        state->m_pnBestPartial = new int32_t[2 * cells];
        state->m_nBestPartial = 0;
    }
    int bound;
    // The deepening passes run so far: a search going on from an earlier
    // call keeps its count.
    int iterations = 0;
    const Vector start(state->m_vStart.x, state->m_vStart.y, 0.0f);
    const Vector end(state->m_vEnd.x, state->m_vEnd.y, 0.0f);
    // The stored cells are relative to the grid frame, so a saved table is reused only while both
    // ends stay put.
    if (state->m_pGridSavedTable != nullptr && Near(start, state->m_vGridSavedStart) &&
        Near(end, state->m_vGridSavedEnd)) {
        delete[] m_pGridTable;
        m_pGridTable = state->m_pGridSavedTable;
        state->m_pGridSavedTable = nullptr;
        bound = state->m_nGridSavedBound;
        iterations = state->m_nGridSavedIterations;
    } else {
        if (state->m_pGridSavedTable != nullptr && state->m_nGridSavedTableSize >= kGridTableBytes) {
            delete[] m_pGridTable;
            m_pGridTable = state->m_pGridSavedTable;
        } else {
            delete[] state->m_pGridSavedTable;
        }
        state->m_pGridSavedTable = nullptr;
        GridDFSTransTableInitialize();
        bound = B;
        // A best partial path of an earlier request would lead somewhere else.
        state->m_nBestPartial = 0;
        state->m_nBestDistance = B + 1;
    }
    state->m_nGridSavedTableSize = 0;
    int result = 1;
    int startBest = 0;
    if (state->m_bReversed) {
        state->HandlePathfindError(0, "we can not return a closest result if points are reversed.");
        result = 3;
    } else {
        m_bGridAbort = 0;
        m_nGridExpansions = 0;
        if (state->m_nBestDistance > B + 1) {
            state->m_nBestDistance = B + 1;
        }
        startBest = state->m_nBestDistance;
        bound += 2;
        // For B = 10 a new search runs its first pass with a bound of 14 and can go up to 46. The
        // time is checked between passes, so a single pass may overrun the slice.
        while (bound < B + 36 && result == 1 && elapsed() < timeSlice) {
            bound += 2;
            m_bGridAbort = 0;
            m_nGridExpansions = 0;
            const int reached = GridDFSearch(0, 0, bound, 0, B, 0);
            result = reached == 1 ? 2 : 1;
            // The increment has to stay first, as the later terms can be skipped. After a slow
            // first pass, 4000 microseconds for a slice of 1000, the best partial path stands in
            // for a full one unless the pass was aborted.
            if (++iterations == 1 && state->m_nBestPartial >= 4 && reached != 1) {
                const double e = elapsed();
                if (e >= 4.0 * timeSlice || (e >= timeSlice && state->m_nBestDistance == startBest)) {
                    std::memcpy(state->m_pnCellPath, state->m_pnBestPartial,
                                sizeof(int32_t) * state->m_nBestPartial);
                    state->m_nCellPath = state->m_nBestPartial;
                    if (!m_bGridAbort) {
                        result = 2;
                    }
                }
            }
        }
        if (result != 2) {
            const double e = elapsed();
            if (bound >= B + 36) {
                state->HandlePathfindError(0, "Exceeded limits:Max search deapth");
                result = 3;
            }
            if (iterations == 1 && e >= 40.0 * timeSlice) {
                state->HandlePathfindError(0, "Exceeded limits:Time limit");
                result = 3;
            }
            if (iterations == 1 && e >= 10.0 * timeSlice && state->m_nBestDistance >= startBest) {
                state->HandlePathfindError(0, "Exceeded limits:Distance to goal");
                result = 3;
            }
        }
    }
    if (result == 1) {
        state->m_vGridSavedStart = start;
        state->m_vGridSavedEnd = end;
        state->m_nGridSavedBound = bound;
        state->m_nGridSavedIterations = iterations;
        // Hands the table over to the state; with m_pGridTable cleared it keeps a single owner and
        // is not deleted twice.
        state->m_pGridSavedTable = m_pGridTable;
        state->m_nGridSavedTableSize = kGridTableBytes;
        m_pGridTable = nullptr;
    } else {
        delete[] m_pGridTable;
        m_pGridTable = nullptr;
        state->m_nGridSavedBound = 0;
        state->m_nGridSavedIterations = 0;
        state->m_vGridSavedStart = state->m_vGridSavedEnd = Vector();
    }
    if (result == 2) {
        const int n = state->m_nCellPath / 2;
        delete[] state->m_pfRawPath;
        state->m_pfRawPath = new float[2 * n];
        state->m_nRawPath = 2 * n;
        for (int i = 0; i < n; ++i) {
            const Vector p =
                i == 0 ? start : GridCellPosition(state->m_pnCellPath[2 * i], state->m_pnCellPath[2 * i + 1]);
            state->m_pfRawPath[2 * i] = p.x;
            state->m_pfRawPath[2 * i + 1] = p.y;
        }
    }
    if (result != 1) {
        delete[] state->m_pnBestPartial;
        state->m_pnBestPartial = nullptr;
        state->m_nBestPartial = 0;
    }
    delete[] state->m_pnCellPath;
    state->m_pnCellPath = nullptr;
    state->m_nCellPath = 0;
    if (result == 2) {
        SmoothPointsOnPath();
    }
    return result;
}
