/*
 * Searches a grid depth first for a route to cell (0, 0), under a cost budget that PlotGridPath
 * raises from pass to pass. GridDFSearch writes its current path into the planner state, takes its
 * moves from GridDFSGenerateSuccessors and recurses; a table of the g and c stored for visited
 * cells cuts repeated visits. m_pPlannerState and its path buffers must be set up before a search.
 * The clock and the line test go through s_cPlannerCalls when a hook is set there.
 */
#include <cmath>
#include <cstring>

#include "CPathfindInformation.h"
#include "CQVSArea.h"
#include "PVXPerformanceCounter.h"

CQVSArea::PlannerCalls CQVSArea::s_cPlannerCalls;
int32_t CQVSArea::s_nAiTimeSlice = 1000;
int32_t CQVSArea::s_nSmoothTime = 10000;

namespace {

// Lies below any g a search reaches. A fresh slot also holds x = 0 and y = 0, so looking up cell
// (0, 0) would match it; GridDFSearch returns for that cell before its lookup.
constexpr int32_t kEmptyCost = INT32_MIN;

int Bucket(int x, int y) {
    // Kept non-negative for cells far on the negative side.
    const int v = 17 * x + 23 * y + 6000;
    return ((v % 256) + 256) % 256;
}

void ReadEntry(const uint8_t* table, int index, int32_t e[4]) {
    std::memcpy(e, table + index * 16, 16);
}

void WriteEntry(uint8_t* table, int index, int32_t x, int32_t y, int32_t g, int32_t c) {
    const int32_t e[4] = {x, y, g, c};
    std::memcpy(table + index * 16, e, 16);
}

}  // namespace

double CQVSArea::PlannerNowUs() {
    return s_cPlannerCalls.NowUs != nullptr ? s_cPlannerCalls.NowUs() : CounterNowUs();
}

double CQVSArea::CounterNowMs() {
    return CounterNowUs() / 1000.0;
}

// A frequency of 10000000 and a count of 25000000 give 2500000. While the counter fails the result
// stays 0.0, so measured spans come out as zero.
double CQVSArea::CounterNowUs() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER count;
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0 || !QueryPerformanceCounter(&count)) {
        return 0.0;
    }
    return static_cast<double>(count.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

CQVSArea::SearchState CQVSArea::SearchStateFor(const CPathfindInformation* state) {
    SearchState search;
    if (state != nullptr) {
        search.m_fPersonalSpace = state->m_fPersonalSpace;
        search.m_fCreatureSpace = state->m_fCreaturePersonalSpace;
        search.m_fCameraSpace = state->m_fCameraSpace;
        search.m_fHeight = state->m_fHeight;
        search.m_oidOwner = state->m_oidOwner;
        search.m_oidTarget = state->m_oidTarget;
        search.m_oidIgnoreStatic = state->m_oidIgnoreStatic;
        search.m_bIgnoreCreatures = state->m_bIgnoreCreatures;
    }
    return search;
}

int CQVSArea::PlannerLineTest(const Vector& from, const Vector& to, float radius) {
    const float height = m_pPlannerState != nullptr ? m_pPlannerState->m_fHeight : 0.0f;
    const Vector a(from.x, from.y, 0.0f);
    const Vector b(to.x, to.y, 0.0f);
    return s_cPlannerCalls.LineTest != nullptr ? s_cPlannerCalls.LineTest(this, a, b, radius, height)
                                               : DirectLineTest(this, a, b, radius, height);
}

int CQVSArea::DirectLineTest(CQVSArea* area, const Vector& from, const Vector& to, float radius, float height) {
    SearchState search = SearchStateFor(area->m_pPlannerState);
    SearchState* saved = area->m_pCurrentSearchState;
    // Points at a local, so the saved pointer has to be put back before returning.
    area->m_pCurrentSearchState = &search;
    const int result = area->TestDirectLine(from, to, radius, height, nullptr);
    area->m_pCurrentSearchState = saved;
    return result;
}

int CQVSArea::PlannerLineClear(const Vector& from, const Vector& to, float radius) {
    // Blocked lines come back as 0 or as negative codes, so a plain truth test would take -1 for
    // clear.
    return PlannerLineTest(from, to, radius) == 1;
}

Vector CQVSArea::GridCellPosition(int x, int y) const {
    const CPathfindInformation* s = m_pPlannerState;
    return Vector(s->m_vGridOrigin.x + x * s->m_vGridU.x + y * s->m_vGridV.x,
                  s->m_vGridOrigin.y + x * s->m_vGridU.y + y * s->m_vGridV.y, 0.0f);
}

void CQVSArea::GridDFSTransTableInitialize() {
    if (m_pGridTable == nullptr) {
        m_pGridTable = new uint8_t[kGridTableBytes];
    }
    for (int i = 0; i < kGridTableEntries; ++i) {
        WriteEntry(m_pGridTable, i, 0, 0, kEmptyCost, 0);
    }
}

int CQVSArea::GridDFSTransTableGet(int x, int y, int* g, int* c) {
    *g = 0;
    *c = 0;
    if (m_pGridTable == nullptr) {
        return 0;
    }
    const int h = Bucket(x, y);
    for (int slot : {h, h + 256}) {
        int32_t e[4];
        ReadEntry(m_pGridTable, slot, e);
        if (e[0] == x && e[1] == y) {
            *g = e[2];
            *c = e[3];
            return 1;
        }
    }
    return 0;
}

void CQVSArea::GridDFSTransTablePut(int x, int y, int g, int c) {
    if (m_pGridTable == nullptr) {
        return;
    }
    const int h = Bucket(x, y);
    int32_t e[4];
    ReadEntry(m_pGridTable, h, e);
    const bool other = e[0] != x || e[1] != y;
    if (other && (e[2] < g || (e[2] == g && e[3] <= c))) {
        WriteEntry(m_pGridTable, h + 256, x, y, g, c);
    } else {
        WriteEntry(m_pGridTable, h, x, y, g, c);
    }
}

int CQVSArea::GridDFSearch(int depth, int g, int c, int x, int y, int z) {
    CPathfindInformation* s = m_pPlannerState;
    const int capacity = s->m_nGridStartDistance + kGridExtraCells;
    // PlotGridPath sizes the path buffers from this same sum, so this check keeps the writes below
    // in bounds.
    if (depth >= capacity) {
        return 0;
    }
    s->m_pnCellPath[2 * depth] = x;
    s->m_pnCellPath[2 * depth + 1] = y;
    s->m_nCellPath = 2 * (depth + 1);
    const int h = std::abs(x) + std::abs(y);
    // Done before the budget check, so a cell that is cut off there can still end the best partial
    // path.
    if (h < s->m_nBestDistance) {
        s->m_nBestDistance = h;
        std::memcpy(s->m_pnBestPartial, s->m_pnCellPath, sizeof(int32_t) * 2 * (depth + 1));
        s->m_nBestPartial = 2 * (depth + 1);
    }
    if (x == 0 && y == 0 && z == 0) {
        return 1;
    }
    const int t = s->m_nStepTolerance;
    // With a tolerance of 3, cell (2, 2) counts as arrival (8 <= 9) and (3, 1) does not (10 > 9).
    // The starting cell does not end the search this way.
    if (depth > 0 && x * x + y * y + z * z <= t * t) {
        return 1;
    }
    if (h - t > c) {
        return 0;
    }
    int storedG = 0;
    int storedC = 0;
    // g + c is constant within a pass, and a later pass brings a larger c for the same g: a stored
    // (3, 9) cuts a visit at (5, 7) but lets (3, 11) through.
    if (GridDFSTransTableGet(x, y, &storedG, &storedC) && (storedG < g || storedC >= c)) {
        return 0;
    }
    if (++m_nGridExpansions >= kGridMaxExpansions) {
        m_bGridAbort = 1;
    }
    CQVSAreaGridSuccessors* list = nullptr;
    const int n = GridDFSGenerateSuccessors(g, c, x, y, z, &list);
    int result = 0;
    for (int i = 0; i < n && result == 0 && !m_bGridAbort; ++i) {
        result = GridDFSearch(depth + 1, g + list[i].m_nCost, c - list[i].m_nCost, list[i].m_nX, list[i].m_nY,
                              list[i].m_nZ);
    }
    // The list is allocated even when no move was found.
    delete[] list;
    GridDFSTransTablePut(x, y, g, c);
    return result;
}
