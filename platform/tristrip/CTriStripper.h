#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// How one group of indices is drawn.
enum TriPrimType {
    kTriPrimList = 0,   // three indices per triangle
    kTriPrimStrip = 1,  // one triangle strip; odd triangles have their first two vertices swapped
};

struct TriPrimGroup {
    TriPrimType type;
    std::vector<uint16_t> indices;
};

// Turns triangle lists into triangle strips plus the triangles no strip takes.
// Every non-degenerate input triangle comes out exactly once, with its winding
// kept: either inside one strip or in the leftover list. Degenerate input
// triangles (two equal indices) always go to the leftover list.
class CTriStripper {
public:
    CTriStripper() = default;

    // Vertex-cache size (in vertices) the triangle order is tuned for first; 0 skips the tuning.
    void SetCacheSize(unsigned vertices) { m_cacheSize = vertices; }
    // Strips with fewer triangles than this go to the leftover list instead.
    void SetMinStripLength(unsigned triangles) { m_minStripLength = triangles; }

    // Fills strips (each in strip order) and leftovers (a triangle list).
    // Returns 1, or 0 when indices is null with a non-zero count or count is
    // not a multiple of 3 (both outputs are then empty).
    int Stripify(const uint16_t* indices, size_t count, std::vector<std::vector<uint16_t>>& strips,
                 std::vector<uint16_t>& leftovers) const;

    // Flattens strips into one index sequence and the length of each strip.
    static void CreateStrips(const std::vector<std::vector<uint16_t>>& strips, std::vector<uint16_t>& flat,
                             std::vector<uint32_t>& lengths);

    // One strip group per strip, then one list group for the leftovers when
    // there are any. Returns as Stripify.
    int GenerateGroups(const uint16_t* indices, size_t count, std::vector<TriPrimGroup>& groups) const;

private:
    unsigned m_cacheSize = 16;
    unsigned m_minStripLength = 2;
};
