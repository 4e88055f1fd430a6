// Trigger volumes: corner drops, triangulation, highlight band, hit tests and
// drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CHitInfo.h"
#include "MdlNode.h"
#include "OzmGL.h"
#include "OzmGLScene.h"
#include "PartTrigger.h"
#include "Scene.h"

namespace {

// A scene whose ground is a step: z = 2 where x < 5, z = 4 where x >= 5,
// and nothing under x >= 100 except a sliver hit only from the side probe
// (x + 0.01 in [100.005, 100.02)).
class StepScene : public Scene {
public:
    StepScene() : Scene("stepground") {}
    // The ground depends on start.x alone, and the end height of the probe is ignored. A hit
    // overwrites end with the ground point; a miss returns 0 and leaves end as it was.
    int HitCheckStatic(const Vector& start, Vector& end, Vector*, CHitInfo* info) override {
        ++m_nProbes;
        // A null info is noted as mask 0, so a later check for the default mask also shows that a
        // CHitInfo was passed.
        m_nLastMask = info != nullptr ? info->m_nSurfaceMask : 0;
        float ground = start.x < 5.0f ? 2.0f : 4.0f;
        // With x = 100 the probe misses, with 100.01 it falls in the sliver and hits, and with 200
        // or 200.01 it misses again.
        if (start.x >= 100.0f && !(start.x >= 100.005f && start.x < 100.02f))
            return 0;
        if (start.x >= 100.0f)
            ground = 7.0f;
        end = Vector(start.x, start.y, ground);
        return 1;
    }
    // Counts misses as well as hits, which lets a test tell how many probes a corner took.
    int m_nProbes = 0;
    int m_nLastMask = 0;
};

// Takes the corners by value because creation may write dropped heights back into the array it is
// given. With haveHeights left at 1 the heights stand and no scene is needed. The caller deletes
// the result, which is null for an empty list.
PartTrigger* Make(std::vector<Vector> corners, int haveHeights = 1, COzmScene* scene = nullptr) {
    const float colour[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    return OzmPartTriggerCreate(scene, corners.data(), static_cast<int>(corners.size()), haveHeights, colour,
                                nullptr);
}

// The area of the triangulation seen from above, each triangle signed.
float SignedArea(const PartTrigger& trigger) {
    float area = 0.0f;
    for (int i = 0; i + 2 < trigger.m_pTriangles.count; i += 3) {
        const Vector& a = trigger.m_pTriangles[i];
        const Vector& b = trigger.m_pTriangles[i + 1];
        const Vector& c = trigger.m_pTriangles[i + 2];
        // Half the cross product of two edges: positive when a, b, c run counter-clockwise. For
        // (0,2), (0,0), (2,0) it is 0.5 * (0 * -2 - 2 * -2) = 2, half of the 2 x 2 square.
        area += 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    return area;
}

TEST(TriggerVolumes, TriangulationCoversSimplePolygons) {
    // A counter-clockwise square: two triangles, the first with the leftmost
    // corner (the first of the two at x = 0).
    PartTrigger* square = Make({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    // An ASSERT, since the lines after it index the triangle list and must not run on a shorter
    // one.
    ASSERT_EQ(square->m_pTriangles.count, 6);
    // The first triangle is the leftmost corner between its two neighbours: the corner before it
    // (0,2), itself (0,0), and the one after it (2,0).
    EXPECT_EQ(square->m_pTriangles[0], Vector(0, 2, 0));
    EXPECT_EQ(square->m_pTriangles[1], Vector(0, 0, 0));
    EXPECT_EQ(square->m_pTriangles[2], Vector(2, 0, 0));
    EXPECT_FLOAT_EQ(SignedArea(*square), 4.0f);
    delete square;

    // Concave shapes keep their area and every triangle runs
    // counter-clockwise; the L's inner corner lies inside its first ear, which
    // splits the polygon.
    struct Case {
        const char* name;
        std::vector<Vector> corners;
        // Worked out by hand: the L is 9 - 4 = 5, the arrow is 8 less a dent of 2, and the notched
        // square is 16 less a triangle of 4.
        float area;
    } cases[] = {
        {"L", {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}, 5.0f},
        {"arrow", {{0, 0, 0}, {4, 2, 0}, {0, 4, 0}, {1, 2, 0}}, 6.0f},
        {"notch on the left", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {2, 2, 0}}, 12.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartTrigger* trigger = Make(c.corners);
        // A simple polygon of n corners splits into n - 2 triangles, so the six corners of the L
        // give 4 triangles and 12 entries.
        EXPECT_EQ(trigger->m_pTriangles.count, 3 * (static_cast<int>(c.corners.size()) - 2));
        EXPECT_NEAR(SignedArea(*trigger), c.area, 1e-4f);
        for (int i = 0; i + 2 < trigger->m_pTriangles.count; i += 3) {
            const Vector& a = trigger->m_pTriangles[i];
            const Vector& b = trigger->m_pTriangles[i + 1];
            const Vector& d = trigger->m_pTriangles[i + 2];
            // The summed area alone could hide a reversed triangle offset by an overlapping one,
            // so each sign is checked too. Zero is allowed, which admits a triangle of no area.
            EXPECT_GE((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y), 0.0f) << i / 3;
        }
        delete trigger;
    }
}

// For malformed input the exact triangles don't matter here; what counts is that creation returns
// and that the output stays bounded.
TEST(TriggerVolumes, BadPolygonsEndAndSmallOnesGetNoTriangles) {
    std::vector<Vector> many;
    // Each corner turns 2.4 radians on from the last while its x and y radii cycle through 7 and 5
    // lengths, giving a long outline that crosses itself many times.
    for (int i = 0; i < 200; ++i)
        many.push_back(Vector(std::cos(i * 2.4f) * (i % 7 + 1), std::sin(i * 2.4f) * (i % 5 + 1), 0.0f));
    const std::vector<std::vector<Vector>> shapes = {
        {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},                        // made clockwise below
        {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}},                        // bow tie
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},                        // one point
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},                        // a line
        {{2e6f, 0, 0}, {3e6f, 0, 0}, {3e6f, 1, 0}},                           // past the search bound
        {{0, 0, 0}, {4, 0, 0}, {0, 0, 0}, {4, 4, 0}, {0, 4, 0}, {4, 0, 0}},  // repeated corners
        many,
    };
    for (size_t s = 0; s < shapes.size(); ++s) {
        std::vector<Vector> corners = shapes[s];
        // Swapping corners 1 and 3 gives (0,0), (0,2), (2,2), (2,0), the same square walked
        // clockwise.
        if (s == 0)
            std::swap(corners[1], corners[3]);
        PartTrigger* trigger = Make(corners);
        // The bound grows with the corner count: 4 corners allow 3 * (32 + 16) = 144 entries, and
        // the 200-corner shape allows 3 * 1616 = 4848.
        EXPECT_LE(trigger->m_pTriangles.count, 3 * (8 * static_cast<int>(corners.size()) + 16)) << s;
        delete trigger;
    }
    // One or two corners still make a trigger that keeps its vertices; it just has nothing to
    // fill.
    for (int n : {1, 2}) {
        PartTrigger* small = Make(std::vector<Vector>(n, Vector(1, 1, 0)));
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(small->m_pTriangles.count, 0);
        EXPECT_EQ(small->m_pVertices.count, n);
        delete small;
    }
    // No corners at all is the one case that yields no object, so there is nothing to delete.
    EXPECT_EQ(Make({}), nullptr);
}

TEST(TriggerVolumes, CornersDropOntoTheSceneAndSitJustAbove) {
    StepScene scene;
    // x = 100: both probes at 100 miss, the side probe at 100.01 hits z = 7.
    // x = 200: both miss, the corner keeps its height plus 0.01.
    std::vector<Vector> corners = {{0, 0, 9}, {6, 0, 9}, {100, 1, 9}, {200, 1, 3}};
    const float colour[4] = {1, 1, 1, 1};
    // Only the address of marker matters: it must come back unchanged as the user data.
    int marker = 0;
    PartTrigger* trigger =
        OzmPartTriggerCreate(&scene, corners.data(), static_cast<int>(corners.size()), 0, colour, &marker);
    ASSERT_NE(trigger, nullptr);
    const std::vector<Vector> expected = {
        {0, 0, 2.01f}, {6, 0, 4.01f}, {100.01f, 1.01f, 7.01f}, {200, 1, 3.01f}};
    ASSERT_EQ(trigger->m_pVertices.count, 4);
    for (int i = 0; i < 4; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(trigger->m_pVertices[i][axis], expected[i][axis], 1e-4f) << i;
            // The drop also writes into the array passed in, so a caller that needs the original
            // heights has to keep its own copy.
            EXPECT_NEAR(corners[i][axis], expected[i][axis], 1e-4f) << "caller's corner " << i;
        }
    }
    // Corners at x = 0 and x = 6 hit at once and cost one probe each. Those at 100 and 200 miss
    // first and cost a second, sideways probe, whether that one hits or not.
    EXPECT_EQ(scene.m_nProbes, 1 + 1 + 2 + 2);
    EXPECT_EQ(scene.m_nLastMask, CHitInfo::kDefaultSurfaceMask);
    // The box is measured after the drop: its lowest z is 2.01 from the first corner, not the 3 or
    // 9 that went in.
    EXPECT_NEAR(trigger->m_vBoxMin.z, 2.01f, 1e-4f);
    EXPECT_NEAR(trigger->m_vBoxMax.x, 200.0f, 1e-4f);
    EXPECT_EQ(trigger->m_pUserData, &marker);
    EXPECT_FLOAT_EQ(trigger->m_fColour[3], 1.0f);
    OzmPartTriggerDelete(&scene, trigger, true);

    // Given heights are kept as they are.
    std::vector<Vector> kept = {{0, 0, 9}, {1, 0, 9}, {1, 1, 9}};
    // The scene is given here as well, so it is the flag of 1, not a missing scene, that keeps z
    // at 9 instead of dropping it to 2.01.
    trigger = OzmPartTriggerCreate(&scene, kept.data(), 3, 1, colour, nullptr);
    EXPECT_EQ(trigger->m_pVertices[0], Vector(0, 0, 9));
    EXPECT_EQ(kept[0], Vector(0, 0, 9));
    OzmPartTriggerReleaseMemory(trigger);
    // Null is an accepted argument; the check is simply that the call returns.
    OzmPartTriggerReleaseMemory(nullptr);
}

TEST(TriggerVolumes, HitTestsNeedTheTriggerBit) {
    PartTrigger* trigger = Make({{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}});
    int marker = 0;
    trigger->m_pUserData = &marker;
    struct Case {
        // A mask of -1 has every bit set, so it includes the trigger bit; the default mask does
        // not.
        int mask;
        Vector start;
        Vector end;
        int result;
    } cases[] = {
        {CHitInfo::kDefaultSurfaceMask, {0.5f, 0.5f, 5}, {0.5f, 0.5f, -5}, 0},
        {CHitInfo::kTriggerSurface, {0.5f, 0.5f, 5}, {0.5f, 0.5f, -5}, 1},
        {-1, {1.5f, 1.5f, 5}, {1.5f, 1.5f, -5}, 1},
        {-1, {0.5f, 0.5f, -5}, {0.5f, 0.5f, 5}, 0},  // from below: the back side
        {-1, {3, 3, 5}, {3, 3, -5}, 0},               // beside the polygon
        {-1, {3, 0.5f, 2}, {-1, 0.5f, 0}, 1},         // slanting in from outside the box
    };
    for (const Case& c : cases) {
        // Built anew for each case so that the surface and user data of one hit can't pass for the
        // result of the next.
        CHitInfo info(0, c.mask, 0);
        // A copy, because a hit moves end to the hit point and the table is const.
        Vector end = c.end;
        // A point no case can hit, so a miss that wrote to the output would show up below.
        Vector hit(-9, -9, -9);
        // In the slanting case the ray falls from z = 2 to z = 0 and meets z = 1 halfway, at x =
        // 1, which is inside the polygon although both ends lie outside it.
        EXPECT_EQ(trigger->HitCheckGeom(c.start, end, &hit, &info, 3.0f), c.result) << c.mask << " " << c.start.x;
        if (c.result == 1) {
            EXPECT_NEAR(hit.z, 1.0f, 1e-5f);
            EXPECT_EQ(end, hit);
            EXPECT_EQ(info.m_pHitUserData, &marker);
            EXPECT_EQ(info.m_nHitSurface, CHitInfo::kTriggerSurface);
            EXPECT_NEAR(info.m_vHitNormal.z, 1.0f, 1e-5f);
        } else {
            EXPECT_EQ(hit, Vector(-9, -9, -9));
        }
    }
    delete trigger;
}

TEST(TriggerVolumes, HighlightBandFollowsTheCorners) {
    PartTrigger* trigger = Make({{0, 0, 1}, {2, 0, 1}, {2, 2, 3}});
    // The height goes in as -2 and is stored as 2: its sign is dropped, so the band still reaches
    // equally far up and down.
    OzmPartTriggerSetHighlight(trigger, true, -2.0f, true);
    EXPECT_TRUE(trigger->m_bHighlighted);
    EXPECT_TRUE(trigger->m_bLatePass);
    EXPECT_FLOAT_EQ(trigger->m_fHighlightHeight, 2.0f);
    // Two points for each of the three corners, plus the first pair again to close the ring: 3 * 2
    // + 2 = 8.
    ASSERT_EQ(trigger->m_pBand.count, 8);
    EXPECT_EQ(trigger->m_pBand[0], Vector(0, 0, 3));
    EXPECT_EQ(trigger->m_pBand[1], Vector(0, 0, -1));
    // Entries alternate upper and lower, so index 5 is the lower point of corner 2: z = 3 - 2 = 1.
    EXPECT_EQ(trigger->m_pBand[5], Vector(2, 2, 1));
    EXPECT_EQ(trigger->m_pBand[6], trigger->m_pBand[0]);
    EXPECT_EQ(trigger->m_pBand[7], trigger->m_pBand[1]);
    ASSERT_EQ(trigger->m_pTopCap.count, 3);
    EXPECT_EQ(trigger->m_pTopCap[2], Vector(2, 2, 5));
    ASSERT_EQ(trigger->m_pBottomCap.count, 3);
    // The bottom cap lists the corners in reverse, starting with the last, so it winds the
    // opposite way to the top cap and faces down.
    EXPECT_EQ(trigger->m_pBottomCap[0], Vector(2, 2, 1));
    EXPECT_EQ(trigger->m_pBottomCap[2], Vector(0, 0, -1));
    // The box grows with the band, from 1 - 2 = -1 up to 3 + 2 = 5. Left at the polygon's own size
    // it would leave out part of what is drawn.
    EXPECT_EQ(trigger->m_vBoxMin, Vector(0, 0, -1));
    EXPECT_EQ(trigger->m_vBoxMax, Vector(2, 2, 5));
    // Switching off keeps the band; a one-corner polygon only stores flags.
    OzmPartTriggerSetHighlight(trigger, false, 1.0f, false);
    EXPECT_FALSE(trigger->m_bHighlighted);
    EXPECT_EQ(trigger->m_pBand.count, 8);
    OzmPartTriggerSetHighlightParams(trigger, Vector(0.5f, 0.25f, 1), 0.75f, true, 3.0f, true);
    EXPECT_EQ(trigger->m_vHighlightColour, Vector(0.5f, 0.25f, 1));
    EXPECT_FLOAT_EQ(trigger->m_fHighlightAlpha, 0.75f);
    EXPECT_TRUE(trigger->m_bPulse);
    EXPECT_FLOAT_EQ(trigger->m_fPulseRate, 3.0f);
    EXPECT_TRUE(trigger->m_bAdditive);
    delete trigger;
    PartTrigger* single = Make({{1, 1, 1}});
    single->SetHighlighted(true, 1.0f, false);
    EXPECT_TRUE(single->m_bHighlighted);
    EXPECT_EQ(single->m_pBand.count, 0);
    delete single;
}

// The replacement GL functions below capture nothing, so they reach the log through this pointer.
// TriggerVolumesNote follows it unchecked, so it must be set before any of them runs.
std::vector<std::string>* g_pTriggerVolumesCalls = nullptr;

void TriggerVolumesNote(const std::string& call) {
    g_pTriggerVolumesCalls->push_back(call);
}

TEST(TriggerVolumes, DrawingIssuesOutlineAndFillOnlyWhenVisible) {
    std::vector<std::string> calls;
    g_pTriggerVolumesCalls = &calls;
    // Both tables are global and are put back at the end. The checks in between are all EXPECTs,
    // because a failing ASSERT would return early and leave the replacements installed.
    const OzmGlApi savedGl = g_OzmGl;
    const OzmGlSceneApi savedScene = g_OzmGlScene;
    g_OzmGl.Begin = [](unsigned mode) { TriggerVolumesNote("begin " + std::to_string(mode)); };
    g_OzmGl.End = [] { TriggerVolumesNote("end"); };
    g_OzmGl.Vertex3f = [](float, float, float) { TriggerVolumesNote("v"); };
    g_OzmGl.Color4f = [](float, float, float, float a) { TriggerVolumesNote("colour " + std::to_string(a)); };
    g_OzmGl.Enable = [](unsigned cap) { TriggerVolumesNote("enable " + std::to_string(cap)); };
    g_OzmGl.Disable = [](unsigned cap) { TriggerVolumesNote("disable " + std::to_string(cap)); };
    g_OzmGl.BlendFunc = [](unsigned s, unsigned d) {
        TriggerVolumesNote("blend " + std::to_string(s) + " " + std::to_string(d));
    };
    g_OzmGlScene.PushAttrib = [](unsigned mask) { TriggerVolumesNote("push " + std::to_string(mask)); };
    g_OzmGlScene.PopAttrib = [] { TriggerVolumesNote("pop"); };

    PartTrigger* trigger = Make({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    trigger->Draw(false);
    // State 3042 is off for the outline and on again, with a blend function, before the fill; push
    // and pop bracket the whole so the changes don't leak out.
    const std::vector<std::string> expected = {
        "push 262208", "disable 3042", "disable 3553", "disable 2896", "colour 0.500000", "begin 2", "v", "v", "v",
        "end",         "enable 3042",  "blend 770 771", "begin 4",    "v",                "v",       "v", "end", "pop"};
    EXPECT_EQ(calls, expected);
    calls.clear();
    trigger->m_bAdditive = true;
    trigger->Draw(false);
    // Entry 11 is the blend call in the order listed above; the additive flag changes its two
    // factors.
    EXPECT_EQ(calls[11], "blend 1 1");
    calls.clear();
    trigger->m_fColour[3] = 0.0f;
    trigger->Draw(false);
    // With zero alpha Draw returns before its first GL call, so not even the push is logged.
    EXPECT_TRUE(calls.empty());
    trigger->SetHighlighted(true, 1.0f, false);
    trigger->DrawVolume();
    // The band is one run of 8 points, followed by a cap of 3 points each for top and bottom.
    // DrawVolume draws although the fill alpha is still 0, and sets no state or colour itself.
    const std::vector<std::string> volume = {"begin 5", "v", "v", "v", "v", "v", "v", "v", "v", "end",
                                             "begin 9", "v", "v", "v", "end", "begin 9", "v", "v", "v", "end"};
    EXPECT_EQ(calls, volume);
    delete trigger;

    // Restored before calls goes out of scope, so no GL function is left writing to a dead vector.
    g_OzmGl = savedGl;
    g_OzmGlScene = savedScene;
    g_pTriggerVolumesCalls = nullptr;
}

TEST(TriggerVolumes, TriggersShareOneNodeThatTakesNoKeyword) {
    PartTrigger* a = Make({{0, 0, 0}});
    PartTrigger* b = Make({{0, 0, 0}});
    // Both parts point at the same global node, so deleting a part must leave the node alone.
    EXPECT_EQ(a->m_pNode, &global_nodetrigger);
    EXPECT_EQ(b->m_pNode, &global_nodetrigger);
    EXPECT_EQ(global_nodetrigger.m_nTypeFlags, MdlNode::MDLNODE_TRIGGER_ID);
    delete a;
    delete b;
    EXPECT_EQ(global_nodetrigger.m_nTypeFlags, MdlNode::MDLNODE_TRIGGER_ID) << "the shared node outlives its parts";
}

}  // namespace
