/*
 * Turns a triangle index list into triangle strips by copying it to 16-bit indices, running
 * CTriStripper and copying the result back. The previous content of strips is dropped. Its last
 * entry is not a strip but the list of indices the stripper left over, so callers must handle that
 * one differently.
 */
#include "OzmStripify.h"

#include <cstdint>
#include <vector>

#include "CTriStripper.h"

namespace {

constexpr unsigned kVertexCacheSize = 16;
constexpr unsigned kMinimumStripLength = 2;

}  // namespace

void OzmStripify(List<int>& indices, List<List<int>>& strips) {
    // Indices are cut to 16 bits on the way in, so vertex numbers must stay below 65536.
    std::vector<uint16_t> input;
    input.reserve(static_cast<size_t>(indices.count));
    // Whole triangles only.
    for (int i = 0; i + 2 < indices.count; i += 3)
        for (int j = 0; j < 3; ++j)
            input.push_back(static_cast<uint16_t>(indices[i + j] & 0xFFFF));
    CTriStripper stripper;
    stripper.SetCacheSize(kVertexCacheSize);
    stripper.SetMinStripLength(kMinimumStripLength);
    std::vector<std::vector<uint16_t>> found;
    std::vector<uint16_t> leftovers;
    stripper.Stripify(input.data(), input.size(), found, leftovers);
    std::vector<uint16_t> flat;
    std::vector<uint32_t> lengths;
    CTriStripper::CreateStrips(found, flat, lengths);

    for (int i = 0; i < strips.count; ++i)
        strips[i].Free();
    strips.Reset();
    // One more than the strips, for the leftover list.
    strips.allocate(static_cast<int>(lengths.size()) + 1);
    size_t at = 0;
    // flat holds the strips end to end: lengths 5 and 3 take entries 0 to 4 and 5 to 7.
    for (uint32_t length : lengths) {
        List<int> strip;
        for (uint32_t k = 0; k < length && at < flat.size(); ++k)
            strip.Add(flat[at++]);
        strips.Add(strip);
    }
    List<int> rest;
    for (uint16_t index : leftovers)
        rest.Add(index);
    // Added even when empty, so the last entry is the leftover list in every case.
    strips.Add(rest);
}
