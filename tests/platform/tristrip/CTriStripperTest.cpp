/*
 * Turns the strips from CTriStripper back into triangles and compares them with the input.
 * Canonical gives each triangle one spelling, ListTris reads plain lists and StripTris reads
 * strips. After sorting, the two sides must be equal, so a lost, repeated or flipped triangle
 * shows up. Grid and Scattered supply larger input, one regular and one irregular.
 */
#include "CTriStripper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

using Tri = std::array<uint16_t, 3>;

// Rotates a triangle so its smallest index leads; rotation keeps the winding.
Tri Canonical(uint16_t a, uint16_t b, uint16_t c) {
    Tri t{a, b, c};
    // For example 2, 1, 3 becomes 1, 3, 2. Ties do not rotate further, so triangles with repeated
    // indices end the loop too.
    while (t[0] > t[1] || t[0] > t[2])
        t = Tri{t[1], t[2], t[0]};
    return t;
}

std::vector<Tri> ListTris(const std::vector<uint16_t>& list) {
    std::vector<Tri> out;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        out.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    return out;
}

// In a strip each index from the third on forms a triangle with the two before it, and every
// second one has its winding reversed. The strip 0, 1, 2, 3 gives 0, 1, 2 and 2, 1, 3.
std::vector<Tri> StripTris(const std::vector<uint16_t>& s) {
    std::vector<Tri> out;
    for (size_t i = 2; i < s.size(); ++i) {
        uint16_t a = s[i - 2], b = s[i - 1], c = s[i];
        // Triangles with a repeated index have no area. They are skipped but still advance i, so
        // the winding of later ones stays right.
        if (a == b || b == c || a == c)
            continue;
        out.push_back(i & 1 ? Canonical(b, a, c) : Canonical(a, b, c));
    }
    return out;
}

std::vector<uint16_t> Grid(int n) {
    std::vector<uint16_t> idx;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            uint16_t v = static_cast<uint16_t>(y * (n + 1) + x);
            uint16_t r = v + 1, d = static_cast<uint16_t>(v + n + 1), dr = d + 1;
            // Two triangles share the edge from d to r. For n = 8 the first cell gives 0, 9, 1 and
            // 1, 9, 10.
            idx.insert(idx.end(), {v, d, r, r, d, dr});
        }
    return idx;
}

std::vector<uint16_t> Scattered(int tris, unsigned vertices) {
    std::vector<uint16_t> idx;
    unsigned state = 12345;
    for (int i = 0; i < tris * 3; ++i) {
        // The fixed seed and the defined wrap of unsigned arithmetic make the same list on each
        // run.
        state = state * 214013u + 2531011u;
        idx.push_back(static_cast<uint16_t>((state >> 16) % vertices));
    }
    return idx;
}

struct Case {
    const char* name;
    std::vector<uint16_t> indices;
    unsigned minStrip;
    int expectStrips;  // -1: any number
};

TEST(CTriStripper, CoversExactlyTheInputTriangles) {
    // The minimum counts triangles, so a lone triangle stays in the list at 2 and becomes a strip
    // at 1. The degenerate 4, 4, 5 is expected back too, and since StripTris drops such triangles
    // it has to come through the leftover list.
    const Case cases[] = {
        {"empty", {}, 2, 0},
        {"single triangle", {0, 1, 2}, 2, 0},
        {"single triangle as strip", {0, 1, 2}, 1, 1},
        {"quad", {0, 1, 2, 2, 1, 3}, 2, 1},
        {"degenerate input", {0, 1, 2, 2, 1, 3, 4, 4, 5}, 2, 1},
        {"duplicate triangle", {0, 1, 2, 0, 1, 2, 2, 1, 3}, 2, -1},
        {"grid 8x8", Grid(8), 2, -1},
        {"scattered", Scattered(300, 40), 2, -1},
        {"high indices", {65533, 65534, 65535, 65535, 65534, 0}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTriStripper stripper;
        stripper.SetMinStripLength(c.minStrip);
        std::vector<std::vector<uint16_t>> strips;
        std::vector<uint16_t> left;
        ASSERT_EQ(1, stripper.Stripify(c.indices.data(), c.indices.size(), strips, left));
        if (c.expectStrips >= 0) {
            EXPECT_EQ(static_cast<size_t>(c.expectStrips), strips.size());
        }

        std::vector<Tri> got = ListTris(left);
        EXPECT_EQ(0u, left.size() % 3);
        for (const auto& s : strips) {
            std::vector<Tri> t = StripTris(s);
            EXPECT_GE(t.size(), c.minStrip);
            got.insert(got.end(), t.begin(), t.end());
        }
        std::vector<Tri> want = ListTris(c.indices);
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(want, got);

        std::vector<uint16_t> flat;
        std::vector<uint32_t> lengths;
        CTriStripper::CreateStrips(strips, flat, lengths);
        ASSERT_EQ(strips.size(), lengths.size());
        size_t at = 0;
        for (size_t i = 0; i < strips.size(); ++i) {
            // Strips are joined end to end with no stitching indices, so the lengths alone tell
            // where each one starts.
            EXPECT_TRUE(std::equal(strips[i].begin(), strips[i].end(), flat.begin() + at));
            at += lengths[i];
        }
        EXPECT_EQ(flat.size(), at);

        std::vector<TriPrimGroup> groups;
        ASSERT_EQ(1, stripper.GenerateGroups(c.indices.data(), c.indices.size(), groups));
        // One group for each strip, and a final list group only when triangles are left over.
        EXPECT_EQ(strips.size() + (left.empty() ? 0 : 1), groups.size());
        if (!left.empty()) {
            EXPECT_EQ(kTriPrimList, groups.back().type);
            EXPECT_EQ(left, groups.back().indices);
        }
    }
}

TEST(CTriStripper, RefusesMalformedInput) {
    const uint16_t two[] = {0, 1};
    CTriStripper stripper;
    // Both outputs start filled, so finding them empty shows that a refused call clears them.
    std::vector<std::vector<uint16_t>> strips(1);
    std::vector<uint16_t> left(3);
    EXPECT_EQ(0, stripper.Stripify(two, 2, strips, left));
    EXPECT_TRUE(strips.empty() && left.empty());
    EXPECT_EQ(0, stripper.Stripify(nullptr, 3, strips, left));
}

}  // namespace
