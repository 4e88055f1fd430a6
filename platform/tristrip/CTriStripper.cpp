/*
 * Converts an indexed triangle list into strips with meshoptimizer. Stripify sets degenerate input
 * aside, reorders the rest for the vertex cache, builds strips and turns those that are too short
 * back into list triangles. GenerateGroups wraps that result as drawable groups, while
 * CreateStrips packs strips into one flat array.
 */
#include "CTriStripper.h"

#include <meshoptimizer.h>

namespace {

bool IsDegenerate(unsigned a, unsigned b, unsigned c) {
    return a == b || b == c || a == c;
}

// Appends the non-degenerate triangles of a strip, with their winding, as a list.
void StripToList(const std::vector<uint16_t>& strip, std::vector<uint16_t>& list) {
    // The swap follows the position in the strip, even after skipped degenerates, because winding
    // alternates with each index. Strip 0 1 2 3 gives (0,1,2) and (2,1,3).
    for (size_t i = 2; i < strip.size(); ++i) {
        uint16_t a = strip[i - 2], b = strip[i - 1], c = strip[i];
        if (IsDegenerate(a, b, c))
            continue;
        if (i & 1) {
            list.push_back(b);
            list.push_back(a);
        } else {
            list.push_back(a);
            list.push_back(b);
        }
        list.push_back(c);
    }
}

// Degenerate steps draw nothing, so they don't help a strip reach the minimum length.
size_t CountTriangles(const std::vector<uint16_t>& strip) {
    size_t n = 0;
    for (size_t i = 2; i < strip.size(); ++i)
        if (!IsDegenerate(strip[i - 2], strip[i - 1], strip[i]))
            ++n;
    return n;
}

}  // namespace

int CTriStripper::Stripify(const uint16_t* indices, size_t count, std::vector<std::vector<uint16_t>>& strips,
                           std::vector<uint16_t>& leftovers) const {
    strips.clear();
    leftovers.clear();
    if ((count && !indices) || count % 3)
        return 0;

    // Indices are widened to 32 bits so the restart marker ~0u can't match a real one; 65535
    // remains a usable vertex.
    std::vector<unsigned> tris;
    tris.reserve(count);
    unsigned vertexCount = 0;
    for (size_t i = 0; i < count; i += 3) {
        unsigned a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (IsDegenerate(a, b, c)) {
            leftovers.insert(leftovers.end(), {indices[i], indices[i + 1], indices[i + 2]});
            continue;
        }
        tris.insert(tris.end(), {a, b, c});
        // meshoptimizer needs a count above the highest index: if the highest is 9, vertexCount is
        // 10.
        for (unsigned v : {a, b, c})
            if (v + 1 > vertexCount)
                vertexCount = v + 1;
    }
    if (tris.empty())
        return 1;

    if (m_cacheSize)
        meshopt_optimizeVertexCacheFifo(tris.data(), tris.data(), tris.size(), vertexCount, m_cacheSize);

    const unsigned kRestart = ~0u;
    // Sized for the worst case first, then cut to the number of indices written.
    std::vector<unsigned> out(meshopt_stripifyBound(tris.size()));
    out.resize(meshopt_stripify(out.data(), tris.data(), tris.size(), vertexCount, kRestart));

    std::vector<uint16_t> strip;
    auto flush = [&] {
        // With the default minimum of 2, a three-index strip holds one triangle and goes to the
        // leftovers. The test against 0 matters when the minimum is 0: it keeps out strips that
        // draw nothing.
        if (CountTriangles(strip) >= m_minStripLength && CountTriangles(strip) > 0)
            strips.push_back(strip);
        else
            StripToList(strip, leftovers);
        strip.clear();
    };
    for (unsigned v : out) {
        if (v == kRestart)
            flush();
        else
            strip.push_back(static_cast<uint16_t>(v));
    }
    // Restart markers stand between strips, so the last strip has none after it and must be
    // flushed here.
    if (!strip.empty())
        flush();
    return 1;
}

void CTriStripper::CreateStrips(const std::vector<std::vector<uint16_t>>& strips, std::vector<uint16_t>& flat,
                                std::vector<uint32_t>& lengths) {
    flat.clear();
    lengths.clear();
    // No separator is inserted, so a strip starts at the sum of the lengths before it: with
    // lengths 4 and 3, the second starts at index 4.
    for (const auto& s : strips) {
        flat.insert(flat.end(), s.begin(), s.end());
        lengths.push_back(static_cast<uint32_t>(s.size()));
    }
}

int CTriStripper::GenerateGroups(const uint16_t* indices, size_t count,
                                 std::vector<TriPrimGroup>& groups) const {
    groups.clear();
    std::vector<std::vector<uint16_t>> strips;
    std::vector<uint16_t> leftovers;
    if (!Stripify(indices, count, strips, leftovers))
        return 0;
    for (auto& s : strips)
        groups.push_back(TriPrimGroup{kTriPrimStrip, std::move(s)});
    // Strips come first and the single list group last; empty input gives 1 with no groups.
    if (!leftovers.empty())
        groups.push_back(TriPrimGroup{kTriPrimList, std::move(leftovers)});
    return 1;
}
